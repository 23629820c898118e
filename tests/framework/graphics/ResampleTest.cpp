// The resampling blits of MemoryImage: stretches, rotations, matrix and triangle blits.

#include <gtest/gtest.h>

#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/ResampleFunctions.h"
#include "framework/rasterizer/SWTri.h"

#include <cmath>
#include <vector>

using namespace Zorva;

namespace {

// Pixels are packed with alpha in the top byte and red, green and blue below it, as the shifts in
// the tests read them.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kBlack = 0xFF000000;

// ASSERT_TRUE inside a void helper returns only from the helper when it fails; the calling test
// keeps running. The size_t cast makes the multiplication happen in size_t.
void Fill(MemoryImage& image, int width, int height, uint32_t pixel)
{
    std::vector<uint32_t> pixels(size_t(width) * height, pixel);
    ASSERT_TRUE(image.SetBits(pixels.data(), width, height, true));
}

// Reads row-major as y * mWidth + x; callers must pass coordinates inside the image.
uint32_t At(MemoryImage& image, int x, int y) { return image.GetBits()[y * image.mWidth + x]; }

class Resample : public ::testing::Test {
protected:
    // Runs before each test, so every test starts after SWTri_InitTable no matter which test runs
    // first.
    void SetUp() override { SWTri_InitTable(); }
};

} // namespace

TEST_F(Resample, StretchOutsideTheClipDrawsNothing)
{
    MemoryImage dest, source;
    Fill(dest, 20, 20, kBlack);
    Fill(source, 4, 4, kRed);
    const int32_t before = dest.mChangeCount;
    for (bool fast : {true, false}) {
        // The first target (30,30,8,8) lies wholly past the 20 x 20 clip. The second covers 2..9,
        // while the clip covers 12..16, so they share no pixel. Both cases are tried with the fast
        // and the smooth path.
        dest.StretchBlit(&source, Rect(30, 30, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 20, 20), Color::White, 0, fast);
        dest.StretchBlit(&source, Rect(2, 2, 8, 8), Rect(0, 0, 4, 4), Rect(12, 12, 5, 5), Color::White, 0, fast);
    }
    EXPECT_EQ(dest.mChangeCount, before);
    // The source is marked drawn even though no destination pixel changed.
    EXPECT_TRUE(source.mDrawn);
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(dest.GetBits()[i], kBlack);
}

TEST_F(Resample, StretchRectanglesFollowTheClip)
{
    Rect clipped;
    DoubleRect part;
    // Worked case: a 10 x 20 source stretched onto a 20 x 40 target is a scale of 2. The clip
    // starts at x = 5, so the clipped target is 15 wide, and it maps back to a source offset of 5
    // / 2 = 2.5 and a width of 15 / 2 = 7.5.
    ASSERT_TRUE(CalcStretchRects(Rect(0, 0, 10, 20), Rect(5, 0, 100, 100), Rect(0, 0, 20, 40), clipped, part));
    EXPECT_EQ(clipped, Rect(5, 0, 15, 40));
    EXPECT_DOUBLE_EQ(part.mX, 2.5);
    EXPECT_DOUBLE_EQ(part.mWidth, 7.5);
    EXPECT_DOUBLE_EQ(part.mHeight, 20.0);
}

TEST_F(Resample, FastStretchSamplesNearestColumns)
{
    MemoryImage dest, source;
    Fill(dest, 4, 1, kBlack);
    const uint32_t row[2] = {kRed, kBlue};
    ASSERT_TRUE(source.SetBits(row, 2, 1, true));
    // Two source columns stretched to four: each source column covers two destination columns, red
    // on 0 and 1 and blue on 2 and 3.
    dest.StretchBlit(&source, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color::White, 0, true);
    // The packed over rule with weight 255 keeps 255 / 256 of an opaque source.
    EXPECT_EQ(At(dest, 0, 0), 0xFFFE0000u);
    EXPECT_EQ(At(dest, 1, 0), 0xFFFE0000u);
    EXPECT_EQ(At(dest, 2, 0), 0xFF0000FEu);
    EXPECT_EQ(At(dest, 3, 0), 0xFF0000FEu);
    // With a colour other than white the nearest stretch draws nothing.
    Fill(dest, 4, 1, kBlack);
    // This colour differs from white by one in a single component, and even that is enough to make
    // the fast path draw nothing.
    dest.StretchBlit(&source, Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1), Color(255, 255, 255, 254), 0, true);
    EXPECT_EQ(At(dest, 0, 0), kBlack);
}

TEST_F(Resample, SmoothStretchKeepsAConstantAreaAndBlends)
{
    MemoryImage source;
    Fill(source, 7, 5, 0xFF6496C8);
    // The cases are an enlargement, a shrink, the same size, and a single pixel at (2,0).
    for (Rect target : {Rect(0, 0, 13, 9), Rect(1, 1, 3, 2), Rect(0, 0, 7, 5), Rect(2, 0, 1, 1)}) {
        MemoryImage dest;
        Fill(dest, 16, 12, kBlack);
        dest.StretchBlit(&source, target, Rect(0, 0, 7, 5), Rect(0, 0, 16, 12), Color::White, 0, false);
        // Shrinking truncates each weight, which can lose a few percent of the full
        // weight and lets a little of the destination through; enlarging keeps the value.
        const bool shrinking = target.mWidth < 7 || target.mHeight < 5;
        const int slack = shrinking ? 10 : 2;
        for (int y = target.mY; y < target.mY + target.mHeight; ++y)
            for (int x = target.mX; x < target.mX + target.mWidth; ++x) {
                uint32_t p = At(dest, x, y);
                EXPECT_EQ(p >> 24, 255u);
                EXPECT_NEAR(int((p >> 16) & 255), 0x64, slack) << x << "," << y;
                EXPECT_NEAR(int((p >> 8) & 255), 0x96, slack);
                EXPECT_NEAR(int(p & 255), 0xC8, slack);
            }
        // (15,11) lies outside every target, so it stays black unless the stretch spills past its
        // rectangle.
        EXPECT_EQ(At(dest, 15, 11), kBlack);
    }
    // Two columns, red then blue, enlarged: red on the left fading to blue on the right.
    MemoryImage pair, wide;
    const uint32_t row[2] = {kRed, kBlue};
    ASSERT_TRUE(pair.SetBits(row, 2, 1, true));
    Fill(wide, 6, 1, kBlack);
    wide.StretchBlit(&pair, Rect(0, 0, 6, 1), Rect(0, 0, 2, 1), Rect(0, 0, 6, 1), Color::White, 0, false);
    // The end columns are nearly pure red and pure blue, and the red channel never rises from left
    // to right.
    EXPECT_GT((At(wide, 0, 0) >> 16) & 255, 240u);
    EXPECT_GT(At(wide, 5, 0) & 255, 240u);
    for (int x = 1; x < 6; ++x)
        EXPECT_LE((At(wide, x, 0) >> 16) & 255, (At(wide, x - 1, 0) >> 16) & 255);
}

TEST_F(Resample, BlitFAtAWholePositionDrawsTheInnerSpan)
{
    MemoryImage dest, source;
    Fill(dest, 12, 12, 0);
    Fill(source, 6, 5, kRed);
    dest.BlitF(&source, 3, 2, Rect(0, 0, 6, 5), Rect(0, 0, 12, 12), Color::White, 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // With the source at the whole position (3,2), columns 4..7 and rows 2..5 are drawn:
            // the first and last source columns and the last row are left out, but the first row
            // is kept. The background is 0, so any nonzero value counts as drawn.
            bool drawn = x >= 3 + 1 && x <= 3 + 6 - 2 && y >= 2 && y <= 2 + 5 - 2;
            EXPECT_EQ(At(dest, x, y) != 0, drawn) << x << "," << y;
        }
}

TEST_F(Resample, QuarterTurnGoesCounterClockwise)
{
    // Top-left quadrant red, the rest blue, turned by +90 degrees about its centre.
    MemoryImage source, dest;
    std::vector<uint32_t> pixels(16 * 16, kBlue);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pixels[y * 16 + x] = kRed;
    ASSERT_TRUE(source.SetBits(pixels.data(), 16, 16, true));
    Fill(dest, 40, 40, 0);
    // The source is placed at (10,10) and spans 10..25, and it turns about its own centre (8,8).
    dest.BlitRotated(&source, 10, 10, Rect(0, 0, 16, 16), Rect(0, 0, 40, 40), Color::White, 0, M_PI / 2, 8, 8);
    // The red quadrant moves from the top left to the bottom left.
    EXPECT_EQ(At(dest, 13, 21) & 0xFFFFFF, 0xFD0000u);
    EXPECT_EQ(At(dest, 13, 13) & 0xFFFFFF, 0x0000FDu);
    EXPECT_EQ(At(dest, 21, 13) & 0xFFFFFF, 0x0000FDu);
    EXPECT_EQ(At(dest, 21, 21) & 0xFFFFFF, 0x0000FDu);
    // (2,2) is far outside the turned source, so it keeps its background.
    EXPECT_EQ(At(dest, 2, 2), 0u);
}

TEST_F(Resample, RotatedBlitColourAndAdditiveModes)
{
    MemoryImage source, dest;
    Fill(source, 8, 8, 0xFF808080);
    Fill(dest, 16, 16, 0xFF101010);
    // An angle of 0 with the centre at (0,0) only places the source at 4..11, so (6,6) takes a
    // plain additive sample.
    dest.BlitRotated(&source, 4, 4, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), Color::White, 1, 0.0, 0, 0);
    // Additive: 0x10 + (128 * 254 >> 8) = 0x10 + 127.
    EXPECT_EQ(At(dest, 6, 6), 0xFF8F8F8Fu);
    Fill(dest, 16, 16, 0);
    dest.BlitRotated(&source, 4, 4, Rect(0, 0, 8, 8), Rect(0, 0, 16, 16), Color(255, 0, 0, 128), 0, 0.0, 0, 0);
    uint32_t p = At(dest, 6, 6);
    EXPECT_GT(p >> 24, 100u);
    EXPECT_LT(p >> 24, 140u);
    EXPECT_GT((p >> 16) & 255, 0u);
    // The tint has no green or blue, so those channels stay 0. Its alpha of 128 leaves the
    // result's alpha near half, between 100 and 140.
    EXPECT_EQ(p & 0xFFFF, 0u);
}

TEST_F(Resample, IdentityMatrixPlacesTheCorners)
{
    MemoryImage source, dest;
    Fill(source, 4, 4, kRed);
    Fill(dest, 20, 20, 0);
    Matrix3x3 identity;
    dest.BlitMatrix(&source, 10, 10, identity, Rect(0, 0, 20, 20), Color::White, 0, Rect(0, 0, 4, 4), false);
    // Corners at (10 - 2 - 0.5, 10 - 2 - 0.5) and (10 + 2 - 0.5, 10 + 2 - 0.5): pixels 8..11.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            bool inside = x >= 8 && x <= 11 && y >= 8 && y <= 11;
            // Unlike the stretch, an opaque source at this alignment lands with its exact value,
            // without the 255/256 loss.
            EXPECT_EQ(At(dest, x, y), inside ? kRed : 0u) << x << "," << y;
        }
    EXPECT_TRUE(source.mDrawn);
}

TEST_F(Resample, MatrixBlitTurnsAndScales)
{
    MemoryImage source, dest;
    std::vector<uint32_t> pixels(8 * 8, kBlue);
    pixels[0] = kRed; // the top-left texel
    ASSERT_TRUE(source.SetBits(pixels.data(), 8, 8, true));
    Fill(dest, 40, 40, 0);
    Matrix3x3 m;
    m.Scale(2, 2);
    m.Rotate(float(M_PI / 2));
    dest.BlitMatrix(&source, 20, 20, m, Rect(0, 0, 40, 40), Color::White, 0, Rect(0, 0, 8, 8), false);
    // Where the top-left corner (-4, -4) lands decides the direction of the turn.
    Vector2 corner = m.TransformPoint(Vector2(-3.5f, -3.5f));
    EXPECT_EQ(At(dest, int(std::floor(20 + corner.x)), int(std::floor(20 + corner.y))), kRed);
    // The middle of the turned image comes from a blue texel.
    EXPECT_EQ(At(dest, 20, 20), kBlue);
}

TEST_F(Resample, TrianglesUseVertexColoursOnlyWhenSet)
{
    MemoryImage texture, dest;
    Fill(texture, 4, 4, 0xFFFFFFFF);
    Fill(dest, 16, 16, kBlack);
    // The two triangles are the same except for the last field. It is 0 on the first, so the
    // texels stay white, and green on the second, so the texels are tinted.
    TriVertex tris[6] = {{0, 0, 0, 0, 0, 0}, {12, 0, 0, 1, 0, 0}, {0, 12, 0, 0, 1, 0},
                         {0, 0, 0, 0, 0, 0xFF00FF00}, {12, 0, 0, 1, 0, 0xFF00FF00}, {0, 12, 0, 0, 1, 0xFF00FF00}};
    dest.BlitTrianglesTex(&texture, tris, 1, Rect(0, 0, 16, 16), Color::White, 0, 0, 0, false);
    EXPECT_EQ(At(dest, 2, 2), 0xFFFFFFFFu);
    // The offset (2,1) moves the second triangle, so (3,2) falls inside it at (1,1) in the
    // triangle's own coordinates.
    dest.BlitTrianglesTex(&texture, tris + 3, 1, Rect(0, 0, 16, 16), Color::White, 0, 2, 1, false);
    EXPECT_EQ(At(dest, 3, 2), 0xFF00FE00u); // white texel times green, 255 * 255 >> 8
    EXPECT_EQ(At(dest, 1, 1), 0xFFFFFFFFu); // outside the moved triangle
    EXPECT_TRUE(texture.mDrawn);
}

TEST_F(Resample, NonMemorySourcesDrawNothing)
{
    // A plain Image is not a MemoryImage; each resampling blit below must ignore it, yet still
    // mark it drawn.
    Image plain;
    MemoryImage dest;
    Fill(dest, 8, 8, kBlack);
    const int32_t before = dest.mChangeCount;
    Matrix3x3 identity;
    dest.BlitMatrix(&plain, 4, 4, identity, Rect(0, 0, 8, 8), Color::White, 0, Rect(0, 0, 4, 4), true);
    dest.BlitRotated(&plain, 0, 0, Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, 1.0, 2, 2);
    dest.StretchBlit(&plain, Rect(0, 0, 8, 8), Rect(0, 0, 4, 4), Rect(0, 0, 8, 8), Color::White, 0, false);
    EXPECT_TRUE(plain.mDrawn);
    EXPECT_EQ(dest.mChangeCount, before);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(dest.GetBits()[i], kBlack);
}

TEST_F(Resample, CarelessRectanglesStayInsideBothImages)
{
    // Source rectangles past the source and clips past the destination, or inside it:
    // nothing may be written outside the clip within the image, nor past the image's
    // pixels (its guard word). Reads outside the source are left to the sanitizers.
    MemoryImage source;
    Fill(source, 5, 4, kRed);
    // The wild rectangle starts before the 5 x 4 source and ends past it on every side.
    const Rect wild(-3, -2, 12, 11);
    // The three clips are larger than the destination, wholly inside it, and crossing its left and
    // bottom edges.
    for (const Rect& clip : {Rect(-10, -10, 40, 40), Rect(2, 1, 5, 4), Rect(-3, 4, 6, 9)}) {
        SCOPED_TRACE(::testing::Message() << "clip " << clip.mX << "," << clip.mY << " " << clip.mWidth << "x"
                                          << clip.mHeight);
        MemoryImage dest;
        Fill(dest, 9, 7, 0);
        for (bool fast : {true, false})
            dest.StretchBlit(&source, Rect(-4, -4, 20, 20), wild, clip, Color::White, 0, fast);
        dest.BlitRotated(&source, -2, -1, wild, clip, Color::White, 0, 0.7, 3, 3);
        // Additive mode with a faint colour and a negative angle, on a different path from the
        // call above.
        dest.BlitRotated(&source, 1, 1, wild, clip, Color(9, 9, 9, 9), 1, -2.2, 0, 0);
        dest.BlitMatrix(&source, 4, 4, Matrix3x3(), clip, Color::White, 0, wild, true);
        // The vertices lie far outside the 9 x 7 destination on every side, so the triangle covers
        // all of it and only the clip limits it.
        TriVertex far[3] = {{-50, -50, 0, -3, -3, 0}, {90, -50, 0, 4, -3, 0}, {-50, 90, 0, -3, 4, 0}};
        dest.BlitTrianglesTex(&source, far, 1, clip, Color::White, 0, 0, 0, true);

        const uint32_t* bits = dest.GetBits();
        int drawn = 0;
        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x) {
                if (clip.Contains(x, y))
                    drawn += bits[y * 9 + x] != 0;
                else
                    EXPECT_EQ(bits[y * 9 + x], 0u) << x << "," << y;
            }
        // Something must reach the clip, so the test cannot pass because nothing was drawn at all.
        EXPECT_GT(drawn, 0);
        // Index 9 * 7 = 63 is the word just past the last pixel, and it must still hold the guard
        // value.
        EXPECT_EQ(bits[9 * 7], MemoryImage::kGuardWord);
    }
}
