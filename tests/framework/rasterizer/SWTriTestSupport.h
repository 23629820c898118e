#pragma once

// Helpers shared by the rasterizer tests: one routine run over a small buffer with
// constant vertex attributes, so every covered pixel sees exactly the given values.

#include <cstdint>
#include <vector>

#include "framework/rasterizer/SWTri.h"

namespace SWTriTest {

using namespace Zorva;

inline int32_t Fix(double v) { return int32_t(v * 65536.0); }

struct Constant {
    uint32_t alpha = 0xFF0000, red = 0xFF0000, green = 0xFF0000, blue = 0xFF0000; // 8.16
    int32_t u = 0, v = 0;                                                     // 16.16 texels
};

// Runs table entry `entry` on a triangle that covers pixel (1, 1) of a 4 x 4 buffer
// whose every pixel starts as `fill`, and returns pixel (1, 1).
template <class Pixel>
Pixel RunEntry(int entry, Pixel fill, const Constant& c, const SWTri_TextureInfo& tex = {},
    const SWTri_ColorARGB& colour = {})
{
    std::vector<Pixel> buffer(16, fill);
    SWTri_FixedVertex v[3] = {};
    const int32_t xs[3] = {0, Fix(8), 0};
    const int32_t ys[3] = {0, 0, Fix(8)};
    for (int i = 0; i < 3; ++i) {
        v[i].x = xs[i];
        v[i].y = ys[i];
        v[i].alpha = int32_t(c.alpha);
        v[i].red = int32_t(c.red);
        v[i].green = int32_t(c.green);
        v[i].blue = int32_t(c.blue);
        v[i].u = c.u;
        v[i].v = c.v;
    }
    SWTri_ClipBox box{0, 0, 4, 4};
    SWTri_RoutineTable[entry](v, buffer.data(), 4 * int(sizeof(Pixel)), tex, colour, box);
    return buffer[1 * 4 + 1];
}

inline SWTri_ColorARGB Argb(int a, int r, int g, int b)
{
    SWTri_ColorARGB c;
    c.alpha = a;
    c.red = r;
    c.green = g;
    c.blue = b;
    return c;
}

// A texture of one repeated texel, w x h.
struct FlatTexture {
    std::vector<uint32_t> texels;
    SWTri_TextureInfo info;
    FlatTexture(uint32_t texel, int w = 4, int h = 4) : texels(size_t(w) * h, texel)
    {
        info.bits = texels.data();
        info.width = w;
        info.texelCount = uint32_t(w * h);
    }
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

inline Rgb Fields565(uint16_t p) { return {p >> 11, (p >> 5) & 63, p & 31}; }
inline Rgb Fields555(uint16_t p) { return {(p >> 10) & 31, (p >> 5) & 31, p & 31}; }
inline Rgb Channels(uint32_t p) { return {int((p >> 16) & 255), int((p >> 8) & 255), int(p & 255)}; }
inline uint16_t Make565(int r, int g, int b) { return uint16_t((r << 11) | (g << 5) | b); }
inline uint16_t Make555(int r, int g, int b) { return uint16_t((r << 10) | (g << 5) | b); }

} // namespace SWTriTest
