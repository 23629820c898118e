// The locked-surface parts of the stretched, mirrored-stretched and rotated blits of
// DDImage: nearest-sample stretches from the native colour data and a bilinear rotation in
// 16.16 fixed point, written in the surface's layout.
#include "framework/graphics/DDImage.h"

#include "framework/graphics/BlendKernels.h"
#include "framework/graphics/Compositing.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/ResampleFunctions.h"
#include "framework/graphics/RotateTaps.h"
#include "framework/graphics/SurfacePixelFunctions.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <vector>

namespace Zorva {


// Draws srcPart of source scaled onto clippedDest by nearest sampling in 16.16 fixed point.
// drawMode 0 blends by alpha, and any other value adds. mirror writes each row right to left.
// After a successful Lock, the surface is unlocked on every return.
void DDImage::FastStretchToSurface(MemoryImage* source, const Rect& clippedDest, const DoubleRect& srcPart,
                                   const Color& color, int drawMode, bool mirror)
{
    // An empty destination or a failed lock returns before anything is locked, so no Unlock is
    // owed here.
    if (clippedDest.mWidth <= 0 || clippedDest.mHeight <= 0 || !Lock())
        return;
    // Only 16-bit and 32-bit layouts are drawn; a surface of any other depth is unlocked and left
    // alone.
    if (mLockDesc.bitsPerPixel != 16 && mLockDesc.bitsPerPixel != 32) {
        Unlock();
        return;
    }
    const SurfaceTarget t(mLockDesc, *mDisplay);
    // The image's pending bits are committed before its native colour words are read.
    source->CommitBits();
    const uint32_t* native = source->GetNativeColorData(mDisplay);
    const uint8_t* indices = source->mNativeFromPalette ? source->mPaletteIndices.get() : nullptr;
    // A palettised native form is indexed through mPaletteIndices, so without them no sample can
    // be read and nothing is drawn.
    if (native == nullptr || (source->mNativeFromPalette && indices == nullptr)) {
        Unlock();
        return;
    }
    const Color c = ClampColor(color);
    const bool white = IsOpaqueWhite(c);
    const uint32_t A = uint32_t(c.mAlpha);
    // The colour is premultiplied by its alpha, channel by channel: red 200 at A = 128 gives 200 *
    // 128 / 255 = 100.
    const uint32_t p[3] = {uint32_t(c.mRed) * A / 255, uint32_t(c.mGreen) * A / 255, uint32_t(c.mBlue) * A / 255};

    // Source pixels per destination pixel, in 16.16: a part 50 wide stretched to 100 columns gives
    // 50 * 65536 / 100 = 32768, half a source pixel a column.
    const int64_t stepX = int64_t(srcPart.mWidth * 65536 / clippedDest.mWidth);
    const int64_t stepY = int64_t(srcPart.mHeight * 65536 / clippedDest.mHeight);
    const int64_t u0 = int64_t(srcPart.mX * 65536);
    // Byte channels of a 32-bit surface, as the additive blit has them: the rows' samples
    // are gathered and go through the row kernels (drawn left to right).
    bool byteChannels = t.Is32() && !mirror;
    BlendKernels::AddFactors factors{};
    // Each channel must be a whole byte below the top byte, and the additive rule also needs an
    // add table of 511 entries. The factor is stored at the channel's byte, with 256 for white so
    // the sample passes unscaled.
    for (int k = 0; k < 3 && byteChannels; ++k) {
        byteChannels = t.shift[k] % 8 == 0 && t.shift[k] < 24 && t.mask[k] == (0xFFu << t.shift[k])
                       && (drawMode == 0 || t.addTableSize[k] == 511);
        if (byteChannels)
            factors.byte[t.shift[k] / 8] = white ? 256 : p[k];
    }
    // The three byte masks together must cover exactly the low 24 bits, so no two channels share a
    // byte.
    byteChannels = byteChannels && (t.mask[0] | t.mask[1] | t.mask[2]) == 0x00FFFFFF;
    // The columns that lie on the surface.
    const int firstColumn = std::max(0, -clippedDest.mX);
    const int endColumn = std::min(clippedDest.mWidth, t.width - clippedDest.mX);
    // The sample buffer is sized only for the row-kernel path; there, an empty buffer means no
    // column of the stretch lies on the surface.
    std::vector<uint32_t> samples(byteChannels ? size_t(std::max(endColumn - firstColumn, 0)) : 0);
    int64_t v = int64_t(srcPart.mY * 65536);
    // v advances on every row, skipped or not, so each row samples the source row its position
    // maps to.
    for (int row = 0; row < clippedDest.mHeight; ++row, v += stepY) {
        const int dy = clippedDest.mY + row;
        // The shift floors the position, so a position above the source gives a negative row that
        // the test below rejects.
        const int64_t sy = v >> 16;
        if (dy < 0 || dy >= t.height || sy < 0 || sy >= source->mHeight)
            continue;
        if (byteChannels) {
            if (samples.empty())
                continue;
            // A sample outside the source counts as 0, which both rules leave undrawn.
            int64_t u = u0 + firstColumn * stepX;
            const int64_t rowStart = sy * source->mWidth;
            if (indices == nullptr) {
                BlendKernels::GatherRow32(samples.data(), native + rowStart, source->mWidth, u, stepX,
                                          int(samples.size()));
            } else {
                for (uint32_t& sample : samples) {
                    const int64_t sx = u >> 16;
                    // A palettised source is read through its indices one sample at a time, with
                    // the same out-of-range rule as the gather.
                    sample = sx < 0 || sx >= source->mWidth ? 0 : native[indices[rowStart + sx]];
                    u += stepX;
                }
            }
            uint32_t* out = t.Row32(dy) + clippedDest.mX + firstColumn;
            const int count = int(samples.size());
            // For opaque white, each sample goes over the destination by its own alpha, and clear
            // samples leave the destination as it is.
            if (drawMode == 0 && white) {
                BlendKernels::NativeOverKeepClearRow32(out, samples.data(), count);
                continue;
            }
            if (drawMode == 0) {
                // A colour: each byte (d * (256 - e) + s * factor) >> 8 with e = a * A / 255,
                // which stays below 2^16 as the channels are premultiplied; e = 0 leaves the
                // word whole.
                const BlendKernels::Tint tint{A, {factors.byte[0], factors.byte[1], factors.byte[2]}};
                BlendKernels::NativeStretchTintRow32(out, samples.data(), count, tint);
                continue;
            }
            // Additive: the zero words are left undrawn, the others added.
            BlendKernels::AddKeepRow32(out, samples.data(), count, factors, 0xFFFFFFFF);
            continue;
        }
        // The per-pixel path serves 16-bit surfaces, mirrored stretches and 32-bit layouts whose
        // channels are not whole low bytes.
        int64_t u = u0;
        for (int col = 0; col < clippedDest.mWidth; ++col, u += stepX) {
            // When mirrored, column 0 of the stretch lands on the rightmost destination column.
            const int dx = mirror ? clippedDest.mX + clippedDest.mWidth - 1 - col : clippedDest.mX + col;
            const int64_t sx = u >> 16;
            if (dx < 0 || dx >= t.width || sx < 0 || sx >= source->mWidth)
                continue;
            const int64_t index = sy * source->mWidth + sx;
            const uint32_t s = indices != nullptr ? native[indices[index]] : native[index];
            const uint32_t d = t.Get(dx, dy);
            uint32_t out = 0;
            if (drawMode == 0) {
                const uint32_t a = s >> 24;
                if (white) {
                    // Alpha 0 leaves the destination pixel as it is.
                    if (a == 0)
                        continue;
                    // The sample is taken as already premultiplied, so only the destination is
                    // scaled, by 256 - a.
                    out = s;
                    for (int k = 0; k < 3; ++k)
                        out += (((d & t.mask[k]) * (256 - a)) >> 8) & t.mask[k];
                } else {
                    // The sample's alpha is multiplied by the colour's: a = 255 at A = 128 gives e
                    // = 128, so the destination keeps about half of itself.
                    const uint32_t e = a * A / 255;
                    if (e == 0)
                        continue;
                    for (int k = 0; k < 3; ++k)
                        out |= (((d & t.mask[k]) * (256 - e) + (s & t.mask[k]) * p[k]) >> 8) & t.mask[k];
                }
            } else {
                // A zero source word adds nothing and is skipped.
                if (s == 0)
                    continue;
                for (int k = 0; k < 3; ++k) {
                    const uint32_t m = t.mask[k];
                    const int sh = t.shift[k];
                    // White adds the two channel fields; a colour first scales the source field by
                    // p[k] / 256. t.Add maps the sum to the value the channel stores.
                    const uint32_t index2 = white ? ((d & m) + (s & m)) >> sh
                                                  : ((((s & m) >> sh) * p[k]) / 256) + ((d & m) >> sh);
                    out |= t.Add(k, index2) << sh;
                }
            }
            t.Put(dx, dy, out);
        }
    }
    Unlock();
}

// Draws srcRect turned by angle about (centerX, centerY) and placed at (x, y), clipped to clipRect
// and the image. Each destination pixel is weighed from four source texels in 16.16 fixed point.
void DDImage::RotateToSurface(MemoryImage* source, float x, float y, const Rect& srcRect, const Rect& clipRect,
                              const Color& color, int drawMode, double angle, float centerX, float centerY)
{
    DoubleRect box;
    // A false return from CalcRotatedRect draws nothing; otherwise box bounds the rows that
    // RotatedRows walks.
    if (!CalcRotatedRect(x, y, srcRect, clipRect.Intersection(Rect(0, 0, mWidth, mHeight)), angle, centerX, centerY,
                         box))
        return;
    // Unlike the stretch, this reads the image's own colours, through the palette or from GetBits,
    // not its native form.
    const uint32_t* palette = source->IsPalettized() ? source->mPalette.get() : nullptr;
    const uint8_t* indices = palette != nullptr ? source->mPaletteIndices.get() : nullptr;
    const uint32_t* bits = palette != nullptr ? nullptr : source->GetBits();
    if (palette == nullptr && bits == nullptr)
        return;
    // The lock comes after the early returns, so none of them owes an Unlock.
    if (!Lock())
        return;
    if (mLockDesc.bitsPerPixel != 16 && mLockDesc.bitsPerPixel != 32) {
        Unlock();
        return;
    }
    const SurfaceTarget t(mLockDesc, *mDisplay);
    const Color c = ClampColor(color);
    const bool white = IsOpaqueWhite(c);
    const uint32_t A = uint32_t(c.mAlpha);
    const uint32_t colour[3] = {uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue)};
    const uint32_t premultiplied[3] = {colour[0] * A / 255, colour[1] * A / 255, colour[2] * A / 255};
    // The number of words per source row, used in every texel offset below.
    const int64_t stride = source->mWidth;
    // RotatedRows gives each destination row its first source position (s, u) in 16.16 and its
    // destination column range.
    const RotatedRows rows(x, y, srcRect, box, angle, centerX, centerY, source->mWidth, source->mHeight, t.width,
                           t.height);
    // The rule of the blend, fixed for the whole blit. White onto 32-bit words is drawn a
    // row at a time (below).
    enum Kind { kWhitePacked16, kNormal, kAdditive };
    // Any nonzero drawMode is additive. Opaque white onto a packed 16-bit RGB surface has its own
    // rule, and everything else takes the normal blend.
    const Kind kind = drawMode != 0                                ? kAdditive
                      : white && t.colorOrderRGB && t.IsPacked16() ? kWhitePacked16
                                                                   : kNormal;
    const bool white32 = kind == kNormal && white && t.colorOrderRGB && t.Is32();

    // The rows, with the texel fetch and the rule chosen once rather than per pixel: taps
    // weighs the four texels about a point.
    auto draw = [&](auto taps, auto rule) {
        // The rule is a compile-time constant, so if constexpr keeps one branch in each
        // instantiation of the lambda.
        constexpr Kind K = decltype(rule)::value;
        // The taps apply the colour tint only for a non-white normal blend.
        const bool tint = K == kNormal && drawMode == 0 && !white;
        for (int64_t i = 0; i < rows.Count(); ++i) {
            RotatedRow row;
            if (!rows.Row(i, row))
                continue;
            // X and Y are the source position in 16.16, stepped once per destination column.
            int64_t X = row.s, Y = row.u;
            for (int64_t col = 0; col <= row.last - row.first; ++col, X += rows.StepX(), Y += rows.StepY()) {
                // cx and cy name the top-left texel of the four, and RotateTapAreas weighs the
                // four from the fractional parts of X and Y.
                const int64_t cx = X >> 16, cy = Y >> 16;
                uint32_t area[4];
                RotateTapAreas(X, Y, area);
                const RotateTapSums weighed = taps(cx, cy, area, tint);
                const uint32_t T = weighed.T;
                // T is the summed coverage of the four taps; 0 means all of them are clear, so the
                // pixel is left alone.
                if (T == 0)
                    continue;
                const uint32_t* sum = weighed.sum; // red, green, blue, times 256
                const int dx = int(row.destX + col), dy = int(row.destY);
                uint32_t out = 0;
                if constexpr (K == kWhitePacked16) {
                    uint16_t& d = t.Row16(dy)[dx];
                    // The sums are brought back to bytes and packed as 0x00RRGGBB for PackRGB.
                    const uint32_t S = ((sum[0] >> 8) << 16) | ((sum[1] >> 8) << 8) | (sum[2] >> 8);
                    // The destination is spread to its packed form, scaled by 256 - T in 32 steps,
                    // masked and folded back, and then the packed source is added.
                    d = uint16_t(Fold((((Spread(d, t.packed) * ((256 - T) >> 3)) >> 5) & t.packed)
                                      + PackRGB(S, t.layout16)));
                    continue;
                } else if constexpr (K == kNormal) {
                    const uint32_t d = t.Get(dx, dy);
                    for (int k = 0; k < 3; ++k) {
                        uint32_t sample = sum[k] >> 8;
                        if (!white)
                            sample = (sample * (colour[k] + 1)) >> 8;
                        // Brings 8 bits to the channel's width: a 5-bit channel shifts right by 3,
                        // and a channel wider than 8 bits shifts left.
                        const int down = 8 - t.channelBits[k];
                        sample = down >= 0 ? sample >> down : sample << -down;
                        out += (sample << t.shift[k]) + ((((d & t.mask[k]) * (256 - T)) >> 8) & t.mask[k]);
                    }
                    t.Put(dx, dy, out);
                } else {
                    const uint32_t d = t.Get(dx, dy);
                    for (int k = 0; k < 3; ++k) {
                        const int down = 8 - t.channelBits[k];
                        const uint32_t sample = down >= 0 ? (sum[k] >> 8) >> down : (sum[k] >> 8) << -down;
                        // The additive amount is the sample scaled by the premultiplied colour
                        // over 256. t.Add then maps it plus the destination field to the stored
                        // value.
                        const uint32_t amount = (sample * premultiplied[k]) >> 8;
                        out |= t.Add(k, amount + ((d & t.mask[k]) >> t.shift[k])) << t.shift[k];
                    }
                    t.Put(dx, dy, out);
                }
            }
        }
    };
    // The switch turns the runtime kind into a type, so each rule is instantiated once for each
    // texel fetch.
    auto withRule = [&](auto taps) {
        switch (kind) {
        case kWhitePacked16:
            draw(taps, std::integral_constant<Kind, kWhitePacked16>{});
            break;
        case kNormal:
            draw(taps, std::integral_constant<Kind, kNormal>{});
            break;
        case kAdditive:
            draw(taps, std::integral_constant<Kind, kAdditive>{});
            break;
        }
    };
    // The index of srcRect's top-left texel; the taps add sy * stride + sx to it.
    const int64_t origin = int64_t(srcRect.mY) * stride + srcRect.mX;
    // Additive onto 0x00RRGGBB words whose sums saturate at 255: a row at a time too.
    bool addRows = kind == kAdditive && t.Is32();
    for (int k = 0; k < 3 && addRows; ++k)
        addRows = t.shift[k] == 16 - 8 * k && t.mask[k] == 0xFFu << t.shift[k] && t.addTableSize[k] == 511;
    if (white32 || addRows) {
        // The common cases, a row at a time. A palettised source is spelled out first: the
        // taps read the same texels.
        thread_local std::vector<uint32_t> spelledOut;
        if (palette != nullptr) {
            spelledOut.resize(size_t(stride) * size_t(source->mHeight));
            for (size_t i = 0; i < spelledOut.size(); i += size_t(stride))
                BlendKernels::SpellOutRow(spelledOut.data() + i, palette, indices + i, int(stride));
            bits = spelledOut.data();
        }
        // Factors are given by byte, lowest first (blue, green, red), to match the layout checked
        // above.
        const BlendKernels::AddFactors factors{{premultiplied[2], premultiplied[1], premultiplied[0]}};
        // The pixels at a row's ends whose taps are all clear are left out.
        const MemoryImage::ClearSpans* spans = source->GetClearSpans();
        std::optional<ClearEnds> ends;
        if (spans != nullptr)
            ends.emplace(spans->first, spans->bounds, source->mWidth, source->mHeight);
        const int64_t stepX = rows.StepX(), stepY = rows.StepY();
        for (int64_t i = 0; i < rows.Count(); ++i) {
            RotatedRow row;
            if (!rows.Row(i, row))
                continue;
            int64_t count = row.last - row.first + 1, skipped = 0;
            if (ends) {
                // The row's leading clear pixels are counted from its start, and a row that is
                // clear throughout is skipped. Otherwise the trailing clear run is counted back
                // from the last pixel with negated steps.
                skipped = ends->ClearRun(row.s, row.u, stepX, stepY, count, srcRect.mX, srcRect.mY);
                if (skipped == count)
                    continue;
                count -= skipped;
                count -= ends->ClearRun(row.s + (row.last - row.first) * stepX, row.u + (row.last - row.first) * stepY,
                                        -stepX, -stepY, count, srcRect.mX, srcRect.mY);
            }
            // Pixels first + k up to first + k + n - 1 of the row.
            auto drawPart = [&](int64_t k, int64_t n) {
                if (n <= 0)
                    return;
                // Source positions are relative to origin, and the span starts k pixels into the
                // row.
                const BlendKernels::RotateSpan span{bits + origin, stride, row.s + k * stepX, row.u + k * stepY,
                                                    stepX, stepY};
                uint32_t* out = t.Row32(int(row.destY)) + row.destX + k;
                if (white32)
                    BlendKernels::RotateWhiteRow32(out, int(n), span);
                else
                    BlendKernels::RotateAddRow32(out, int(n), span, factors);
            };
            // The destination words and two source rows are prefetched only when the row
            // kRowsAhead below is on the surface.
            if (row.destY + BlendKernels::kRowsAhead < t.height) {
                // The row two below: its two source rows under this row's columns (the
                // angles drawn most are small), and its pixels.
                const int64_t sx0 = (row.s + skipped * stepX) >> 16;
                const int64_t sx1 = (row.s + (skipped + count - 1) * stepX) >> 16;
                const int64_t from = std::max<int64_t>(std::min(sx0, sx1), 0);
                // These are the source columns under this row's drawn pixels, widened by 2 for the
                // right-hand taps and clamped to the row's columns from srcRect.mX.
                const int64_t to = std::min<int64_t>(std::max(sx0, sx1) + 2, stride - srcRect.mX);
                const int64_t sy = ((row.u + skipped * stepY) >> 16) + BlendKernels::kRowsAhead;
                uint32_t* ahead = t.Row32(int(row.destY + BlendKernels::kRowsAhead)) + row.destX + skipped;
                BlendKernels::PrefetchWords<true>(ahead, count);
                // Both prefetched source rows must lie inside the image below srcRect.mY.
                if (sy >= 0 && sy + 1 < source->mHeight - srcRect.mY) {
                    BlendKernels::PrefetchWords(bits + origin + sy * stride + from, to - from);
                    BlendKernels::PrefetchWords(bits + origin + (sy + 1) * stride + from, to - from);
                }
            }
            // The row's hidden run (drawing to come covers it) is left out.
            const int64_t first = row.destX + skipped, end = first + count;
            int64_t left = 0, right = 0;
            // The drawn run [first, end) is split around the hidden run [left, right). With destX
            // 0, skipped 10, count 40 and a hidden run from 20 to 30, pixels 10 to 19 and 30 to 49
            // are drawn.
            if (HiddenRowRun(row.destY, left, right) && left < end && first < right) {
                left = std::max(left, first);
                right = std::min(right, end);
                drawPart(skipped, left - first);
                drawPart(right - row.destX, end - right);
            } else {
                drawPart(skipped, count);
            }
        }
    } else if (palette != nullptr) {
        withRule([&](int64_t sx, int64_t sy, const uint32_t area[4], bool tint) {
            const uint8_t* at = indices + origin + sy * stride + sx;
            // The four texels, in the order the taps weigh them: this one, the one to its right,
            // the one below and the one below and to the right.
            const uint32_t tx[4] = {palette[at[0]], palette[at[1]], palette[at[stride]], palette[at[stride + 1]]};
            return RotateTapsScalar(tx, area, tint, A);
        });
    } else {
        withRule([&](int64_t sx, int64_t sy, const uint32_t area[4], bool tint) {
            // These taps read the source words directly.
            return RotateTaps(bits + origin + sy * stride + sx, stride, area, tint, A);
        });
    }
    // Every path that follows a successful Lock reaches this Unlock.
    Unlock();
}

} // namespace Zorva
