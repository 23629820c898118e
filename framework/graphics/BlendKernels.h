#pragma once

// Row kernels of the software drawing, shared by memory images and locked surfaces: one
// function per blend rule and pixel format, in the widest of its SSE2 and AVX2 forms that the
// drawing may use (Platform::DrawingInstructionSet), else pixel by pixel. Each gives exactly
// the pixels of the scalar rule written beside it (the Reference functions), for every alpha
// and any row length or alignment.

#include <array>
#include <cstdint>

namespace Zorva::BlendKernels {

// Straight 0xAARRGGBB pixels with their own alpha a over an opaque destination: red and
// green (d * (256 - a) + s * a) >> 8, blue ((d * (256 - a)) >> 8) + ((s * a) >> 8), alpha 255.
void OverOpaqueRow(uint32_t* dest, const uint32_t* source, int count);

// Straight pixels over a destination with alpha: na = da + (255 - da) * a / 255, weight
// m = 255 * a / na, colour as OverOpaqueRow with weight m, alpha na; a = 0 keeps the pixel.
void OverAnyRow(uint32_t* dest, const uint32_t* source, int count);

// Native premultiplied words (alpha in the top byte) over a 32-bit surface with byte
// channels: s + sum over the three low bytes of ((d & m) * (256 - a)) >> 8 & m, as one
// 32-bit sum.
void NativeOverRow32(uint32_t* dest, const uint32_t* source, int count);
// The same where the source word's alpha is not 0; a clear word leaves its pixel as it is.
// (Alpha 255 gives the word itself.)
void NativeOverKeepClearRow32(uint32_t* dest, const uint32_t* source, int count);

// Native words (premultiplied: each channel at most the alpha) under a colour of alpha A
// and premultiplied channel factors (by byte) over a 32-bit surface with byte channels: a
// clear word leaves its pixel as it is; otherwise each of the three low bytes is
// (d * keep + s * factor) >> 8 with keep = 256 - a * A / 255, or keep 0 where both
// alphas are 255; the top byte 0.
struct Tint {
    uint32_t alpha;
    uint32_t byte[3];
};
void NativeTintRow32(uint32_t* dest, const uint32_t* source, int count, const Tint& tint);
// The nearest stretch's form of it: keep = 256 - e with e = a * A / 255 throughout (1
// where both alphas are 255), and a word whose e is 0 leaves its pixel as it is.
void NativeStretchTintRow32(uint32_t* dest, const uint32_t* source, int count, const Tint& tint);

// Native words added to a 32-bit surface with byte channels: each of the three low bytes
// min(d + ((s * factor) >> 8), 255), factors 0..256 by byte (256 adds the byte as it is);
// the top byte is written 0.
struct AddFactors {
    uint32_t byte[3];
};
void AddRow32(uint32_t* dest, const uint32_t* source, int count, const AddFactors& factors);
// The same, leaving each word under a source word whose keepBits are all 0 as it is
// (0x00FFFFFF: black words; 0xFFFFFFFF: zero words).
void AddKeepRow32(uint32_t* dest, const uint32_t* source, int count, const AddFactors& factors, uint32_t keepBits);

// Native words (colour in the low half) over a 5-6-5 or 5-5-5 surface: each channel of d
// scaled by ((256 - a) >> 3) / 32, truncated, plus the low half of s.
void NativeOverRow565(uint16_t* dest, const uint32_t* source, int count);
void NativeOverRow555(uint16_t* dest, const uint32_t* source, int count);

// The low halves of native words into a 16-bit row.
void NarrowRow16(uint16_t* dest, const uint32_t* source, int count);

// Asks the caches for count words from at, to be read (or written) soon. Blits ask for
// the row two below the one they draw: a picture's rows lie far apart in memory, the
// processor does not fetch them ahead by itself, and between frames the pictures leave
// the caches.
constexpr int kRowsAhead = 2;
template <bool Write = false>
inline void PrefetchWords(const uint32_t* at, int64_t count)
{
    for (int64_t k = 0; k < count; k += 16)
        __builtin_prefetch(at + k, Write ? 1 : 0);
}

// A palettised row spelt out: dest[k] = palette[indices[k]] (a palette of 256 words).
void SpellOutRow(uint32_t* dest, const uint32_t* palette, const uint8_t* indices, int count);

// Nearest samples along a row of width words: dest[i] is row[(u + i * stepX) >> 16] where
// that lies in the row, else 0 (16.16 places).
void GatherRow32(uint32_t* dest, const uint32_t* row, int64_t width, int64_t u, int64_t stepX, int count);

// A colour at alpha 0..255 over an opaque row of straight pixels: each channel
// (d * (256 - alpha) + c * alpha) >> 8, alpha 255.
void FillOverOpaqueRow(uint32_t* dest, int count, uint32_t color, uint32_t alpha);

// The alpha fill of a surface row: color + the destination channels scaled by keep / 256.
// 32-bit: channels are bytes within channelMask (a subset of 0x00FFFFFF, byte aligned),
// each (c * keep) >> 8, summed with color as one 32-bit word.
void FillKeepRow32(uint32_t* dest, int count, uint32_t color, uint32_t keep, uint32_t channelMask);
// 16-bit: three channels of maxima max[k] at shift[k], each (c * keep + max) >> 8.
struct Channels16 {
    int shift[3];
    uint32_t max[3];
};
void FillKeepRow16(uint16_t* dest, int count, uint32_t color, uint32_t keep, const Channels16& channels);

// The rotated blit of an opaque white colour onto a 32-bit 0x00RRGGBB surface: pixel k of
// the row takes the four bilinear taps about the 16.16 source point (x + k stepX,
// y + k stepY) of origin (its rows stride texels apart; every tap of the row lies in the
// source), weighs them as RotateTapsScalar does and, where the weights' sum T is not 0,
// becomes (sum + d * (256 - T)) >> 8 per channel with the top byte 0.
struct RotateSpan {
    const uint32_t* origin;
    int64_t stride;
    int64_t x, y, stepX, stepY;
};
void RotateWhiteRow32(uint32_t* dest, int count, const RotateSpan& span);
// The additive rotated blit on the same terms: where T is not 0, each of the three low
// bytes min(d + (((sum >> 8) * factor) >> 8), 255) (factors by byte), the top byte 0.
void RotateAddRow32(uint32_t* dest, int count, const RotateSpan& span, const AddFactors& factors);

// floor(x / d) for d in 1..256 and x below 2^20, by a multiply with the reciprocal rounded
// up: the error stays below 2^-12, less than the 1/d that separates x / d from the next
// whole number.
inline constexpr std::array<uint64_t, 257> kReciprocals = [] {
    std::array<uint64_t, 257> table{};
    for (uint64_t d = 1; d <= 256; ++d)
        table[d] = ((uint64_t(1) << 32) + d - 1) / d;
    return table;
}();

inline uint32_t DivideSmall(uint32_t x, uint32_t d)
{
    return uint32_t((uint64_t(x) * kReciprocals[d]) >> 32);
}

// The scalar rules, pixel by pixel.
namespace Reference {
uint32_t OverOpaque(uint32_t d, uint32_t s);
uint32_t OverAny(uint32_t d, uint32_t s);
uint32_t NativeOver32(uint32_t d, uint32_t s);
uint32_t NativeOverKeepClear32(uint32_t d, uint32_t s);
uint32_t NativeTint32(uint32_t d, uint32_t s, const Tint& tint);
uint32_t NativeStretchTint32(uint32_t d, uint32_t s, const Tint& tint);
uint32_t Add32(uint32_t d, uint32_t s, const AddFactors& factors);
uint32_t FillOverOpaque(uint32_t d, uint32_t color, uint32_t alpha);
uint16_t NativeOver16(uint16_t d, uint32_t s, uint32_t packed);
uint32_t FillKeep32(uint32_t d, uint32_t color, uint32_t keep, uint32_t channelMask);
uint16_t FillKeep16(uint16_t d, uint32_t color, uint32_t keep, const Channels16& channels);
// Pixel k of RotateWhiteRow32's span.
uint32_t RotateWhite32(uint32_t d, const RotateSpan& span, int k);
uint32_t RotateAdd32(uint32_t d, const RotateSpan& span, int k, const AddFactors& factors);
} // namespace Reference

} // namespace Zorva::BlendKernels
