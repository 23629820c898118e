// The stretched, mirrored and rotated blits into display surfaces.
#include "framework/graphics/BlendKernels.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/ResampleFunctions.h"

#include "tests/framework/graphics/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace Zorva;
using DisplayTest::Pixel;
using DisplayTest::TestDisplay;
using Platform::PixelLayout;

namespace {

using Channels = DisplayTest::ChannelFormat;

// Checks stretched, mirrored and rotated blits into display surfaces by recomputing the expected
// pixels inside the test, for each of three pixel layouts passed in as the test parameter. A
// parameterised test initialises a TestDisplay in SetUp and builds source images from 32-bit ARGB
// words. It snapshots a randomised target into a before vector, blits, then rebuilds each target
// pixel from the source word and the snapshot using the blend rule for the mode and colour.
// ChannelFormat pulls single channels out of a word and composes them back. The standalone tests
// check the mirror clipping arithmetic and the ClearEnds trimming of rotated rows on a 32-bit
// layout.
class SurfaceStretchTest : public ::testing::TestWithParam<PixelLayout> {
protected:
    // An ASSERT failure inside SetUp stops gtest from running the test body, so no test draws on a
    // display that failed to initialise.
    void SetUp() override { ASSERT_EQ(mDisplay.Init(), DDInterface::RESULT_OK); }

    // Builds a DDImage on the test display from row-major words. The height is the word count
    // divided by width, rounded down, so width must be nonzero.
    std::unique_ptr<DDImage> Source(const std::vector<uint32_t>& pixels, int width)
    {
        auto image = std::make_unique<DDImage>(mDisplay.display);
        image->SetBits(pixels.data(), width, int(pixels.size()) / width, true);
        return image;
    }

    // Each word gets one of three alpha kinds with equal odds: 0, 255, or 1..254 when partial is
    // set. Without partial the third kind also gives 255, so about two thirds of the words are
    // opaque. The low 24 bits are random.
    std::vector<uint32_t> RandomPixels(size_t count, bool partial)
    {
        std::vector<uint32_t> pixels(count);
        for (uint32_t& p : pixels) {
            const uint32_t kind = mRandom() % 3;
            // The conditionals nest as kind == 0 ? 0 : ((kind == 1 || !partial) ? 255 : 1..254).
            const uint32_t alpha = kind == 0 ? 0 : kind == 1 || !partial ? 255 : 1 + mRandom() % 254;
            p = (alpha << 24) | (mRandom() & 0xFFFFFF);
        }
        return pixels;
    }

    // All four components fall in 0..255, so the alpha can be 0 and a colour can also come out
    // equal to Color::White.
    Color RandomColor()
    {
        return Color(int(mRandom() % 256), int(mRandom() % 256), int(mRandom() % 256), int(mRandom() % 256));
    }

    // Built from the layout parameter before SetUp runs; SetUp then calls Init on it.
    TestDisplay mDisplay{GetParam()};
    // Supplies the per-channel bits, shift, mask and top values that the expected-value code uses
    // for this layout.
    Channels mChannels{GetParam()};
    // A fixed seed, and every test gets a fresh fixture, so each test's random rounds repeat from
    // run to run.
    std::mt19937 mRandom{77};
};

// A 4-pixel row stretched mirrored onto 8 pixels: each column twice, the first at the right.
TEST_P(SurfaceStretchTest, MirroredStretchDoublesColumns)
{
    // The arguments are the destination, source part and clip rectangles, the colour and mode 0.
    auto target = mDisplay.SurfaceImage(8, 1);
    auto source = Source({0xFF100000, 0xFF400000, 0xFF800000, 0xFFC00000}, 4);
    target->StretchBlitMirror(source.get(), Rect(0, 0, 8, 1), Rect(0, 0, 4, 1), Rect(0, 0, 8, 1), Color::White, 0,
                              false);
    // Destination x = 0 takes reds[(7 - 0) / 2] = reds[3] = 0xC0 and x = 7 takes reds[0]. The
    // shift cuts 8 bits to the red field's width; with 5 bits, 0xC0 becomes 0x18.
    const uint32_t reds[4] = {0x10, 0x40, 0x80, 0xC0};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(mChannels.Field(Pixel(*target->mSurface, x, 0), 0), reds[(7 - x) / 2] >> (8 - mChannels.bits[0]))
            << x;
}

// ClipStretchMirror maps the clip of a mirrored stretch back into source coordinates, returning
// the clipped destination and the matching fractional source part.
TEST(SurfaceStretchClipTest, MirrorClipTakesTheOtherSide)
{
    Rect clipped;
    DoubleRect part;
    // The destination's right half is clipped away: the source's right half remains.
    ASSERT_TRUE(DDImage::ClipStretchMirror(Rect(0, 0, 8, 4), Rect(0, 0, 4, 2), Rect(0, 0, 4, 4), clipped, part));
    // Dest 8x4 from a 4x2 source scales by 2 both ways. Mirrored, destination x 0..4 takes source
    // x 4..2, so the part is x 2 with width 2.
    EXPECT_EQ(clipped, Rect(0, 0, 4, 4));
    EXPECT_EQ(part, DoubleRect(2, 0, 2, 2));
    // Clipping the left half leaves the left half of the source.
    ASSERT_TRUE(DDImage::ClipStretchMirror(Rect(0, 0, 8, 4), Rect(0, 0, 4, 2), Rect(4, 1, 4, 3), clipped, part));
    EXPECT_EQ(clipped, Rect(4, 1, 4, 3));
    // Clip x 4..8 maps to source x 2..0, which is part x 0, width 2. Vertically the scale is
    // unmirrored, so clip y 1..4 becomes source y 0.5..2, height 1.5.
    EXPECT_EQ(part, DoubleRect(0, 0.5, 2, 1.5));
    // Nothing left.
    EXPECT_FALSE(DDImage::ClipStretchMirror(Rect(0, 0, 8, 4), Rect(0, 0, 4, 2), Rect(10, 0, 4, 4), clipped, part));
}

// A stretch whose source part has no width draws nothing.
TEST_P(SurfaceStretchTest, EmptyStretchDrawsNothing)
{
    // The check below relies on a fresh SurfaceImage reading 0 at every pixel.
    auto target = mDisplay.SurfaceImage(8, 8);
    auto source = Source(std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
    // The first call has a source part of zero width and the mirrored call one of zero height.
    // Both must leave the target untouched.
    target->StretchBlit(source.get(), Rect(0, 0, 8, 8), Rect(0, 0, 0, 2), Rect(0, 0, 8, 8), Color::White, 0, true);
    target->StretchBlitMirror(source.get(), Rect(0, 0, 8, 8), Rect(0, 0, 2, 0), Rect(0, 0, 8, 8), Color::White, 0,
                              false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Pixel(*target->mSurface, x, y), 0u);
}

// The nearest stretch's four blends against a per-channel computation, on a doubled copy.
TEST_P(SurfaceStretchTest, FastStretchBlends)
{
    // Rounds alternate mode 0 (normal) and mode 1 (additive). The first four rounds use white and
    // the rest a random colour.
    const Channels& f = mChannels;
    const int w = 6, h = 4;
    for (int round = 0; round < 12; ++round) {
        const int mode = round % 2;
        const Color c = round < 4 ? Color::White : RandomColor();
        const bool white = c == Color::White;
        MemoryImage source; // a memory image: the nearest stretch into the locked surface
        const std::vector<uint32_t> pixels = RandomPixels(size_t(w * h), true);
        source.SetBits(pixels.data(), w, h, true);
        // The expected values use the words converted to the display's layout, so channel fields
        // line up with the target's.
        const uint32_t* native = source.GetNativeColorData(mDisplay.display);
        // The target is twice as wide and tall as the source, so each texel covers a 2x2 block.
        // That is why the sample index below halves x and y.
        auto target = mDisplay.SurfaceImage(2 * w, 2 * h);
        DisplayTest::Randomize(*target->mSurface, mRandom);
        // The blit changes the target in place, so the old pixels are saved to blend against.
        std::vector<uint32_t> before;
        for (int y = 0; y < 2 * h; ++y)
            for (int x = 0; x < 2 * w; ++x)
                before.push_back(Pixel(*target->mSurface, x, y));
        target->StretchBlit(&source, Rect(0, 0, 2 * w, 2 * h), Rect(0, 0, w, h), Rect(0, 0, 2 * w, 2 * h), c, mode,
                            true);
        const int64_t A = c.mAlpha;
        // Colour channels premultiplied by the colour's alpha: mRed 200 with alpha 128 gives 200 *
        // 128 / 255 = 100.
        const int64_t p[3] = {c.mRed * A / 255, c.mGreen * A / 255, c.mBlue * A / 255};
        for (int y = 0; y < 2 * h; ++y) {
            for (int x = 0; x < 2 * w; ++x) {
                const uint32_t s = native[(y / 2) * w + x / 2];
                const uint32_t d = before[size_t(y * 2 * w + x)];
                const int64_t a = s >> 24;
                // A pixel the rule leaves undrawn keeps its colour bits. Only ColorBits are
                // compared, so bits outside the channels are ignored.
                uint32_t want = d & f.ColorBits();
                int64_t out[3];
                bool drawn = true;
                for (int k = 0; k < 3; ++k) {
                    const int64_t sc = f.Field(s, k), dc = f.Field(d, k);
                    if (mode == 0 && white) {
                        // The source channel is added as it stands and the destination scaled by
                        // (256 - a) / 256. For example, a = 128 and dc = 20 give sc + 10. A word
                        // with alpha 0 is not drawn.
                        drawn = a != 0;
                        out[k] = sc + dc * (256 - a) / 256;
                    } else if (mode == 0) {
                        // The effective alpha combines texel and colour: a = 255 with A = 128
                        // gives 128. A small colour alpha can bring it to 0, and then the pixel is
                        // left alone.
                        const int64_t e = a * A / 255;
                        drawn = e != 0;
                        out[k] = (dc * (256 - e) + sc * p[k]) / 256;
                    } else {
                        // Additive draws whenever the whole word is nonzero, not just its alpha.
                        // It adds the source channel, scaled by p / 256 when tinted, and saturates
                        // at the channel's top value.
                        drawn = s != 0;
                        out[k] = std::min(dc + (white ? sc : sc * p[k] / 256), f.top[k]);
                    }
                }
                if (drawn)
                    want = f.Compose(out);
                ASSERT_EQ(Pixel(*target->mSurface, x, y) & f.ColorBits(), want)
                    << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

// On a 32-bit surface, whole words: stretches that run past the surface's left and right
// edges, shrink and enlarge, with clear and black source words, from 32-bit and palettised
// sources, in white and in a colour. The normal white rule leaves the top byte the
// source's alpha, the coloured and additive ones 0; undrawn words stay whole (a coloured
// word whose alpha the colour's brings to 0 among them).
TEST_P(SurfaceStretchTest, FastStretchKeepsWholeWordsPastTheEdges)
{
    // This test compares whole words including the top byte, which the 16-bit layouts do not have.
    if (mChannels.is16)
        GTEST_SKIP() << "32-bit surfaces only";
    const Channels& f = mChannels;
    constexpr int kWidth = 23, kHeight = 9;
    for (int round = 0; round < 120; ++round) {
        const int mode = round % 2;
        // Rounds 0 and 1 of every four are white; the rest are coloured.
        Color c = round % 4 < 2 ? Color::White : RandomColor();
        if (round % 8 == 6)
            c.mAlpha = 1 + int(mRandom() % 3); // most words' alpha comes to 0
        const bool white = c == Color::White;
        // Source sizes run from 2x1 to 10x5.
        const int w = 2 + int(mRandom() % 9), h = 1 + int(mRandom() % 5);
        std::vector<uint32_t> pixels = RandomPixels(size_t(w * h), true);
        // A fully clear word and an opaque black word are forced in. The additive rule skips the 0
        // word, but the black word is nonzero and is drawn while adding nothing. Both may land on
        // the same index, in which case the black word wins.
        pixels[mRandom() % pixels.size()] = 0;
        pixels[mRandom() % pixels.size()] = 0xFF000000;
        MemoryImage source;
        source.SetBits(pixels.data(), w, h, true);
        // Every third round a palettised source of a few colours.
        const bool palettized = round % 3 == 2;
        if (palettized) {
            const std::vector<uint32_t> few = RandomPixels(4, true);
            for (uint32_t& pixel : pixels)
                pixel = few[mRandom() % few.size()];
            source.SetBits(pixels.data(), w, h, true);
            ASSERT_TRUE(source.Palettize());
        }
        const uint32_t* native = source.GetNativeColorData(mDisplay.display);
        // A palettised source is read through its per-pixel indices into the converted palette;
        // otherwise the converted words are indexed directly.
        auto sampleAt = [&](int64_t index) { return palettized ? native[source.mPaletteIndices[size_t(index)]] : native[index]; };
        auto target = mDisplay.SurfaceImage(kWidth, kHeight);
        DisplayTest::Randomize(*target->mSurface, mRandom);
        std::vector<uint32_t> before;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                before.push_back(Pixel(*target->mSurface, x, y));
        // x runs from -10 to 9 and widths from 3 to 32, so rectangles can start left of the
        // 23-pixel target and end past its right edge. y runs from -2 to 3 and heights from 1 to
        // 12, against 9 rows.
        const Rect dest(int(mRandom() % 20) - 10, int(mRandom() % 6) - 2, 3 + int(mRandom() % 30),
                        1 + int(mRandom() % 12));
        // The clip rectangle covers the whole target, so only the surface edges clip.
        target->StretchBlit(&source, dest, Rect(0, 0, w, h), Rect(-100, -100, 300, 300), c, mode, true);
        const int64_t A = c.mAlpha;
        const int64_t p[3] = {c.mRed * A / 255, c.mGreen * A / 255, c.mBlue * A / 255};
        // 16.16 source steps per destination pixel. For w = 4 across width 8 the step is 32768,
        // and column 3 samples (3 * 32768) >> 16 = 1. Positions count from the destination
        // rectangle's origin, so columns cut off by the edge still advance the source position.
        const int64_t stepX = int64_t(double(w) * 65536 / dest.mWidth), stepY = int64_t(double(h) * 65536 / dest.mHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t d = before[size_t(y * kWidth + x)];
                // The whole word is the default, so an undrawn pixel must keep its top byte as
                // well.
                uint32_t want = d;
                const int col = x - dest.mX, row = y - dest.mY;
                if (col >= 0 && col < dest.mWidth && row >= 0 && row < dest.mHeight) {
                    const uint32_t s = sampleAt(((int64_t(row) * stepY) >> 16) * w + ((int64_t(col) * stepX) >> 16));
                    const uint32_t a = s >> 24;
                    const int64_t e = a * A / 255;
                    // The word is rebuilt from the three channels alone, so its top byte ends up
                    // 0.
                    if (mode == 0 && !white && e != 0) {
                        want = 0;
                        for (int k = 0; k < 3; ++k)
                            want |= uint32_t((f.Field(d, k) * (256 - e) + f.Field(s, k) * p[k]) / 256) << f.shift[k];
                    } else if (mode == 0 && white && a != 0) {
                        // Starting from s leaves the top byte as the source's alpha. Each
                        // destination field is then scaled in place and masked again, which drops
                        // the bits the shift moved into the field below.
                        want = s;
                        for (int k = 0; k < 3; ++k)
                            want += (((d & f.mask[k]) * (256 - a)) >> 8) & f.mask[k];
                    } else if (mode == 1 && s != 0) {
                        want = 0;
                        for (int k = 0; k < 3; ++k) {
                            const int64_t sc = f.Field(s, k);
                            // Each additive channel saturates at 255 and the top byte stays 0.
                            want |= uint32_t(std::min<int64_t>(f.Field(d, k) + (white ? sc : sc * p[k] / 256), 255))
                                << f.shift[k];
                        }
                    }
                }
                ASSERT_EQ(Pixel(*target->mSurface, x, y), want) << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

// Unturned at a whole position with the centre at the corner: source columns 1..w-2 of rows
// 0..h-2, each pixel taking its texel with weight alpha - 1 (254 of 256 when opaque).
TEST_P(SurfaceStretchTest, RotationAtAngleZero)
{
    const Channels& f = mChannels;
    const int w = 6, h = 5;
    for (int round = 0; round < 12; ++round) {
        // Every third round is additive; the others are normal.
        const int mode = round % 3 == 2 ? 1 : 0;
        const Color c = round < 3 ? Color::White : RandomColor();
        const bool white = c == Color::White;
        const std::vector<uint32_t> pixels = RandomPixels(size_t(w * h), true);
        auto source = Source(pixels, w);
        auto target = mDisplay.SurfaceImage(12, 10);
        DisplayTest::Randomize(*target->mSurface, mRandom);
        std::vector<uint32_t> before;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                before.push_back(Pixel(*target->mSurface, x, y));
        // A whole-number position with the centre at 0,0 places source pixel (sx, sy) at target
        // (sx + 3, sy + 2).
        const int ox = 3, oy = 2;
        target->BlitRotated(source.get(), float(ox), float(oy), Rect(0, 0, w, h), Rect(0, 0, 12, 10), c, mode, 0.0,
                            0.0f, 0.0f);
        const int64_t A = c.mAlpha;
        const uint32_t colour[3] = {uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue)};
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 12; ++x) {
                const uint32_t d = before[size_t(y * 12 + x)];
                uint32_t want = d & f.ColorBits();
                const int sx = x - ox, sy = y - oy;
                if (sx >= 1 && sx <= w - 2 && sy >= 0 && sy <= h - 2) {
                    const uint32_t t = pixels[size_t(sy * w + sx)];
                    // Opaque gives (255 * 65534) >> 16 = 254. Alpha 128 gives 127.
                    int64_t T = ((t >> 24) * 65534) >> 16;
                    if (mode == 0 && !white)
                        T = (T * A) >> 8;
                    if (T != 0) {
                        int64_t out[3];
                        for (int k = 0; k < 3; ++k) {
                            // The texel channel comes from the raw ARGB word at bits 16, 8 and 0
                            // in turn, not from converted data. The value down narrows 8 bits to
                            // the target field: 3 for a 5-bit field, 0 for an 8-bit one.
                            const int64_t tc = (t >> (16 - 8 * k)) & 0xFF, dc = f.Field(d, k);
                            const int64_t sum = tc * T, down = 8 - f.bits[k];
                            if (mode == 1) {
                                // Additive narrows the weighted texel to field width, scales it by
                                // the colour channel premultiplied by A, and saturates at the
                                // field's top.
                                out[k] = std::min(((sum >> 8) >> down) * (colour[k] * A / 255) / 256 + dc, f.top[k]);
                            } else if (white && f.bits[k] == 8) {
                                out[k] = (sum + dc * (256 - T)) / 256;
                            } else if (white) {
                                // Narrow fields weigh the destination with only 5 bits of (256 -
                                // T). T = 254 gives 2 >> 3 = 0, so an opaque texel replaces the
                                // destination completely.
                                out[k] = dc * ((256 - T) >> 3) / 32 + ((sum >> 8) >> down);
                            } else {
                                // The factor (colour + 1) / 256 leaves the sample unchanged when
                                // the colour channel is 255.
                                const int64_t sample = ((sum >> 8) * (colour[k] + 1)) >> 8;
                                out[k] = (sample >> down) + dc * (256 - T) / 256;
                            }
                        }
                        want = f.Compose(out);
                    }
                }
                ASSERT_EQ(Pixel(*target->mSurface, x, y) & f.ColorBits(), want)
                    << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

// A turned blit covers the turned rectangle; transparent texels add nothing and a bounding
// box outside the clip draws nothing.
TEST_P(SurfaceStretchTest, TurnedRotation)
{
    auto target = mDisplay.SurfaceImage(40, 40);
    auto opaque = Source(std::vector<uint32_t>(100, 0xFFFFFFFF), 10);
    // The 10x10 square sits at 15..24 unturned and turns 45 degrees about its centre, 20,20.
    target->BlitRotated(opaque.get(), 15.0f, 15.0f, Rect(0, 0, 10, 10), Rect(0, 0, 40, 40), Color::White, 0, M_PI / 4,
                        5.0f, 5.0f);
    // The centre of the turned square is covered, its unturned corners are not.
    EXPECT_NE(Pixel(*target->mSurface, 20, 20), 0u);
    EXPECT_NE(Pixel(*target->mSurface, 20, 16), 0u);
    EXPECT_NE(Pixel(*target->mSurface, 16, 20), 0u);
    EXPECT_EQ(Pixel(*target->mSurface, 15, 15), 0u);
    EXPECT_EQ(Pixel(*target->mSurface, 24, 24), 0u);

    // The texels are clear but have nonzero colour bits. The white rule adds nothing for them, so
    // the target must stay 0.
    auto clear = Source(std::vector<uint32_t>(100, 0x00FFFFFF), 10);
    auto target2 = mDisplay.SurfaceImage(40, 40);
    target2->BlitRotated(clear.get(), 15.0f, 15.0f, Rect(0, 0, 10, 10), Rect(0, 0, 40, 40), Color::White, 0, 0.3,
                         5.0f, 5.0f);
    // The turned square's corners lie about 7.07 pixels from 20,20, so its box starts near 13
    // while the 5x5 clip ends at 5.
    target2->BlitRotated(opaque.get(), 15.0f, 15.0f, Rect(0, 0, 10, 10), Rect(0, 0, 5, 5), Color::White, 0, 0.3,
                         5.0f, 5.0f);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(Pixel(*target2->mSurface, x, y), 0u) << x << "," << y;
}

// Turned blits of a palettized source give the pixels of the same picture held as 32-bit
// pixels, in every blend: white, tinted and additive.
TEST_P(SurfaceStretchTest, TurnedPalettizedMatchesPixels)
{
    std::vector<uint32_t> colours;
    // Only seven distinct colours, so Palettize can succeed.
    for (int i = 0; i < 7; ++i)
        colours.push_back(RandomPixels(1, true)[0]);
    std::vector<uint32_t> pixels(size_t(13 * 11));
    for (uint32_t& p : pixels)
        p = colours[mRandom() % colours.size()];
    for (int round = 0; round < 9; ++round) {
        const int mode = round % 3 == 2 ? 1 : 0;
        const Color c = round < 3 ? Color::White : RandomColor();
        // Angles step by 0.7 from 0.4, covering turns in every quadrant.
        const double angle = 0.4 + round * 0.7;
        std::unique_ptr<DDImage> targets[2];
        for (int k = 0; k < 2; ++k) {
            auto source = Source(pixels, 13);
            if (k == 1) {
                ASSERT_TRUE(source->Palettize());
            }
            targets[k] = mDisplay.SurfaceImage(30, 26);
            // Seeding with the round number gives both targets identical starting pixels.
            std::mt19937 same(round);
            DisplayTest::Randomize(*targets[k]->mSurface, same);
            // A sub-rectangle, a fractional position and a clip inset from the surface, the same
            // for both sources.
            targets[k]->BlitRotated(source.get(), 14.5f, 12.25f, Rect(1, 1, 12, 10), Rect(2, 1, 26, 24), c, mode,
                                    angle, 6.0f, 5.0f);
        }
        for (int y = 0; y < 26; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(Pixel(*targets[1]->mSurface, x, y), Pixel(*targets[0]->mSurface, x, y))
                    << "round " << round << " at " << x << "," << y;
    }
}

// A picture whose rows have clear ends of random widths (some wholly clear), clear gaps
// inside and clear, part-clear and opaque texels in between.
std::vector<uint32_t> PictureWithClearEnds(std::mt19937& random, int width, int height)
{
    // Zero-initialised, so the rows skipped below (one in eight on average) are wholly clear.
    // Width must be at least 2, or width / 2 would be 0 and the modulo would divide by zero.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        if (random() % 8 == 0)
            continue;
        // a falls in 0..width/2 - 1 and b in a + 1..width, so each drawn row has a non-empty run.
        // For width 64, a is at most 31.
        const int a = int(random() % uint32_t(width / 2)), b = a + int(random() % uint32_t(width - a)) + 1;
        for (int x = a; x < b; ++x) {
            const uint32_t kind = random() % 6;
            // In the run, one texel in six is clear, two in six opaque and three in six partly
            // clear.
            const uint32_t alpha = kind == 0 ? 0 : kind < 3 ? 255 : 1 + random() % 254;
            pixels[size_t(y) * size_t(width) + size_t(x)] = (alpha << 24) | (random() & 0xFFFFFF);
        }
    }
    return pixels;
}

// Turned white and additive blits onto 32-bit surfaces leave out the pixels at a row's
// ends whose taps are all clear: the surface comes out as the row kernels draw every row
// whole, for pictures with clear row ends, sub-rectangles, small and large angles and moves
// by a fraction alone. Where the target has hidden rows, their runs keep their pixels.
TEST(SurfaceRotationTest, RowEndsWithClearTapsAreLeftOutExactly)
{
    TestDisplay display{PixelLayout::Xrgb8888};
    ASSERT_EQ(display.Init(), DDInterface::RESULT_OK);
    std::mt19937 random(1234);
    constexpr int kWidth = 90, kHeight = 70, kSourceWidth = 64, kSourceHeight = 48;
    // leftOut counts pixels the clear runs cover; hiddenLeftOut counts hidden pixels the whole-row
    // picture would have changed.
    int64_t leftOut = 0, hiddenLeftOut = 0;
    for (int round = 0; round < 120; ++round) {
        const std::vector<uint32_t> pixels = PictureWithClearEnds(random, kSourceWidth, kSourceHeight);
        auto source = std::make_unique<DDImage>(display.display);
        source->SetBits(pixels.data(), kSourceWidth, kSourceHeight, true);
        // Every third round uses a random sub-rectangle.
        const Rect srcRect = round % 3 == 0 ? Rect(int(random() % 10), int(random() % 8), 40 + int(random() % 14),
                                                   30 + int(random() % 10))
                                            : Rect(0, 0, kSourceWidth, kSourceHeight);
        const int mode = round % 4 == 3 ? 1 : 0;
        // Round 4 of every 10 is unturned. Other even rounds turn within plus or minus 0.1 radian
        // and odd rounds anywhere from 0 to about 2 pi.
        const double angle = round % 10 == 4 ? 0.0
                             : round % 2 == 0 ? (double(random() % 2001) - 1000.0) * 0.0001
                                              : double(random() % 6283) * 0.001;
        // Positions in hundredths, so most moves include a fraction.
        const float x = float(random() % 4000) * 0.01f, y = float(random() % 3000) * 0.01f;
        const float centerX = float(random() % 400) * 0.1f, centerY = float(random() % 300) * 0.1f;

        auto target = display.SurfaceImage(kWidth, kHeight);
        std::mt19937 same{uint32_t(round)};
        DisplayTest::Randomize(*target->mSurface, same);
        std::vector<uint32_t> expected(size_t(kWidth) * kHeight);
        for (int py = 0; py < kHeight; ++py)
            for (int px = 0; px < kWidth; ++px)
                expected[size_t(py) * kWidth + size_t(px)] = Pixel(*target->mSurface, px, py);
        const std::vector<uint32_t> before = expected;
        // Every third round (round % 3 == 1) gives the target hidden rows. The top row is offset
        // -5..14, and each pair holds a left and right bound that may pass the edges or end before
        // it starts.
        if (round % 3 == 1) {
            target->mHiddenRowsTop = int32_t(random() % 20) - 5;
            target->mHiddenRows.resize(size_t(40 + random() % 40) * 2);
            for (size_t r = 0; r < target->mHiddenRows.size(); r += 2) {
                target->mHiddenRows[r] = int32_t(random() % (kWidth + 10)) - 5;
                target->mHiddenRows[r + 1] = target->mHiddenRows[r] + int32_t(random() % kWidth) - 5;
            }
        }
        target->BlitRotated(source.get(), x, y, srcRect, Rect(0, 0, kWidth, kHeight), Color::White, mode, angle,
                            centerX, centerY);

        // Every row whole through the row kernels.
        DoubleRect box;
        // The expected picture runs the same row kernels over every row in full, with no trim and
        // no hidden runs. The blit must match it wherever a pixel is not hidden.
        if (CalcRotatedRect(x, y, srcRect, Rect(0, 0, kWidth, kHeight), angle, centerX, centerY, box)) {
            const RotatedRows rows(x, y, srcRect, box, angle, centerX, centerY, kSourceWidth, kSourceHeight, kWidth,
                                   kHeight);
            // Factors of 255 on all three channels give the untinted additive rule.
            const BlendKernels::AddFactors factors{{255, 255, 255}};
            // The kernels read the raw ARGB words from the sub-rectangle's corner.
            const uint32_t* origin = pixels.data() + int64_t(srcRect.mY) * kSourceWidth + srcRect.mX;
            const MemoryImage::ClearSpans* spans = source->GetClearSpans();
            ASSERT_NE(spans, nullptr);
            // Uses the clear spans the image found for itself, the ones the blit's trim relies on.
            const ClearEnds ends(spans->first, spans->bounds, kSourceWidth, kSourceHeight);
            for (int64_t i = 0; i < rows.Count(); ++i) {
                RotatedRow row;
                if (!rows.Row(i, row))
                    continue;
                const int count = int(row.last - row.first + 1);
                // Counted only to show the trim had pixels to leave out. The expected pixels still
                // come from the whole row.
                leftOut += ends.ClearRun(row.s, row.u, rows.StepX(), rows.StepY(), count, srcRect.mX, srcRect.mY);
                const BlendKernels::RotateSpan span{origin, kSourceWidth, row.s, row.u, rows.StepX(), rows.StepY()};
                uint32_t* out = expected.data() + row.destY * kWidth + row.destX;
                if (mode == 0)
                    BlendKernels::RotateWhiteRow32(out, count, span);
                else
                    BlendKernels::RotateAddRow32(out, count, span, factors);
            }
        }
        for (int py = 0; py < kHeight; ++py) {
            for (int px = 0; px < kWidth; ++px) {
                const size_t i = size_t(py) * kWidth + size_t(px);
                int64_t left = 0, right = 0;
                // A pixel in its row's hidden run [left, right) must keep its old value.
                const bool hidden = target->HiddenRowRun(py, left, right) && px >= left && px < right;
                hiddenLeftOut += hidden && expected[i] != before[i];
                ASSERT_EQ(Pixel(*target->mSurface, px, py), hidden ? before[i] : expected[i])
                    << "round " << round << " at " << px << "," << py << (hidden ? " (hidden)" : "");
            }
        }
    }
    // The rows' clear ends and the hidden runs did leave pixels out.
    EXPECT_GT(leftOut, 10000);
    EXPECT_GT(hiddenLeftOut, 10000);
}

// The pixels a rotated row's trim leaves out have four clear taps: paths inside pictures
// with clear row ends, moving any way, from a sub-rectangle's corner or the picture's.
TEST(SurfaceRotationTest, ClearRunsCoverOnlyPixelsWithClearTaps)
{
    std::mt19937 random(99);
    constexpr int kWidth = 64, kHeight = 48;
    int64_t covered = 0;
    for (int round = 0; round < 4000; ++round) {
        std::vector<uint32_t> pixels;
        std::vector<uint32_t> first;
        std::vector<int32_t> bounds;
        pixels = PictureWithClearEnds(random, kWidth, kHeight);
        // The clear stretches of at least 16 texels, row by row, as a picture finds them.
        for (int y = 0; y < kHeight; ++y) {
            // first[y] is the index of row y's first span pair. The final push at the end closes
            // the last row, so row y's spans run from first[y] to first[y + 1].
            first.push_back(uint32_t(bounds.size() / 2));
            for (int x = 0; x < kWidth;) {
                if (pixels[size_t(y) * kWidth + size_t(x)] >> 24 != 0) {
                    ++x;
                    continue;
                }
                int end = x + 1;
                while (end < kWidth && pixels[size_t(y) * kWidth + size_t(end)] >> 24 == 0)
                    ++end;
                // Only clear stretches of 16 or more texels are kept.
                if (end - x >= 16) {
                    bounds.push_back(x);
                    bounds.push_back(end);
                }
                x = end;
            }
        }
        first.push_back(uint32_t(bounds.size() / 2));
        const ClearEnds ends(first, bounds, kWidth, kHeight);
        // A corner offset of 0..3 on each axis stands in for the sub-rectangle's corner.
        const int64_t col0 = random() % 4, row0 = random() % 4;
        // A path whose taps stay inside the picture.
        const int64_t count = 1 + random() % 80;
        const double angle = double(random() % 6283) * 0.001;
        const double speed = 0.3 + double(random() % 170) * 0.01;
        // 16.16 steps at 0.3 to 1.99 texels per pixel in any direction.
        const int64_t stepX = int64_t(std::cos(angle) * speed * 65536), stepY = int64_t(std::sin(angle) * speed * 65536);
        // The start leaves room for the corner offset and the 2x2 taps.
        const int64_t x = int64_t(random() % uint32_t((kWidth - 2 - col0) << 16));
        const int64_t y = int64_t(random() % uint32_t((kHeight - 2 - row0) << 16));
        int64_t inside = 0;
        while (inside < count) {
            const int64_t cx = ((x + inside * stepX) >> 16) + col0, cy = ((y + inside * stepY) >> 16) + row0;
            // The sign is checked before the shift, because a negative position would floor to a
            // column outside the picture. The walk stops at the first pixel whose 2x2 taps leave
            // the picture.
            if (x + inside * stepX < 0 || y + inside * stepY < 0 || cx + 1 >= kWidth || cy + 1 >= kHeight)
                break;
            ++inside;
        }
        if (inside == 0)
            continue;
        // The run may not be negative or longer than the path.
        const int64_t run = ends.ClearRun(x, y, stepX, stepY, inside, col0, row0);
        ASSERT_GE(run, 0);
        ASSERT_LE(run, inside);
        covered += run;
        for (int64_t k = 0; k < run; ++k) {
            const int64_t cx = ((x + k * stepX) >> 16) + col0, cy = ((y + k * stepY) >> 16) + row0;
            // Each pixel in the run must have all four taps, (cx..cx+1, cy..cy+1), fully clear.
            for (int64_t ty = cy; ty <= cy + 1; ++ty)
                for (int64_t tx = cx; tx <= cx + 1; ++tx)
                    ASSERT_EQ(pixels[size_t(ty) * kWidth + size_t(tx)] >> 24, 0u)
                        << "round " << round << " pixel " << k << " tap " << tx << "," << ty;
        }
    }
    // Makes sure enough runs were found for the check to mean something.
    EXPECT_GT(covered, 3000);
}

// Each parameterised test runs on two 16-bit layouts and one 32-bit layout, named by LayoutName.
INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceStretchTest,
                         ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555, PixelLayout::Xrgb8888),
                         [](const ::testing::TestParamInfo<PixelLayout>& info) {
                             return std::string(DisplayTest::LayoutName(info.param));
                         });

} // namespace
