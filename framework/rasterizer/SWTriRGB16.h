#pragma once

// The destination writes shared by the two 16-bit formats: no alpha is stored; a blend
// scales the destination's fields by the 5-bit factor (255 - sa) >> 3, applied as a
// division by 32, and adds the packed source. No field ever carries into the next.

#include "framework/rasterizer/SWTriScan.h"

namespace Zorva::SWTriScan {

// Layout: red, green and blue field masks and the shifts that pack an 8-bit channel.
template <uint32_t RedBlueMask, uint32_t GreenMask, int RedShift, int GreenShift>
struct Writer16 {
    using Pixel = uint16_t;
    static constexpr bool kOpaqueWordOverwrite = false;

    static u32 Pack(u32 rgb)
    {
        return ((rgb >> RedShift) & (RedBlueMask & ~0x1Fu)) | ((rgb >> GreenShift) & GreenMask) | ((rgb >> 3) & 0x1Fu);
    }

    static void Overwrite(Pixel& d, u32 rgb) { d = Pixel(Pack(rgb)); }

    static void Blend(Pixel& d, u32 source, u32 sa)
    {
        u32 k = (255 - sa) >> 3;
        u32 rb = ((u32(d) & RedBlueMask) * k >> 5) & RedBlueMask;
        u32 g = ((u32(d) & GreenMask) * k >> 5) & GreenMask;
        d = Pixel(rb + g + Pack(source));
    }

    static void ShadeBlend(Pixel& d, u32 a, u32 r, u32 g, u32 b)
    {
        u32 sa = a >> 16;
        Blend(d, Premultiply(ShadeColour(r, g, b), sa), sa);
    }
};

} // namespace Zorva::SWTriScan
