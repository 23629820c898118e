#pragma once

// The writer of 32-bit 0xAARRGGBB destinations: the source is composed over a destination
// that may itself be transparent, and the alpha written back is the combined coverage. In a
// header of its own so that the tests can run its members with and without the four-pixel
// spans.

#include <array>

#include "framework/rasterizer/SWTriScan.h"

namespace Zorva::SWTriScan {

// ceil(2^32 / d): n / d == (n * table[d]) >> 32 exactly for every n below 2^17.
constexpr std::array<uint64_t, 257> MakeComposeReciprocals()
{
    std::array<uint64_t, 257> table{};
    for (uint64_t d = 1; d <= 256; ++d)
        table[d] = ((uint64_t(1) << 32) + d - 1) / d;
    return table;
}
inline constexpr std::array<uint64_t, 257> kComposeReciprocals = MakeComposeReciprocals();

struct WriterARGB {
    using Pixel = uint32_t;
    static constexpr bool kOpaqueWordOverwrite = true;
    static constexpr bool kRGB32 = false;
    static constexpr bool kARGB = true;

    static void Overwrite(Pixel& d, u32 rgb) { d = 0xFF000000u | rgb; }

    // Over: D = 256 - ((256 - da)(256 - sa) >> 8), each channel
    // ((dc * da >> 8) * (256 - sa) + 256 * S) / D, the alpha written D - 1. With both
    // alphas 0 there is nothing to compose and the pixel stays as it is.
    static void Compose(Pixel& d, u32 sr, u32 sg, u32 sb, u32 sa)
    {
        u32 da = d >> 24;
        if (da == 255 && sa != 0) {
            // An opaque destination under a visible source: D is 256, so the division is a
            // shift and the alpha written is 255.
            const u32 keep = 256 - sa;
            const u32 rb = ((((d >> 16) & 0xFF) * 255 >> 8) * keep + 256 * sr) >> 8 << 16
                           | ((((d & 0xFF) * 255 >> 8) * keep + 256 * sb) >> 8);
            const u32 g = (((d >> 8) & 0xFF) * 255 >> 8) * keep + 256 * sg;
            d = 0xFF000000u | (rb & 0xFF00FFu) | (g & 0xFF00u);
            return;
        }
        u32 coverage = 256 - (((256 - da) * (256 - sa)) >> 8);
        if (coverage == 0)
            return;
        u32 keep = 256 - sa;
        u32 nr = (((d >> 16) & 0xFF) * da >> 8) * keep + 256 * sr;
        u32 ng = (((d >> 8) & 0xFF) * da >> 8) * keep + 256 * sg;
        u32 nb = ((d & 0xFF) * da >> 8) * keep + 256 * sb;
        // dc * da >> 8 is at most 254, keep at most 256 and a source channel at most 255:
        // every sum is below 2^17, where the reciprocals divide exactly.
        static_assert(254 * 256 + 256 * 255 < (1 << 17));
        const uint64_t m = kComposeReciprocals[coverage];
        nr = u32((nr * m) >> 32);
        ng = u32((ng * m) >> 32);
        nb = u32((nb * m) >> 32);
        d = ((coverage - 1) << 24) | ((nr & 0xFF) << 16) | ((ng & 0xFF) << 8) | (nb & 0xFF);
    }

    static void Blend(Pixel& d, u32 source, u32 sa)
    {
        Compose(d, (source >> 16) & 0xFF, (source >> 8) & 0xFF, source & 0xFF, sa);
    }

    // The source terms keep different precision per channel: red from the full 8.16
    // value, green from 8.8, blue from the integer part.
    static void ShadeBlend(Pixel& d, u32 a, u32 r, u32 g, u32 b)
    {
        u32 sa = a >> 16;
        Compose(d, (r * sa) >> 24, ((g >> 8) * sa) >> 16, ((b >> 16) * sa) >> 8, sa);
    }
};

} // namespace Zorva::SWTriScan
