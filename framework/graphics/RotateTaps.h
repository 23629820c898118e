#pragma once

// The four bilinear taps of the rotated blits, shared by memory images and surfaces.

#include "platform/system/InstructionSets.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zorva {

// The bilinear taps of the rotated blit: the texels about a point (top pair, bottom pair,
// each left then right), their weights w = alpha x area >> 16 (then x tint >> 8 when
// tinting), the weights' sum T and the colour channels weighted and summed (red, green,
// blue). Every sum stays below 2^16 (the areas add up to at most 2^16, alphas and tint to
// at most 255), so 16-bit lanes give the exact integer results.
struct RotateTapSums {
    uint32_t T;
    uint32_t sum[3];
};

// The four taps' areas (out of 2^16) about the 16.16 source position (x, y): top left, top
// right, bottom left, bottom right. The fractions are made odd, so no area is 2^16.
inline void RotateTapAreas(int64_t x, int64_t y, uint32_t area[4])
{
    const uint32_t fx = (uint32_t(x) & 0xFFFE) | 1, fy = (uint32_t(y) & 0xFFFE) | 1;
    const uint32_t gx = 0x10000 - fx, gy = 0x10000 - fy;
    area[0] = (gx * gy) >> 16;
    area[1] = (fx * gy) >> 16;
    area[2] = (gx * fy) >> 16;
    area[3] = (fx * fy) >> 16;
}

inline RotateTapSums RotateTapsScalar(const uint32_t tx[4], const uint32_t area[4], bool tint, uint32_t A)
{
    RotateTapSums r{0, {0, 0, 0}};
    for (int k = 0; k < 4; ++k) {
        uint32_t w = ((tx[k] >> 24) * area[k]) >> 16;
        if (tint)
            w = (w * A) >> 8;
        r.T += w;
        r.sum[0] += ((tx[k] >> 16) & 0xFF) * w;
        r.sum[1] += ((tx[k] >> 8) & 0xFF) * w;
        r.sum[2] += (tx[k] & 0xFF) * w;
    }
    return r;
}

#if defined(__SSE2__)
// pairs: the top pair in the low 64 bits of top, the bottom pair in those of bottom.
inline RotateTapSums RotateTapsSse2(__m128i top, __m128i bottom, const uint32_t area[4], bool tint, __m128i A)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i up = _mm_unpacklo_epi8(top, zero);      // texel 0, texel 1: B G R A each
    const __m128i down = _mm_unpacklo_epi8(bottom, zero); // texel 2, texel 3
    const __m128i alphaUp = _mm_shufflehi_epi16(_mm_shufflelo_epi16(up, 0xFF), 0xFF);
    const __m128i alphaDown = _mm_shufflehi_epi16(_mm_shufflelo_epi16(down, 0xFF), 0xFF);
    const __m128i areaUp = _mm_set_epi16(short(area[1]), short(area[1]), short(area[1]), short(area[1]),
                                         short(area[0]), short(area[0]), short(area[0]), short(area[0]));
    const __m128i areaDown = _mm_set_epi16(short(area[3]), short(area[3]), short(area[3]), short(area[3]),
                                           short(area[2]), short(area[2]), short(area[2]), short(area[2]));
    __m128i wUp = _mm_mulhi_epu16(alphaUp, areaUp);
    __m128i wDown = _mm_mulhi_epu16(alphaDown, areaDown);
    if (tint) {
        wUp = _mm_srli_epi16(_mm_mullo_epi16(wUp, A), 8);
        wDown = _mm_srli_epi16(_mm_mullo_epi16(wDown, A), 8);
    }
    __m128i sums = _mm_add_epi16(_mm_mullo_epi16(up, wUp), _mm_mullo_epi16(down, wDown));
    sums = _mm_add_epi16(sums, _mm_srli_si128(sums, 8));
    const __m128i weights = _mm_add_epi16(wUp, wDown);
    RotateTapSums r;
    r.T = uint32_t(_mm_extract_epi16(weights, 0)) + uint32_t(_mm_extract_epi16(weights, 4));
    r.sum[0] = uint32_t(_mm_extract_epi16(sums, 2));
    r.sum[1] = uint32_t(_mm_extract_epi16(sums, 1));
    r.sum[2] = uint32_t(_mm_extract_epi16(sums, 0));
    return r;
}
#endif

// The taps about a point whose top left texel is at (rows stride texels apart), in the SSE2
// form where the drawing may use it (Platform::DrawingInstructionSet).
inline RotateTapSums RotateTaps(const uint32_t* at, int64_t stride, const uint32_t area[4], bool tint, uint32_t A)
{
#if defined(__SSE2__)
    if (Platform::DrawingInstructionSet() >= Platform::InstructionSet::Sse2)
        return RotateTapsSse2(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + stride)), area, tint, _mm_set1_epi16(short(A)));
#endif
    const uint32_t tx[4] = {at[0], at[1], at[stride], at[stride + 1]};
    return RotateTapsScalar(tx, area, tint, A);
}

} // namespace Zorva
