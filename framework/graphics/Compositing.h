#pragma once

#include "framework/files/Color.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace Zorva {

// Compositing rules shared by the software drawing of memory images. Pixels are 0xAARRGGBB;
// every division truncates.

// Entry i is min(i, 255): adding two channel values and looking the sum up clamps it.
extern const std::array<uint8_t, 512> kSaturationTable;

// The over rule with destination alpha: for source alpha a and destination alpha da,
// na = da + (255 - da) * a / 255 is the resulting alpha and m = 255 * a / na the weight of
// the source colour. Index a * 256 + da; entries with a = 0 keep da and weigh 0.
struct OverWeights {
    uint8_t mAlpha;  // na
    uint8_t mWeight; // m
};
const OverWeights* GetOverWeightsTable();

inline OverWeights GetOverWeights(uint32_t alpha, uint32_t destAlpha)
{
    return GetOverWeightsTable()[(alpha << 8) | destAlpha];
}

// Over with destination alpha, exact: each channel (d * (256 - m) + s * m) >> 8.
// source holds the colour channels; its alpha byte is not read.
inline uint32_t BlendOverExact(uint32_t dest, uint32_t source, OverWeights w)
{
    uint32_t m = w.mWeight;
    uint32_t inv = 256 - m;
    uint32_t r = (((dest >> 16) & 0xFF) * inv + ((source >> 16) & 0xFF) * m) >> 8;
    uint32_t g = (((dest >> 8) & 0xFF) * inv + ((source >> 8) & 0xFF) * m) >> 8;
    uint32_t b = ((dest & 0xFF) * inv + (source & 0xFF) * m) >> 8;
    return (uint32_t(w.mAlpha) << 24) | (r << 16) | (g << 8) | b;
}

// Red and blue blended in one multiplication, green alone, with weight m for the source.
inline uint32_t BlendPackedColor(uint32_t dest, uint32_t source, uint32_t m)
{
    uint32_t inv = 256 - m;
    uint32_t rb = ((((dest & 0x00FF00FF) * inv) >> 8) + (((source & 0x00FF00FF) * m) >> 8)) & 0x00FF00FF;
    uint32_t g = ((((dest & 0x0000FF00) * inv) >> 8) + (((source & 0x0000FF00) * m) >> 8)) & 0x0000FF00;
    return rb | g;
}

// Over with destination alpha, packed arithmetic; source alpha a is 1..255.
inline uint32_t BlendOverPacked(uint32_t dest, uint32_t source, uint32_t alpha)
{
    OverWeights w = GetOverWeights(alpha, dest >> 24);
    return BlendPackedColor(dest, source, w.mWeight) | (uint32_t(w.mAlpha) << 24);
}

// Over an opaque destination: packed arithmetic with the source alpha as weight, alpha 255.
inline uint32_t BlendOverOpaque(uint32_t dest, uint32_t source, uint32_t alpha)
{
    return BlendPackedColor(dest, source, alpha) | 0xFF000000;
}

// A colour with every component brought into 0..255.
Color ClampColor(const Color& color);

// Coordinates beyond this are never inside an image; lines reaching them (or NaN) are
// not drawn, so no line walk converts an out-of-range value or loops for ages.
constexpr double kLineCoordinateLimit = 1 << 24;

inline bool LineInRange(double x1, double y1, double x2, double y2)
{
    for (double v : {x1, y1, x2, y2}) {
        if (!(std::fabs(v) < kLineCoordinateLimit))
            return false;
    }
    return true;
}

} // namespace Zorva
