// The locked-surface routines of DDImage on 5-6-5, 5-5-5 and 32-bit surfaces, each blend
// checked pixel by pixel against a plain per-channel computation on random pixels.
#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"

#include "tests/framework/graphics/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

using namespace Zorva;
using DisplayTest::Pixel;
using DisplayTest::TestDisplay;
using Platform::PixelLayout;

namespace {

// Floor division (C++ division truncates toward zero).
int64_t FloorDiv(int64_t a, int64_t b)
{
    // Rounds toward minus infinity by biasing the negative numerator before truncating, and
    // expects b > 0. For a = -7, b = 32 it gives -((7 + 31) / 32) = -1, where plain division would
    // give 0. For a = -64 it gives exactly -2.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

using Format = DisplayTest::ChannelFormat;

// Maps a channel index to a Color component: 0 is red, 1 is green, and any other index reads blue.
// Every per-channel loop below uses this order with k = 0, 1, 2.
uint32_t ColorValue(const Color& c, int channel)
{
    return uint32_t(channel == 0 ? c.mRed : channel == 1 ? c.mGreen : c.mBlue);
}

// Each TEST_P below runs once per PixelLayout from the instantiation at the end. A fresh fixture,
// display, format and target surface are built for every layout.
class SurfaceDrawTest : public ::testing::TestWithParam<PixelLayout> {
protected:
    // Size of the target surface. Check, Snapshot and the expectation lambdas index pixels as y *
    // kWidth + x within it.
    static constexpr int kWidth = 23;
    static constexpr int kHeight = 9;

    void SetUp() override
    {
        // Because this is an ASSERT in SetUp, a failed Init ends the test before mTarget is
        // created, so no test body runs against a null target.
        ASSERT_EQ(mDisplay.Init(), DDInterface::RESULT_OK);
        mTarget = mDisplay.SurfaceImage(kWidth, kHeight);
    }

    // Dereferences the target's surface, so it is valid only after SetUp has created mTarget.
    Platform::Surface& Surface() { return *mTarget->mSurface; }

    std::vector<uint32_t> Snapshot()
    {
        // Reads the surface row by row. The vector's order matches the y * kWidth + x lookup that
        // Check uses for the pixel as it was before drawing.
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(Pixel(Surface(), x, y));
        return pixels;
    }

    // Runs draw on a random surface and checks every pixel against expect(x, y, before),
    // which returns the expected colour bits.
    void Check(const std::function<void()>& draw, const std::function<uint32_t(int, int, uint32_t)>& expect)
    {
        // Each Check starts from fresh random pixels, so the expectation must derive every result
        // from the recorded old word rather than from what an earlier Check left behind.
        DisplayTest::Randomize(Surface(), mRandom);
        const std::vector<uint32_t> before = Snapshot();
        draw();
        // Only the bits in ColorBits are compared, in both the expected and the drawn word.
        // Whatever the drawing leaves in other bits of the word does not count.
        const uint32_t bits = mFormat.ColorBits();
        // Failures are counted but not asserted here. ADD_FAILURE already fails the test, and only
        // the first five mismatches of one Check are printed to keep the log short.
        int failures = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t old = before[size_t(y * kWidth + x)];
                const uint32_t want = expect(x, y, old) & bits;
                const uint32_t got = Pixel(Surface(), x, y) & bits;
                // The count only goes up on a mismatch, because && stops evaluating once want
                // equals got.
                if (want != got && ++failures <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " from " << std::hex << old << ": got " << got
                                  << ", want " << want;
            }
        }
    }

    Color RandomColor(bool opaque)
    {
        // With opaque set, alpha is 255. Otherwise alpha is any of 0..255, so a non-opaque colour
        // can still happen to be opaque.
        return Color(int(mRandom() % 256), int(mRandom() % 256), int(mRandom() % 256),
                     opaque ? 255 : int(mRandom() % 256));
    }

    // Fills width x height pixels of a surface at random and returns them row by row.
    std::vector<uint32_t> RandomizeWide(Platform::Surface& surface, int width, int height)
    {
        DisplayTest::Randomize(surface, mRandom);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(Pixel(surface, x, y));
        return pixels;
    }

    // A width x height picture of runs of 1 to 40 pixels: each run draws a kind below
    // kinds, and each of its pixels is pixel(kind).
    std::vector<uint32_t> RunsPicture(int width, int height, uint32_t kinds,
                                      const std::function<uint32_t(uint32_t)>& pixel)
    {
        // Fills the picture from left to right in row-major order. Each run is 1..40 pixels long,
        // cut short at the end of the buffer, so runs may cross row boundaries.
        std::vector<uint32_t> pixels(size_t(width * height));
        for (size_t i = 0; i < pixels.size();) {
            const size_t length = std::min<size_t>(1 + mRandom() % 40, pixels.size() - i);
            // One kind is drawn per run, but pixel(kind) is called for every pixel of the run. A
            // callback that draws its own random numbers therefore varies colour, or partial
            // alpha, within a run.
            const uint32_t kind = mRandom() % kinds;
            for (size_t j = 0; j < length; ++j, ++i)
                pixels[i] = pixel(kind);
        }
        return pixels;
    }

    // A source image of random pixels: alpha 0, 255 or anything, in runs.
    std::unique_ptr<DDImage> RandomSource(int width, int height, bool partialAlpha)
    {
        // The alpha carries over from one pixel to the next and is redrawn on average every fourth
        // pixel, which yields runs. Colour bits are random for every pixel.
        std::vector<uint32_t> pixels(size_t(width * height));
        uint32_t alpha = 255;
        for (uint32_t& p : pixels) {
            if (mRandom() % 4 == 0) {
                const uint32_t kind = mRandom() % 3;
                // Kind 0 gives a clear pixel and kind 1 an opaque one. Kind 2 gives a partial
                // alpha of 1..254 only when partialAlpha is set; otherwise it is also 255.
                alpha = kind == 0 ? 0 : kind == 1 || !partialAlpha ? 255 : 1 + mRandom() % 254;
            }
            p = (alpha << 24) | (mRandom() & 0xFFFFFF);
        }
        auto image = std::make_unique<DDImage>(mDisplay.display);
        image->SetBits(pixels.data(), width, height, true);
        return image;
    }

    int64_t NativeField(MemoryImage& source, int x, int y, int c)
    {
        // Reads field c of the source's pixel after the display's own conversion to native words.
        // This way the references compare blends against converted source values rather than
        // re-deriving the conversion.
        return mFormat.Field(source.GetNativeColorData(mDisplay.display)[y * source.mWidth + x], c);
    }

    // Both members are built from the test parameter in their initialisers, so the display and the
    // channel format always describe the same layout.
    TestDisplay mDisplay{GetParam()};
    Format mFormat{GetParam()};
    std::unique_ptr<DDImage> mTarget;
    // A fixed seed makes every run of a test draw the same random pixels, colours and placements,
    // so a failure can be reproduced.
    std::mt19937 mRandom{20240611};
};

TEST_P(SurfaceDrawTest, OpaqueFill)
{
    const Format& f = mFormat;
    // Eight random opaque colours, each checked against a fresh random surface.
    for (int round = 0; round < 8; ++round) {
        const Color c = RandomColor(true);
        // Only pixels for which r.Contains is true may change; every other pixel must keep its old
        // word.
        const Rect r(2, 1, 9, 5);
        Check([&] { mTarget->NormalFillRectToSurface(r, c); },
              [&](int x, int y, uint32_t old) {
                  if (!r.Contains(x, y))
                      return old;
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k)
                      out[k] = f.is16 ? (int64_t(ColorValue(c, k)) + 1) * f.top[k] / 256 : ColorValue(c, k) * f.top[k] / 256;
                  return f.Compose(out);
              });
    }
}

TEST_P(SurfaceDrawTest, TranslucentFill)
{
    const Format& f = mFormat;
    for (int round = 0; round < 12; ++round) {
        Color c = RandomColor(false);
        // Alpha is reduced modulo 255, so it never reaches 255 and the fill always takes the
        // translucent path.
        c.mAlpha = int(mRandom() % 255);
        const int64_t A = c.mAlpha;
        Check([&] { mTarget->NormalFillRectToSurface(Rect(0, 0, kWidth, kHeight), c); },
              [&](int, int, uint32_t old) {
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k) {
                      // The source part is rounded with a bias that depends on the layout, then
                      // scaled with the plus-one rule of the opaque fill. With A = 128, v = 200
                      // and top 31 on a 16-bit layout: (25600 + 128) / 256 = 100, then 101 * 31 /
                      // 256 = 12.
                      const int64_t p = ((A * ColorValue(c, k) + (f.is16 ? 128 : 127)) / 256 + 1) * f.top[k] / 256;
                      // The destination keeps its share 256 - A. On 16-bit layouts top is added
                      // before dividing. Continuing the example with old field 10: (10 * 128 + 31)
                      // / 256 = 5, so the result is 12 + 5 = 17.
                      out[k] = p + (f.Field(old, k) * (256 - A) + (f.is16 ? f.top[k] : 0)) / 256;
                  }
                  return f.Compose(out);
              });
    }
    // Alpha 0 changes nothing.
    Check([&] { mTarget->NormalFillRectToSurface(Rect(0, 0, kWidth, kHeight), Color(255, 255, 255, 0)); },
          [](int, int, uint32_t old) { return old; });
}

TEST_P(SurfaceDrawTest, AdditiveFill)
{
    const Format& f = mFormat;
    for (int round = 0; round < 8; ++round) {
        const Color c = RandomColor(false);
        Check([&] { mTarget->AdditiveFillRectToSurface(Rect(0, 0, kWidth, kHeight), c); },
              [&](int, int, uint32_t old) {
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k)
                      out[k] = std::min(f.Reduce(ColorValue(c, k) * c.mAlpha / 255, k) + f.Field(old, k), f.top[k]);
                  return f.Compose(out);
              });
    }
}

// The line from (0.5, 0.5) to (10.5, 3.5): its pixels and both blends.
TEST_P(SurfaceDrawTest, Lines)
{
    const Format& f = mFormat;
    // One pixel per column, 11 in all, rising a row every three columns or so. The expectation
    // lets only these pixels change, for both directions of the line.
    const int path[11][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 3}};
    auto onPath = [&](int x, int y) {
        for (const auto& p : path)
            if (p[0] == x && p[1] == y)
                return true;
        return false;
    };
    for (int round = 0; round < 6; ++round) {
        // The first two rounds use opaque colours so the A == 255 branch below is reached; later
        // rounds may be opaque or not.
        const Color c = RandomColor(round < 2);
        const int64_t A = c.mAlpha;
        Check([&] { mTarget->NormalDrawLineToSurface(0.5, 0.5, 10.5, 3.5, c); },
              [&](int x, int y, uint32_t old) {
                  if (!onPath(x, y))
                      return old;
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k) {
                      // The arithmetic works on the field in place: mask m holds the field at its
                      // shift, and unit = 256 << shift divides both the 256 and the shift back
                      // out. The m / 2 term biases the result upward before truncation.
                      const int64_t m = int64_t(f.mask[k]), unit = int64_t(256) << f.shift[k];
                      const int64_t v = ColorValue(c, k);
                      if (A == 255) {
                          // For a field with mask 255 and shift 0, v = 255 gives (127 + 65025) /
                          // 256 = 254, and v = 0 gives 127 / 256 = 0.
                          out[k] = (m / 2 + v * m) / unit;
                      } else {
                          const int64_t p = (m / 2 + m * ((A * v + 128) / 256)) / unit;
                          // The old field is shifted back into place so it uses the same m / 2
                          // bias and unit as the source part, weighted by 256 - A.
                          out[k] = p + (m / 2 + (f.Field(old, k) << f.shift[k]) * (256 - A)) / unit;
                      }
                  }
                  return f.Compose(out);
              });
        // Drawn the other way round, the same pixels.
        Check([&] { mTarget->AdditiveDrawLineToSurface(10.5, 3.5, 0.5, 0.5, c); },
              [&](int x, int y, uint32_t old) {
                  if (!onPath(x, y))
                      return old;
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k)
                      out[k] = std::min(f.Reduce(ColorValue(c, k) * A / 255, k) + f.Field(old, k), f.top[k]);
                  return f.Compose(out);
              });
    }
}

// A 45-degree anti-aliased line from whole coordinates puts weight 255 (scaled by the colour's
// alpha) on its pixels and 0 on their neighbours; the weight runs through every blend form.
TEST_P(SurfaceDrawTest, AntiAliasedLineBlend)
{
    const Format& f = mFormat;
    for (int round = 0; round < 12; ++round) {
        const Color c = RandomColor(false);
        // The weight is 255 for an opaque colour and (alpha + 1) * 255 >> 8 otherwise. Alpha 128
        // gives 129 * 255 >> 8 = 128, and alpha 0 gives 255 >> 8 = 0.
        const int64_t w = c.mAlpha == 255 ? 255 : ((c.mAlpha + 1) * 255) >> 8;
        Check([&] { mTarget->NormalDrawLineAAToSurface(2.0, 1.0, 8.0, 7.0, c); },
              [&](int x, int y, uint32_t old) {
                  // A line from (2,1) to (8,7) covers only the seven pixels with x - y = 1 and x
                  // in 2..8. Every neighbour must keep its old word.
                  if (x - y != 1 || x < 2 || x > 8)
                      return old;
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k) {
                      const int64_t kc = ColorValue(c, k) * f.top[k] / 256; // plain conversion
                      const int64_t d = f.Field(old, k);
                      // Packed layouts cut both weights to 5 bits over 32: weight 255 gives kc *
                      // 31 / 32 + d * 0. The other layouts blend over 256: (kc * 255 + d) / 256.
                      out[k] = f.packed ? kc * (w >> 3) / 32 + d * ((256 - w) >> 3) / 32 : (kc * w + d * (256 - w)) / 256;
                  }
                  return f.Compose(out);
              });
    }
    // The neighbour pixel is never drawn outside the surface, on either side.
    mTarget->NormalDrawLineAAToSurface(0.0, 0.0, kWidth - 1, kHeight - 1, Color(255, 255, 255));
    mTarget->NormalDrawLineAAToSurface(kWidth - 1, 0.0, 0.0, kHeight - 1, Color(255, 255, 255));
}

TEST_P(SurfaceDrawTest, PaletteBlend)
{
    const Format& f = mFormat;
    for (int round = 0; round < 6; ++round) {
        auto source = RandomSource(kWidth, kHeight, true);
        source->SetPaletteBlend(true);
        const uint32_t* s = source->GetBits();
        // The source bits are copied before drawing, so the expectation reads the picture exactly
        // as it was passed to the blit.
        std::vector<uint32_t> src(s, s + kWidth * kHeight);
        Check([&] { mTarget->NormalBlitToSurface(source.get(), 0, 0, Rect(0, 0, kWidth, kHeight), Color::White); },
              [&](int x, int y, uint32_t old) {
                  const uint32_t p = src[size_t(y * kWidth + x)];
                  const int64_t a = p >> 24;
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k) {
                      // k = 0, 1, 2 shifts by 16, 8 and 0, taking red, green and blue from the
                      // 0xAARRGGBB word, matching ColorValue's channel order.
                      const int64_t s8 = (p >> (16 - 8 * k)) & 0xFF, d = f.Field(old, k);
                      // FloorDiv matters because the difference can be negative. With d = 20, s8 =
                      // 10 and a = 100 on an unpacked layout, -1000 / 256 floors to -4, where
                      // truncation would give -3. Alpha 0 leaves d unchanged.
                      out[k] = f.packed ? d + FloorDiv((f.Reduce(s8, k) - d) * (a >> 3), 32)
                                        : d + FloorDiv((s8 - d) * a, 256);
                  }
                  return f.Compose(out);
              });
    }
}

// The run-based blend with white: transparent runs skipped, opaque runs copied, the rest
// blended over.
TEST_P(SurfaceDrawTest, RunBlendWhite)
{
    const Format& f = mFormat;
    for (int round = 0; round < 6; ++round) {
        // The source is 19 by 7 and is drawn at (3,1), so it sits inside the surface with a border
        // of untouched pixels on every side.
        auto source = RandomSource(kWidth - 4, kHeight - 2, true);
        const int ox = 3, oy = 1;
        Check([&] {
            mTarget->NormalBlitToSurface(source.get(), ox, oy, Rect(0, 0, source->mWidth, source->mHeight),
                                         Color::White);
        },
              [&](int x, int y, uint32_t old) {
                  const int sx = x - ox, sy = y - oy;
                  if (sx < 0 || sy < 0 || sx >= source->mWidth || sy >= source->mHeight)
                      return old;
                  const int64_t a = source->GetBits()[sy * source->mWidth + sx] >> 24;
                  if (a == 0)
                      return old;
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k) {
                      const int64_t s = NativeField(*source, sx, sy, k), d = f.Field(old, k);
                      // Opaque source pixels give the converted source field directly. Partial
                      // ones add the source field as stored to the destination scaled by 256 - a;
                      // packed layouts use the 5-bit weight (256 - a) >> 3 over 32.
                      out[k] = a == 255 ? s : f.packed ? d * ((256 - a) >> 3) / 32 + s : s + d * (256 - a) / 256;
                  }
                  return f.Compose(out);
              });
    }
}

// The run-based blend with a colour: grey colours take the packed forms, others go channel
// by channel; opaque colours on opaque runs skip the destination.
TEST_P(SurfaceDrawTest, RunBlendColored)
{
    const Format& f = mFormat;
    for (int round = 0; round < 16; ++round) {
        // Even rounds use opaque colours. Rounds where round % 4 < 2 are made grey, so every
        // pairing of grey or not with opaque or not occurs four times.
        Color c = RandomColor(round % 2 == 0);
        if (round % 4 < 2)
            c.mGreen = c.mBlue = c.mRed; // grey
        const bool grey = round % 4 < 2;
        const int64_t A = c.mAlpha;
        // The colour's channels are premultiplied by its own alpha. For A = 255 and red 200, p[0]
        // = 200.
        const int64_t p[3] = {c.mRed * A / 255, c.mGreen * A / 255, c.mBlue * A / 255};
        auto source = RandomSource(kWidth, kHeight, true);
        Check([&] { mTarget->NormalBlitToSurface(source.get(), 0, 0, Rect(0, 0, kWidth, kHeight), c); },
              [&](int x, int y, uint32_t old) {
                  const int64_t a = source->GetBits()[y * kWidth + x] >> 24;
                  if (a == 0)
                      return old;
                  // The effective alpha multiplies the source alpha by the colour alpha over 255.
                  // For a = 128 and A = 255, a2 = 128.
                  const int64_t a2 = a * A / 255;
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k) {
                      const int64_t s = NativeField(*source, x, y, k), d = f.Field(old, k);
                      if (grey && f.packed) {
                          const int64_t factor = p[0] >> 3;
                          // On packed layouts a grey colour uses one 5-bit factor for all
                          // channels. Red 200 at A = 255 gives factor 25, so an opaque source
                          // field s becomes s * 25 / 32 and ignores d.
                          out[k] = a == 255 && A == 255 ? s * factor / 32 : (s * factor + d * ((256 - a2) >> 3)) / 32;
                      } else {
                          // Otherwise each channel scales the source by its own p[k] over 256 and
                          // adds the destination weighted by 256 - a2. Only an opaque colour over
                          // an opaque pixel drops d.
                          out[k] = a == 255 && A == 255 ? s * p[k] / 256 : (d * (256 - a2) + s * p[k]) / 256;
                      }
                  }
                  return f.Compose(out);
              });
    }
}

// Run blends of wide images with long clear stretches (the stretches the drawing steps
// over), palettised or not, placed and cut at random across a wider surface: every pixel
// as the per-pixel rule gives it, and again after the image's pixels change.
TEST_P(SurfaceDrawTest, RunBlendSteppingOverClearStretches)
{
    const Format& f = mFormat;
    constexpr int kWide = 97, kTall = 11;
    // A wider target is used than the fixture's, so that images up to 89 pixels wide and
    // placements partly off any edge both fit the test.
    auto target = mDisplay.SurfaceImage(kWide, kTall);
    Platform::Surface& surface = *target->mSurface;
    for (int round = 0; round < 48; ++round) {
        // The image is 20..89 pixels wide and 1..8 rows tall.
        const int width = 20 + int(mRandom() % 70), height = 1 + int(mRandom() % 8);
        // Runs of clear, opaque or partial pixels; few colours, so that the image can be
        // palettised.
        std::vector<uint32_t> pixels = RunsPicture(width, height, 3, [&](uint32_t kind) {
            // Kind 0 is clear, kind 1 opaque, and kind 2 takes one of 41 alphas spread over
            // 1..254. Colours are one of four grey words, 0x3F3F3F times 0..3, which keeps the
            // number of distinct pixels small.
            const uint32_t alpha = kind == 0 ? 0 : kind == 1 ? 255 : 1 + 253 * (mRandom() % 41) / 40;
            return (alpha << 24) | (0x3F3F3F * (mRandom() % 4));
        });
        const bool palettised = round % 2 == 1;
        DDImage source(mDisplay.display);
        source.SetBits(pixels.data(), width, height, true);
        if (palettised) {
            ASSERT_TRUE(source.Palettize());
        }
        // A second image from the same pixels, never palettised. It supplies the reference native
        // words for each source pixel whether or not source was palettised.
        DDImage plain(mDisplay.display); // the native words, pixel by pixel
        plain.SetBits(pixels.data(), width, height, true);
        // Every third round uses white; the rest alternate between an opaque random colour and one
        // with any alpha.
        const Color c = round % 3 == 0 ? Color::White : RandomColor(round % 3 == 1);
        const bool white = c == Color::White;
        const int64_t A = c.mAlpha;
        const int64_t p[3] = {c.mRed * A / 255, c.mGreen * A / 255, c.mBlue * A / 255};
        // The part starts at column 0..9 and row 0..1. Its width may leave up to 19 columns out,
        // and its bottom edge may pass the image. The inside test below clips both against the
        // image.
        const Rect part(int(mRandom() % 10), int(mRandom() % 2), width - int(mRandom() % 20), height);
        // The destination runs from -30 to 106 across and -4 to 12 down, so the part can hang off
        // any edge of the 97-by-11 surface or miss it entirely.
        const int x = int(mRandom() % (kWide + 40)) - 30, y = int(mRandom() % (kTall + 6)) - 4;
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) {
                // Changed pixels: the clear stretches found before must not stay.
                for (uint32_t& pixel : pixels)
                    if (mRandom() % 8 == 0)
                        pixel = 0xFF000000 | (0x3F3F3F * (mRandom() % 4));
                source.SetBits(pixels.data(), width, height, true);
                if (palettised) {
                    ASSERT_TRUE(source.Palettize());
                }
                plain.SetBits(pixels.data(), width, height, true);
            }
            // The surface is re-randomised on each pass, so the second pass cannot succeed by
            // leaving the first pass's pixels in place.
            const std::vector<uint32_t> before = RandomizeWide(surface, kWide, kTall);
            target->NormalBlitToSurface(&source, x, y, part, c);
            const uint32_t* native = plain.GetNativeColorData(mDisplay.display);
            int failures = 0;
            for (int ty = 0; ty < kTall; ++ty) {
                for (int tx = 0; tx < kWide; ++tx) {
                    const uint32_t old = before[size_t(ty * kWide + tx)] & f.ColorBits();
                    // The part's top-left corner lands at (x, y), so target pixel (tx, ty) takes
                    // source pixel (tx - x + part.mX, ty - y + part.mY).
                    const int sx = tx - x + part.mX, sy = ty - y + part.mY;
                    uint32_t want = old;
                    const bool inside = sx >= part.mX && sx < part.mX + part.mWidth && sy >= part.mY
                                        && sy < part.mY + part.mHeight && sx < width && sy < height;
                    // Pixels outside the clipped part count as clear, so their expected word stays
                    // the old one.
                    const int64_t a = inside ? pixels[size_t(sy * width + sx)] >> 24 : 0;
                    if (a != 0) {
                        const int64_t a2 = a * A / 255;
                        int64_t out[3];
                        for (int k = 0; k < 3; ++k) {
                            // The three rules below repeat those of RunBlendWhite and
                            // RunBlendColored. White is tested first, so the grey packed rule only
                            // sees non-white colours.
                            const int64_t s = f.Field(native[sy * width + sx], k), d = f.Field(old, k);
                            if (white)
                                out[k] = a == 255 ? s : f.packed ? d * ((256 - a) >> 3) / 32 + s : s + d * (256 - a) / 256;
                            else if (c.mRed == c.mGreen && c.mGreen == c.mBlue && f.packed)
                                out[k] = a == 255 && A == 255 ? s * (p[0] >> 3) / 32
                                                              : (s * (p[0] >> 3) + d * ((256 - a2) >> 3)) / 32;
                            else
                                out[k] = a == 255 && A == 255 ? s * p[k] / 256 : (d * (256 - a2) + s * p[k]) / 256;
                        }
                        want = f.Compose(out);
                    }
                    const uint32_t got = Pixel(surface, tx, ty) & f.ColorBits();
                    if (want != got && ++failures <= 5)
                        ADD_FAILURE() << "round " << round << " pass " << pass << " pixel " << tx << "," << ty
                                      << " from " << std::hex << old << ": got " << got << ", want " << want;
                }
            }
            // A failing pass stops the test here, before further rounds add noise to the log.
            ASSERT_EQ(failures, 0);
        }
    }
}

TEST_P(SurfaceDrawTest, AdditiveBlit)
{
    const Format& f = mFormat;
    for (int round = 0; round < 8; ++round) {
        // The first two rounds use white. Later even rounds use opaque random colours and odd
        // rounds use colours with any alpha.
        const Color c = round < 2 ? Color::White : RandomColor(round % 2 == 0);
        const bool white = c == Color::White;
        auto source = RandomSource(kWidth, kHeight, true);
        Check([&] { mTarget->AdditiveBlitToSurface(source.get(), 0, 0, Rect(0, 0, kWidth, kHeight), c); },
              [&](int x, int y, uint32_t old) {
                  const uint32_t native = source->GetNativeColorData(mDisplay.display)[y * kWidth + x];
                  // A source whose native colour bits are all zero adds nothing, so the whole old
                  // word is expected, as Check compares it.
                  if ((native & 0xFFFFFF) == 0)
                      return old;
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k) {
                      const int64_t s = f.Field(native, k), d = f.Field(old, k);
                      // White adds the source field as it is. Any other colour scales it by the
                      // colour channel times alpha over 255, then over 256. For s = 20 and an
                      // opaque channel of 255: 20 * 255 / 256 = 19.
                      const int64_t amount = white ? s : s * (int64_t(ColorValue(c, k)) * c.mAlpha / 255) / 256;
                      out[k] = std::min(d + amount, f.top[k]);
                  }
                  return f.Compose(out);
              });
    }
}

// Additive blits of wide images with long clear stretches (stepped over) and black, dim
// and bright runs, palettised or not, cut and placed at random across a wider surface:
// every pixel as the per-pixel rule gives it; under a black source word the whole word
// stays as it was.
TEST_P(SurfaceDrawTest, AdditiveBlitSteppingOverClearStretches)
{
    const Format& f = mFormat;
    constexpr int kWide = 97, kTall = 11;
    auto target = mDisplay.SurfaceImage(kWide, kTall);
    Platform::Surface& surface = *target->mSurface;
    for (int round = 0; round < 48; ++round) {
        const int width = 20 + int(mRandom() % 70), height = 1 + int(mRandom() % 8);
        // Runs of clear, black, dim and bright pixels; few colours, as above.
        const std::vector<uint32_t> pixels = RunsPicture(width, height, 4, [&](uint32_t kind) {
            return kind == 0   ? 0
                   : kind == 1 ? 0xFF000000u
                               : (uint32_t(1 + 254 * (mRandom() % 4) / 3) << 24) | (0x3F5F7F * (mRandom() % 5));
        });
        DDImage source(mDisplay.display);
        source.SetBits(pixels.data(), width, height, true);
        if (round % 2 == 1) {
            ASSERT_TRUE(source.Palettize());
        }
        DDImage plain(mDisplay.display); // the native words, pixel by pixel
        plain.SetBits(pixels.data(), width, height, true);
        const Color c = round % 3 == 0 ? Color::White : RandomColor(round % 3 == 1);
        const bool white = c == Color::White;
        const Rect part(int(mRandom() % 10), int(mRandom() % 2), width - int(mRandom() % 20), height);
        // The part and the placement are drawn as in the normal-blend test, so the blit can be cut
        // and can hang past every edge.
        const int x = int(mRandom() % (kWide + 40)) - 30, y = int(mRandom() % (kTall + 6)) - 4;
        const std::vector<uint32_t> before = RandomizeWide(surface, kWide, kTall);
        target->AdditiveBlitToSurface(&source, x, y, part, c);
        const uint32_t* native = plain.GetNativeColorData(mDisplay.display);
        int failures = 0;
        for (int ty = 0; ty < kTall; ++ty) {
            for (int tx = 0; tx < kWide; ++tx) {
                const uint32_t old = before[size_t(ty * kWide + tx)];
                const int sx = tx - x + part.mX, sy = ty - y + part.mY;
                const bool inside = sx >= part.mX && sx < part.mX + part.mWidth && sy >= part.mY
                                    && sy < part.mY + part.mHeight && sx < width && sy < height;
                const uint32_t s = inside ? native[sy * width + sx] : 0;
                uint32_t want = old, got = Pixel(surface, tx, ty);
                // Only under a source word with non-zero colour bits are both words masked to
                // ColorBits. Under black or clear source pixels the whole word, including bits
                // outside the colour fields, must match what was there before.
                if ((s & 0xFFFFFF) != 0) {
                    int64_t out[3];
                    for (int k = 0; k < 3; ++k) {
                        const int64_t sk = f.Field(s, k), d = f.Field(old, k);
                        // The same add-and-clamp rule as AdditiveBlit, read from the unpalettised
                        // native words.
                        const int64_t amount = white ? sk : sk * (int64_t(ColorValue(c, k)) * c.mAlpha / 255) / 256;
                        out[k] = std::min(d + amount, f.top[k]);
                    }
                    want = f.Compose(out) & f.ColorBits();
                    got &= f.ColorBits();
                }
                if (want != got && ++failures <= 5)
                    ADD_FAILURE() << "round " << round << " pixel " << tx << "," << ty << " from " << std::hex << old
                                  << ": got " << got << ", want " << want;
            }
        }
        ASSERT_EQ(failures, 0);
    }
}

// Additive blits of black change nothing, plain and mirrored.
TEST_P(SurfaceDrawTest, AdditiveBlackChangesNothing)
{
    // Every pixel is opaque black except index 5, pixel (5,0), which is fully clear. Both cases
    // must leave the surface alone.
    std::vector<uint32_t> black(size_t(kWidth * kHeight), 0xFF000000);
    black[5] = 0x00000000;
    DDImage source(mDisplay.display);
    source.SetBits(black.data(), kWidth, kHeight, true);
    // White and a translucent colour are both tried, since they take different additive rules.
    for (const Color& c : {Color::White, Color(10, 200, 30, 128)}) {
        Check([&] { mTarget->AdditiveBlitToSurface(&source, 0, 0, Rect(0, 0, kWidth, kHeight), c); },
              [](int, int, uint32_t old) { return old; });
        Check([&] { mTarget->AdditiveBlitMirrorToSurface(&source, 0, 0, Rect(0, 0, kWidth, kHeight), c); },
              [](int, int, uint32_t old) { return old; });
    }
}

// Mirrored blits write each source row from right to left.
TEST_P(SurfaceDrawTest, MirroredBlits)
{
    const Format& f = mFormat;
    // A row (1, 2, 3) at x = 10 gives 3, 2, 1 at x = 10, 11, 12.
    const uint32_t row[3] = {0xFF100000, 0xFF200000, 0xFF300000};
    DDImage source(mDisplay.display);
    // A one-row, three-pixel image with red fields 0x10, 0x20 and 0x30.
    source.SetBits(row, 3, 1, true);
    mTarget->NormalBlitMirrorToSurface(&source, 10, 2, Rect(0, 0, 3, 1), Color::White);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.Field(Pixel(Surface(), 10 + i, 2), 0), f.Reduce(0x30 - 0x10 * i, 0)) << i;

    // Random sources, normal and additive, against the unmirrored reference read backwards.
    for (int round = 0; round < 4; ++round) {
        auto src = RandomSource(8, 5, true);
        // Even rounds use white; odd rounds use a random colour with any alpha.
        const Color c = round % 2 == 0 ? Color::White : RandomColor(false);
        const int ox = 4, oy = 2;
        for (const bool additive : {false, true}) {
            Check([&] {
                if (additive)
                    mTarget->AdditiveBlitMirrorToSurface(src.get(), ox, oy, Rect(0, 0, 8, 5), c);
                else
                    mTarget->NormalBlitMirrorToSurface(src.get(), ox, oy, Rect(0, 0, 8, 5), c);
            },
                  [&](int x, int y, uint32_t old) {
                      // An 8-wide source at ox = 4 puts source column 7 at x = 4 and column 0 at x
                      // = 11. Pixels with x < ox or sx < 0 lie outside, as do rows outside 0..4.
                      const int sx = 7 - (x - ox), sy = y - oy;
                      if (x < ox || sx < 0 || sy < 0 || sy >= 5)
                          return old;
                      // Draw the same source pixel unmirrored onto a one-pixel surface.
                      auto probe = mDisplay.SurfaceImage(1, 1);
                      DisplayTest::SetPixel(*probe->mSurface, 0, 0, old);
                      if (additive)
                          probe->AdditiveBlitToSurface(src.get(), 0, 0, Rect(sx, sy, 1, 1), c);
                      else
                          probe->NormalBlitToSurface(src.get(), 0, 0, Rect(sx, sy, 1, 1), c);
                      return Pixel(*probe->mSurface, 0, 0);
                  });
        }
    }
}

TEST_P(SurfaceDrawTest, SpanFillWithCoverage)
{
    const Format& f = mFormat;
    std::vector<uint8_t> coverage(size_t(kWidth * kHeight));
    for (uint8_t& v : coverage)
        v = uint8_t(mRandom());
    // Three spans. The expectation reads each through its named fields, so a pixel counts as
    // inside if any span covers it.
    const Span spans[3] = {{1, 0, kWidth}, {4, 3, 10}, {8, 20, 3}};
    for (int round = 0; round < 6; ++round) {
        const Color c = RandomColor(false);
        Check([&] { mTarget->FillScanLinesWithCoverage(spans, 3, c, 0, coverage.data(), 0, 0, kWidth, kHeight); },
              [&](int x, int y, uint32_t old) {
                  bool inside = false;
                  for (const Span& s : spans)
                      inside |= y == s.mY && x >= s.mX && x < s.mX + s.mWidth;
                  if (!inside)
                      return old;
                  // Coverage and alpha combine as ((coverage + 1) * alpha) >> 8. Coverage 255 with
                  // alpha 255 gives 256 * 255 >> 8 = 255; coverage 0 with alpha 255 gives 0.
                  const int64_t F = ((coverage[size_t(y * kWidth + x)] + 1) * int64_t(c.mAlpha)) >> 8;
                  int64_t out[3];
                  for (int k = 0; k < 3; ++k) {
                      const int64_t kc = ColorValue(c, k) * f.top[k] / 256;
                      // The colour is converted plainly to the field, then blended with the old
                      // field over 256.
                      out[k] = (f.Field(old, k) * (256 - F) + kc * F) / 256;
                  }
                  return f.Compose(out);
              });
    }
}

// Through the drawing operations: plain opaque copies onto the surface, with and without
// transparent pixels.
TEST_P(SurfaceDrawTest, PlainCopy)
{
    std::vector<uint32_t> pixels(size_t(kWidth * kHeight));
    for (uint32_t& p : pixels)
        p = (mRandom() % 3 == 0 ? 0u : 0xFF000000u) | (mRandom() & 0xFFFFFF);
    for (const bool transparent : {false, true}) {
        std::vector<uint32_t> use = pixels;
        if (!transparent)
            for (uint32_t& p : use)
                p |= 0xFF000000;
        // A MemoryImage rather than a DDImage source, drawn through Blit rather than a named
        // surface routine.
        MemoryImage source; // not a surface image: the locked-surface copy
        source.SetBits(use.data(), kWidth, kHeight, true);
        Check([&] { mTarget->Blit(&source, 0, 0, Rect(0, 0, kWidth, kHeight), Color::White, 0); },
              [&](int x, int y, uint32_t old) {
                  const uint32_t s = use[size_t(y * kWidth + x)];
                  // Clear pixels keep the old word. Every other pixel must become the source's
                  // native word, within ColorBits.
                  if ((s >> 24) == 0)
                      return old;
                  return source.GetNativeColorData(mDisplay.display)[y * kWidth + x];
              });
    }
}

// Opaque copies of part of an image, cut at every edge of the surface, from odd source
// columns and of narrow widths; after the image's pixels change, the next copy shows them.
TEST_P(SurfaceDrawTest, OpaqueCopyClippedAndRedrawn)
{
    struct Case {
        int x, y;
        Rect srcRect;
    };
    // The cases cover a full copy, a one-column strip from an odd column, negative and
    // far-negative placements, a part running past the right and bottom edges, a source rectangle
    // larger than the image in every direction, and the single bottom-right pixel.
    const Case cases[] = {
        {0, 0, Rect(0, 0, 17, 7)},   {5, 2, Rect(1, 1, 1, 3)},    {-3, -2, Rect(0, 0, 17, 7)},
        {14, 4, Rect(3, 2, 14, 5)},  {7, 1, Rect(1, 0, 9, 7)},    {-20, 0, Rect(0, 0, 17, 7)},
        {2, 3, Rect(-4, -1, 30, 20)}, {kWidth - 1, kHeight - 1, Rect(16, 6, 1, 1)},
    };
    auto pixelsOf = [&] {
        std::vector<uint32_t> pixels(17 * 7);
        for (uint32_t& p : pixels)
            p = 0xFF000000u | (mRandom() & 0xFFFFFF);
        return pixels;
    };
    MemoryImage source;
    for (const Case& c : cases) {
        for (int version = 0; version < 2; ++version) {
            // Each version draws new pixels into the same MemoryImage, so the second copy must
            // show the new bits rather than anything kept from the first.
            const std::vector<uint32_t> pixels = pixelsOf();
            source.SetBits(pixels.data(), 17, 7, true);
            Check([&] { mTarget->NormalBlitToSurface(&source, c.x, c.y, c.srcRect, Color::White); },
                  [&](int x, int y, uint32_t old) {
                      // The source rectangle's origin maps to (c.x, c.y) even where it lies
                      // outside the image. For the (-4,-1,30,20) case at (2,3), pixel (6,4) takes
                      // source pixel (0,0).
                      const int sx = x - c.x + c.srcRect.mX, sy = y - c.y + c.srcRect.mY;
                      // The rectangle is clipped to the 17-by-7 image on all four sides; pixels
                      // beyond it keep their old word.
                      if (sx < std::max(0, c.srcRect.mX) || sy < std::max(0, c.srcRect.mY)
                          || sx >= std::min(17, c.srcRect.mX + c.srcRect.mWidth)
                          || sy >= std::min(7, c.srcRect.mY + c.srcRect.mHeight))
                          return old;
                      return source.GetNativeColorData(mDisplay.display)[sy * 17 + sx];
                  });
        }
    }
}

// Runs of rows that drawing to come covers (the target's hidden rows) are not copied on a
// 32-bit surface, in rows the copy reaches whole or in part; every other pixel is copied.
TEST_P(SurfaceDrawTest, OpaqueCopyLeavesOutHiddenRuns)
{
    // Rows 2 to 10 (past the surface's last): a run inside, none, the whole row, a reversed
    // run (nothing), one past the right edge, one from before the left edge, one pixel.
    mTarget->mHiddenRowsTop = 2;
    // Pairs of start and end columns, one pair per row from mHiddenRowsTop down. Nine pairs cover
    // rows 2 to 10, and a row is hidden for start <= x < end.
    mTarget->mHiddenRows = {3, 8, 0, 0, -5, 30, 10, 5, 20, 40, -3, 4, 7, 8, 0, 23, 0, 23};
    auto hidden = [&](int x, int y) {
        const int row = y - mTarget->mHiddenRowsTop;
        // Rows outside the list are never hidden. A pair whose start is not below its end hides
        // nothing, and pairs running past either edge hide only the columns that exist.
        return row >= 0 && row < int(mTarget->mHiddenRows.size() / 2) && x >= mTarget->mHiddenRows[size_t(row) * 2]
            && x < mTarget->mHiddenRows[size_t(row) * 2 + 1];
    };
    // Only the 32-bit layout leaves hidden runs out; on the 16-bit layouts every covered pixel is
    // expected to be copied.
    const bool leavesOut = GetParam() == PixelLayout::Xrgb8888;
    std::vector<uint32_t> pixels(17 * 7);
    for (uint32_t& p : pixels)
        p = 0xFF000000u | (mRandom() & 0xFFFFFF);
    MemoryImage source;
    source.SetBits(pixels.data(), 17, 7, true);
    struct Case {
        int x, y;
        Rect srcRect;
    };
    const Case cases[] = {{0, 0, Rect(0, 0, 17, 7)}, {6, 2, Rect(0, 0, 17, 7)}, {-4, 3, Rect(2, 1, 15, 6)},
                          {9, 5, Rect(0, 0, 17, 7)}};
    int leftOut = 0;
    for (const Case& c : cases) {
        Check([&] { mTarget->NormalBlitToSurface(&source, c.x, c.y, c.srcRect, Color::White); },
              [&](int x, int y, uint32_t old) {
                  const int sx = x - c.x + c.srcRect.mX, sy = y - c.y + c.srcRect.mY;
                  if (sx < c.srcRect.mX || sy < c.srcRect.mY || sx >= std::min(17, c.srcRect.mX + c.srcRect.mWidth)
                      || sy >= std::min(7, c.srcRect.mY + c.srcRect.mHeight))
                      return old;
                  // leftOut is counted inside the expectation, so it grows once for each expected
                  // hidden pixel in each case.
                  if (leavesOut && hidden(x, y)) {
                      ++leftOut;
                      return old;
                  }
                  return source.GetNativeColorData(mDisplay.display)[sy * 17 + sx];
              });
    }
    // More than 50 left-out pixels over the four cases confirms that the hidden runs actually took
    // effect, rather than the check passing because none were hit.
    EXPECT_TRUE(!leavesOut || leftOut > 50) << leftOut;
    // Empties the hidden runs once the checks are done.
    mTarget->mHiddenRows.clear();
}

// The screen claims that an opaque source pixel replaces what lay below: covered drawing is
// left out on that claim. Over two different backgrounds, blits of pictures with every kind
// of alpha (palettised too) leave the same pixels wherever the source is opaque.
TEST_P(SurfaceDrawTest, OpaquePixelsReplaceWhatLayBelow)
{
    // The claim must hold for the target as set up before the loop can test it.
    ASSERT_TRUE(mTarget->OpaqueBlitsReplace());
    for (int round = 0; round < 20; ++round) {
        std::unique_ptr<DDImage> source = RandomSource(19, 7, true);
        if (round % 2 == 1) {
            ASSERT_TRUE(source->Palettize());
        }
        // The 19-by-7 picture is placed from (-4,-2) to (5,3), so it can be cut at the left and
        // top edges and at the right edge.
        const int x = int(mRandom() % 10) - 4, y = int(mRandom() % 6) - 2;
        std::vector<uint32_t> after[2];
        // The same picture is drawn twice at the same place over two different random backgrounds,
        // through Graphics::DrawImage.
        for (int pass = 0; pass < 2; ++pass) {
            DisplayTest::Randomize(Surface(), mRandom);
            Graphics g(mTarget.get());
            g.DrawImage(source.get(), x, y);
            after[pass] = Snapshot();
        }
        const uint32_t* bits = source->GetBits();
        for (int ty = 0; ty < kHeight; ++ty) {
            for (int tx = 0; tx < kWidth; ++tx) {
                const int sx = tx - x, sy = ty - y;
                // Only pixels whose source alpha is 255 are compared. Partial and clear ones
                // legitimately depend on the background.
                if (sx < 0 || sy < 0 || sx >= 19 || sy >= 7 || (bits[sy * 19 + sx] >> 24) != 255)
                    continue;
                const size_t i = size_t(ty * kWidth + tx);
                // If opaque source pixels truly replace what lay below, the two results agree on
                // those pixels, within ColorBits, whatever the background was.
                EXPECT_EQ(after[0][i] & mFormat.ColorBits(), after[1][i] & mFormat.ColorBits())
                    << "round " << round << " pixel " << tx << "," << ty;
            }
        }
    }
    // Drawn in software (a picture with alpha of its own), the claim is not made.
    mTarget->SetImageMode(true, true);
    EXPECT_FALSE(mTarget->OpaqueBlitsReplace());
}

INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceDrawTest,
                         ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555, PixelLayout::Xrgb8888),
                         [](const ::testing::TestParamInfo<PixelLayout>& info) {
                             // Each instance is named from its layout, so failures report which
                             // pixel format they ran on.
                             return std::string(DisplayTest::LayoutName(info.param));
                         });

} // namespace
