#pragma once

// The one scan-conversion scheme behind every routine of the table. Included only by
// the units of the four destination formats, which instantiate it with their pixel
// writer and feature sets.
//
// Numbers: x, y, u, v are 16.16, colour channels 8.16. Per-triangle reciprocals are
// R = 2^48 / d for a 16.16 distance d (truncated toward zero); the slope of an attribute
// over d is floor(delta * R / 2^32). A pixel (i, j) is drawn when xl <= i < xr on a row
// whose y lies in [top, bottom): left and top edges included, right and bottom excluded.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "framework/rasterizer/SWTri.h"
#include "platform/system/InstructionSets.h"

namespace Zorva::SWTriScan {

using i64 = int64_t;
using u32 = uint32_t;
using Platform::InstructionSet;

// Whether the drawing may use the forms of set (see Platform::DrawingInstructionSet).
inline bool MayUse(InstructionSet set) { return Platform::DrawingInstructionSet() >= set; }

// value brought into the range of T.
template <class T>
inline T Saturate(__int128 value)
{
    if (value > std::numeric_limits<T>::max())
        return std::numeric_limits<T>::max();
    if (value < std::numeric_limits<T>::min())
        return std::numeric_limits<T>::min();
    return T(value);
}

// 2^48 / d, truncated toward zero; d is never 0 here.
inline i64 Reciprocal(i64 d) { return (i64(1) << 48) / d; }

// Whether a value fits 32 bits: two such make a 64-bit product that needs no wider one.
inline bool Fits32(i64 value) { return value == int32_t(value); }

// floor(delta * r / 2^32): a per-pixel slope. Exact while it fits 32 bits; an edge too
// steep for that saturates, and the integer clamps keep its spans inside the clip box.
inline int32_t Slope(i64 delta, i64 r)
{
    if (Fits32(delta) && Fits32(r))
        return int32_t((delta * r) >> 32);
    return Saturate<int32_t>((__int128(delta) * r) >> 32);
}

// floor(slope * offset / 65536) for a 16.16 offset.
inline i64 Advance(i64 slope, i64 offset)
{
    if (Fits32(slope) && Fits32(offset))
        return (slope * offset) >> 16;
    return Saturate<int64_t>((__int128(slope) * offset) >> 16);
}

// ceil of a 16.16 value as a whole number, without overflow.
inline i64 CeilToInt(i64 fixed) { return (fixed + 65535) >> 16; }

// ---- Features -------------------------------------------------------------------------

struct Features {
    bool textured, textureAlpha, vertexColours, globalColour, bilinear;
    static constexpr Features From(unsigned k)
    {
        return {(k & SWTri_Textured) != 0, (k & SWTri_TextureAlpha) != 0, (k & SWTri_VertexColours) != 0,
            (k & SWTri_GlobalColour) != 0, (k & SWTri_Bilinear) != 0};
    }
};

// ---- Texel fetch ------------------------------------------------------------------------

// Index (v >> 16) * width + (u >> 16) with logical shifts; indices at or past the texel
// count read transparent black.
inline u32 FetchNearest(u32 u, u32 v, const SWTri_TextureInfo& tex)
{
    u32 index = (v >> 16) * u32(tex.width) + (u >> 16);
    return index < tex.texelCount ? tex.bits[index] : 0u;
}

inline u32 Texel(const SWTri_TextureInfo& tex, u32 index) { return index < tex.texelCount ? tex.bits[index] : 0u; }

// Filters four texels with 16-bit fractions fu, fv (odd, 1..65535): area weights
// wij = (gu * gv) >> 16, alpha weights Wij = (wij * alpha) >> 16, filtered alpha the sum
// of the Wij masked to 8 bits, each colour channel (sum of channel * Wij) >> 8. The
// colour comes out premultiplied by the texel alphas.
inline u32 FilterTexelsScalar(u32 t00, u32 t10, u32 t01, u32 t11, u32 fu, u32 fv)
{
    u32 w00 = ((65536 - fu) * (65536 - fv)) >> 16;
    u32 w10 = (fu * (65536 - fv)) >> 16;
    u32 w01 = ((65536 - fu) * fv) >> 16;
    u32 w11 = (fu * fv) >> 16;
    u32 a00 = (w00 * (t00 >> 24)) >> 16;
    u32 a10 = (w10 * (t10 >> 24)) >> 16;
    u32 a01 = (w01 * (t01 >> 24)) >> 16;
    u32 a11 = (w11 * (t11 >> 24)) >> 16;
    u32 alpha = (a00 + a10 + a01 + a11) & 255;
    // Red and blue share one product per texel: each lane stays below 2^16.
    u32 rb = (t00 & 0xFF00FF) * a00 + (t10 & 0xFF00FF) * a10 + (t01 & 0xFF00FF) * a01 + (t11 & 0xFF00FF) * a11;
    u32 g = ((t00 >> 8) & 0xFF) * a00 + ((t10 >> 8) & 0xFF) * a10 + ((t01 >> 8) & 0xFF) * a01
        + ((t11 >> 8) & 0xFF) * a11;
    return (alpha << 24) | ((rb >> 8) & 0xFF00FF) | (g & 0xFF00);
}

#if defined(__SSE2__)
// The same filter on a texel pair from each of two rows: top = (t00, t10) in its low
// 64 bits, bottom = (t01, t11). Every product and sum fits its lane: weights are below
// 2^16, and a channel's weighted sum is at most 255 * 255.
inline u32 FilterTexelPairs(__m128i top, __m128i bottom, u32 fu, u32 fv)
{
    const __m128i zero = _mm_setzero_si128();
    const u32 gu = 65536 - fu, gv = 65536 - fv;
    __m128i uw = _mm_shuffle_epi32(_mm_cvtsi32_si128(int(gu | (fu << 16))), 0);      // gu, fu, gu, fu
    __m128i vw = _mm_cvtsi64_si128(int64_t(uint64_t(gv * 0x10001u) | uint64_t(fv * 0x10001u) << 32)); // gv, gv, fv, fv
    __m128i area = _mm_mulhi_epu16(uw, vw);
    __m128i texels = _mm_unpacklo_epi64(top, bottom);
    __m128i alphas = _mm_packs_epi32(_mm_srli_epi32(texels, 24), zero);
    __m128i weights = _mm_mulhi_epu16(area, alphas); // W00, W10, W01, W11
    uint64_t packed = uint64_t(_mm_cvtsi128_si64(weights));
    u32 alpha = u32((packed & 0xFFFF) + ((packed >> 16) & 0xFFFF) + ((packed >> 32) & 0xFFFF) + (packed >> 48)) & 255;
    // Channels of the two texels of a row side by side, times their two weights.
    __m128i topPairs = _mm_unpacklo_epi8(_mm_unpacklo_epi8(top, _mm_srli_si128(top, 4)), zero);
    __m128i bottomPairs = _mm_unpacklo_epi8(_mm_unpacklo_epi8(bottom, _mm_srli_si128(bottom, 4)), zero);
    __m128i sum = _mm_add_epi32(_mm_madd_epi16(topPairs, _mm_shuffle_epi32(weights, 0x00)),
        _mm_madd_epi16(bottomPairs, _mm_shuffle_epi32(weights, 0x55)));
    sum = _mm_srli_epi32(sum, 8);
    sum = _mm_packs_epi32(sum, sum);
    u32 colour = u32(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum)));
    return (alpha << 24) | (colour & 0xFFFFFF);
}

#endif

inline u32 FilterTexels(u32 t00, u32 t10, u32 t01, u32 t11, u32 fu, u32 fv)
{
#if defined(__SSE2__)
    if (MayUse(InstructionSet::Sse2))
        return FilterTexelPairs(_mm_cvtsi64_si128(int64_t(uint64_t(t00) | uint64_t(t10) << 32)),
            _mm_cvtsi64_si128(int64_t(uint64_t(t01) | uint64_t(t11) << 32)), fu, fv);
#endif
    return FilterTexelsScalar(t00, t10, t01, t11, fu, fv);
}

// Bilinear fetch half a texel up and left of (u, v). Coordinates at or below 0 take one
// texel further left (or up) than floor; there is no clamping at the edges, and taps at
// or past the texel count read transparent black.
inline u32 FetchBilinear(u32 u, u32 v, const SWTri_TextureInfo& tex)
{
    int32_t us = int32_t(u - 32768u);
    int32_t vs = int32_t(v - 32768u);
    int32_t iu = int32_t(u32(us) & 0xFFFF0000u);
    int32_t iv = int32_t(u32(vs) & 0xFFFF0000u);
    if (us <= 0)
        iu = int32_t(u32(iu) - 65536u);
    if (vs <= 0)
        iv = int32_t(u32(iv) - 65536u);
    u32 width = u32(tex.width);
    u32 index = u32(iv >> 16) * width + u32(iu >> 16);
    u32 fu = ((u32(us) - u32(iu)) & 0xFFFEu) + 1;
    u32 fv = ((u32(vs) - u32(iv)) & 0xFFFEu) + 1;
    if (uint64_t(index) + width + 1 < tex.texelCount) {
        const uint32_t* p = tex.bits + index;
#if defined(__SSE2__)
        if (MayUse(InstructionSet::Sse2))
            return FilterTexelPairs(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + width)), fu, fv);
#endif
        return FilterTexelsScalar(p[0], p[1], p[width], p[width + 1], fu, fv);
    }
    return FilterTexels(Texel(tex, index), Texel(tex, index + 1), Texel(tex, index + width),
        Texel(tex, index + width + 1), fu, fv);
}

#if defined(__SSE2__)
// Four filtered fetches at (u + k du, v + k dv), k = 0..3, one per 32-bit lane; the same
// results as four calls of FetchBilinear. For the SSE2 level and above.
inline __m128i FetchBilinear4Lanes(u32 u, u32 du, u32 v, u32 dv, const SWTri_TextureInfo& tex)
{
    const u32 width = u32(tex.width);
    const __m128i hiMask = _mm_set1_epi32(int(0xFFFF0000u));
    const __m128i U = _mm_setr_epi32(int(u), int(u + du), int(u + 2 * du), int(u + 3 * du));
    const __m128i V = _mm_setr_epi32(int(v), int(v + dv), int(v + 2 * dv), int(v + 3 * dv));
    const __m128i half = _mm_set1_epi32(32768), one = _mm_set1_epi32(1);
    const __m128i us = _mm_sub_epi32(U, half), vs = _mm_sub_epi32(V, half);
    // Whole texels: floor above 0, one further left (or up) at or below 0.
    const __m128i iu = _mm_add_epi32(_mm_and_si128(us, hiMask), _mm_and_si128(_mm_cmplt_epi32(us, one), hiMask));
    const __m128i iv = _mm_add_epi32(_mm_and_si128(vs, hiMask), _mm_and_si128(_mm_cmplt_epi32(vs, one), hiMask));
    alignas(16) int32_t cu[4], cv[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(cu), _mm_srai_epi32(iu, 16));
    _mm_store_si128(reinterpret_cast<__m128i*>(cv), _mm_srai_epi32(iv, 16));
    u32 index[4];
    for (int k = 0; k < 4; ++k) {
        index[k] = u32(cv[k]) * width + u32(cu[k]);
        if (uint64_t(index[k]) + width + 1 >= tex.texelCount) {
            // A tap outside the texture: the single fetch handles the edges.
            return _mm_setr_epi32(int(FetchBilinear(u, v, tex)), int(FetchBilinear(u + du, v + dv, tex)),
                int(FetchBilinear(u + 2 * du, v + 2 * dv, tex)), int(FetchBilinear(u + 3 * du, v + 3 * dv, tex)));
        }
    }
    const __m128i fracMask = _mm_set1_epi32(0xFFFE);
    const __m128i fu = _mm_add_epi32(_mm_and_si128(_mm_sub_epi32(us, iu), fracMask), one);
    const __m128i fv = _mm_add_epi32(_mm_and_si128(_mm_sub_epi32(vs, iv), fracMask), one);
    const __m128i full = _mm_set1_epi32(65536);
    const __m128i gufu = _mm_or_si128(_mm_sub_epi32(full, fu), _mm_slli_epi32(fu, 16));
    const __m128i gv = _mm_sub_epi32(full, fv);
    const __m128i gvgv = _mm_or_si128(gv, _mm_slli_epi32(gv, 16));
    const __m128i fvfv = _mm_or_si128(fv, _mm_slli_epi32(fv, 16));
    // Area weights w00, w10, w01, w11 of pixels 0 and 1, then of pixels 2 and 3.
    const __m128i area01 = _mm_mulhi_epu16(_mm_unpacklo_epi32(gufu, gufu), _mm_unpacklo_epi32(gvgv, fvfv));
    const __m128i area23 = _mm_mulhi_epu16(_mm_unpackhi_epi32(gufu, gufu), _mm_unpackhi_epi32(gvgv, fvfv));
    __m128i top[4], bottom[4];
    for (int k = 0; k < 4; ++k) {
        const uint32_t* p = tex.bits + index[k];
        top[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        bottom[k] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + width));
    }
    auto alphasOf = [](__m128i t, __m128i b) { return _mm_srli_epi32(_mm_unpacklo_epi64(t, b), 24); };
    const __m128i w01 = _mm_mulhi_epu16(area01, _mm_packs_epi32(alphasOf(top[0], bottom[0]), alphasOf(top[1], bottom[1])));
    const __m128i w23 = _mm_mulhi_epu16(area23, _mm_packs_epi32(alphasOf(top[2], bottom[2]), alphasOf(top[3], bottom[3])));
    // Filtered alphas: the four weights of each pixel summed, kept to 8 bits.
    const __m128i ones = _mm_set1_epi16(1);
    const __m128i s01 = _mm_madd_epi16(w01, ones), s23 = _mm_madd_epi16(w23, ones);
    const __m128i a01 = _mm_add_epi32(_mm_shuffle_epi32(s01, 0x88), _mm_shuffle_epi32(s01, 0xDD));
    const __m128i a23 = _mm_add_epi32(_mm_shuffle_epi32(s23, 0x88), _mm_shuffle_epi32(s23, 0xDD));
    const __m128i alpha = _mm_slli_epi32(_mm_and_si128(_mm_unpacklo_epi64(a01, a23), _mm_set1_epi32(255)), 24);
    const __m128i zero = _mm_setzero_si128();
    auto pairs = [&](__m128i t) { return _mm_unpacklo_epi8(_mm_unpacklo_epi8(t, _mm_srli_si128(t, 4)), zero); };
    auto colour = [&](int k, __m128i wTop, __m128i wBottom) {
        __m128i sum = _mm_add_epi32(_mm_madd_epi16(pairs(top[k]), wTop), _mm_madd_epi16(pairs(bottom[k]), wBottom));
        return _mm_srli_epi32(sum, 8);
    };
    const __m128i c0 = colour(0, _mm_shuffle_epi32(w01, 0x00), _mm_shuffle_epi32(w01, 0x55));
    const __m128i c1 = colour(1, _mm_shuffle_epi32(w01, 0xAA), _mm_shuffle_epi32(w01, 0xFF));
    const __m128i c2 = colour(2, _mm_shuffle_epi32(w23, 0x00), _mm_shuffle_epi32(w23, 0x55));
    const __m128i c3 = colour(3, _mm_shuffle_epi32(w23, 0xAA), _mm_shuffle_epi32(w23, 0xFF));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(c0, c1), _mm_packs_epi32(c2, c3));
    return _mm_or_si128(_mm_and_si128(bytes, _mm_set1_epi32(0x00FFFFFF)), alpha);
}
#endif

// Four filtered fetches at (u + k du, v + k dv), k = 0..3, into out.
inline void FetchBilinear4(u32 u, u32 du, u32 v, u32 dv, const SWTri_TextureInfo& tex, u32* out)
{
#if defined(__SSE2__)
    if (MayUse(InstructionSet::Sse2)) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), FetchBilinear4Lanes(u, du, v, dv, tex));
        return;
    }
#endif
    for (int k = 0; k < 4; ++k)
        out[k] = FetchBilinear(u + u32(k) * du, v + u32(k) * dv, tex);
}

// Eight filtered fetches at (u + k du, v + k dv), k = 0..7, with AVX2 where the drawing may
// use it (elsewhere eight single fetches). When opaque is given and all eight come out
// with alpha 240 or more, they are stored there as 0xFF000000 | colour and the result is
// true; otherwise the texels go to out and the result is false.
bool FetchBilinear8(u32 u, u32 du, u32 v, u32 dv, const SWTri_TextureInfo& tex, u32* out, uint32_t* opaque);
// Whether a textured triangle of one vertex colour is drawn by the global-colour member,
// which draws the same pixels without walking colour slots (on unless a test turns it off
// to compare with the per-vertex walk).
bool FoldsOneColour();
void AllowOneColourFold(bool allow);

// ---- Colour arithmetic on 0x00RRGGBB words ---------------------------------------------

// Each colour channel times its factor, >> 8, kept to 8 bits.
inline u32 Modulate(u32 colour, u32 fr, u32 fg, u32 fb)
{
    u32 r = ((((colour >> 16) & 0xFF) * fr) >> 8) & 0xFF;
    u32 g = ((((colour >> 8) & 0xFF) * fg) >> 8) & 0xFF;
    u32 b = (((colour & 0xFF) * fb) >> 8) & 0xFF;
    return (r << 16) | (g << 8) | b;
}

// Each colour channel times one factor, >> 8.
inline u32 Premultiply(u32 colour, u32 f)
{
    if (f <= 255)
        return (((colour & 0xFF00FF) * f >> 8) & 0xFF00FF) | (((colour & 0xFF00) * f >> 8) & 0xFF00);
    return Modulate(colour, f, f, f);
}

// Spans ask the caches for the pixels under the span this many rows below: a frame's
// pictures seldom stay in the caches until the next, and the processor does not fetch rows
// far apart ahead by itself.
constexpr i64 kRowsAhead = 2;

// Asks the caches for the first and the last of the bytes [from, to) of the row kRowsAhead
// rows of stride bytes below row (a triangle's span there mostly lies between them), to be
// written soon. Always inlined: the compiler drops a call of a function that only asks the
// caches, as one that does nothing.
[[gnu::always_inline]] inline void PrefetchSpanAhead(const uint8_t* row, i64 stride, i64 from, i64 to)
{
    const uint8_t* ahead = row + kRowsAhead * stride;
    __builtin_prefetch(ahead + from, 1);
    __builtin_prefetch(ahead + to - 1, 1);
}

// ---- Texel tables ------------------------------------------------------------------------

// Over a triangle whose modulation is the same at every pixel, what a nearest-texel pixel
// does depends on its texel alone, and a table can hold it per texel: the word
// (K << 24) | P turns the pixel into 0xFF000000 | (P + (d x K >> 8 per channel)), so K 0
// overwrites with P and K = 255 - sa (16 and more) blends the premultiplied colour P.
// The top byte 1, which no other entry has, leaves the pixel as it is.
constexpr u32 kTableSkip = 0x01000000u;
// A table holds this many entries of the texels outside the texture past its own: a block
// of a span along a texel row loads that many entries from its first (see TableRowSpan).
constexpr u32 kTablePad = 16;

// The columns [first, end) of a texel row outside which every entry is skipped; a row of
// skipped entries alone has first = end = the texture's width.
struct TableRow {
    u32 first, end;
};

// Whether the texels of a span of n pixels, (u, v), (u + du, v + dv), ..., stay in the
// texel row of v, moving right (du 0 or more) without wrapping round the 16.16 range;
// uLast gets the last pixel's u.
[[gnu::always_inline]] inline bool StaysInTexelRow(size_t n, u32 u, u32 v, int32_t du, int32_t dv,
    uint64_t& uLast)
{
    if (n == 0 || du < 0)
        return false;
    const int64_t vLast = int64_t(v) + int64_t(n - 1) * dv;
    uLast = uint64_t(u) + uint64_t(n - 1) * u32(du);
    return uLast <= UINT32_MAX && vLast >= 0 && vLast <= int64_t(UINT32_MAX) && u32(vLast) >> 16 == v >> 16;
}

// Whether the row blocks may draw such a span, whose texel row starts at entry rowStart
// and whose last pixel's u is uLast: at a texel a pixel or less (an upright particle,
// magnified), its last texel's entry at most one past the texture. Then every block of up
// to kTablePad pixels finds its entries within kTablePad of its first, which the table holds.
[[gnu::always_inline]] inline bool RowBlocksFit(int32_t du, uint64_t rowStart, uint64_t uLast,
    const SWTri_TextureInfo& tex)
{
    return du <= 0x10000 && rowStart + (uLast >> 16) <= tex.texelCount;
}

// Both tests on a span; rowStart gets the index of its texel row's first texel.
[[gnu::always_inline]] inline bool TableRowSpan(size_t n, u32 u, u32 v, int32_t du, int32_t dv,
    const SWTri_TextureInfo& tex, uint64_t& rowStart)
{
    uint64_t uLast;
    rowStart = uint64_t(v >> 16) * u32(tex.width);
    return StaysInTexelRow(n, u, v, du, dv, uLast) && RowBlocksFit(du, rowStart, uLast, tex);
}

// Of a span of n pixels that stays in a full texel row whose clear ends are row (see
// StaysInTexelRow; du above 0), the pixels before k0 and from k1 on read skipped entries,
// so they need not be drawn.
[[gnu::always_inline]] inline void TrimInTexelRow(size_t n, u32 u, int32_t du, uint64_t uLast, const TableRow& row,
    u32 width, size_t& k0, size_t& k1)
{
    // The first pixel whose u reaches at.
    auto firstAt = [&](uint64_t at) {
        return at <= u ? size_t(0) : size_t(std::min<uint64_t>(n, (at - u + u32(du) - 1) / u32(du)));
    };
    k0 = firstAt(uint64_t(row.first) << 16);
    // The clear columns past the row's end are the row's own only while the span ends
    // inside the texture's width (further on the index runs into the next row).
    k1 = (uLast >> 16) < width ? std::max(k0, firstAt(uint64_t(row.end) << 16)) : n;
}

// The trim of any span of n pixels whose texels go (u, v), (u + du, v + dv), ...: only
// where it stays in one of the rowCount full rows, moving right; elsewhere k0 = 0 and k1 = n.
inline void TrimToTableRow(size_t n, u32 u, u32 v, int32_t du, int32_t dv, const TableRow* rows, u32 rowCount,
    u32 width, size_t& k0, size_t& k1)
{
    k0 = 0;
    k1 = n;
    uint64_t uLast;
    if (du > 0 && (v >> 16) < rowCount && StaysInTexelRow(n, u, v, du, dv, uLast))
        TrimInTexelRow(n, u, du, uLast, rows[v >> 16], width, k0, k1);
}

// Whether the three vertices have one colour of whole 8.16 channels (0 to 255), which
// colour gets.
inline bool OneColour(const SWTri_FixedVertex* v, SWTri_ColorARGB& colour)
{
    for (int i = 1; i < 3; ++i)
        if (v[i].alpha != v[0].alpha || v[i].red != v[0].red || v[i].green != v[0].green || v[i].blue != v[0].blue)
            return false;
    for (int32_t channel : {v[0].alpha, v[0].red, v[0].green, v[0].blue})
        if ((channel & 0xFFFF) != 0 || u32(channel) > 0xFF0000u)
            return false;
    colour.alpha = v[0].alpha >> 16;
    colour.red = v[0].red >> 16;
    colour.green = v[0].green >> 16;
    colour.blue = v[0].blue >> 16;
    return true;
}

// ---- Untextured vertex-colour pixels ----------------------------------------------------

// What an untextured pixel does with its 8.16 alpha: above 240.0 it overwrites, at 8.0
// or less it is skipped, in between it blends. Compared as unsigned values.
enum class ShadeStep { Skip, Overwrite, Blend };
inline ShadeStep ClassifyShade(u32 alpha)
{
    return alpha > 0xF00000u ? ShadeStep::Overwrite : alpha <= 0x80000u ? ShadeStep::Skip : ShadeStep::Blend;
}

// The integer parts of three 8.16 channels as 0x00RRGGBB.
inline u32 ShadeColour(u32 r, u32 g, u32 b) { return (r & 0xFF0000u) | ((g >> 8) & 0xFF00u) | ((b >> 16) & 0xFFu); }

// ---- Per-pixel state --------------------------------------------------------------------

// Attribute slots interpolated across a triangle.
enum Slot { SlotAlpha, SlotRed, SlotGreen, SlotBlue, SlotU, SlotV, SlotCount };

inline int32_t VertexSlot(const SWTri_FixedVertex& v, int slot)
{
    switch (slot) {
    case SlotAlpha: return v.alpha;
    case SlotRed: return v.red;
    case SlotGreen: return v.green;
    case SlotBlue: return v.blue;
    case SlotU: return v.u;
    default: return v.v;
    }
}

// ---- Four nearest-texel pixels at once on 0x00RRGGBB words -------------------------------

#if defined(__SSE2__)
// Low 32 bits of each lane's product, as the scalar u32 multiplication wraps.
inline __m128i MultiplyLow32(__m128i a, __m128i b)
{
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, 0x08), _mm_shuffle_epi32(odd, 0x08));
}

// Each lane's value (below 2^16) times each lane's factor (below 2^16), as full 32 bits.
inline __m128i Multiply16To32(__m128i a, __m128i b)
{
    const __m128i low = _mm_and_si128(_mm_mullo_epi16(a, b), _mm_set1_epi32(0xFFFF));
    return _mm_or_si128(low, _mm_slli_epi32(_mm_mulhi_epu16(a, b), 16));
}

// Per-pixel words (32-bit lanes, each below 2^16) spread over the 16-bit channel lanes of
// pixels 0 and 1 (low) or 2 and 3 (high): blue, green, red factors and 0 for alpha.
inline __m128i ChannelFactors(__m128i blue, __m128i green, __m128i red, bool high)
{
    const __m128i bg = _mm_or_si128(blue, _mm_slli_epi32(green, 16));
    return high ? _mm_unpackhi_epi32(bg, red) : _mm_unpacklo_epi32(bg, red);
}

// One factor per pixel in all four channel lanes of pixels 0 and 1 (low) or 2 and 3 (high).
inline __m128i PixelFactors(__m128i perPixel, bool high)
{
    const __m128i doubled = _mm_or_si128(perPixel, _mm_slli_epi32(perPixel, 16));
    return high ? _mm_unpackhi_epi32(doubled, doubled) : _mm_unpacklo_epi32(doubled, doubled);
}

// Four pixels of a nearest-texel member onto 32-bit 0x00RRGGBB words, the same words as
// four calls of DrawTexel with the RGB32 writer: d[k] gets texel k of (u + k du, v + k dv)
// with the slot values q + k grad. q advances by four steps.
template <Features f>
inline void DrawNearest4(uint32_t* d, u32* q, const int32_t* grad, const SWTri_TextureInfo& tex,
    const SWTri_ColorARGB& g)
{
    constexpr bool modulated = f.vertexColours || f.globalColour;
    const u32 du = u32(grad[SlotU]), dv = u32(grad[SlotV]);
    // Four texels one after another along a texel row (a picture at about its own size: at
    // a texel a pixel or less, the last three on) come in one load; others are made from
    // registers (a vector load of four words just stored would wait on the stores).
    const u32 first = (q[SlotV] >> 16) * u32(tex.width) + (q[SlotU] >> 16);
    const uint64_t uLast = uint64_t(q[SlotU]) + 3 * uint64_t(du);
    const bool alongRow = dv == 0 && du <= 0x10000 && uLast <= UINT32_MAX && (uLast >> 16) == (q[SlotU] >> 16) + 3
        && uint64_t(first) + 4 <= tex.texelCount;
    const __m128i t = alongRow ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(tex.bits + first))
                               : _mm_setr_epi32(int(FetchNearest(q[SlotU], q[SlotV], tex)),
                                     int(FetchNearest(q[SlotU] + du, q[SlotV] + dv, tex)),
                                     int(FetchNearest(q[SlotU] + 2 * du, q[SlotV] + 2 * dv, tex)),
                                     int(FetchNearest(q[SlotU] + 3 * du, q[SlotV] + 3 * dv, tex)));
    auto lanes = [&](int slot) {
        const u32 step = u32(grad[slot]);
        return _mm_setr_epi32(int(q[slot]), int(q[slot] + step), int(q[slot] + 2 * step), int(q[slot] + 3 * step));
    };
    const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    const __m128i zero = _mm_setzero_si128();
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i rgb = _mm_set1_epi32(0xFFFFFF);
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i ta = _mm_srli_epi32(t, 24);
    // Skipped pixels keep their word.
    const __m128i skip = f.textureAlpha ? _mm_cmplt_epi32(ta, _mm_set1_epi32(9)) : zero;

    // The texel's colour modulated per channel (alpha lanes 0), and m, the colour's alpha.
    __m128i srcLo = _mm_unpacklo_epi8(_mm_and_si128(t, rgb), zero);
    __m128i srcHi = _mm_unpackhi_epi8(_mm_and_si128(t, rgb), zero);
    __m128i m = _mm_set1_epi32(255);
    if constexpr (modulated) {
        __m128i red, green, blue;
        if constexpr (f.vertexColours && f.globalColour) {
            // The global colour acts again on channels already scaled at setup.
            m = _mm_srli_epi32(MultiplyLow32(lanes(SlotAlpha), _mm_set1_epi32(g.alpha)), 24);
            red = _mm_srli_epi32(MultiplyLow32(lanes(SlotRed), _mm_set1_epi32(g.red)), 24);
            green = _mm_srli_epi32(MultiplyLow32(lanes(SlotGreen), _mm_set1_epi32(g.green)), 24);
            blue = _mm_srli_epi32(MultiplyLow32(lanes(SlotBlue), _mm_set1_epi32(g.blue)), 24);
        } else if constexpr (f.vertexColours) {
            m = _mm_srli_epi32(lanes(SlotAlpha), 16);
            red = _mm_srli_epi32(lanes(SlotRed), 16);
            green = _mm_srli_epi32(lanes(SlotGreen), 16);
            blue = _mm_srli_epi32(lanes(SlotBlue), 16);
        } else {
            m = _mm_set1_epi32(g.alpha);
            red = _mm_set1_epi32(g.red);
            green = _mm_set1_epi32(g.green);
            blue = _mm_set1_epi32(g.blue);
        }
        // ((c * factor) >> 8) & 0xFF: bits 8 to 15 of the product, which its low 16 bits hold.
        srcLo = _mm_srli_epi16(_mm_mullo_epi16(srcLo, ChannelFactors(blue, green, red, false)), 8);
        srcHi = _mm_srli_epi16(_mm_mullo_epi16(srcHi, ChannelFactors(blue, green, red, true)), 8);
    }
    const __m128i src = _mm_packus_epi16(srcLo, srcHi);
    __m128i sa;
    if constexpr (f.textureAlpha)
        sa = modulated ? _mm_srli_epi32(Multiply16To32(m, ta), 8) : ta;
    else
        sa = _mm_srli_epi32(Multiply16To32(m, byte), 8);
    const __m128i over = _mm_cmpgt_epi32(sa, _mm_set1_epi32(239));

    // Blend (sa below 240): (c * sa) >> 8 + (dest * (255 - sa)) >> 8 per channel.
    const __m128i keep = _mm_sub_epi32(byte, _mm_and_si128(sa, byte));
    const __m128i sa8 = _mm_and_si128(sa, byte);
    auto blendHalf = [&](__m128i s16, bool high) {
        const __m128i d16 = high ? _mm_unpackhi_epi8(dest, zero) : _mm_unpacklo_epi8(dest, zero);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, PixelFactors(sa8, high)), 8),
            _mm_srli_epi16(_mm_mullo_epi16(d16, PixelFactors(keep, high)), 8));
    };
    const __m128i blended = _mm_or_si128(_mm_packus_epi16(blendHalf(srcLo, false), blendHalf(srcHi, true)), opaque);
    const __m128i written = _mm_or_si128(_mm_and_si128(over, _mm_or_si128(src, opaque)), _mm_andnot_si128(over, blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm_or_si128(_mm_and_si128(skip, dest), _mm_andnot_si128(skip, written)));
    for (int s = (f.vertexColours ? SlotAlpha : SlotU); s < SlotCount; ++s)
        q[s] += 4 * u32(grad[s]);
}

// Four pixels of a texture with alpha, unmodulated, onto 0xAARRGGBB words, all four of which
// are opaque: the words of four calls of DrawTexel with the ARGB writer, which composes over
// an opaque word as each channel (c sa >> 8) + (((d 255) >> 8)(256 - sa) >> 8), alpha 255
// (a texel of alpha 8 or less keeps its word, 240 or more overwrites). The texels are those
// at (u + k du, v + k dv). False, with nothing written, where a word is not opaque.
inline bool DrawAlphaOverOpaque4(uint32_t* d, u32 u, u32 du, u32 v, u32 dv, const SWTri_TextureInfo& tex)
{
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dest, opaque), opaque)) != 0xFFFF)
        return false;
    const __m128i t = _mm_setr_epi32(int(FetchNearest(u, v, tex)), int(FetchNearest(u + du, v + dv, tex)),
        int(FetchNearest(u + 2 * du, v + 2 * dv, tex)), int(FetchNearest(u + 3 * du, v + 3 * dv, tex)));
    const __m128i zero = _mm_setzero_si128();
    const __m128i rgb = _mm_set1_epi32(0xFFFFFF);
    const __m128i ta = _mm_srli_epi32(t, 24);
    const __m128i keep = _mm_sub_epi32(_mm_set1_epi32(256), ta);
    const __m128i byte = _mm_set1_epi16(255);
    const __m128i colour = _mm_and_si128(t, rgb);
    auto half = [&](bool high) {
        const __m128i c = high ? _mm_unpackhi_epi8(colour, zero) : _mm_unpacklo_epi8(colour, zero);
        const __m128i dc = high ? _mm_unpackhi_epi8(dest, zero) : _mm_unpacklo_epi8(dest, zero);
        const __m128i source = _mm_srli_epi16(_mm_mullo_epi16(c, PixelFactors(ta, high)), 8);
        const __m128i under = _mm_srli_epi16(_mm_mullo_epi16(dc, byte), 8);
        return _mm_add_epi16(source, _mm_srli_epi16(_mm_mullo_epi16(under, PixelFactors(keep, high)), 8));
    };
    const __m128i blended = _mm_or_si128(_mm_packus_epi16(half(false), half(true)), opaque);
    const __m128i over = _mm_cmpgt_epi32(ta, _mm_set1_epi32(239));
    const __m128i skip = _mm_cmplt_epi32(ta, _mm_set1_epi32(9));
    const __m128i written =
        _mm_or_si128(_mm_and_si128(over, _mm_or_si128(t, opaque)), _mm_andnot_si128(over, blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
        _mm_or_si128(_mm_and_si128(skip, dest), _mm_andnot_si128(skip, written)));
    return true;
}

// ---- Texel-table spans four pixels at a time with SSE2 (see TableEntry and DrawTable8) ---

// A table entry over the word d: 0xFF000000 | (P + (d x K >> 8 per channel)); the sum of a
// channel never passes 255.
inline u32 ApplyEntry(u32 e, u32 d)
{
    const u32 k = e >> 24;
    return 0xFF000000u
        | ((e & 0xFFFFFFu) + ((((d & 0xFF00FFu) * k) >> 8) & 0xFF00FFu) + ((((d & 0xFF00u) * k) >> 8) & 0xFF00u));
}

// Four entries over the words dest, as ApplyEntry: d x K >> 8 taken as the high half of
// (d << 8) x K.
inline __m128i ApplyEntries4(__m128i e, __m128i dest)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_srli_epi32(e, 24);
    const __m128i low = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, dest), PixelFactors(k, false));
    const __m128i high = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, dest), PixelFactors(k, true));
    return _mm_or_si128(_mm_add_epi8(e, _mm_packus_epi16(low, high)), _mm_set1_epi32(int(0xFF000000u)));
}

// A span of n pixels through a texel table, as DrawTable8 draws it, four pixels at a time:
// the entries are read one by one, from rowEntries (the entries of the span's texel row)
// where TableRowSpan holds for the span, else from table at each texel's index, outside
// past the texture. Skipped entries keep their words. A last block that has room (the
// words d[n..room) read and written back as they are) is drawn as the others; without it,
// its pixels one at a time.
inline void DrawTable4(uint32_t* d, size_t n, size_t room, u32 u, u32 v, int32_t du, int32_t dv,
    const u32* table, const u32* rowEntries, const SWTri_TextureInfo& tex, u32 outside)
{
    const u32 width = u32(tex.width), count = tex.texelCount;
    auto entry = [&](u32 at, u32 row) {
        if (rowEntries != nullptr)
            return rowEntries[at >> 16];
        const u32 index = (row >> 16) * width + (at >> 16);
        return index < count ? table[index] : outside;
    };
    const __m128i skip = _mm_set1_epi32(int(kTableSkip >> 24));
    auto apply = [&](uint32_t* at, __m128i entries) {
        const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i kept = _mm_cmpeq_epi32(_mm_srli_epi32(entries, 24), skip);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
            _mm_or_si128(_mm_and_si128(kept, dest), _mm_andnot_si128(kept, ApplyEntries4(entries, dest))));
    };
    const u32 du4 = 4 * u32(du), dv4 = 4 * u32(dv);
    size_t done = 0;
    if (rowEntries != nullptr) {
        for (; done + 4 <= n; done += 4, u += du4)
            apply(d + done, _mm_setr_epi32(int(rowEntries[u >> 16]), int(rowEntries[(u + u32(du)) >> 16]),
                                int(rowEntries[(u + 2 * u32(du)) >> 16]), int(rowEntries[(u + 3 * u32(du)) >> 16])));
    } else {
        for (; done + 4 <= n; done += 4, u += du4, v += dv4) {
            const u32 du2 = 2 * u32(du), dv2 = 2 * u32(dv);
            apply(d + done, _mm_setr_epi32(int(entry(u, v)), int(entry(u + u32(du), v + u32(dv))),
                                int(entry(u + du2, v + dv2)), int(entry(u + du2 + u32(du), v + dv2 + u32(dv)))));
        }
    }
    if (done < n && room - done >= 4) {
        u32 e[4];
        for (size_t k = 0; k < 4; ++k, u += u32(du), v += u32(dv))
            e[k] = done + k < n ? entry(u, v) : kTableSkip;
        apply(d + done, _mm_setr_epi32(int(e[0]), int(e[1]), int(e[2]), int(e[3])));
        return;
    }
    for (; done < n; ++done, u += u32(du), v += u32(dv)) {
        const u32 e = entry(u, v);
        if (e >> 24 != kTableSkip >> 24)
            d[done] = ApplyEntry(e, d[done]);
    }
}

// Entries of a texel table (see TableEntry) for texels[0..n), four at a time, under one
// modulation: colour factors red, green, blue and alpha m (255 each without modulation).
template <Features f>
void BuildTable4(const u32* texels, u32* entries, size_t n, u32 m, u32 red, u32 green, u32 blue)
{
    constexpr bool modulated = f.vertexColours || f.globalColour;
    const __m128i zero = _mm_setzero_si128();
    const __m128i byte = _mm_set1_epi32(0xFF);
    const __m128i rgb = _mm_set1_epi32(0xFFFFFF);
    const __m128i factorsLow = ChannelFactors(_mm_set1_epi32(int(blue)), _mm_set1_epi32(int(green)),
        _mm_set1_epi32(int(red)), false);
    const __m128i factorsHigh = ChannelFactors(_mm_set1_epi32(int(blue)), _mm_set1_epi32(int(green)),
        _mm_set1_epi32(int(red)), true);
    const __m128i alpha = _mm_set1_epi32(int(m));
    auto select = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    for (size_t i = 0; i + 4 <= n; i += 4) {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + i));
        const __m128i ta = _mm_srli_epi32(t, 24);
        __m128i srcLo = _mm_unpacklo_epi8(_mm_and_si128(t, rgb), zero);
        __m128i srcHi = _mm_unpackhi_epi8(_mm_and_si128(t, rgb), zero);
        if constexpr (modulated) {
            srcLo = _mm_srli_epi16(_mm_mullo_epi16(srcLo, factorsLow), 8);
            srcHi = _mm_srli_epi16(_mm_mullo_epi16(srcHi, factorsHigh), 8);
        }
        __m128i sa;
        if constexpr (f.textureAlpha)
            sa = modulated ? _mm_srli_epi32(Multiply16To32(alpha, ta), 8) : ta;
        else
            sa = _mm_srli_epi32(Multiply16To32(alpha, byte), 8);
        const __m128i src = _mm_packus_epi16(srcLo, srcHi);
        const __m128i premultiplied =
            _mm_packus_epi16(_mm_srli_epi16(_mm_mullo_epi16(srcLo, PixelFactors(sa, false)), 8),
                _mm_srli_epi16(_mm_mullo_epi16(srcHi, PixelFactors(sa, true)), 8));
        const __m128i blend = _mm_or_si128(premultiplied, _mm_slli_epi32(_mm_sub_epi32(byte, sa), 24));
        __m128i entry = select(_mm_cmpgt_epi32(sa, _mm_set1_epi32(239)), src, blend);
        if constexpr (f.textureAlpha)
            entry = select(_mm_cmpgt_epi32(_mm_set1_epi32(9), ta), _mm_set1_epi32(int(kTableSkip)), entry);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + i), entry);
    }
}
#endif

#if defined(__x86_64__) || defined(__i386__)
// Eight pixels at a time with AVX2, where the drawing may use it. The functions marked
// with this are compiled for AVX2 and only called there; AVX values never cross a call to
// code compiled without it.
#define SWTRI_NEAREST_AVX2 __attribute__((target("avx2")))

// PixelFactors and ChannelFactors on each 128-bit half: pixels 0, 1 | 4, 5 (low) or
// 2, 3 | 6, 7 (high), as the byte unpacks order them.
SWTRI_NEAREST_AVX2 inline __m256i PixelFactors8(__m256i perPixel, bool high)
{
    const __m256i doubled = _mm256_or_si256(perPixel, _mm256_slli_epi32(perPixel, 16));
    return high ? _mm256_unpackhi_epi32(doubled, doubled) : _mm256_unpacklo_epi32(doubled, doubled);
}

SWTRI_NEAREST_AVX2 inline __m256i ChannelFactors8(__m256i blue, __m256i green, __m256i red, bool high)
{
    const __m256i bg = _mm256_or_si256(blue, _mm256_slli_epi32(green, 16));
    return high ? _mm256_unpackhi_epi32(bg, red) : _mm256_unpacklo_epi32(bg, red);
}

// q, q + step, ..., q + 7 step, wrapping as u32 does.
SWTRI_NEAREST_AVX2 inline __m256i SlotLanes8(u32 q, u32 step)
{
    return _mm256_add_epi32(_mm256_set1_epi32(int(q)),
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(int(step))));
}

// (c * sa) >> 8 + (dest * keep) >> 8 on the 16-bit channels of half the pixels.
SWTRI_NEAREST_AVX2 inline __m256i BlendHalf8(__m256i s16, __m256i dest, __m256i sa8, __m256i keep, bool high)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i d16 = high ? _mm256_unpackhi_epi8(dest, zero) : _mm256_unpacklo_epi8(dest, zero);
    return _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(s16, PixelFactors8(sa8, high)), 8),
        _mm256_srli_epi16(_mm256_mullo_epi16(d16, PixelFactors8(keep, high)), 8));
}

// The texels at eight indices, 0 where inside is clear. Where the eight indices lie within
// eight texels of the first (along a texel row, at most a texel a pixel), the eight texels
// from there are loaded at once and spread by a permutation; within sixteen (up to two
// texels a pixel), two loads and two permutations; otherwise, and at the texture's end, one
// load a texel (gathers are slow on processors with the gather-sampling fix).
SWTRI_NEAREST_AVX2 inline __m256i FetchNearest8(const int* bits, uint32_t texelCount, __m256i index, __m256i inside)
{
    const uint32_t first = uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(index)));
    const __m256i offset = _mm256_sub_epi32(index, _mm256_set1_epi32(int(first)));
    const __m256i near = _mm256_min_epu32(offset, _mm256_set1_epi32(15));
    if (uint64_t(first) + 16 <= texelCount && _mm256_movemask_epi8(_mm256_cmpeq_epi32(near, offset)) == -1) {
        const __m256i low = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits + first)), offset);
        if (_mm256_testz_si256(offset, _mm256_set1_epi32(8)))
            return low;
        // The permutation reads the offset's low three bits; its bit 3 picks the half.
        const __m256i high = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits + first + 8)), offset);
        return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(low), _mm256_castsi256_ps(high),
            _mm256_castsi256_ps(_mm256_slli_epi32(offset, 28))));
    }
    if (uint64_t(first) + 8 <= texelCount
        && _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_min_epu32(offset, _mm256_set1_epi32(7)), offset)) == -1)
        return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits + first)), offset);
    alignas(32) uint32_t at[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), index);
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(inside));
    int t[8];
    for (int k = 0; k < 8; ++k)
        t[k] = (mask >> k) & 1 ? bits[at[k]] : 0;
    return _mm256_setr_epi32(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
}

// A span of n pixels of a nearest-texel member onto 0x00RRGGBB words, eight at a time as
// DrawNearest4 does four (and an opaque texture drawn as it is, which DrawNearest4 does
// not take); the last block is masked, so no word past the span is read or written. q
// advances past the span. Textures of 2^31 texels or more take the four-pixel step.
template <Features f>
SWTRI_NEAREST_AVX2 void DrawNearest8(uint32_t* d, size_t n, u32* q, const int32_t* grad,
    const SWTri_TextureInfo& tex, const SWTri_ColorARGB& g)
{
    constexpr bool modulated = f.vertexColours || f.globalColour;
    constexpr int firstSlot = f.vertexColours ? SlotAlpha : SlotU;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i rgb = _mm256_set1_epi32(0xFFFFFF);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i sign = _mm256_set1_epi32(int(0x80000000u));
    const __m256i width = _mm256_set1_epi32(tex.width);
    const __m256i count = _mm256_xor_si256(_mm256_set1_epi32(int(tex.texelCount)), sign);
    const int* bits = reinterpret_cast<const int*>(tex.bits);
    __m256i slot[SlotCount], step[SlotCount];
    for (int s = firstSlot; s < SlotCount; ++s) {
        slot[s] = SlotLanes8(q[s], u32(grad[s]));
        step[s] = _mm256_set1_epi32(int(8 * u32(grad[s])));
    }
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // A span of one texel a pixel along a texel row (a picture at its own size) reads the
    // texels from its first one on, one after another.
    const u32 firstIndex = (q[SlotV] >> 16) * u32(tex.width) + (q[SlotU] >> 16);
    const bool straight = grad[SlotU] == 0x10000 && grad[SlotV] == 0 && (q[SlotU] >> 16) + n <= 0x10000;
    // Large textures come from beyond the caches: the texels a few blocks on along the row
    // are asked for (a hint; it never faults).
    auto prefetch = [bits](uint64_t at) {
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(bits) + (at + 256) * 4), _MM_HINT_T0);
    };
    for (size_t done = 0; done < n; done += 8, d += 8) {
        // The pixels of this block that lie in the span.
        const __m256i live = _mm256_cmpgt_epi32(_mm256_set1_epi32(int(std::min<size_t>(n - done, 8))), lane);
        __m256i t;
        if (straight && uint64_t(firstIndex) + done + 8 <= tex.texelCount) {
            prefetch(uint64_t(firstIndex) + done);
            t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bits + firstIndex + done));
        } else {
            // Texel index (v >> 16) * width + (u >> 16); indices past the texture read 0.
            const __m256i index = _mm256_add_epi32(
                _mm256_mullo_epi32(_mm256_srli_epi32(slot[SlotV], 16), width), _mm256_srli_epi32(slot[SlotU], 16));
            const __m256i inside =
                _mm256_and_si256(live, _mm256_cmpgt_epi32(count, _mm256_xor_si256(index, sign)));
            prefetch(uint32_t(_mm_cvtsi128_si32(_mm256_castsi256_si128(index))));
            t = FetchNearest8(bits, tex.texelCount, index, inside);
        }
        if constexpr (!f.textureAlpha && !modulated) {
            // An opaque texture as it is: every pixel of the span overwritten.
            if (n - done >= 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_or_si256(t, opaque));
            else
                _mm256_maskstore_epi32(reinterpret_cast<int*>(d), live, _mm256_or_si256(t, opaque));
            for (int s = firstSlot; s < SlotCount; ++s)
                slot[s] = _mm256_add_epi32(slot[s], step[s]);
            continue;
        }
        const __m256i ta = _mm256_srli_epi32(t, 24);
        // Skipped pixels keep their word (outside the span: not stored).
        const __m256i skip = f.textureAlpha ? _mm256_cmpgt_epi32(_mm256_set1_epi32(9), ta) : zero;
        if (f.textureAlpha && _mm256_movemask_epi8(_mm256_andnot_si256(skip, live)) == 0) {
            for (int s = firstSlot; s < SlotCount; ++s)
                slot[s] = _mm256_add_epi32(slot[s], step[s]);
            continue;
        }
        __m256i srcLo = _mm256_unpacklo_epi8(_mm256_and_si256(t, rgb), zero);
        __m256i srcHi = _mm256_unpackhi_epi8(_mm256_and_si256(t, rgb), zero);
        __m256i m = byte;
        if constexpr (modulated) {
            __m256i red, green, blue;
            if constexpr (f.vertexColours && f.globalColour) {
                m = _mm256_srli_epi32(_mm256_mullo_epi32(slot[SlotAlpha], _mm256_set1_epi32(g.alpha)), 24);
                red = _mm256_srli_epi32(_mm256_mullo_epi32(slot[SlotRed], _mm256_set1_epi32(g.red)), 24);
                green = _mm256_srli_epi32(_mm256_mullo_epi32(slot[SlotGreen], _mm256_set1_epi32(g.green)), 24);
                blue = _mm256_srli_epi32(_mm256_mullo_epi32(slot[SlotBlue], _mm256_set1_epi32(g.blue)), 24);
            } else if constexpr (f.vertexColours) {
                m = _mm256_srli_epi32(slot[SlotAlpha], 16);
                red = _mm256_srli_epi32(slot[SlotRed], 16);
                green = _mm256_srli_epi32(slot[SlotGreen], 16);
                blue = _mm256_srli_epi32(slot[SlotBlue], 16);
            } else {
                m = _mm256_set1_epi32(g.alpha);
                red = _mm256_set1_epi32(g.red);
                green = _mm256_set1_epi32(g.green);
                blue = _mm256_set1_epi32(g.blue);
            }
            srcLo = _mm256_srli_epi16(_mm256_mullo_epi16(srcLo, ChannelFactors8(blue, green, red, false)), 8);
            srcHi = _mm256_srli_epi16(_mm256_mullo_epi16(srcHi, ChannelFactors8(blue, green, red, true)), 8);
        }
        const __m256i src = _mm256_packus_epi16(srcLo, srcHi);
        __m256i sa;
        if constexpr (f.textureAlpha)
            sa = modulated ? _mm256_srli_epi32(_mm256_mullo_epi32(m, ta), 8) : ta;
        else
            sa = _mm256_srli_epi32(_mm256_mullo_epi32(m, byte), 8);
        const __m256i over = _mm256_cmpgt_epi32(sa, _mm256_set1_epi32(239));
        const __m256i stored = _mm256_andnot_si256(skip, live);
        __m256i written = _mm256_or_si256(src, opaque);
        // Blends only where a stored pixel is not overwritten (an opaque run has none); only
        // then is the destination read, so opaque blocks never wait on its loads.
        if (_mm256_movemask_epi8(_mm256_andnot_si256(over, stored)) != 0) {
            const __m256i dest = n - done >= 8 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d))
                                               : _mm256_maskload_epi32(reinterpret_cast<const int*>(d), live);
            const __m256i sa8 = _mm256_and_si256(sa, byte);
            const __m256i keep = _mm256_sub_epi32(byte, sa8);
            const __m256i blended = _mm256_or_si256(
                _mm256_packus_epi16(BlendHalf8(srcLo, dest, sa8, keep, false), BlendHalf8(srcHi, dest, sa8, keep, true)),
                opaque);
            written = _mm256_blendv_epi8(blended, written, over);
        }
        _mm256_maskstore_epi32(reinterpret_cast<int*>(d), stored, written);
        for (int s = firstSlot; s < SlotCount; ++s)
            slot[s] = _mm256_add_epi32(slot[s], step[s]);
    }
    for (int s = firstSlot; s < SlotCount; ++s)
        q[s] += u32(n) * u32(grad[s]);
}

// A span of n pixels of an opaque texture drawn as it is onto 0x00RRGGBB words, its texels
// anywhere (a turned triangle): d[k] = 0xFF000000 | the texel at (u + k du, v + k dv), 0 past
// the texture. Eight at a time without a branch a pixel, the last block masked; the texels
// are read one by one (gathers are slow on processors with the gather-sampling fix), those
// past the texture from its first texel and then cleared. Needs a texel.
SWTRI_NEAREST_AVX2 inline void CopyTexels8(uint32_t* d, size_t n, u32 u, u32 v, int32_t du, int32_t dv,
    const SWTri_TextureInfo& tex)
{
    const __m256i sign = _mm256_set1_epi32(int(0x80000000u));
    const __m256i last = _mm256_xor_si256(_mm256_set1_epi32(int(tex.texelCount)), sign);
    const __m256i widths = _mm256_set1_epi32(tex.width);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    __m256i U = SlotLanes8(u, u32(du)), V = SlotLanes8(v, u32(dv));
    const __m256i stepU = _mm256_set1_epi32(int(8 * u32(du))), stepV = _mm256_set1_epi32(int(8 * u32(dv)));
    const int* bits = reinterpret_cast<const int*>(tex.bits);
    for (size_t k = 0; k < n; k += 8, d += 8) {
        const __m256i index =
            _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(V, 16), widths), _mm256_srli_epi32(U, 16));
        U = _mm256_add_epi32(U, stepU);
        V = _mm256_add_epi32(V, stepV);
        const __m256i inside = _mm256_cmpgt_epi32(last, _mm256_xor_si256(index, sign));
        alignas(32) uint32_t at[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), _mm256_and_si256(index, inside));
        const __m256i t = _mm256_and_si256(inside, _mm256_setr_epi32(bits[at[0]], bits[at[1]], bits[at[2]],
            bits[at[3]], bits[at[4]], bits[at[5]], bits[at[6]], bits[at[7]]));
        if (n - k >= 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), _mm256_or_si256(t, opaque));
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d),
                _mm256_cmpgt_epi32(_mm256_set1_epi32(int(n - k)), lane), _mm256_or_si256(t, opaque));
    }
}

// Eight table entries (see TableEntry) over the words dest: 0xFF000000 | (P + (d x K >> 8
// per channel)), d x K >> 8 taken as the high half of (d << 8) x K.
SWTRI_NEAREST_AVX2 inline __m256i ApplyEntries8(__m256i e, __m256i dest)
{
    // Each pixel's K (its entry's top byte) in its four 16-bit channel lanes, for the pixels
    // that the byte unpacks put in the low and the high halves.
    const __m256i keepLow = _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1,
        3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i keepHigh = _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11,
        -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, dest), _mm256_shuffle_epi8(e, keepLow));
    const __m256i high = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, dest), _mm256_shuffle_epi8(e, keepHigh));
    // With the entry's colour the sum never passes 255.
    return _mm256_or_si256(_mm256_add_epi8(e, _mm256_packus_epi16(low, high)), _mm256_set1_epi32(int(0xFF000000u)));
}

// A span of DrawTable8 for which TableRowSpan holds, whose row's entries start at
// rowEntries: a block's eight entries lie within eight from its first, one load and a
// permutation, and the blocks are drawn without a branch: skipped entries keep their words.
SWTRI_NEAREST_AVX2 inline void DrawTableRow8(uint32_t* d, size_t n, size_t room, u32 u, int32_t du,
    const u32* rowEntries)
{
    static_assert(kTablePad >= 8, "a block's entries reach seven past its first, at most the texture's end");
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i skipEntry = _mm256_set1_epi32(int(kTableSkip >> 24));
    const __m256i all = _mm256_set1_epi32(-1);
    const int* entries = reinterpret_cast<const int*>(rowEntries);
    __m256i U = SlotLanes8(u, u32(du));
    const __m256i stepU = _mm256_set1_epi32(int(8 * u32(du)));
    for (size_t done = 0; done < n; done += 8, d += 8, u += 8 * u32(du)) {
        const u32 first = u >> 16;
        const __m256i e = _mm256_permutevar8x32_epi32(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + first)),
            _mm256_sub_epi32(_mm256_srli_epi32(U, 16), _mm256_set1_epi32(int(first))));
        U = _mm256_add_epi32(U, stepU);
        __m256i kept = _mm256_cmpeq_epi32(_mm256_srli_epi32(e, 24), skipEntry);
        const bool whole = room - done >= 8;
        if (n - done < 8)
            kept = _mm256_or_si256(kept, _mm256_cmpgt_epi32(lane, _mm256_set1_epi32(int(n - done) - 1)));
        const __m256i dest = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d))
                                   : _mm256_maskload_epi32(reinterpret_cast<const int*>(d), _mm256_xor_si256(kept, all));
        const __m256i written = _mm256_blendv_epi8(ApplyEntries8(e, dest), dest, kept);
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), written);
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d), _mm256_xor_si256(kept, all), written);
    }
}

// Sixteen pixels at a time with AVX-512 (F, BW), where the drawing may use it; as with
// AVX2, these values never cross a call to code compiled without it.
#define SWTRI_AVX512 __attribute__((target("avx512f,avx512bw")))
// GCC 12's AVX-512 intrinsics start some results from a deliberately undefined value.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// ApplyEntries8 on sixteen words.
SWTRI_AVX512 inline __m512i ApplyEntries16(__m512i e, __m512i dest)
{
    const __m512i keepLow = _mm512_broadcast_i32x4(
        _mm_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1));
    const __m512i keepHigh = _mm512_broadcast_i32x4(
        _mm_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1));
    const __m512i zero = _mm512_setzero_si512();
    const __m512i low = _mm512_mulhi_epu16(_mm512_unpacklo_epi8(zero, dest), _mm512_shuffle_epi8(e, keepLow));
    const __m512i high = _mm512_mulhi_epu16(_mm512_unpackhi_epi8(zero, dest), _mm512_shuffle_epi8(e, keepHigh));
    return _mm512_or_si512(_mm512_add_epi8(e, _mm512_packus_epi16(low, high)), _mm512_set1_epi32(int(0xFF000000u)));
}

// DrawTableRow8 sixteen pixels a block: at a texel a pixel or less, a block's sixteen
// entries lie within sixteen from its first.
SWTRI_AVX512 inline void DrawTableRow16(uint32_t* d, size_t n, size_t room, u32 u, int32_t du,
    const u32* rowEntries)
{
    static_assert(kTablePad >= 16, "a block's entries reach fifteen past its first, at most the texture's end");
    const __m512i skipEntry = _mm512_set1_epi32(int(kTableSkip >> 24));
    const int* entries = reinterpret_cast<const int*>(rowEntries);
    __m512i U = _mm512_add_epi32(_mm512_set1_epi32(int(u)),
        _mm512_mullo_epi32(_mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
            _mm512_set1_epi32(du)));
    const __m512i stepU = _mm512_set1_epi32(int(16 * u32(du)));
    for (size_t done = 0; done < n; done += 16, d += 16, u += 16 * u32(du)) {
        const u32 first = u >> 16;
        const __m512i e = _mm512_permutexvar_epi32(
            _mm512_sub_epi32(_mm512_srli_epi32(U, 16), _mm512_set1_epi32(int(first))),
            _mm512_loadu_si512(entries + first));
        U = _mm512_add_epi32(U, stepU);
        __mmask16 stored = _mm512_cmpneq_epi32_mask(_mm512_srli_epi32(e, 24), skipEntry);
        if (n - done < 16)
            stored &= __mmask16((1u << (n - done)) - 1);
        if (room - done >= 16) {
            const __m512i dest = _mm512_loadu_si512(d);
            _mm512_storeu_si512(d, _mm512_mask_blend_epi32(stored, dest, ApplyEntries16(e, dest)));
        } else {
            const __m512i dest = _mm512_maskz_loadu_epi32(stored, d);
            _mm512_mask_storeu_epi32(d, stored, ApplyEntries16(e, dest));
        }
    }
}
#pragma GCC diagnostic pop

// A span of n pixels of a triangle drawn through a texel table (see TableEntry): pixel k
// reads the entry of the texel at (u + k du, v + k dv), or outside where that texel lies
// past the texture, eight pixels at a time. The table holds kTablePad entries of outside
// past the texels. The words d[n..room) may be read and written back as they are: a last
// block that has that room is not masked.
SWTRI_NEAREST_AVX2 inline void DrawTable8(uint32_t* d, size_t n, size_t room, u32 u, u32 v, int32_t du,
    int32_t dv, const u32* table, const SWTri_TextureInfo& tex, u32 outside)
{
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i sign = _mm256_set1_epi32(int(0x80000000u));
    const __m256i width = _mm256_set1_epi32(tex.width);
    const __m256i count = _mm256_xor_si256(_mm256_set1_epi32(int(tex.texelCount)), sign);
    const __m256i outsideEntry = _mm256_set1_epi32(int(outside));
    const __m256i skipEntry = _mm256_set1_epi32(int(kTableSkip >> 24));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
    const int* entries = reinterpret_cast<const int*>(table);
    __m256i U = SlotLanes8(u, u32(du)), V = SlotLanes8(v, u32(dv));
    const __m256i stepU = _mm256_set1_epi32(int(8 * u32(du))), stepV = _mm256_set1_epi32(int(8 * u32(dv)));
    for (size_t done = 0; done < n; done += 8, d += 8) {
        const bool whole = room - done >= 8;
        const __m256i live = n - done >= 8 ? _mm256_set1_epi32(-1)
                                           : _mm256_cmpgt_epi32(_mm256_set1_epi32(int(n - done)), lane);
        const u32 u0 = u32(_mm_cvtsi128_si32(_mm256_castsi256_si128(U)));
        const u32 v0 = u32(_mm_cvtsi128_si32(_mm256_castsi256_si128(V)));
        __m256i e;
        uint64_t rowStart;
        if (TableRowSpan(8, u0, v0, du, dv, tex, rowStart)) {
            // A block in one texel row: one load and a permutation, past the texture's end
            // into the entries of outside.
            static_assert(kTablePad >= 8, "a block's entries reach seven past its first, at most the texture's end");
            const __m256i offset = _mm256_sub_epi32(_mm256_srli_epi32(U, 16), _mm256_set1_epi32(int(u0 >> 16)));
            e = _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries + rowStart + (u0 >> 16))), offset);
        } else {
            const __m256i index =
                _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(V, 16), width), _mm256_srli_epi32(U, 16));
            const __m256i inside = _mm256_and_si256(live, _mm256_cmpgt_epi32(count, _mm256_xor_si256(index, sign)));
            e = _mm256_blendv_epi8(outsideEntry, FetchNearest8(entries, tex.texelCount, index, inside), inside);
        }
        U = _mm256_add_epi32(U, stepU);
        V = _mm256_add_epi32(V, stepV);
        const __m256i stored = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_srli_epi32(e, 24), skipEntry), live);
        const int storedBits = _mm256_movemask_epi8(stored);
        if (storedBits == 0)
            continue;
        // Entries with K = 0 overwrite: a block of nothing else is written without reading
        // the destination.
        const __m256i keeps = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_srli_epi32(e, 24), zero), stored);
        if (_mm256_movemask_epi8(keeps) == 0) {
            const __m256i written = _mm256_or_si256(e, opaque);
            if (whole && storedBits == -1)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), written);
            else
                _mm256_maskstore_epi32(reinterpret_cast<int*>(d), stored, written);
            continue;
        }
        // A whole block reads and writes back all eight words (masked stores are slow); a
        // last block without the room is masked.
        const __m256i dest = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d))
                                   : _mm256_maskload_epi32(reinterpret_cast<const int*>(d), stored);
        const __m256i written = ApplyEntries8(e, dest);
        if (whole)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                storedBits == -1 ? written : _mm256_blendv_epi8(dest, written, stored));
        else
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d), stored, written);
    }
}

// The rows [rowBegin, rowStop) of one half of a triangle, from the top: each row's pixels
// [from, to) inside the clip box and outside its hole go to span(row, from, to, off,
// skipped), off being the 16.16 distance from the long edge to the row's first pixel and
// skipped the pixels from that one to from; then next() steps the long edge's slots a row.
// The short edge starts at shortX. False once the rows pass the clip box.
template <class Span, class Next>
[[gnu::always_inline]] inline bool WalkHalf(const SWTri_ClipBox& clip, i64 rowEnd, bool longLeft, i64& longX,
    int32_t longSlope, i64 rowBegin, i64 rowStop, i64 shortX, int32_t shortSlope, Span&& span, Next&& next)
{
    const i64 clipLeft = clip.left, clipTop = clip.top, clipRight = clip.right;
    const i64 holeTop = clip.holeTop;
    // Rows holeTop + k for k below this are the hole's: one unsigned test a row.
    const uint64_t holeRowCount = clip.holeBottom > clip.holeTop ? uint64_t(i64(clip.holeBottom) - holeTop) : 0;
    // Rows clear of the hole (all of them, most often) are walked without its tests.
    auto walk = [&]<bool Holed>() __attribute__((always_inline)) {
        for (i64 row = rowBegin; row < rowStop; ++row) {
            if (row >= rowEnd)
                return false;
            if (row >= clipTop) {
                const i64 xl = longLeft ? longX : shortX;
                const i64 xr = longLeft ? shortX : longX;
                const i64 c0 = std::max(CeilToInt(xl), clipLeft);
                const i64 c1 = std::min(CeilToInt(xr), clipRight);
                if (c1 > c0) {
                    // Saturated so that a wild gradient cannot overflow (it only affects
                    // unusable triangles).
                    const i64 off = std::clamp<i64>((c0 << 16) - longX, INT32_MIN, INT32_MAX);
                    if constexpr (!Holed) {
                        span(row, c0, c1, off, u32(0));
                    } else {
                        // The hole's columns in this row; none (both at c1) where it misses
                        // the span.
                        i64 holeLeft = c1, holeRight = c1;
                        if (const uint64_t holeRow = uint64_t(row - holeTop); holeRow < holeRowCount) {
                            holeLeft = clip.holeRows != nullptr ? clip.holeRows[2 * holeRow] : clip.holeLeft;
                            holeRight = clip.holeRows != nullptr ? clip.holeRows[2 * holeRow + 1] : clip.holeRight;
                            if (c1 <= holeLeft || holeRight <= c0 || holeRight <= holeLeft)
                                holeLeft = holeRight = c1;
                        }
                        // The parts left and right of the hole, each from the place that the
                        // whole span reaches there.
                        if (c0 < holeLeft)
                            span(row, c0, holeLeft, off, u32(0));
                        if (holeRight < c1)
                            span(row, holeRight, c1, off, u32(holeRight - c0));
                    }
                }
            }
            longX += longSlope;
            next();
            shortX += shortSlope;
        }
        return true;
    };
    const bool holed = holeRowCount != 0 && rowBegin < i64(clip.holeBottom) && holeTop < std::min(rowStop, rowEnd);
    return holed ? walk.template operator()<true>() : walk.template operator()<false>();
}

// What the rows of a triangle drawn through a texel table need: the walk of DrawRows
// with the texel slots alone, which are all that a table span reads.
struct TableWalk {
    uint8_t* base;
    i64 stride;
    i64 longX;
    int32_t longSlope;
    bool longLeft;
    // The texel slots along the long edge, their steps a row and a pixel.
    u32 longU, longV;
    int32_t rowStepU, rowStepV, gradU, gradV;
    i64 rowEnd;
    const SWTri_ClipBox* clip;
    const SWTri_TextureInfo* tex;
    const u32* table;
    const TableRow* rows;
    u32 rowCount;
    u32 outside;
};

// Pixels [p, pEnd) of a row through the walk's table, the first at (u, v); writable ends
// the clip box's part of the row. Its clear ends are left out; a span for which
// TableRowSpan holds goes to the row blocks. Block pixels a block: 4 (SSE2), 8 (AVX2) or 16
// (AVX-512, along a texel row; eight elsewhere).
template <int Block>
[[gnu::always_inline]] inline void TableSpan(const TableWalk& w, u32* p, u32* pEnd, u32* writable, u32 u, u32 v)
{
    const size_t n = size_t(pEnd - p);
    size_t k0 = 0, k1 = n;
    uint64_t uLast = 0;
    const bool inRow = StaysInTexelRow(n, u, v, w.gradU, w.gradV, uLast);
    if (inRow && w.gradU > 0 && (v >> 16) < w.rowCount)
        TrimInTexelRow(n, u, w.gradU, uLast, w.rows[v >> 16], u32(w.tex->width), k0, k1);
    const size_t room = size_t(writable - (p + k0));
    const u32 uFirst = u + u32(k0) * u32(w.gradU), vFirst = v + u32(k0) * u32(w.gradV);
    const uint64_t rowStart = uint64_t(v >> 16) * u32(w.tex->width);
    const bool rowBlocks = inRow && RowBlocksFit(w.gradU, rowStart, uLast, *w.tex);
    if constexpr (Block == 4) {
        DrawTable4(p + k0, k1 - k0, room, uFirst, vFirst, w.gradU, w.gradV, w.table,
            rowBlocks ? w.table + rowStart : nullptr, *w.tex, w.outside);
    } else if (rowBlocks) {
        if constexpr (Block == 16)
            DrawTableRow16(p + k0, k1 - k0, room, uFirst, w.gradU, w.table + rowStart);
        else
            DrawTableRow8(p + k0, k1 - k0, room, uFirst, w.gradU, w.table + rowStart);
    } else {
        DrawTable8(p + k0, k1 - k0, room, uFirst, vFirst, w.gradU, w.gradV, w.table, *w.tex, w.outside);
    }
}

// The rows [rowBegin, rowStop) of a triangle's half through its texel table, as DrawRows
// walks them; the short edge starts at shortX. False once the rows pass the clip box.
template <int Block>
[[gnu::always_inline]] inline bool TableHalfRows(TableWalk& w, i64 rowBegin, i64 rowStop, i64 shortX,
    int32_t shortSlope)
{
    return WalkHalf(*w.clip, w.rowEnd, w.longLeft, w.longX, w.longSlope, rowBegin, rowStop, shortX, shortSlope,
        [&](i64 row, i64 from, i64 to, i64 off, u32 skipped) __attribute__((always_inline)) {
            u32* rowPixels = reinterpret_cast<u32*>(w.base + row * w.stride);
            if (row + kRowsAhead < w.rowEnd)
                PrefetchSpanAhead(w.base + row * w.stride, w.stride, from * 4, to * 4);
            TableSpan<Block>(w, rowPixels + from, rowPixels + to, rowPixels + w.clip->right,
                w.longU + u32((i64(w.gradU) * off) >> 16) + skipped * u32(w.gradU),
                w.longV + u32((i64(w.gradV) * off) >> 16) + skipped * u32(w.gradV));
        },
        [&]() __attribute__((always_inline)) {
            w.longU += u32(w.rowStepU);
            w.longV += u32(w.rowStepV);
        });
}

SWTRI_AVX512 inline bool TableHalfRows16(TableWalk& w, i64 rowBegin, i64 rowStop, i64 shortX, int32_t shortSlope)
{
    return TableHalfRows<16>(w, rowBegin, rowStop, shortX, shortSlope);
}

SWTRI_NEAREST_AVX2 inline bool TableHalfRows8(TableWalk& w, i64 rowBegin, i64 rowStop, i64 shortX, int32_t shortSlope)
{
    return TableHalfRows<8>(w, rowBegin, rowStop, shortX, shortSlope);
}

#if defined(__SSE2__)
inline bool TableHalfRows4(TableWalk& w, i64 rowBegin, i64 rowStop, i64 shortX, int32_t shortSlope)
{
    return TableHalfRows<4>(w, rowBegin, rowStop, shortX, shortSlope);
}
#endif

// Entries of a texel table (see TableEntry) for texels[0..n), eight at a time, under one
// modulation: colour factors red, green, blue and alpha m (255 each without modulation).
template <Features f>
SWTRI_NEAREST_AVX2 void BuildTable8(const u32* texels, u32* entries, size_t n, u32 m, u32 red, u32 green, u32 blue)
{
    constexpr bool modulated = f.vertexColours || f.globalColour;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i rgb = _mm256_set1_epi32(0xFFFFFF);
    const __m256i factorsLow = ChannelFactors8(_mm256_set1_epi32(int(blue)), _mm256_set1_epi32(int(green)),
        _mm256_set1_epi32(int(red)), false);
    const __m256i factorsHigh = ChannelFactors8(_mm256_set1_epi32(int(blue)), _mm256_set1_epi32(int(green)),
        _mm256_set1_epi32(int(red)), true);
    const __m256i alpha = _mm256_set1_epi32(int(m));
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + i));
        const __m256i ta = _mm256_srli_epi32(t, 24);
        __m256i srcLo = _mm256_unpacklo_epi8(_mm256_and_si256(t, rgb), zero);
        __m256i srcHi = _mm256_unpackhi_epi8(_mm256_and_si256(t, rgb), zero);
        if constexpr (modulated) {
            srcLo = _mm256_srli_epi16(_mm256_mullo_epi16(srcLo, factorsLow), 8);
            srcHi = _mm256_srli_epi16(_mm256_mullo_epi16(srcHi, factorsHigh), 8);
        }
        __m256i sa;
        if constexpr (f.textureAlpha)
            sa = modulated ? _mm256_srli_epi32(_mm256_mullo_epi32(alpha, ta), 8) : ta;
        else
            sa = _mm256_srli_epi32(_mm256_mullo_epi32(alpha, byte), 8);
        const __m256i src = _mm256_packus_epi16(srcLo, srcHi);
        const __m256i premultiplied = _mm256_packus_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(srcLo, PixelFactors8(sa, false)), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(srcHi, PixelFactors8(sa, true)), 8));
        const __m256i blend = _mm256_or_si256(premultiplied, _mm256_slli_epi32(_mm256_sub_epi32(byte, sa), 24));
        __m256i entry = _mm256_blendv_epi8(blend, src, _mm256_cmpgt_epi32(sa, _mm256_set1_epi32(239)));
        if constexpr (f.textureAlpha)
            entry = _mm256_blendv_epi8(entry, _mm256_set1_epi32(int(kTableSkip)),
                _mm256_cmpgt_epi32(_mm256_set1_epi32(9), ta));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(entries + i), entry);
    }
}
#undef SWTRI_NEAREST_AVX2
#endif

// ---- The routine ------------------------------------------------------------------------

// Writer supplies the destination format:
//   using Pixel = uint32_t or uint16_t;
//   static constexpr bool kOpaqueWordOverwrite;               Overwrite stores 0xFF000000 | rgb
//   static void Overwrite(Pixel& d, u32 rgb);                 colour 0x00RRGGBB
//   static void Blend(Pixel& d, u32 premultiplied, u32 sa);   sa below 240
//   static void ShadeBlend(Pixel& d, u32 a, u32 r, u32 g, u32 b);
//       untextured blend, 8.16 channels, alpha above 8.0 and at most 240.0
//   static constexpr bool kRGB32;                             the 0x00RRGGBB writer, whose
//       nearest-texel spans go four pixels at a time (DrawNearest4)
//   static constexpr bool kARGB;                              the 0xAARRGGBB writer, whose
//       spans of a texture with alpha go four pixels at a time over opaque words
//       (DrawAlphaOverOpaque4)
// Vector false keeps every pixel on the one-pixel path (the reference the tests compare with).
template <class Writer, unsigned K, bool Vector = true>
struct Member {
    static constexpr Features f = Features::From(K);
    static constexpr bool kColourSlots = f.vertexColours;
    static constexpr bool kTexSlots = f.textured;
    static constexpr int kFirstSlot = kColourSlots ? SlotAlpha : SlotU;
    static constexpr int kEndSlot = kTexSlots ? SlotCount : SlotU;
    static constexpr bool kModulated = f.vertexColours || f.globalColour;

    using Pixel = typename Writer::Pixel;

    static inline void DrawPixel(Pixel& d, const u32* q, const SWTri_TextureInfo& tex, const SWTri_ColorARGB& g)
    {
        if constexpr (!f.textured) {
            ShadeStep step = ClassifyShade(q[SlotAlpha]);
            if (step == ShadeStep::Overwrite)
                Writer::Overwrite(d, ShadeColour(q[SlotRed], q[SlotGreen], q[SlotBlue]));
            else if (step == ShadeStep::Blend)
                Writer::ShadeBlend(d, q[SlotAlpha], q[SlotRed], q[SlotGreen], q[SlotBlue]);
        } else {
            DrawTexel(d, f.bilinear ? FetchBilinear(q[SlotU], q[SlotV], tex) : FetchNearest(q[SlotU], q[SlotV], tex),
                q, g);
        }
    }

    // The modulation at slot values q: the alpha m and the colour factors (all 255 when
    // the member has no modulation).
    struct Modulation {
        u32 m = 255, red = 255, green = 255, blue = 255;
    };
    static inline Modulation ModulationAt(const u32* q, const SWTri_ColorARGB& g)
    {
        Modulation mod;
        if constexpr (f.vertexColours && f.globalColour) {
            // The global colour acts again on channels already scaled at setup.
            mod = {(q[SlotAlpha] * u32(g.alpha)) >> 24, (q[SlotRed] * u32(g.red)) >> 24,
                (q[SlotGreen] * u32(g.green)) >> 24, (q[SlotBlue] * u32(g.blue)) >> 24};
        } else if constexpr (f.vertexColours) {
            mod = {q[SlotAlpha] >> 16, q[SlotRed] >> 16, q[SlotGreen] >> 16, q[SlotBlue] >> 16};
        } else if constexpr (f.globalColour) {
            mod = {u32(g.alpha), u32(g.red), u32(g.green), u32(g.blue)};
        }
        return mod;
    }

    // The texel's colour modulated by the slot colour and the global colour; m gets the
    // modulating alpha (255 without modulation).
    static inline u32 ModulateTexel(u32 t, const u32* q, const SWTri_ColorARGB& g, u32& m)
    {
        const Modulation mod = ModulationAt(q, g);
        m = mod.m;
        return kModulated ? Modulate(t & 0xFFFFFF, mod.red, mod.green, mod.blue) : t & 0xFFFFFF;
    }

    // The source alpha of a texel of alpha ta under the modulating alpha m.
    static inline u32 SourceAlpha(u32 m, u32 ta) { return f.textureAlpha ? (kModulated ? (m * ta) >> 8 : ta) : (m * 255) >> 8; }

    // The per-pixel step after the fetch: modulation, skip, overwrite or blend.
    static inline void DrawTexel(Pixel& d, u32 t, const u32* q, const SWTri_ColorARGB& g)
    {
        u32 ta = t >> 24;
        if constexpr (f.textureAlpha) {
            if (ta <= 8)
                return;
        }
        if constexpr (!kModulated && !f.textureAlpha) {
            Writer::Overwrite(d, t & 0xFFFFFF);
        } else {
            u32 m;
            u32 src = ModulateTexel(t, q, g, m);
            if constexpr (f.bilinear && kModulated)
                src = Premultiply(src, m);
            u32 sa = SourceAlpha(m, ta);
            if (sa >= 240)
                Writer::Overwrite(d, src);
            else
                Writer::Blend(d, f.bilinear ? src : Premultiply(src, sa), sa);
        }
    }

    // What DrawTexel does with texel t under slot values q, as a texel table holds it.
    static inline u32 TableEntry(u32 t, const u32* q, const SWTri_ColorARGB& g)
    {
        static_assert(!f.bilinear && (f.textureAlpha || kModulated));
        const u32 ta = t >> 24;
        if (f.textureAlpha && ta <= 8)
            return kTableSkip;
        u32 m;
        const u32 src = ModulateTexel(t, q, g, m);
        const u32 sa = SourceAlpha(m, ta);
        return sa >= 240 ? src : (255 - sa) << 24 | Premultiply(src, sa);
    }

    // Members whose spans may go through a texel table.
    static constexpr bool kTableMember =
        Vector && Writer::kRGB32 && f.textured && !f.bilinear && (f.textureAlpha || kModulated);
    // Texels a table may have: it stays in the second-level cache.
    static constexpr u32 kTableTexels = 16384;

    // The texel table of a triangle (see TableEntry), or null where the spans read the
    // texture: a table pays where the triangle's modulation is one colour throughout, its
    // texture small, the triangle (within the clip box) larger than the texture, and the
    // destination not the texture itself. outside gets the entry of the texels past the
    // texture's end.
    // rows gets the clear ends of the texture's rowCount full rows (see TableRow); none
    // where no entry is skipped.
    static const u32* TexelTable(const SWTri_FixedVertex& a, const SWTri_FixedVertex& b, const SWTri_FixedVertex& c,
        const void* dest, i64 stride, const SWTri_TextureInfo& tex, const SWTri_ColorARGB& g,
        const SWTri_ClipBox& clip, u32& outside, const TableRow*& rows, u32& rowCount)
    {
        if (!MayUse(InstructionSet::Sse2) || tex.bits == nullptr || tex.texelCount == 0
            || tex.texelCount > kTableTexels)
            return nullptr;
        if (f.vertexColours
            && (a.alpha != b.alpha || a.alpha != c.alpha || a.red != b.red || a.red != c.red || a.green != b.green
                || a.green != c.green || a.blue != b.blue || a.blue != c.blue))
            return nullptr;
        const double cross = (double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y);
        const double area = std::min(std::fabs(cross) / (2.0 * 65536.0 * 65536.0),
            double(i64(clip.right) - clip.left) * double(i64(clip.bottom) - clip.top));
        if (!(area >= double(tex.texelCount)))
            return nullptr;
        const auto first = reinterpret_cast<uintptr_t>(dest) + uintptr_t(i64(clip.top) * stride);
        const auto last = reinterpret_cast<uintptr_t>(dest) + uintptr_t(i64(clip.bottom) * stride);
        const auto texFirst = reinterpret_cast<uintptr_t>(tex.bits);
        if (texFirst < last && first < texFirst + uintptr_t(tex.texelCount) * sizeof(u32))
            return nullptr;
        const u32 q[SlotCount] = {u32(a.alpha), u32(a.red), u32(a.green), u32(a.blue), 0, 0};
        // The last table made, kept with the texels it was made from: the two triangles of
        // a quad, and quads of one colour, share it.
        struct Cache {
            std::vector<u32> table, texels;
            std::vector<TableRow> rows;
            int32_t width = 0;
            uint64_t batch = 0;
            u32 q[4] = {};
            SWTri_ColorARGB g;
        };
        thread_local Cache cache;
        const u32 count = tex.texelCount;
        // Within a batch the texels are known to be the ones compared at its first strip.
        const bool sameTexels = cache.texels.size() == count && cache.width == tex.width
            && ((tex.batch != 0 && tex.batch == cache.batch)
                || std::equal(tex.bits, tex.bits + count, cache.texels.begin()));
        cache.batch = tex.batch;
        const bool sameColour = std::equal(q, q + 4, cache.q) && cache.g.alpha == g.alpha && cache.g.red == g.red
            && cache.g.green == g.green && cache.g.blue == g.blue;
        if (!sameTexels) {
            cache.texels.assign(tex.bits, tex.bits + count);
            cache.width = tex.width;
            // The clear ends of the rows, which hang on the texels alone.
            cache.rows.clear();
            if (f.textureAlpha && tex.width > 0) {
                const u32 width = u32(tex.width);
                for (u32 row = 0; row < count / width; ++row) {
                    const u32* texels = tex.bits + size_t(row) * width;
                    u32 first = 0, end = width;
                    while (first < width && texels[first] >> 24 <= 8)
                        ++first;
                    while (end > first && texels[end - 1] >> 24 <= 8)
                        --end;
                    cache.rows.push_back(first == end ? TableRow{width, width} : TableRow{first, end});
                }
            }
        }
        outside = TableEntry(0, q, g);
        if (!sameTexels || !sameColour) {
            // Past the texels, kTablePad entries of the texels outside the texture.
            cache.table.resize(size_t(count) + kTablePad);
            std::copy(q, q + 4, cache.q);
            cache.g = g;
            const Modulation mod = ModulationAt(q, g);
            size_t vectored = 0;
            if (MayUse(InstructionSet::Avx2)) {
                vectored = count & ~u32(7);
                BuildTable8<f>(tex.bits, cache.table.data(), vectored, mod.m, mod.red, mod.green, mod.blue);
            } else {
                vectored = count & ~u32(3);
                BuildTable4<f>(tex.bits, cache.table.data(), vectored, mod.m, mod.red, mod.green, mod.blue);
            }
            for (size_t i = vectored; i < count; ++i)
                cache.table[i] = TableEntry(tex.bits[i], q, g);
            std::fill(cache.table.begin() + count, cache.table.end(), outside);
        }
        rows = cache.rows.data();
        rowCount = u32(cache.rows.size());
        return cache.table.data();
    }

    static void Draw(const SWTri_FixedVertex* in, void* dest, int pitch, const SWTri_TextureInfo& tex,
        const SWTri_ColorARGB& g, const SWTri_ClipBox& clip)
    {
        if constexpr (f.textured && f.vertexColours && !f.globalColour) {
            // One colour at all three vertices modulates every pixel by it, as the global
            // colour does: that member draws the same pixels without walking colour slots.
            SWTri_ColorARGB colour;
            if (FoldsOneColour() && OneColour(in, colour)) {
                Member<Writer, (K & ~unsigned(SWTri_VertexColours)) | SWTri_GlobalColour, Vector>::Draw(
                    in, dest, pitch, tex, colour, clip);
                return;
            }
        }
        const SWTri_FixedVertex* a = &in[0];
        const SWTri_FixedVertex* b = &in[1];
        const SWTri_FixedVertex* d = &in[2];
        SWTri_FixedVertex scaled[3];
        if constexpr (f.vertexColours && f.globalColour) {
            // Scale the routine's own copies: the caller reuses its vertices for a fan.
            for (int i = 0; i < 3; ++i) {
                scaled[i] = in[i];
                scaled[i].alpha = int32_t((u32(in[i].alpha) * u32(g.alpha)) >> 8);
                scaled[i].red = int32_t((u32(in[i].red) * u32(g.red)) >> 8);
                scaled[i].green = int32_t((u32(in[i].green) * u32(g.green)) >> 8);
                scaled[i].blue = int32_t((u32(in[i].blue) * u32(g.blue)) >> 8);
            }
            a = &scaled[0];
            b = &scaled[1];
            d = &scaled[2];
        }
        if (a->y > b->y)
            std::swap(a, b);
        if (b->y > d->y)
            std::swap(b, d);
        if (a->y > b->y)
            std::swap(a, b);
        const SWTri_FixedVertex& top = *a;
        const SWTri_FixedVertex& mid = *b;
        const SWTri_FixedVertex& bot = *d;

        i64 firstRow = CeilToInt(top.y);
        i64 midRow = CeilToInt(mid.y);
        i64 endRow = CeilToInt(bot.y);
        if (firstRow == endRow)
            return;
        if (firstRow >= clip.holeTop && endRow <= clip.holeBottom) {
            // Wholly in the hole (spans end within a pixel of the vertices): nothing to set up.
            const i64 left = CeilToInt(std::min({top.x, mid.x, bot.x})) - 1;
            const i64 right = CeilToInt(std::max({top.x, mid.x, bot.x})) + 1;
            bool held = clip.holeRows != nullptr || (left >= clip.holeLeft && right <= clip.holeRight);
            for (i64 row = firstRow; clip.holeRows != nullptr && held && row < endRow; ++row) {
                const int32_t* hole = clip.holeRows + 2 * (row - clip.holeTop);
                held = left >= hole[0] && right <= hole[1];
            }
            if (held)
                return;
        }

        i64 longR = Reciprocal(i64(bot.y) - top.y);
        int32_t longSlope = Slope(i64(bot.x) - top.x, longR);
        i64 midDy = i64(mid.y) - top.y;
        i64 tx = top.x + Advance(longSlope, midDy);
        if (tx == mid.x)
            return;
        if constexpr (!f.textured && !f.vertexColours)
            return; // the no-op member: setup only
        else
            DrawRows(top, mid, bot, firstRow, midRow, endRow, longR, longSlope, tx, dest, pitch, tex, g, clip);
    }

    static void DrawRows(const SWTri_FixedVertex& top, const SWTri_FixedVertex& mid, const SWTri_FixedVertex& bot,
        i64 firstRow, i64 midRow, i64 endRow, i64 longR, int32_t longSlope, i64 tx, void* dest, int pitch,
        const SWTri_TextureInfo& tex, const SWTri_ColorARGB& g, const SWTri_ClipBox& clip)
    {
        const bool longLeft = tx < mid.x;
        const i64 midDy = i64(mid.y) - top.y;
        const i64 rowR = Reciprocal(i64(mid.x) - tx);
        const i64 py = (firstRow << 16) - top.y;

        int32_t rowStep[SlotCount] = {};
        int32_t grad[SlotCount] = {};
        u32 longQ[SlotCount] = {};
        for (int s = kFirstSlot; s < kEndSlot; ++s) {
            i64 qt = VertexSlot(top, s);
            rowStep[s] = Slope(i64(VertexSlot(bot, s)) - qt, longR);
            i64 atMid = qt + Advance(rowStep[s], midDy);
            grad[s] = Slope(i64(VertexSlot(mid, s)) - atMid, rowR);
            longQ[s] = u32(qt + Advance(rowStep[s], py));
        }
        i64 longX = top.x + Advance(longSlope, py);

        const i64 stride = i64(pitch) & ~i64(sizeof(Pixel) - 1);
        uint8_t* base = static_cast<uint8_t*>(dest);
        const i64 rowEnd = std::min<i64>(endRow, clip.bottom);

        // What the drawing may use, asked once a triangle.
        const InstructionSet level = Platform::DrawingInstructionSet();
        [[maybe_unused]] const bool sse2 = level >= InstructionSet::Sse2;
        [[maybe_unused]] const bool avx2 = level >= InstructionSet::Avx2;
        [[maybe_unused]] const bool wide = f.textured && f.bilinear && avx2;
        // Nearest-texel spans go eight pixels at a time (textures under 2^31 texels). An
        // opaque texture drawn as it is takes that path where a span's texels come in one or
        // two loads, along a texel row at up to two texels a pixel; elsewhere (a turned
        // triangle) its spans are copied by CopyTexels8, or one pixel at a time where shorter
        // than a block.
        [[maybe_unused]] const bool nearestWide = avx2 && tex.texelCount <= 0x7FFFFFFFu
            && (f.textureAlpha || kModulated || (grad[SlotV] == 0 && grad[SlotU] >= 0 && grad[SlotU] <= 0x20000));
#if defined(__x86_64__) || defined(__i386__)
        if constexpr (kTableMember) {
            u32 outside = 0, tableRowCount = 0;
            const TableRow* tableRows = nullptr;
            if (const u32* table = TexelTable(top, mid, bot, dest, stride, tex, g, clip, outside, tableRows,
                    tableRowCount)) {
                // Table spans read the texel slots alone: the rows walk those.
                TableWalk walk{base, stride, longX, longSlope, longLeft, longQ[SlotU], longQ[SlotV], rowStep[SlotU],
                    rowStep[SlotV], grad[SlotU], grad[SlotV], rowEnd, &clip, &tex, table, tableRows, tableRowCount,
                    outside};
                auto half = level >= InstructionSet::Avx512 ? &TableHalfRows16
                            : avx2                             ? &TableHalfRows8
                                                               : &TableHalfRows4;
                DrawHalves(top, mid, bot, firstRow, midRow, endRow, py,
                    [&](i64 rowBegin, i64 rowStop, i64 shortX, int32_t shortSlope) {
                        return half(walk, rowBegin, rowStop, shortX, shortSlope);
                    });
                return;
            }
        }
#endif
        // Pixels p..pEnd of a row, the first at the slots q, which it may change.
        auto drawSpan = [&](Pixel* p, Pixel* pEnd, u32* q) __attribute__((always_inline)) {
            if constexpr (f.textured && f.bilinear) {
                // Eight, then four filtered fetches at a time.
                if (wide) {
                    for (; pEnd - p >= 8; p += 8) {
                        u32 texels[8];
                        uint32_t* opaque = nullptr;
                        if constexpr (f.textureAlpha && !kModulated && Writer::kOpaqueWordOverwrite)
                            opaque = p;
                        if (FetchBilinear8(q[SlotU], u32(grad[SlotU]), q[SlotV], u32(grad[SlotV]), tex,
                                texels, opaque)) {
                            q[SlotU] += 8 * u32(grad[SlotU]);
                            q[SlotV] += 8 * u32(grad[SlotV]);
                            continue;
                        }
                        for (int k = 0; k < 8; ++k) {
                            DrawTexel(p[k], texels[k], q, g);
                            for (int s = kFirstSlot; s < kEndSlot; ++s)
                                q[s] += u32(grad[s]);
                        }
                    }
                }
#if defined(__SSE2__)
                for (; sse2 && pEnd - p >= 4; p += 4) {
                    u32 texels[4];
                    __m128i lanes = FetchBilinear4Lanes(
                        q[SlotU], u32(grad[SlotU]), q[SlotV], u32(grad[SlotV]), tex);
                    if constexpr (f.textureAlpha && !kModulated && Writer::kOpaqueWordOverwrite) {
                        // Four texels of alpha 240 or more overwrite at once.
                        __m128i alphas = _mm_srli_epi32(lanes, 24);
                        if (_mm_movemask_epi8(_mm_cmpgt_epi32(alphas, _mm_set1_epi32(239))) == 0xFFFF) {
                            _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                                _mm_or_si128(lanes, _mm_set1_epi32(int(0xFF000000u))));
                            q[SlotU] += 4 * u32(grad[SlotU]);
                            q[SlotV] += 4 * u32(grad[SlotV]);
                            continue;
                        }
                    }
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(texels), lanes);
                    for (int k = 0; k < 4; ++k) {
                        DrawTexel(p[k], texels[k], q, g);
                        for (int s = kFirstSlot; s < kEndSlot; ++s)
                            q[s] += u32(grad[s]);
                    }
                }
#endif
            }
            if constexpr (Vector && Writer::kRGB32 && f.textured && !f.bilinear) {
#if defined(__x86_64__) || defined(__i386__)
                if (nearestWide) {
                    DrawNearest8<f>(p, size_t(pEnd - p), q, grad, tex, g);
                    p = pEnd;
                } else if constexpr (!f.textureAlpha && !kModulated) {
                    if (avx2 && pEnd - p >= 8 && tex.texelCount != 0) {
                        CopyTexels8(p, size_t(pEnd - p), q[SlotU], q[SlotV], grad[SlotU], grad[SlotV], tex);
                        p = pEnd;
                    }
                }
#endif
#if defined(__SSE2__)
                // Four pixels at a time where AVX2 may not be used (an opaque texture as it is
                // goes one pixel at a time there).
                if constexpr (f.textureAlpha || kModulated)
                    for (; sse2 && pEnd - p >= 4; p += 4)
                        DrawNearest4<f>(p, q, grad, tex, g);
#endif
            }
#if defined(__SSE2__)
            if constexpr (Vector && Writer::kARGB && f.textured && !f.bilinear && f.textureAlpha && !kModulated) {
                // Four at a time where the words are opaque, else one by one.
                for (; sse2 && pEnd - p >= 4; p += 4) {
                    const u32 du = u32(grad[SlotU]), dv = u32(grad[SlotV]);
                    if (DrawAlphaOverOpaque4(p, q[SlotU], du, q[SlotV], dv, tex)) {
                        q[SlotU] += 4 * du;
                        q[SlotV] += 4 * dv;
                        continue;
                    }
                    for (int k = 0; k < 4; ++k, q[SlotU] += du, q[SlotV] += dv)
                        DrawPixel(p[k], q, tex, g);
                }
            }
#endif
            if constexpr (f.textured && !f.textureAlpha && !kModulated) {
                // A copy: its texel slots are kept in registers (the pixel stores might
                // otherwise write the words they are read from).
                u32 u = q[SlotU], v = q[SlotV];
                const u32 du = u32(grad[SlotU]), dv = u32(grad[SlotV]);
                for (; p != pEnd; ++p, u += du, v += dv) {
                    const u32 slots[SlotCount] = {0, 0, 0, 0, u, v};
                    DrawPixel(*p, slots, tex, g);
                }
            } else {
                for (; p != pEnd; ++p) {
                    DrawPixel(*p, q, tex, g);
                    for (int s = kFirstSlot; s < kEndSlot; ++s)
                        q[s] += u32(grad[s]);
                }
            }
        };
        DrawHalves(top, mid, bot, firstRow, midRow, endRow, py,
            [&](i64 rowBegin, i64 rowStop, i64 shortX, int32_t shortSlope) __attribute__((always_inline)) {
                return WalkHalf(clip, rowEnd, longLeft, longX, longSlope, rowBegin, rowStop, shortX, shortSlope,
                    [&](i64 row, i64 from, i64 to, i64 off, u32 skipped) __attribute__((always_inline)) {
                        u32 q[SlotCount];
                        for (int s = kFirstSlot; s < kEndSlot; ++s)
                            q[s] = longQ[s] + u32((i64(grad[s]) * off) >> 16) + skipped * u32(grad[s]);
                        Pixel* rowPixels = reinterpret_cast<Pixel*>(base + row * stride);
                        if (row + kRowsAhead < rowEnd)
                            PrefetchSpanAhead(base + row * stride, stride, from * i64(sizeof(Pixel)),
                                to * i64(sizeof(Pixel)));
                        drawSpan(rowPixels + from, rowPixels + to, q);
                    },
                    [&]() __attribute__((always_inline)) {
                        for (int s = kFirstSlot; s < kEndSlot; ++s)
                            longQ[s] += u32(rowStep[s]);
                    });
            });
    }

    // The two halves of a triangle, top to mid and mid to bottom, each through
    // half(rowBegin, rowStop, shortX, shortSlope) from its short edge's start; py is the
    // distance from the top vertex to the first row. Stops where half says the rows have
    // passed the clip box.
    template <class Half>
    [[gnu::always_inline]] static void DrawHalves(const SWTri_FixedVertex& top, const SWTri_FixedVertex& mid,
        const SWTri_FixedVertex& bot, i64 firstRow, i64 midRow, i64 endRow, i64 py, Half&& half)
    {
        if (midRow != firstRow) {
            const int32_t slope = Slope(i64(mid.x) - top.x, Reciprocal(i64(mid.y) - top.y));
            if (!half(firstRow, midRow, top.x + Advance(slope, py), slope))
                return;
        }
        if (endRow != midRow) {
            const int32_t slope = Slope(i64(bot.x) - mid.x, Reciprocal(i64(bot.y) - mid.y));
            half(midRow, endRow, mid.x + Advance(slope, (midRow << 16) - mid.y), slope);
        }
    }
};

// The 32 entries of one group, instantiated in the format's unit. Untextured entries
// without vertex colours hold the no-op; the others hold the member of their features.
template <class Writer>
void FillGroup(SWTri_ScanRoutine* group)
{
    [&]<unsigned... K>(std::integer_sequence<unsigned, K...>) {
        ((group[K] = (K & SWTri_Textured) != 0  ? &Member<Writer, K>::Draw
                     : (K & SWTri_VertexColours) ? &Member<Writer, K & (SWTri_VertexColours | SWTri_GlobalColour)>::Draw
                                                 : &SWTri_NoOp),
            ...);
    }(std::make_integer_sequence<unsigned, SWTri_GroupSize>());
}

} // namespace Zorva::SWTriScan
