#pragma once

// The writer of 32-bit 0x00RRGGBB destinations: the top byte is never read and every
// write sets it to 0xFF. In a header of its own so that the tests can run its members
// with and without the four-pixel spans.

#include "framework/rasterizer/SWTriScan.h"

namespace Zorva::SWTriScan {

struct WriterRGB32 {
    using Pixel = uint32_t;
    static constexpr bool kOpaqueWordOverwrite = true;
    static constexpr bool kRGB32 = true;
    static constexpr bool kARGB = false;

    static void Overwrite(Pixel& d, u32 rgb) { d = 0xFF000000u | rgb; }

    // Source already weighted by its alpha; the destination keeps (255 - sa) / 256.
    static void Blend(Pixel& d, u32 source, u32 sa)
    {
        u32 k = 255 - sa;
        u32 rb = (((d & 0xFF00FFu) * k) >> 8) & 0xFF00FFu;
        u32 g = (((d & 0xFF00u) * k) >> 8) & 0xFF00u;
        d = 0xFF000000u | (source + rb + g);
    }

    // Red and blue in one product, green in a second.
    static void ShadeBlend(Pixel& d, u32 a, u32 r, u32 g, u32 b)
    {
        u32 alpha = a >> 16;
        u32 rb = ((((r & 0xFF0000u) | (b >> 16)) * alpha) >> 8) & 0xFF00FFu;
        u32 gg = (((g & 0xFF0000u) * alpha) >> 16) & 0xFF00u;
        Blend(d, rb + gg, alpha);
    }
};

} // namespace Zorva::SWTriScan
