#pragma once

// The destination writes shared by the two 16-bit formats: no alpha is stored. A blend
// widens the destination's fields to 8 bits, weighs them as the 32-bit formats do, adds
// the premultiplied source and narrows each channel back to the nearest field value, so
// a faint source neither darkens nor tints what lies beneath it.

#include <algorithm>
#include <bit>

#include "framework/rasterizer/SWTriScan.h"

namespace Zorva::SWTriScan {

// Layout: red, green and blue field masks and the shifts that pack an 8-bit channel.
template <uint32_t RedBlueMask, uint32_t GreenMask, int RedShift, int GreenShift>
struct Writer16 {
    using Pixel = uint16_t;
    static constexpr bool kOpaqueWordOverwrite = false;
    static constexpr bool kRGB32 = false;
    static constexpr bool kARGB = false;

    static constexpr u32 kRedMask = RedBlueMask & ~0x1Fu;
    static constexpr int kRedAt = std::countr_zero(kRedMask);
    static constexpr int kRedBits = std::popcount(kRedMask);
    static constexpr int kGreenAt = std::countr_zero(GreenMask);
    static constexpr int kGreenBits = std::popcount(GreenMask);

    static u32 Pack(u32 rgb)
    {
        return ((rgb >> RedShift) & kRedMask) | ((rgb >> GreenShift) & GreenMask) | ((rgb >> 3) & 0x1Fu);
    }

    // A field of the given width as an 8-bit channel: its top bits repeat below, so a
    // full field gives 255.
    static u32 Widen(u32 field, int bits) { return (field << (8 - bits)) | (field >> (2 * bits - 8)); }

    // An 8-bit channel as the nearest field value of the given width.
    static u32 Narrow(u32 value, int bits)
    {
        const u32 top = (1u << bits) - 1;
        return (std::min(value, 255u) * top + 127) / 255;
    }

    static void Overwrite(Pixel& d, u32 rgb) { d = Pixel(Pack(rgb)); }

    // The source is premultiplied; the destination keeps (255 - sa) / 256, as in the
    // 32-bit writers.
    static void Blend(Pixel& d, u32 source, u32 sa)
    {
        const u32 keep = 255 - sa;
        const u32 pixel = d;
        const u32 r = Widen((pixel & kRedMask) >> kRedAt, kRedBits);
        const u32 g = Widen((pixel & GreenMask) >> kGreenAt, kGreenBits);
        const u32 b = Widen(pixel & 0x1Fu, 5);
        const u32 nr = ((source >> 16) & 0xFF) + ((r * keep) >> 8);
        const u32 ng = ((source >> 8) & 0xFF) + ((g * keep) >> 8);
        const u32 nb = (source & 0xFF) + ((b * keep) >> 8);
        d = Pixel((Narrow(nr, kRedBits) << kRedAt) | (Narrow(ng, kGreenBits) << kGreenAt) | Narrow(nb, 5));
    }

    static void ShadeBlend(Pixel& d, u32 a, u32 r, u32 g, u32 b)
    {
        u32 sa = a >> 16;
        Blend(d, Premultiply(ShadeColour(r, g, b), sa), sa);
    }
};

} // namespace Zorva::SWTriScan
