/*
 * Blends, fills, tints, adds, narrows, gathers and rotates rows of 32-bit and 16-bit pixels. Each
 * row function reads the allowed instruction sets once through Forms and runs the vector forms it
 * has: AVX2 over whole blocks of eight (sixteen for 16-bit rows), then SSE2 over the blocks of
 * four (or eight) left after that, then its scalar pixel rule over the rest. Every vector form
 * returns the index it reached, so the next form starts there; the SSE2 rotate forms take the
 * start index and return the end one. Where a form is not compiled for the target it finishes no
 * pixels, and the scalar rule covers the row. The Reference functions run the scalar rules one
 * pixel at a time.
 */
#include "framework/graphics/BlendKernels.h"

#include "framework/graphics/Compositing.h"
#include "framework/graphics/RotateTaps.h"
#include "platform/system/InstructionSets.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Set only on x86 targets; elsewhere the AVX2 forms below finish no pixels and the rows go on with
// SSE2 and the scalar rules.
#define ZORVA_WIDE_KERNELS 1
#endif

namespace Zorva::BlendKernels {

namespace {

using Platform::InstructionSet;

// ---------------------------------------------------------------------------------------
// Scalar rules

inline uint32_t OverOpaquePixel(uint32_t d, uint32_t s)
{
    // This is the scalar rule for a destination taken as opaque. OverOpaqueSse2 and OverOpaqueAvx2
    // blend the same channels by the source alpha and then set the result's alpha byte to 255.
    return BlendOverOpaque(d, s, s >> 24);
}

inline uint32_t OverAnyPixel(uint32_t d, uint32_t s)
{
    const uint32_t a = s >> 24;
    // A clear source returns the destination word untouched, alpha included, without calling the
    // blend.
    return a ? BlendOverPacked(d, s, a) : d;
}

inline uint32_t NativeOver32Pixel(uint32_t d, uint32_t s)
{
    // Adds the source word as it stands to the destination scaled by 256 - alpha, so the source
    // colour counts as already weighted by its alpha. Alpha 0 keeps 256/256 of the destination and
    // alpha 255 keeps 1/256.
    const uint32_t keep = 256 - (s >> 24);
    // Red and blue share one multiply because each product, at most 255 * 256 = 65280, stays in
    // its own 16-bit field; green goes alone. The destination's top byte is masked out, so the
    // result's top byte comes from the source word. Example: alpha 128 and destination blue 200
    // give 200 * 128 >> 8 = 100, added to the source blue.
    return s + ((((d & 0xFF00FF) * keep) >> 8) & 0xFF00FF) + ((((d & 0xFF00) * keep) >> 8) & 0xFF00);
}

inline uint32_t NativeOverKeepClear32Pixel(uint32_t d, uint32_t s)
{
    // Without this check a clear source would still replace the destination's top byte with 0;
    // here the whole word is kept.
    return (s >> 24) == 0 ? d : NativeOver32Pixel(d, s);
}

inline uint32_t NativeStretchTint32Pixel(uint32_t d, uint32_t s, const Tint& tint)
{
    // The effective alpha: a 128 under tint alpha 255 gives 128, and under tint alpha 128 gives
    // 128 * 128 / 255 = 64. An effective alpha of 0 returns the destination word unchanged.
    const uint32_t e = (s >> 24) * tint.alpha / 255;
    if (e == 0)
        return d;
    uint32_t out = 0;
    // Each colour byte is d * (256 - e) plus the source byte times its tint factor, >> 8 and cut
    // to 8 bits. The source byte is scaled by the factor only, not by e, and the result's top byte
    // is 0.
    for (int k = 0; k < 3; ++k)
        out |= (((((d >> (8 * k)) & 0xFF) * (256 - e) + ((s >> (8 * k)) & 0xFF) * tint.byte[k]) >> 8) & 0xFF)
               << (8 * k);
    return out;
}

inline uint32_t NativeTint32Pixel(uint32_t d, uint32_t s, const Tint& tint)
{
    const uint32_t a = s >> 24;
    if (a == 0)
        return d;
    // An opaque source under full tint alpha gets keep 0, so the destination drops out completely;
    // the general form would leave keep 256 - 255 = 1 there. Otherwise keep is 256 - a *
    // tint.alpha / 255, from the same effective alpha as the stretch rule.
    const uint32_t keep = a == 255 && tint.alpha == 255 ? 0 : 256 - a * tint.alpha / 255;
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k)
        out |= ((((d >> (8 * k)) & 0xFF) * keep + ((s >> (8 * k)) & 0xFF) * tint.byte[k]) >> 8) << (8 * k);
    return out;
}

// Blends a 16-bit destination held in a word's low half. Packed names where its three fields land
// once the pixel is copied into both halves and masked: 0x07E0F81F for 5-6-5, with green moved to
// the upper half, and 0x03E07C1F for 5-5-5.
template <uint32_t Packed>
inline uint16_t NativeOver16Pixel(uint16_t d, uint32_t s)
{
    // The masked copy leaves gaps between the fields, so each can be multiplied by a factor up to
    // 32 without running into the next. Green at bits 21-26 times 32 stays below bit 32, and red
    // at 11-15 stays below green.
    const uint32_t spread = (uint32_t(d) | (uint32_t(d) << 16)) & Packed;
    // The factor is (256 - alpha) >> 3, from 0 to 32, applied as * factor >> 5. Alpha 0 keeps each
    // field whole, alpha 128 halves it (16 / 32), and alpha 255 gives factor 0 and clears the
    // destination.
    const uint32_t scaled = ((spread * ((256 - (s >> 24)) >> 3)) >> 5) & Packed;
    // Folding the upper half back puts green in place. The source word's low half is then added as
    // an already weighted 16-bit pixel, and the cast drops the source's upper half.
    return uint16_t(((scaled | (scaled >> 16)) & 0xFFFF) + s);
}

inline uint32_t FillOverOpaquePixel(uint32_t d, uint32_t color, uint32_t alpha)
{
    // The two weights add to 256, so each channel's sum stays at most 255 * 256 and red and blue
    // can share a multiply; alpha 256 gives the colour alone. The result's alpha byte is always
    // 0xFF.
    const uint32_t inverse = 256 - alpha;
    return 0xFF000000 | ((((d & 0x00FF00FF) * inverse + (color & 0x00FF00FF) * alpha) >> 8) & 0x00FF00FF)
        | ((((d & 0x0000FF00) * inverse + (color & 0x0000FF00) * alpha) >> 8) & 0x0000FF00);
}

inline uint32_t FillKeep32Pixel(uint32_t d, uint32_t color, uint32_t keep, uint32_t channelMask)
{
    uint32_t out = color;
    // Walks the masks 0xFF, 0xFF00 and 0xFF0000 and stops once the mask passes the third byte, so
    // the destination's top byte is never kept. Channels off in channelMask take the colour alone.
    for (uint32_t m = 0xFF; m != 0 && m <= 0xFF0000; m <<= 8) {
        if (channelMask & m)
            out += (((d & m) * keep) >> 8) & m;
    }
    return out;
}

inline uint16_t FillKeep16Pixel(uint16_t d, uint32_t color, uint32_t keep, const Channels16& c)
{
    uint32_t out = color;
    for (int k = 0; k < 3; ++k) {
        // The field's mask in place: max shifted to the field's bit position.
        const uint32_t m = c.max[k] << c.shift[k];
        // Adding m before the shift rounds a nearly full keep up to the whole field. Keep 255 on a
        // field of 31 gives (7905 + 31) >> 8 = 31, where 7905 >> 8 alone is 30.
        out += ((((d & m) * keep + m) >> 8)) & m;
    }
    return uint16_t(out);
}

// Each of the three low bytes: min(d + ((s * factor) >> 8), 255); the top byte 0.
inline uint32_t Add32Pixel(uint32_t d, uint32_t s, const AddFactors& factors)
{
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const uint32_t sum = ((d >> (8 * k)) & 0xFF) + ((((s >> (8 * k)) & 0xFF) * factors.byte[k]) >> 8);
        // The minimum clamps a byte at 255 rather than letting it carry into its neighbour.
        // Destination 200 plus source 200 at factor 128 gives min(200 + 100, 255) = 255.
        out |= std::min<uint32_t>(sum, 255) << (8 * k);
    }
    return out;
}

// The taps of pixel k of a rotated span, weighed.
inline RotateTapSums RotateSpanTaps(const RotateSpan& span, int k)
{
    // Positions are 16.16 fixed point: pixel k lies k steps from the span's start, and the whole
    // parts of x and y pick its top-left tap in the image.
    const int64_t x = span.x + k * span.stepX, y = span.y + k * span.stepY;
    const uint32_t* at = span.origin + (y >> 16) * span.stride + (x >> 16);
    uint32_t area[4];
    RotateTapAreas(x, y, area);
    return RotateTaps(at, span.stride, area, false, 0);
}

inline uint32_t RotateWhiteOver(uint32_t d, const RotateTapSums& taps)
{
    // T is the summed weight of the taps. With T at 0 nothing covers the pixel, and the
    // destination word is returned, top byte included.
    if (taps.T == 0)
        return d;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        // sum[0] lands at bits 16-23 and sum[2] in the low byte. The destination keeps (256 - T) /
        // 256 of each channel, and the result's top byte is 0.
        out |= (((taps.sum[c] + ((d >> shift) & 0xFF) * (256 - taps.T)) >> 8) & 0xFF) << shift;
    }
    return out;
}

inline uint32_t RotateAddOver(uint32_t d, const RotateTapSums& taps, const AddFactors& factors)
{
    if (taps.T == 0)
        return d;
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        // The channel sum is shifted down 8 bits and scaled by the factor of the byte it lands in
        // (byte[2 - c] for shift 16 - 8c, Add32Pixel's numbering). It is then added to the
        // destination byte with a clamp at 255.
        const uint32_t amount = ((taps.sum[c] >> 8) * factors.byte[2 - c]) >> 8;
        out |= std::min<uint32_t>(((d >> shift) & 0xFF) + amount, 255) << shift;
    }
    return out;
}

// What the rows may use, asked once a row (see Platform::DrawingInstructionSet).
struct Forms {
    // Whether the AVX2 and SSE2 forms may run, fixed when the row starts.
    bool avx2, sse2;
    Forms()
    {
        const InstructionSet set = Platform::DrawingInstructionSet();
        // Each test uses >=, so a set ranked above the named one enables that form too.
        avx2 = set >= InstructionSet::Avx2;
        sse2 = set >= InstructionSet::Sse2;
    }
};

// ---------------------------------------------------------------------------------------
// SSE2: four 32-bit pixels or eight 16-bit pixels a step. Each returns how many pixels it
// did; the scalar rule finishes the row.

#if defined(__SSE2__)

inline __m128i Load(const void* p)
{
    // Loads and stores are unaligned, so row pointers need no 16-byte alignment.
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

inline void Store(void* p, __m128i v)
{
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// The alpha of each of two unpacked pixels in all four of its 16-bit lanes.
inline __m128i SpreadAlpha(__m128i unpacked)
{
    // Unpacking puts one pixel in each 64-bit half, blue in lane 0 and alpha in lane 3. Shuffling
    // lane 3 over each quarter of 16-bit lanes copies it to all four lanes of its pixel.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(unpacked, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// The packed over rule in 16-bit lanes: lanes 0 and 4 (blue) shift then sum, the others
// sum then shift. Dropping the low bytes of both products before the sum makes it the
// sum of the shifted parts.
inline __m128i BlendLanes(__m128i d, __m128i s, __m128i m)
{
    // keepBits clears the low byte of lanes 0 and 4 (set_epi16 lists lanes from 7 down to 0) and
    // keeps the other lanes whole.
    const __m128i keepBits = _mm_set_epi16(-1, -1, -1, short(0xFF00), -1, -1, -1, short(0xFF00));
    const __m128i destPart = _mm_mullo_epi16(d, _mm_sub_epi16(_mm_set1_epi16(256), m));
    const __m128i sourcePart = _mm_mullo_epi16(s, m);
    // Each full sum is at most 255 * (256 - m) + 255 * m = 65280, so the 16-bit adds never wrap.
    // The shift by 8 leaves one byte per lane for the pack.
    return _mm_srli_epi16(_mm_add_epi16(_mm_and_si128(destPart, keepBits), _mm_and_si128(sourcePart, keepBits)), 8);
}

// Each unpacked half holds two pixels, weighted by their own source alpha. The destination alpha
// is blended like a colour and then overwritten with 255 by the OR.
int OverOpaqueSse2(uint32_t* dest, const uint32_t* source, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = Load(dest + i), s = Load(source + i);
        const __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        const __m128i low = BlendLanes(_mm_unpacklo_epi8(d, zero), sl, SpreadAlpha(sl));
        const __m128i high = BlendLanes(_mm_unpackhi_epi8(d, zero), sh, SpreadAlpha(sh));
        Store(dest + i, _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
    return i;
}

// floor(x / 255) for x up to 255 * 255, in 32-bit lanes.
inline __m128i Div255(__m128i x)
{
    // Example: 255 * 255 = 65025 gives (65025 + 1 + 254) >> 8 = 255, and 255 gives (256 + 0) >> 8
    // = 1.
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
}

// Blends onto a destination of any alpha. The result alpha na is da + (255 - da) * a / 255, and
// the source's share of the colour is m = 255 * a / na, which BlendLanes applies as weight m
// against 256 - m. Example: da 128 and a 128 give na 128 + 63 = 191 and m = 32640 / 191 = 170.
int OverAnySse2(uint32_t* dest, const uint32_t* source, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i c255 = _mm_set1_epi32(255), one = _mm_set1_epi32(1);
    const __m128i colorMask = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = Load(dest + i), s = Load(source + i);
        const __m128i a = _mm_srli_epi32(s, 24), da = _mm_srli_epi32(d, 24);
        // A clear source word must leave the destination word untouched; this mask picks d back in
        // at the end.
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        if (_mm_movemask_epi8(clear) == 0xFFFF)
            continue; // four clear pixels leave the row as it is
        // Products of values below 256 fit the low 16-bit lane of each 32-bit lane.
        const __m128i na = _mm_add_epi32(da, Div255(_mm_mullo_epi16(_mm_sub_epi32(c255, da), a)));
        // A clear pixel over a clear destination has na 0. OR-ing 1 into the divisor of clear
        // pixels keeps the division finite, and their result is replaced by d anyway.
        const __m128i divisor = _mm_or_si128(na, _mm_and_si128(clear, one));
        // 255 * a / na: the quotient is below 256 and any fraction is at least 1/255 from the
        // next whole number, so the rounded single-precision quotient truncates exactly.
        const __m128i m = _mm_cvttps_epi32(
            _mm_div_ps(_mm_cvtepi32_ps(_mm_mullo_epi16(a, c255)), _mm_cvtepi32_ps(divisor)));
        // The weight is copied into both 16-bit halves of its 32-bit lane. Unpacking mm with
        // itself then repeats each pixel's lane, so all four 16-bit lanes of that pixel carry its
        // weight.
        const __m128i mm = _mm_or_si128(m, _mm_slli_epi32(m, 16));
        const __m128i low = BlendLanes(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi32(mm, mm));
        const __m128i high = BlendLanes(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi32(mm, mm));
        // The packed colour loses its blended alpha byte, which is replaced by na shifted into the
        // top byte.
        const __m128i out =
            _mm_or_si128(_mm_and_si128(_mm_packus_epi16(low, high), colorMask), _mm_slli_epi32(na, 24));
        Store(dest + i, _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, out)));
    }
    return i;
}

// KeepClear leaves the pixels under a clear source word (alpha 0) as they are.
template <bool KeepClear>
int NativeOver32Sse2(uint32_t* dest, const uint32_t* source, int count)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(256);
    const __m128i colorMask = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = Load(dest + i), s = Load(source + i);
        // keep is 256 - alpha in each of a pixel's four lanes, so d * keep >> 8 is at most 255 and
        // the unsigned pack keeps it exact.
        const __m128i keepLow = _mm_sub_epi16(full, SpreadAlpha(_mm_unpacklo_epi8(s, zero)));
        const __m128i keepHigh = _mm_sub_epi16(full, SpreadAlpha(_mm_unpackhi_epi8(s, zero)));
        const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), keepLow), 8);
        const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), keepHigh), 8);
        // The destination's top byte is masked off and the source word is added as a whole, so
        // carries and the top byte behave as in NativeOver32Pixel.
        const __m128i over = _mm_add_epi32(s, _mm_and_si128(_mm_packus_epi16(low, high), colorMask));
        if constexpr (KeepClear) {
            // Pixels under a clear source word take d back, top byte included.
            const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero);
            Store(dest + i, _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, over)));
        } else {
            Store(dest + i, over);
        }
    }
    return i;
}

// The factors of the three low bytes in the 16-bit lanes of two pixels, 0 for the top byte.
inline __m128i AddFactorLanes(const AddFactors& factors)
{
    return _mm_setr_epi16(short(factors.byte[0]), short(factors.byte[1]), short(factors.byte[2]), 0,
                          short(factors.byte[0]), short(factors.byte[1]), short(factors.byte[2]), 0);
}

// Keep leaves the words under source words whose keepBits are all 0 as they are.
template <bool Keep>
int Add32Sse2(uint32_t* dest, const uint32_t* source, int count, const AddFactors& factors, uint32_t keepBits)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i f = AddFactorLanes(factors);
    const __m128i colorMask = _mm_set1_epi32(0x00FFFFFF);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(source + i);
        const __m128i d = Load(dest + i);
        // (s * factor) >> 8 is at most 255 for factors up to 256: the pack keeps it exact.
        const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), f), 8);
        const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), f), 8);
        // The saturating byte add clamps each channel at 255, as Add32Pixel's min does. The mask
        // clears the top byte, which the scalar rule leaves at 0.
        __m128i sum = _mm_and_si128(_mm_adds_epu8(d, _mm_packus_epi16(low, high)), colorMask);
        if constexpr (Keep) {
            // A word is kept when s & keepBits is 0, the same test AddKeepRow32 applies to its
            // last pixels.
            const __m128i kept = _mm_cmpeq_epi32(_mm_and_si128(s, _mm_set1_epi32(int(keepBits))), zero);
            sum = _mm_or_si128(_mm_and_si128(kept, d), _mm_andnot_si128(kept, sum));
        }
        Store(dest + i, sum);
    }
    return i;
}

// The low halves of eight 32-bit words as 16-bit lanes.
inline __m128i LowHalves(__m128i first, __m128i second)
{
    // Shifting left and then arithmetically right sign-extends each low half, so the signed
    // saturating pack returns its 16 bits unchanged.
    return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(first, 16), 16), _mm_srai_epi32(_mm_slli_epi32(second, 16), 16));
}

// One channel of max at shift in 16-bit lanes, scaled by k / 32 and put back in place.
template <int Shift, int Max>
inline __m128i ScaleField(__m128i d, __m128i k)
{
    // k is at most 32 and a field at most 63, so c * k stays below 2^11 and fits its lane.
    const __m128i c = _mm_and_si128(_mm_srli_epi16(d, Shift), _mm_set1_epi16(Max));
    return _mm_slli_epi16(_mm_srli_epi16(_mm_mullo_epi16(c, k), 5), Shift);
}

template <int RedShift, int GreenMax>
int NativeOver16Sse2(uint16_t* dest, const uint32_t* source, int count)
{
    const __m128i full = _mm_set1_epi16(256);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i s0 = Load(source + i), s1 = Load(source + i + 4);
        // The eight alphas as 16-bit lanes, in the same order as the destination pixels; the
        // signed pack is exact since each alpha is at most 255.
        const __m128i a = _mm_packs_epi32(_mm_srli_epi32(s0, 24), _mm_srli_epi32(s1, 24));
        // The same factor as NativeOver16Pixel, (256 - alpha) >> 3, from 0 to 32.
        const __m128i k = _mm_srli_epi16(_mm_sub_epi16(full, a), 3);
        const __m128i d = Load(dest + i);
        // Each field is scaled on its own and put back in place, so the gaps of the scalar rule's
        // spread word are not needed. RedShift is 11 for 5-6-5 and 10 for 5-5-5.
        const __m128i scaled = _mm_or_si128(_mm_or_si128(ScaleField<RedShift, 31>(d, k), ScaleField<5, GreenMax>(d, k)),
                                            ScaleField<0, 31>(d, k));
        // The low halves of the source words are added as 16-bit pixels, as the scalar rule adds
        // s.
        Store(dest + i, _mm_add_epi16(scaled, LowHalves(s0, s1)));
    }
    return i;
}

int NarrowSse2(uint16_t* dest, const uint32_t* source, int count)
{
    int i = 0;
    // Each 16-bit result is the low half of its word, as uint16_t(source[i]) gives.
    for (; i + 8 <= count; i += 8)
        Store(dest + i, LowHalves(Load(source + i), Load(source + i + 4)));
    return i;
}

int FillOverOpaqueSse2(uint32_t* dest, int count, uint32_t color, uint32_t alpha)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i inverse = _mm_set1_epi16(short(256 - alpha));
    // color * alpha is the same for every pixel, so it is worked out once. Unpacking the repeated
    // colour word gives both pixels of a half the same lanes.
    const __m128i source = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_set1_epi32(int(color)), zero), _mm_set1_epi16(short(alpha)));
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = Load(dest + i);
        // d * (256 - alpha) + color * alpha is at most 255 * 256 and fits the 16-bit lane. The
        // colour's alpha byte is blended too but replaced by 0xFF.
        const __m128i low = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), inverse), source), 8);
        const __m128i high = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), inverse), source), 8);
        Store(dest + i, _mm_or_si128(_mm_packus_epi16(low, high), opaque));
    }
    return i;
}

int FillKeep32Sse2(uint32_t* dest, int count, uint32_t color, uint32_t keep, uint32_t channelMask)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i k = _mm_set1_epi16(short(keep));
    const __m128i mask = _mm_set1_epi32(int(channelMask));
    const __m128i c = _mm_set1_epi32(int(color));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i d = Load(dest + i);
        const __m128i low = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), k), 8);
        const __m128i high = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), k), 8);
        // Only the scaled bytes selected by channelMask are added to the colour, as whole 32-bit
        // words.
        Store(dest + i, _mm_add_epi32(c, _mm_and_si128(_mm_packus_epi16(low, high), mask)));
    }
    return i;
}

int FillKeep16Sse2(uint16_t* dest, int count, uint32_t color, uint32_t keep, const Channels16& ch)
{
    const __m128i k = _mm_set1_epi16(short(keep));
    const __m128i c = _mm_set1_epi16(short(color));
    __m128i shift[3], max[3];
    for (int j = 0; j < 3; ++j) {
        // The field shifts vary per call, so they are held as counts in registers for the
        // register-count shift instructions.
        shift[j] = _mm_cvtsi32_si128(ch.shift[j]);
        max[j] = _mm_set1_epi16(short(ch.max[j]));
    }
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m128i d = Load(dest + i);
        __m128i out = c;
        for (int j = 0; j < 3; ++j) {
            const __m128i v = _mm_and_si128(_mm_srl_epi16(d, shift[j]), max[j]);
            // This is the scalar FillKeep16Pixel formula on each field, (v * keep + max) >> 8, put
            // back at its shift. With keep at most 256 the result never passes max, so it stays
            // inside its field.
            out = _mm_add_epi16(out, _mm_sll_epi16(_mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(v, k), max[j]), 8), shift[j]));
        }
        Store(dest + i, out);
    }
    return i;
}


// One pixel's channels of a tint: its (d, s) byte pairs of the four channels as 16-bit
// lanes, times (keep, factor) in pmaddwd, >> 8; keep is the pixel's own (lane Which of
// keeps), the factors are 0 for alpha.
template <int Which>
inline __m128i TintChannels4(__m128i pairs, __m128i keeps, __m128i factors)
{
    // keep sits in the low 16 bits of each 32-bit lane and the factor in the high 16, so pmaddwd
    // gives d * keep + s * factor per channel.
    const __m128i keep = _mm_shuffle_epi32(keeps, _MM_SHUFFLE(Which, Which, Which, Which));
    return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_or_si128(keep, factors)), 8);
}

// NativeTint32Avx2's steps on four pixels.
template <bool Stretch>
int NativeTint32Sse2(uint32_t* dest, const uint32_t* source, int count, const Tint& tint)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i full = _mm_set1_epi32(256), opaque = _mm_set1_epi32(255);
    const __m128i A = _mm_set1_epi32(int(tint.alpha)), one = _mm_set1_epi32(1);
    const __m128i by255 = _mm_set1_epi32(257);
    const __m128i factors =
        _mm_setr_epi32(int(tint.byte[0] << 16), int(tint.byte[1] << 16), int(tint.byte[2] << 16), 0);
    // Only the plain tint has the full-keep case: an opaque pixel under tint alpha 255 gets keep
    // 0, as in NativeTint32Pixel.
    const bool fullAlpha = !Stretch && tint.alpha == 255;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i s = Load(source + i);
        // Four clear source words leave the destination as it is, and the destination is not even
        // loaded.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(s, alphaBits), zero)) == 0xFFFF)
            continue;
        const __m128i d = Load(dest + i);
        const __m128i a = _mm_srli_epi32(s, 24);
        // a * A / 255 as ((a * A + 1) * 257) >> 16, exact below 2^16.
        const __m128i a2 = _mm_mulhi_epu16(_mm_add_epi32(_mm_mullo_epi16(a, A), one), by255);
        __m128i keep = _mm_sub_epi32(full, a2);
        if (fullAlpha)
            keep = _mm_andnot_si128(_mm_cmpeq_epi32(a, opaque), keep);
        // Interleaving destination and source bytes gives (d, s) pairs per channel. Widening each
        // 64-bit half gives one pixel per TintChannels4 call.
        const __m128i low = _mm_unpacklo_epi8(d, s), high = _mm_unpackhi_epi8(d, s);
        const __m128i p0 = TintChannels4<0>(_mm_unpacklo_epi8(low, zero), keep, factors);
        const __m128i p1 = TintChannels4<1>(_mm_unpackhi_epi8(low, zero), keep, factors);
        const __m128i p2 = TintChannels4<2>(_mm_unpacklo_epi8(high, zero), keep, factors);
        const __m128i p3 = TintChannels4<3>(_mm_unpackhi_epi8(high, zero), keep, factors);
        // The two packs bring the pixels back in order 0 to 3, and the alpha byte is then cleared.
        const __m128i out = _mm_and_si128(_mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)), colour);
        // Stretch keeps pixels whose effective alpha is 0 and the plain tint those whose source
        // alpha is 0, matching the two scalar rules.
        const __m128i kept = _mm_cmpeq_epi32(Stretch ? a2 : a, zero);
        Store(dest + i, _mm_or_si128(_mm_and_si128(kept, d), _mm_andnot_si128(kept, out)));
    }
    return i;
}

// Shift32Avx2's steps on four pixels, from pixel start of the span.
template <bool Additive>
int Shift32Sse2(uint32_t* dest, int start, int count, const RotateSpan& span, const AddFactors& factors)
{
    // All pixels of a shifted span share the same four areas, so they are worked out once from the
    // start position.
    uint32_t area[4];
    RotateTapAreas(span.x, span.y, area);
    const uint32_t* top = span.origin + (span.y >> 16) * span.stride + (span.x >> 16);
    const uint32_t* bottom = top + span.stride;
    // With no area on the lower row, the bottom taps stay zero and are never read.
    const bool lower = area[2] != 0 || area[3] != 0;
    const __m128i areas[4] = {_mm_set1_epi16(short(area[0])), _mm_set1_epi16(short(area[1])),
        _mm_set1_epi16(short(area[2])), _mm_set1_epi16(short(area[3]))};
    const __m128i addFactors = _mm_set_epi16(0, short(factors.byte[2]), short(factors.byte[1]),
        short(factors.byte[0]), 0, short(factors.byte[2]), short(factors.byte[1]), short(factors.byte[0]));
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaBits = _mm_set1_epi32(int(0xFF000000u));
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i keepFull = _mm_set1_epi16(256);
    int i = start;
    for (; i + 4 <= count; i += 4) {
        // Pixel i's taps are the texels at i and i + 1 of the top row (and of the bottom row), so
        // four pixels take two overlapping loads per row.
        __m128i taps[4] = {Load(top + i), Load(top + i + 1), zero, zero};
        if (lower) {
            taps[2] = Load(bottom + i);
            taps[3] = Load(bottom + i + 1);
        }
        const __m128i any = _mm_or_si128(_mm_or_si128(taps[0], taps[1]), _mm_or_si128(taps[2], taps[3]));
        // When no tap of the four pixels has alpha, every weight is 0 and every pixel would keep
        // its word, so the block is skipped.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, alphaBits), zero)) == 0xFFFF)
            continue;
        const __m128i d = Load(dest + i);
        __m128i out[2], clear[2];
        for (int h = 0; h < 2; ++h) {
            __m128i T = zero, sums = zero;
            for (int k = 0; k < 4; ++k) {
                const __m128i t = h == 0 ? _mm_unpacklo_epi8(taps[k], zero) : _mm_unpackhi_epi8(taps[k], zero);
                // Each tap's weight is its alpha times its area, >> 16. T sums the four weights,
                // and sums adds up the weighted channels; T comes out equal in all four lanes of a
                // pixel.
                const __m128i w = _mm_mulhi_epu16(SpreadAlpha(t), areas[k]);
                T = _mm_add_epi16(T, w);
                sums = _mm_add_epi16(sums, _mm_mullo_epi16(t, w));
            }
            if constexpr (Additive) {
                // Additive takes ((sum >> 8) * factor) >> 8 per channel, with factor 0 on alpha.
                // The saturating byte add onto the destination follows the pack.
                out[h] = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(sums, 8), addFactors), 8);
            } else {
                const __m128i d16 = h == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
                // The white blend: the weighted taps plus the destination times 256 - T, >> 8.
                out[h] = _mm_srli_epi16(_mm_add_epi16(sums, _mm_mullo_epi16(d16, _mm_sub_epi16(keepFull, T))), 8);
            }
            clear[h] = _mm_cmpeq_epi16(T, zero);
        }
        __m128i packed = _mm_packus_epi16(out[0], out[1]);
        if constexpr (Additive)
            packed = _mm_adds_epu8(d, packed);
        // A pixel whose weights sum to 0 keeps its word, top byte and all.
        const __m128i kept = _mm_packs_epi16(clear[0], clear[1]);
        // T is equal in all four lanes of a pixel, so the packed byte mask covers whole words.
        Store(dest + i, _mm_or_si128(_mm_and_si128(kept, d), _mm_andnot_si128(kept, _mm_and_si128(packed, colour))));
    }
    return i;
}
// Rotate32Avx2's steps on one pixel a register, four pixels a step, from pixel start of
// the span: the top and bottom texel pairs as 16-bit lanes (left, right) per channel, times
// the pair's weights in pmaddwd, give the channel sums in 32-bit lanes. Every product fits
// 16 bits (channel and factor up to 255, 256 - T up to 256), so 16-bit multiplies serve.
template <bool Additive>
int Rotate32Sse2(uint32_t* dest, int start, int count, const RotateSpan& span, const AddFactors& factors)
{
    const __m128i addFactors = _mm_setr_epi32(int(factors.byte[0]), int(factors.byte[1]), int(factors.byte[2]), 0);
    const __m128i byteMax = _mm_set1_epi32(255), zero = _mm_setzero_si128();
    const __m128i keepFull = _mm_set1_epi32(256), ones16 = _mm_set1_epi16(1);
    const __m128i alphaLane = _mm_setr_epi32(0, 0, 0, -1), colour = _mm_set1_epi32(0x00FFFFFF);
    const int64_t stride = span.stride;
    // The position of pixel start in 16.16 fixed point; x and y advance one step per pixel inside
    // the block.
    int64_t x = span.x + start * span.stepX, y = span.y + start * span.stepY;
    // Loads the two texels at pair and pair + 1 and interleaves their bytes. This gives 16-bit
    // lanes (left, right) for blue, green, red and alpha.
    auto spread = [&](const uint32_t* pair) {
        const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pair));
        return _mm_unpacklo_epi8(_mm_unpacklo_epi8(t, _mm_srli_si128(t, 4)), zero);
    };
    int i = start;
    for (; i + 4 <= count; i += 4) {
        const __m128i d4 = Load(dest + i);
        const __m128i dLow = _mm_unpacklo_epi8(d4, zero), dHigh = _mm_unpackhi_epi8(d4, zero);
        __m128i result[4];
        for (int p = 0; p < 4; ++p) {
            const uint32_t* a = span.origin + (y >> 16) * stride + (x >> 16);
            uint32_t area[4];
            // Each pixel has its own areas, so they are worked out per pixel before the position
            // advances.
            RotateTapAreas(x, y, area);
            x += span.stepX;
            y += span.stepY;
            const __m128i top = spread(a), bottom = spread(a + stride);
            // Lane 3 holds the two alphas. Multiplied by the pair's areas (left in the low half,
            // right in the high) and >> 16, they become the two weights, and pmaddwd then sums
            // left and right per channel.
            const __m128i wTop = _mm_mulhi_epu16(_mm_shuffle_epi32(top, 0xFF), _mm_set1_epi32(int(area[0] | area[1] << 16)));
            const __m128i wBottom =
                _mm_mulhi_epu16(_mm_shuffle_epi32(bottom, 0xFF), _mm_set1_epi32(int(area[2] | area[3] << 16)));
            const __m128i sums = _mm_add_epi32(_mm_madd_epi16(top, wTop), _mm_madd_epi16(bottom, wBottom));
            // T is the four weights summed, in every 32-bit lane.
            const __m128i T = _mm_madd_epi16(_mm_add_epi16(wTop, wBottom), ones16);
            const __m128i d16 = p < 2 ? dLow : dHigh;
            // Pixel p's destination bytes come from the low or high unpacked half, and for odd p
            // from its upper 64 bits, widened to one 32-bit lane per channel.
            const __m128i d = _mm_unpacklo_epi16(p % 2 == 0 ? d16 : _mm_srli_si128(d16, 8), zero);
            __m128i blended;
            // Additive clamps each channel at 255. The 16-bit minimum serves on these 32-bit lanes
            // because their high halves are 0.
            if constexpr (Additive)
                blended = _mm_min_epi16(
                    _mm_add_epi32(d, _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(sums, 8), addFactors), 8)), byteMax);
            else
                blended = _mm_srli_epi32(_mm_add_epi32(sums, _mm_mullo_epi16(d, _mm_sub_epi32(keepFull, T))), 8);
            // The alpha lane says whether the pixel is left as it is (T = 0).
            result[p] = _mm_or_si128(_mm_andnot_si128(alphaLane, blended),
                _mm_and_si128(alphaLane, _mm_srli_epi32(_mm_cmpeq_epi32(T, zero), 24)));
        }
        // The packs keep the alpha lane's 0xFF or 0 as the pixel's top byte, in pixel order 0 to
        // 3.
        const __m128i packed =
            _mm_packus_epi16(_mm_packs_epi32(result[0], result[1]), _mm_packs_epi32(result[2], result[3]));
        // Spreading the top bit of each word marks the pixels with T 0, which keep their
        // destination word. The others get the blend with the top byte cleared.
        const __m128i kept = _mm_srai_epi32(packed, 31);
        Store(dest + i, _mm_or_si128(_mm_and_si128(kept, d4), _mm_andnot_si128(kept, _mm_and_si128(packed, colour))));
    }
    return i;
}
#else

// Without SSE2 each form finishes no pixels, so the rows go on to the scalar rule.
int OverOpaqueSse2(uint32_t*, const uint32_t*, int) { return 0; }
int OverAnySse2(uint32_t*, const uint32_t*, int) { return 0; }
template <bool>
int NativeOver32Sse2(uint32_t*, const uint32_t*, int)
{
    return 0;
}
template <int, int>
int NativeOver16Sse2(uint16_t*, const uint32_t*, int)
{
    return 0;
}
int NarrowSse2(uint16_t*, const uint32_t*, int) { return 0; }
template <bool>
int Add32Sse2(uint32_t*, const uint32_t*, int, const AddFactors&, uint32_t)
{
    return 0;
}
int FillKeep32Sse2(uint32_t*, int, uint32_t, uint32_t, uint32_t) { return 0; }
int FillOverOpaqueSse2(uint32_t*, int, uint32_t, uint32_t) { return 0; }
int FillKeep16Sse2(uint16_t*, int, uint32_t, uint32_t, const Channels16&) { return 0; }
template <bool>
int NativeTint32Sse2(uint32_t*, const uint32_t*, int, const Tint&)
{
    return 0;
}
// The rotate forms hand back start, which keeps the pixels the AVX2 form already did.
template <bool>
int Shift32Sse2(uint32_t*, int start, int, const RotateSpan&, const AddFactors&)
{
    return start;
}
template <bool>
int Rotate32Sse2(uint32_t*, int start, int, const RotateSpan&, const AddFactors&)
{
    return start;
}

#endif

// ---------------------------------------------------------------------------------------
// AVX2: the same steps on eight 32-bit or sixteen 16-bit pixels. Unpacking and packing both
// work within each 128-bit half, so the pixel order comes back as it went in. These are
// compiled for AVX2 and only called when the processor has it.

#if defined(ZORVA_WIDE_KERNELS)

#define ZORVA_AVX2 __attribute__((target("avx2")))

ZORVA_AVX2 inline __m256i Load8(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

ZORVA_AVX2 inline void Store8(void* p, __m256i v)
{
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

ZORVA_AVX2 inline __m256i SpreadAlpha8(__m256i unpacked)
{
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(unpacked, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// BlendLanes on two 128-bit halves: the blue lanes 0, 4, 8 and 12 are shifted before the sum.
ZORVA_AVX2 inline __m256i BlendLanes8(__m256i d, __m256i s, __m256i m)
{
    const short low = short(0xFF00);
    const __m256i keepBits = _mm256_set_epi16(-1, -1, -1, low, -1, -1, -1, low, -1, -1, -1, low, -1, -1, -1, low);
    const __m256i destPart = _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(256), m));
    const __m256i sourcePart = _mm256_mullo_epi16(s, m);
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_and_si256(destPart, keepBits), _mm256_and_si256(sourcePart, keepBits)), 8);
}

ZORVA_AVX2 int OverOpaqueAvx2(uint32_t* dest, const uint32_t* source, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = Load8(dest + i), s = Load8(source + i);
        const __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
        const __m256i low = BlendLanes8(_mm256_unpacklo_epi8(d, zero), sl, SpreadAlpha8(sl));
        const __m256i high = BlendLanes8(_mm256_unpackhi_epi8(d, zero), sh, SpreadAlpha8(sh));
        Store8(dest + i, _mm256_or_si256(_mm256_packus_epi16(low, high), opaque));
    }
    return i;
}

// The over rule on whole 32-bit pixels: red and blue take the 16-bit lanes of
// c & 0x00FF00FF, green and alpha those of (c >> 8) & 0x00FF00FF, each lane multiplied by
// its weight. A clear source pixel gets weight 0 and alpha da, which is the destination.
ZORVA_AVX2 int OverAnyAvx2(uint32_t* dest, const uint32_t* source, int count)
{
    const __m256i c255 = _mm256_set1_epi32(255), one = _mm256_set1_epi32(1);
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000));
    const __m256i lowBytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i full = _mm256_set1_epi32(0x01000100);
    // Blue is shifted down before the sum: the low byte of each blue product is dropped.
    const __m256i redBlueBits = _mm256_set1_epi32(int(0xFFFFFF00));
    const __m256i greenBits = _mm256_set1_epi32(0x0000FF00);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = Load8(source + i);
        if (_mm256_testz_si256(s, alphaBits))
            continue; // eight clear pixels leave the row as it is
        const __m256i d = Load8(dest + i);
        __m256i na = c255, m = c255; // eight opaque source pixels: alpha 255, weight 255
        // testc is true when every alpha byte is 0xFF. Then na and m are both 255 whatever the
        // destination alpha, so the division is skipped.
        if (!_mm256_testc_si256(s, alphaBits)) {
            const __m256i a = _mm256_srli_epi32(s, 24), da = _mm256_srli_epi32(d, 24);
            // The same result alpha as OverAnySse2, with Div255 written inline: da + (255 - da) *
            // a / 255.
            const __m256i x = _mm256_mullo_epi16(_mm256_sub_epi32(c255, da), a);
            na = _mm256_add_epi32(
                da, _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(x, one), _mm256_srli_epi32(x, 8)), 8));
            // max(na, 1) keeps the divisor of a clear pixel over a clear destination from being 0;
            // that pixel's m is 0 anyway.
            m = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi16(a, c255)),
                                                  _mm256_cvtepi32_ps(_mm256_max_epi32(na, one))));
        }
        const __m256i weight = _mm256_or_si256(m, _mm256_slli_epi32(m, 16));
        // full holds 256 in both 16-bit halves, so keep is 256 - m in each.
        const __m256i keep = _mm256_sub_epi16(full, weight);
        // Masking with 0x00FF00FF puts blue in the low half and red in the high half of each word.
        // redBlueBits drops the low byte of the blue products only, as BlendLanes does.
        const __m256i redBlue = _mm256_add_epi16(
            _mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(d, lowBytes), keep), redBlueBits),
            _mm256_and_si256(_mm256_mullo_epi16(_mm256_and_si256(s, lowBytes), weight), redBlueBits));
        // Shifting each 16-bit lane down 8 leaves green in the low half and alpha in the high.
        // greenBits keeps the high byte of green's sum, already at byte 1, and drops alpha, which
        // comes from na instead.
        const __m256i green = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), keep),
                                               _mm256_mullo_epi16(_mm256_srli_epi16(s, 8), weight));
        Store8(dest + i, _mm256_or_si256(_mm256_or_si256(_mm256_srli_epi16(redBlue, 8), _mm256_and_si256(green, greenBits)),
                                         _mm256_slli_epi32(na, 24)));
    }
    return i;
}

// KeepClear leaves the pixels under a clear source word (alpha 0) as they are; eight clear
// words leave the row alone, eight opaque ones (alpha 255, whose blend is the word itself)
// are stored as they are.
template <bool KeepClear>
ZORVA_AVX2 int NativeOver32Avx2(uint32_t* dest, const uint32_t* source, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(256);
    const __m256i colorMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = Load8(source + i);
        if constexpr (KeepClear) {
            if (_mm256_testz_si256(s, alphaBits))
                continue;
            // Eight opaque words have keep 0, so the blend equals the source words and they are
            // stored directly.
            if (_mm256_testc_si256(s, alphaBits)) {
                Store8(dest + i, s);
                continue;
            }
        }
        const __m256i d = Load8(dest + i);
        const __m256i keepLow = _mm256_sub_epi16(full, SpreadAlpha8(_mm256_unpacklo_epi8(s, zero)));
        const __m256i keepHigh = _mm256_sub_epi16(full, SpreadAlpha8(_mm256_unpackhi_epi8(s, zero)));
        const __m256i low = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keepLow), 8);
        const __m256i high = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keepHigh), 8);
        const __m256i over = _mm256_add_epi32(s, _mm256_and_si256(_mm256_packus_epi16(low, high), colorMask));
        if constexpr (KeepClear)
            Store8(dest + i, _mm256_blendv_epi8(over, d, _mm256_cmpeq_epi32(_mm256_and_si256(s, alphaBits), zero)));
        else
            Store8(dest + i, over);
    }
    return i;
}

ZORVA_AVX2 int FillOverOpaqueAvx2(uint32_t* dest, int count, uint32_t color, uint32_t alpha)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inverse = _mm256_set1_epi16(short(256 - alpha));
    // The colour's lanes repeat in both halves, so one product serves every pixel.
    const __m256i source =
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(_mm256_set1_epi32(int(color)), zero), _mm256_set1_epi16(short(alpha)));
    const __m256i opaque = _mm256_set1_epi32(int(0xFF000000));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = Load8(dest + i);
        const __m256i low =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), inverse), source), 8);
        const __m256i high =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), inverse), source), 8);
        Store8(dest + i, _mm256_or_si256(_mm256_packus_epi16(low, high), opaque));
    }
    return i;
}

ZORVA_AVX2 int FillKeep32Avx2(uint32_t* dest, int count, uint32_t color, uint32_t keep, uint32_t channelMask)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i k = _mm256_set1_epi16(short(keep));
    const __m256i mask = _mm256_set1_epi32(int(channelMask));
    const __m256i c = _mm256_set1_epi32(int(color));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i d = Load8(dest + i);
        const __m256i low = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), k), 8);
        const __m256i high = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), k), 8);
        Store8(dest + i, _mm256_add_epi32(c, _mm256_and_si256(_mm256_packus_epi16(low, high), mask)));
    }
    return i;
}

// Sixteen low halves in order: the in-lane pack interleaves the 64-bit quarters, the
// permute puts them back.
ZORVA_AVX2 inline __m256i LowHalves16(__m256i first, __m256i second)
{
    const __m256i packed = _mm256_packs_epi32(_mm256_srai_epi32(_mm256_slli_epi32(first, 16), 16),
                                              _mm256_srai_epi32(_mm256_slli_epi32(second, 16), 16));
    // The in-lane pack gives quarters first 0-3, second 0-3, first 4-7, second 4-7. Taking
    // quarters 0, 2, 1, 3 gives first 0-7 and then second 0-7.
    return _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
}

ZORVA_AVX2 int NarrowAvx2(uint16_t* dest, const uint32_t* source, int count)
{
    int i = 0;
    for (; i + 16 <= count; i += 16)
        Store8(dest + i, LowHalves16(Load8(source + i), Load8(source + i + 8)));
    return i;
}

template <int Shift, int Max>
ZORVA_AVX2 inline __m256i ScaleField16(__m256i d, __m256i k)
{
    const __m256i c = _mm256_and_si256(_mm256_srli_epi16(d, Shift), _mm256_set1_epi16(Max));
    return _mm256_slli_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(c, k), 5), Shift);
}

template <int RedShift, int GreenMax>
ZORVA_AVX2 int NativeOver16Avx2(uint16_t* dest, const uint32_t* source, int count)
{
    const __m256i full = _mm256_set1_epi16(256);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i s0 = Load8(source + i), s1 = Load8(source + i + 8);
        // The alphas need the same quarter order as LowHalves16, so each lines up with its
        // destination pixel.
        const __m256i a = _mm256_permute4x64_epi64(
            _mm256_packs_epi32(_mm256_srli_epi32(s0, 24), _mm256_srli_epi32(s1, 24)), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256i k = _mm256_srli_epi16(_mm256_sub_epi16(full, a), 3);
        const __m256i d = Load8(dest + i);
        const __m256i scaled = _mm256_or_si256(
            _mm256_or_si256(ScaleField16<RedShift, 31>(d, k), ScaleField16<5, GreenMax>(d, k)), ScaleField16<0, 31>(d, k));
        Store8(dest + i, _mm256_add_epi16(scaled, LowHalves16(s0, s1)));
    }
    return i;
}

// Keep leaves the words under source words whose keepBits are all 0 as they are; eight
// such words leave the row alone.
template <bool Keep>
ZORVA_AVX2 int Add32Avx2(uint32_t* dest, const uint32_t* source, int count, const AddFactors& factors,
                         uint32_t keepBits)
{
    const __m256i zero = _mm256_setzero_si256();
    // The two-pixel factor lanes repeat in both 128-bit halves.
    const __m256i f = _mm256_broadcastsi128_si256(AddFactorLanes(factors));
    const __m256i colorMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i keepMask = _mm256_set1_epi32(int(keepBits));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = Load8(source + i);
        if constexpr (Keep) {
            // When no word of the eight has a keep bit, all eight keep their destination and the
            // block is skipped.
            if (_mm256_testz_si256(s, keepMask))
                continue;
        }
        const __m256i d = Load8(dest + i);
        const __m256i low = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), f), 8);
        const __m256i high = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), f), 8);
        __m256i sum = _mm256_and_si256(_mm256_adds_epu8(d, _mm256_packus_epi16(low, high)), colorMask);
        if constexpr (Keep)
            sum = _mm256_blendv_epi8(sum, d, _mm256_cmpeq_epi32(_mm256_and_si256(s, keepMask), zero));
        Store8(dest + i, sum);
    }
    return i;
}

// The channels of pixels which and which + 4 (the two halves of pairs, each (d, s) per
// channel), >> 8, as 32-bit lanes.
ZORVA_AVX2 inline __m256i TintChannels(__m256i pairs, __m256i keep, __m256i factors, int which)
{
    // AVX2 unpacking stays within halves, so pairs holds pixel which in its low half and pixel
    // which + 4 in its high half. The permute picks those two pixels' keeps.
    const __m256i pick = _mm256_setr_epi32(which, which, which, which, which + 4, which + 4, which + 4, which + 4);
    const __m256i weights = _mm256_or_si256(_mm256_permutevar8x32_epi32(keep, pick), factors);
    return _mm256_srli_epi32(_mm256_madd_epi16(pairs, weights), 8);
}

// Eight pixels at a time: the destination and source bytes interleaved into 16-bit lanes
// (d, s) per channel, times (keep, factor) in pmaddwd. Stretch takes the stretch's form
// (see NativeStretchTintRow32).
template <bool Stretch>
ZORVA_AVX2 int NativeTint32Avx2(uint32_t* dest, const uint32_t* source, int count, const Tint& tint)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i full = _mm256_set1_epi32(256), opaque = _mm256_set1_epi32(255);
    const __m256i A = _mm256_set1_epi32(int(tint.alpha)), one = _mm256_set1_epi32(1);
    const __m256i by255 = _mm256_set1_epi32(257);
    // The factors in the odd 16-bit lanes of each channel's pair, 0 for alpha.
    const __m256i factors = _mm256_setr_epi32(int(tint.byte[0] << 16), int(tint.byte[1] << 16),
        int(tint.byte[2] << 16), 0, int(tint.byte[0] << 16), int(tint.byte[1] << 16), int(tint.byte[2] << 16), 0);
    const bool fullAlpha = !Stretch && tint.alpha == 255;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i s = Load8(source + i);
        if (_mm256_testz_si256(s, alphaBits))
            continue;
        const __m256i d = Load8(dest + i);
        const __m256i a = _mm256_srli_epi32(s, 24);
        // a * A / 255 as ((a * A + 1) * 257) >> 16, exact below 2^16.
        const __m256i a2 = _mm256_mulhi_epu16(_mm256_add_epi32(_mm256_mullo_epi16(a, A), one), by255);
        __m256i keep = _mm256_sub_epi32(full, a2);
        if (fullAlpha)
            keep = _mm256_andnot_si256(_mm256_cmpeq_epi32(a, opaque), keep);
        // These are interleaved (d, s) bytes per channel; each widened quarter is one pixel of
        // each 128-bit half.
        const __m256i low = _mm256_unpacklo_epi8(d, s), high = _mm256_unpackhi_epi8(d, s);
        const __m256i p0 = TintChannels(_mm256_unpacklo_epi8(low, zero), keep, factors, 0);
        const __m256i p1 = TintChannels(_mm256_unpackhi_epi8(low, zero), keep, factors, 1);
        const __m256i p2 = TintChannels(_mm256_unpacklo_epi8(high, zero), keep, factors, 2);
        const __m256i p3 = TintChannels(_mm256_unpackhi_epi8(high, zero), keep, factors, 3);
        // The in-half packs give pixels 0-3 in the low half and 4-7 in the high half, the order
        // they were loaded in, so no permute is needed.
        const __m256i out = _mm256_and_si256(
            _mm256_packus_epi16(_mm256_packs_epi32(p0, p1), _mm256_packs_epi32(p2, p3)), colour);
        // Pixels are kept as in NativeTint32Sse2: on effective alpha 0 for the stretch, on source
        // alpha 0 otherwise.
        Store8(dest + i, _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(Stretch ? a2 : a, zero)));
    }
    return i;
}

// The texel pairs at first and second, one a 128-bit half, as 16-bit lanes (left, right)
// for blue, green, red and alpha.
ZORVA_AVX2 inline __m256i SpreadTexelPairs(const uint32_t* first, const uint32_t* second)
{
    const __m256i t = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(first))),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(second)), 1);
    return _mm256_unpacklo_epi8(_mm256_unpacklo_epi8(t, _mm256_srli_si256(t, 4)), _mm256_setzero_si256());
}

// Eight pixels of a rotated span at a time. Each 128-bit half works on one pixel: its top
// and bottom texel pairs spread to 16-bit lanes as (left, right) per channel, times the
// pair's weights (alpha x area >> 16) in pmaddwd, give the channel sums in 32-bit lanes.
// Additive adds ((sum >> 8) * factor) >> 8 to each channel, saturated, in place of the
// white blend.
template <bool Additive>
ZORVA_AVX2 int Rotate32Avx2(uint32_t* dest, int count, const RotateSpan& span, const AddFactors& factors)
{
    const __m256i addFactors = _mm256_setr_epi32(int(factors.byte[0]), int(factors.byte[1]), int(factors.byte[2]), 0,
        int(factors.byte[0]), int(factors.byte[1]), int(factors.byte[2]), 0);
    const __m256i byteMax = _mm256_set1_epi32(255);
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i fractionBits = _mm256_set1_epi32(0xFFFE), one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi32(0x10000), keepFull = _mm256_set1_epi32(256);
    const __m256i ones16 = _mm256_set1_epi16(1), alphaLanes = _mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1);
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    // The halves come out of the packs as pixels 0 2 4 6 | 1 3 5 7.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const int64_t stride = span.stride;
    // Only the low 16 bits of X and Y, the fractions, are read, so wrapping the 32-bit lanes loses
    // nothing.
    __m256i X = _mm256_add_epi32(_mm256_set1_epi32(int(uint32_t(span.x))),
        _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(uint32_t(span.stepX)))));
    __m256i Y = _mm256_add_epi32(_mm256_set1_epi32(int(uint32_t(span.y))),
        _mm256_mullo_epi32(lane, _mm256_set1_epi32(int(uint32_t(span.stepY)))));
    const __m256i stepX = _mm256_set1_epi32(int(uint32_t(span.stepX) * 8));
    const __m256i stepY = _mm256_set1_epi32(int(uint32_t(span.stepY) * 8));
    int64_t x = span.x, y = span.y;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        // The areas as 16-bit pairs: (top left, top right) and (bottom left, bottom right).
        const __m256i fx = _mm256_or_si256(_mm256_and_si256(X, fractionBits), one);
        const __m256i fy = _mm256_or_si256(_mm256_and_si256(Y, fractionBits), one);
        const __m256i gy = _mm256_sub_epi32(full, fy);
        // across holds the left share 0x10000 - fx in the low half and the right share fx in the
        // high. Multiplied by gy or fy and >> 16, it gives each pixel's two top or two bottom
        // areas.
        const __m256i across = _mm256_or_si256(_mm256_sub_epi32(full, fx), _mm256_slli_epi32(fx, 16));
        const __m256i areaTop = _mm256_mulhi_epu16(across, _mm256_or_si256(gy, _mm256_slli_epi32(gy, 16)));
        const __m256i areaBottom = _mm256_mulhi_epu16(across, _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16)));
        // X and Y move eight pixels on for the next block. The scalar x and y below advance with
        // them, pixel by pixel, to find the texel addresses.
        X = _mm256_add_epi32(X, stepX);
        Y = _mm256_add_epi32(Y, stepY);
        __m256i result[4];
        for (int p = 0; p < 4; ++p) {
            const uint32_t* a = span.origin + (y >> 16) * stride + (x >> 16);
            x += span.stepX;
            y += span.stepY;
            const uint32_t* b = span.origin + (y >> 16) * stride + (x >> 16);
            x += span.stepX;
            y += span.stepY;
            const __m256i top = SpreadTexelPairs(a, b), bottom = SpreadTexelPairs(a + stride, b + stride);
            // Half 0 takes the areas of pixel 2p, half 1 those of pixel 2p + 1.
            const __m256i which = _mm256_setr_epi32(2 * p, 2 * p, 2 * p, 2 * p, 2 * p + 1, 2 * p + 1, 2 * p + 1,
                2 * p + 1);
            const __m256i wTop = _mm256_mulhi_epu16(_mm256_shuffle_epi32(top, 0xFF),
                _mm256_permutevar8x32_epi32(areaTop, which));
            const __m256i wBottom = _mm256_mulhi_epu16(_mm256_shuffle_epi32(bottom, 0xFF),
                _mm256_permutevar8x32_epi32(areaBottom, which));
            const __m256i sums = _mm256_add_epi32(_mm256_madd_epi16(top, wTop), _mm256_madd_epi16(bottom, wBottom));
            const __m256i T = _mm256_madd_epi16(_mm256_add_epi16(wTop, wBottom), ones16);
            // The two destination pixels 2p and 2p + 1, one byte per 32-bit lane, with pixel 2p in
            // the low half.
            const __m256i d = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dest + i + 2 * p)));
            __m256i blended;
            if constexpr (Additive)
                blended = _mm256_min_epi32(_mm256_add_epi32(d, _mm256_srli_epi32(_mm256_mullo_epi32(
                                                               _mm256_srli_epi32(sums, 8), addFactors), 8)),
                    byteMax);
            else
                blended = _mm256_srli_epi32(
                    _mm256_add_epi32(sums, _mm256_mullo_epi32(d, _mm256_sub_epi32(keepFull, T))), 8);
            // The alpha lane says whether the pixel is left as it is (T = 0).
            result[p] = _mm256_blendv_epi8(blended, _mm256_srli_epi32(_mm256_cmpeq_epi32(T, zero), 24), alphaLanes);
        }
        // order puts the pixels back as 0 to 7.
        const __m256i packed = _mm256_permutevar8x32_epi32(
            _mm256_packus_epi16(_mm256_packs_epi32(result[0], result[1]), _mm256_packs_epi32(result[2], result[3])),
            order);
        // The top bit of a packed word is set only where T was 0. Those pixels get the destination
        // word back, reloaded whole because d held just two pixels.
        const __m256i kept = _mm256_srai_epi32(packed, 31);
        Store8(dest + i, _mm256_blendv_epi8(_mm256_and_si256(packed, colour), Load8(dest + i), kept));
    }
    return i;
}

// Eight palette words at a time, gathered by their indices.
ZORVA_AVX2 int SpellOutAvx2(uint32_t* dest, const uint32_t* palette, const uint8_t* indices, int count)
{
    // Each index byte widens to a 32-bit lane and is read as a word offset (scale 4) into palette,
    // so palette must hold a word for every index that occurs.
    const int* words = reinterpret_cast<const int*>(palette);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i at = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(indices + i)));
        Store8(dest + i, _mm256_i32gather_epi32(words, at, 4));
    }
    return i;
}

// Eight nearest samples of a row at a time, gathered where they lie inside it (the caller
// checked that every place fits in 32 bits); the others are 0 and nothing is read for them.
ZORVA_AVX2 int GatherAvx2(uint32_t* dest, const uint32_t* row, int32_t width, int32_t u, int32_t stepX, int count)
{
    const int* words = reinterpret_cast<const int*>(row);
    const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i limit = _mm256_set1_epi32(width), zero = _mm256_setzero_si256();
    const __m256i step = _mm256_set1_epi32(int32_t(uint32_t(stepX) * 8));
    // U holds the 16.16 positions of the block's eight pixels. The signed >> 16 gives the texel,
    // and inside masks out texels below 0 or at width and above.
    __m256i U = _mm256_add_epi32(_mm256_set1_epi32(u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(stepX)));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i sx = _mm256_srai_epi32(U, 16);
        const __m256i inside = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, sx), _mm256_cmpgt_epi32(limit, sx));
        Store8(dest + i, _mm256_mask_i32gather_epi32(zero, words, sx, inside, 4));
        U = _mm256_add_epi32(U, step);
    }
    return i;
}

// A rotated span that is only moved (one texel a pixel across, none down): every pixel
// has the row's four areas, and pixel k's taps are texels k and k + 1 of the top and bottom
// rows, so eight pixels take four plain loads. Weights, sums and blends are Rotate32Avx2's
// in 16-bit lanes (no sum passes 2^16). With no area below (a whole row position) the bottom
// row adds nothing and is not read; blocks whose taps are all clear are left as they are.
template <bool Additive>
ZORVA_AVX2 int Shift32Avx2(uint32_t* dest, int count, const RotateSpan& span, const AddFactors& factors)
{
    uint32_t area[4];
    RotateTapAreas(span.x, span.y, area);
    const uint32_t* top = span.origin + (span.y >> 16) * span.stride + (span.x >> 16);
    const uint32_t* bottom = top + span.stride;
    const bool lower = area[2] != 0 || area[3] != 0;
    const __m256i areas[4] = {_mm256_set1_epi16(short(area[0])), _mm256_set1_epi16(short(area[1])),
        _mm256_set1_epi16(short(area[2])), _mm256_set1_epi16(short(area[3]))};
    const __m256i addFactors = _mm256_set_epi16(0, short(factors.byte[2]), short(factors.byte[1]),
        short(factors.byte[0]), 0, short(factors.byte[2]), short(factors.byte[1]), short(factors.byte[0]), 0,
        short(factors.byte[2]), short(factors.byte[1]), short(factors.byte[0]), 0, short(factors.byte[2]),
        short(factors.byte[1]), short(factors.byte[0]));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(int(0xFF000000u));
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i keepFull = _mm256_set1_epi16(256);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i taps[4] = {Load8(top + i), Load8(top + i + 1), zero, zero};
        if (lower) {
            taps[2] = Load8(bottom + i);
            taps[3] = Load8(bottom + i + 1);
        }
        if (_mm256_testz_si256(
                _mm256_or_si256(_mm256_or_si256(taps[0], taps[1]), _mm256_or_si256(taps[2], taps[3])), alphaBits))
            continue;
        const __m256i d = Load8(dest + i);
        __m256i out[2], clear[2];
        for (int h = 0; h < 2; ++h) {
            __m256i T = zero, sums = zero;
            for (int k = 0; k < 4; ++k) {
                const __m256i t = h == 0 ? _mm256_unpacklo_epi8(taps[k], zero) : _mm256_unpackhi_epi8(taps[k], zero);
                // Weights and sums are formed as in Shift32Sse2; T comes out equal across a
                // pixel's four lanes.
                const __m256i w = _mm256_mulhi_epu16(SpreadAlpha8(t), areas[k]);
                T = _mm256_add_epi16(T, w);
                sums = _mm256_add_epi16(sums, _mm256_mullo_epi16(t, w));
            }
            if constexpr (Additive) {
                out[h] = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(sums, 8), addFactors), 8);
            } else {
                const __m256i d16 = h == 0 ? _mm256_unpacklo_epi8(d, zero) : _mm256_unpackhi_epi8(d, zero);
                out[h] = _mm256_srli_epi16(
                    _mm256_add_epi16(sums, _mm256_mullo_epi16(d16, _mm256_sub_epi16(keepFull, T))), 8);
            }
            clear[h] = _mm256_cmpeq_epi16(T, zero);
        }
        __m256i packed = _mm256_packus_epi16(out[0], out[1]);
        if constexpr (Additive)
            packed = _mm256_adds_epu8(d, packed);
        // A pixel whose weights sum to 0 keeps its word, top byte and all.
        const __m256i kept = _mm256_packs_epi16(clear[0], clear[1]);
        Store8(dest + i, _mm256_blendv_epi8(_mm256_and_si256(packed, colour), d, kept));
    }
    return i;
}

#undef ZORVA_AVX2

#else

// Off x86 the AVX2 forms finish no pixels, and the rows start their SSE2 forms at pixel 0.
int OverOpaqueAvx2(uint32_t*, const uint32_t*, int) { return 0; }
int OverAnyAvx2(uint32_t*, const uint32_t*, int) { return 0; }
template <bool>
int NativeOver32Avx2(uint32_t*, const uint32_t*, int)
{
    return 0;
}
int NarrowAvx2(uint16_t*, const uint32_t*, int) { return 0; }
template <bool>
int Add32Avx2(uint32_t*, const uint32_t*, int, const AddFactors&, uint32_t)
{
    return 0;
}
int FillOverOpaqueAvx2(uint32_t*, int, uint32_t, uint32_t) { return 0; }
int FillKeep32Avx2(uint32_t*, int, uint32_t, uint32_t, uint32_t) { return 0; }
template <bool>
int Rotate32Avx2(uint32_t*, int, const RotateSpan&, const AddFactors&)
{
    return 0;
}
int SpellOutAvx2(uint32_t*, const uint32_t*, const uint8_t*, int) { return 0; }
int GatherAvx2(uint32_t*, const uint32_t*, int32_t, int32_t, int32_t, int) { return 0; }
template <bool>
int Shift32Avx2(uint32_t*, int, const RotateSpan&, const AddFactors&)
{
    return 0;
}
template <bool>
int NativeTint32Avx2(uint32_t*, const uint32_t*, int, const Tint&)
{
    return 0;
}
template <int, int>
int NativeOver16Avx2(uint16_t*, const uint32_t*, int)
{
    return 0;
}

#endif

} // namespace

// ---------------------------------------------------------------------------------------
// Rows: the widest form the drawing may use, the SSE2 form for what is left of eight, the
// scalar rule for the last few pixels (or the whole row where no form may be used).

void OverOpaqueRow(uint32_t* dest, const uint32_t* source, int count)
{
    const Forms forms;
    // AVX2 runs first over blocks of eight. The SSE2 form takes the row from where it stopped,
    // which leaves it at most seven pixels when AVX2 ran.
    int i = forms.avx2 ? OverOpaqueAvx2(dest, source, count) : 0;
    if (forms.sse2)
        i += OverOpaqueSse2(dest + i, source + i, count - i);
    // The scalar rule does whatever the vector forms left, or the whole row when neither may run.
    for (; i < count; ++i)
        dest[i] = OverOpaquePixel(dest[i], source[i]);
}

void OverAnyRow(uint32_t* dest, const uint32_t* source, int count)
{
    const Forms forms;
    int i = forms.avx2 ? OverAnyAvx2(dest, source, count) : 0;
    if (forms.sse2)
        i += OverAnySse2(dest + i, source + i, count - i);
    for (; i < count; ++i)
        dest[i] = OverAnyPixel(dest[i], source[i]);
}

void NativeOverRow32(uint32_t* dest, const uint32_t* source, int count)
{
    const Forms forms;
    // The <false> forms blend every word, clear ones included.
    int i = forms.avx2 ? NativeOver32Avx2<false>(dest, source, count) : 0;
    if (forms.sse2)
        i += NativeOver32Sse2<false>(dest + i, source + i, count - i);
    for (; i < count; ++i)
        dest[i] = NativeOver32Pixel(dest[i], source[i]);
}

void NativeTintRow32(uint32_t* dest, const uint32_t* source, int count, const Tint& tint)
{
    const Forms forms;
    // tint.alpha 255 turns on the full-keep case for opaque pixels in all three forms.
    int i = forms.avx2 ? NativeTint32Avx2<false>(dest, source, count, tint) : 0;
    if (forms.sse2)
        i += NativeTint32Sse2<false>(dest + i, source + i, count - i, tint);
    for (; i < count; ++i)
        dest[i] = NativeTint32Pixel(dest[i], source[i], tint);
}

void NativeStretchTintRow32(uint32_t* dest, const uint32_t* source, int count, const Tint& tint)
{
    const Forms forms;
    // The stretch forms keep pixels whose effective alpha a * tint.alpha / 255 is 0 and have no
    // full-keep case.
    int i = forms.avx2 ? NativeTint32Avx2<true>(dest, source, count, tint) : 0;
    if (forms.sse2)
        i += NativeTint32Sse2<true>(dest + i, source + i, count - i, tint);
    for (; i < count; ++i)
        dest[i] = NativeStretchTint32Pixel(dest[i], source[i], tint);
}

void NativeOverKeepClearRow32(uint32_t* dest, const uint32_t* source, int count)
{
    const Forms forms;
    // Clear source words keep their destination word. In the AVX2 form, whole blocks of clear or
    // of opaque words skip the blend.
    int i = forms.avx2 ? NativeOver32Avx2<true>(dest, source, count) : 0;
    if (forms.sse2)
        i += NativeOver32Sse2<true>(dest + i, source + i, count - i);
    for (; i < count; ++i)
        dest[i] = NativeOverKeepClear32Pixel(dest[i], source[i]);
}

void NativeOverRow565(uint16_t* dest, const uint32_t* source, int count)
{
    const Forms forms;
    // 11 and 63 place red and size green for 5-6-5 pixels; the scalar mask spreads the same
    // layout.
    int i = forms.avx2 ? NativeOver16Avx2<11, 63>(dest, source, count) : 0;
    if (forms.sse2)
        i += NativeOver16Sse2<11, 63>(dest + i, source + i, count - i);
    for (; i < count; ++i)
        dest[i] = NativeOver16Pixel<0x07E0F81F>(dest[i], source[i]);
}

void NativeOverRow555(uint16_t* dest, const uint32_t* source, int count)
{
    const Forms forms;
    // 10 and 31 describe 5-5-5 pixels, whose spread mask is 0x03E07C1F.
    int i = forms.avx2 ? NativeOver16Avx2<10, 31>(dest, source, count) : 0;
    if (forms.sse2)
        i += NativeOver16Sse2<10, 31>(dest + i, source + i, count - i);
    for (; i < count; ++i)
        dest[i] = NativeOver16Pixel<0x03E07C1F>(dest[i], source[i]);
}

void NarrowRow16(uint16_t* dest, const uint32_t* source, int count)
{
    const Forms forms;
    // The top 16 bits of each source word are dropped.
    int i = forms.avx2 ? NarrowAvx2(dest, source, count) : 0;
    if (forms.sse2)
        i += NarrowSse2(dest + i, source + i, count - i);
    for (; i < count; ++i)
        dest[i] = uint16_t(source[i]);
}

void AddRow32(uint32_t* dest, const uint32_t* source, int count, const AddFactors& factors)
{
    const Forms forms;
    // The non-keeping forms ignore keepBits, so 0 is passed.
    int i = forms.avx2 ? Add32Avx2<false>(dest, source, count, factors, 0) : 0;
    if (forms.sse2)
        i += Add32Sse2<false>(dest + i, source + i, count - i, factors, 0);
    for (; i < count; ++i)
        dest[i] = Add32Pixel(dest[i], source[i], factors);
}

void AddKeepRow32(uint32_t* dest, const uint32_t* source, int count, const AddFactors& factors, uint32_t keepBits)
{
    const Forms forms;
    int i = forms.avx2 ? Add32Avx2<true>(dest, source, count, factors, keepBits) : 0;
    if (forms.sse2)
        i += Add32Sse2<true>(dest + i, source + i, count - i, factors, keepBits);
    // Words whose source bits under keepBits are all 0 are left as they are, as in the vector
    // forms.
    for (; i < count; ++i)
        if ((source[i] & keepBits) != 0)
            dest[i] = Add32Pixel(dest[i], source[i], factors);
}

void FillOverOpaqueRow(uint32_t* dest, int count, uint32_t color, uint32_t alpha)
{
    const Forms forms;
    // alpha weighs the colour against 256 - alpha for the destination, so 256 paints the colour
    // alone.
    int i = forms.avx2 ? FillOverOpaqueAvx2(dest, count, color, alpha) : 0;
    if (forms.sse2)
        i += FillOverOpaqueSse2(dest + i, count - i, color, alpha);
    for (; i < count; ++i)
        dest[i] = FillOverOpaquePixel(dest[i], color, alpha);
}

void FillKeepRow32(uint32_t* dest, int count, uint32_t color, uint32_t keep, uint32_t channelMask)
{
    const Forms forms;
    // channelMask picks which destination bytes survive, scaled by keep / 256, under the added
    // colour.
    int i = forms.avx2 ? FillKeep32Avx2(dest, count, color, keep, channelMask) : 0;
    if (forms.sse2)
        i += FillKeep32Sse2(dest + i, count - i, color, keep, channelMask);
    for (; i < count; ++i)
        dest[i] = FillKeep32Pixel(dest[i], color, keep, channelMask);
}

void FillKeepRow16(uint16_t* dest, int count, uint32_t color, uint32_t keep, const Channels16& channels)
{
    // Only an SSE2 form exists for 16-bit fills: eight pixels a step, then the scalar rule.
    int i = Forms().sse2 ? FillKeep16Sse2(dest, count, color, keep, channels) : 0;
    for (; i < count; ++i)
        dest[i] = FillKeep16Pixel(dest[i], color, keep, channels);
}

void SpellOutRow(uint32_t* dest, const uint32_t* palette, const uint8_t* indices, int count)
{
    // Only an AVX2 form exists here; it gathers eight palette words a step.
    int i = Forms().avx2 ? SpellOutAvx2(dest, palette, indices, count) : 0;
    for (; i < count; ++i)
        dest[i] = palette[indices[i]];
}

void GatherRow32(uint32_t* dest, const uint32_t* row, int64_t width, int64_t u, int64_t stepX, int count)
{
    int i = 0;
    // The gather works on 32-bit positions, so it runs only when the whole row's positions and the
    // eight-pixel step fit.
    if (Forms().avx2 && count > 0) {
        const int64_t last = u + int64_t(count - 1) * stepX;
        // Positions move steadily from u to last, so checking both ends covers every pixel, and a
        // |stepX| of at most 2^27 keeps 8 * stepX within 2^30. Example: u 0 and stepX 0x10000 over
        // 100 pixels give last 99 * 65536, well inside.
        if (width <= INT32_MAX && std::min(u, last) >= INT32_MIN && std::max(u, last) <= INT32_MAX
            && stepX >= -(int64_t(1) << 27) && stepX <= (int64_t(1) << 27))
            i = GatherAvx2(dest, row, int32_t(width), int32_t(u), int32_t(stepX), count);
    }
    for (; i < count; ++i) {
        // Positions outside 0 to width - 1 give 0 and read nothing, as in the gather.
        const int64_t sx = (u + int64_t(i) * stepX) >> 16;
        dest[i] = sx < 0 || sx >= width ? 0 : row[sx];
    }
}

namespace {
// A span of one texel a pixel straight across is a blit moved by a fraction.
bool IsShift(const RotateSpan& span)
{
    // Only then do all pixels share one set of areas and neighbouring pixels share texels, which
    // the Shift forms rely on.
    return span.stepX == 0x10000 && span.stepY == 0;
}
} // namespace

void RotateWhiteRow32(uint32_t* dest, int count, const RotateSpan& span)
{
    const Forms forms;
    // AddFactors{} only fills the parameter; the white forms do not use the factors.
    int i = !forms.avx2     ? 0
            : IsShift(span) ? Shift32Avx2<false>(dest, count, span, AddFactors{})
                            : Rotate32Avx2<false>(dest, count, span, AddFactors{});
    // The SSE2 rotate forms take the index AVX2 reached and return the one they reach, so i is
    // assigned, not added to.
    if (forms.sse2)
        i = IsShift(span) ? Shift32Sse2<false>(dest, i, count, span, AddFactors{})
                          : Rotate32Sse2<false>(dest, i, count, span, AddFactors{});
    // Each remaining pixel weighs its own taps through RotateSpanTaps.
    for (; i < count; ++i)
        dest[i] = RotateWhiteOver(dest[i], RotateSpanTaps(span, i));
}

void RotateAddRow32(uint32_t* dest, int count, const RotateSpan& span, const AddFactors& factors)
{
    const Forms forms;
    int i = !forms.avx2     ? 0
            : IsShift(span) ? Shift32Avx2<true>(dest, count, span, factors)
                            : Rotate32Avx2<true>(dest, count, span, factors);
    if (forms.sse2)
        i = IsShift(span) ? Shift32Sse2<true>(dest, i, count, span, factors)
                          : Rotate32Sse2<true>(dest, i, count, span, factors);
    for (; i < count; ++i)
        dest[i] = RotateAddOver(dest[i], RotateSpanTaps(span, i), factors);
}

namespace Reference {
// These are the scalar rules one pixel at a time, the same code the rows use for their last
// pixels.
uint32_t OverOpaque(uint32_t d, uint32_t s) { return OverOpaquePixel(d, s); }
uint32_t OverAny(uint32_t d, uint32_t s) { return OverAnyPixel(d, s); }
uint32_t NativeOver32(uint32_t d, uint32_t s) { return NativeOver32Pixel(d, s); }
uint32_t NativeOverKeepClear32(uint32_t d, uint32_t s) { return NativeOverKeepClear32Pixel(d, s); }
uint32_t NativeTint32(uint32_t d, uint32_t s, const Tint& tint) { return NativeTint32Pixel(d, s, tint); }
uint32_t NativeStretchTint32(uint32_t d, uint32_t s, const Tint& tint) { return NativeStretchTint32Pixel(d, s, tint); }
uint32_t Add32(uint32_t d, uint32_t s, const AddFactors& factors) { return Add32Pixel(d, s, factors); }
uint32_t FillOverOpaque(uint32_t d, uint32_t color, uint32_t alpha) { return FillOverOpaquePixel(d, color, alpha); }
uint16_t NativeOver16(uint16_t d, uint32_t s, uint32_t packed)
{
    // Any value other than 0x07E0F81F takes the 5-5-5 layout.
    return packed == 0x07E0F81F ? NativeOver16Pixel<0x07E0F81F>(d, s) : NativeOver16Pixel<0x03E07C1F>(d, s);
}
uint32_t FillKeep32(uint32_t d, uint32_t color, uint32_t keep, uint32_t channelMask)
{
    return FillKeep32Pixel(d, color, keep, channelMask);
}
uint16_t FillKeep16(uint16_t d, uint32_t color, uint32_t keep, const Channels16& channels)
{
    return FillKeep16Pixel(d, color, keep, channels);
}
namespace {
// Unlike RotateSpanTaps, this copies the four texels into an array first and weighs them with
// RotateTapsScalar.
RotateTapSums ScalarTaps(const RotateSpan& span, int k)
{
    const int64_t x = span.x + k * span.stepX, y = span.y + k * span.stepY;
    const uint32_t* at = span.origin + (y >> 16) * span.stride + (x >> 16);
    // Pixel k's four taps: the texel, its right neighbour and the two below them.
    const uint32_t tx[4] = {at[0], at[1], at[span.stride], at[span.stride + 1]};
    uint32_t area[4];
    RotateTapAreas(x, y, area);
    return RotateTapsScalar(tx, area, false, 0);
}
} // namespace

uint32_t RotateWhite32(uint32_t d, const RotateSpan& span, int k)
{
    return RotateWhiteOver(d, ScalarTaps(span, k));
}

uint32_t RotateAdd32(uint32_t d, const RotateSpan& span, int k, const AddFactors& factors)
{
    return RotateAddOver(d, ScalarTaps(span, k), factors);
}
} // namespace Reference

} // namespace Zorva::BlendKernels
