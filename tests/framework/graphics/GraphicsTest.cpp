/*
 * Tests the Graphics drawing context in two ways: against a RecordingImage, whose Take returns the
 * target calls it received as text lines, and against memory and display-surface images whose
 * pixels are compared. The log lines show how the context turns its colour, draw mode,
 * translation, scale, clip, alpha factor and flags into the target's Blit, StretchBlit,
 * BlitRotated, BlitMatrix and FillRect calls. The later tests cover HiddenUnder, which, while it
 * lives, marks on the target the opaque part of a cover image that will be drawn over it, so that
 * drawing beneath it can be left out. Those tests check that the marking is restored when each
 * HiddenUnder ends, and that leaving out never changes the final pixels.
 */
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/framework/graphics/DisplayTestSupport.h"
#include "tests/framework/graphics/RecordingImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace Zorva;
using GraphicsTesting::RecordingImage;
using Calls = std::vector<std::string>;

namespace {

// A picture of the given size that draws nothing itself.
std::unique_ptr<Image> Picture(int width, int height)
{
    // Only the size is set; the recording target logs draws from it without reading any pixels.
    auto image = std::make_unique<Image>();
    image->mWidth = width;
    image->mHeight = height;
    return image;
}

} // namespace

TEST(Graphics, NewContextState)
{
    RecordingImage target(640, 480);
    Graphics g(&target);
    EXPECT_EQ(g.mTarget, &target);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 640, 480));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_TRUE(g.IsUnscaled());
    EXPECT_EQ(g.GetAlphaFactor(), 1.0f);
    EXPECT_TRUE(g.mColorMarkup);
    EXPECT_FALSE(g.mColorizeImages || g.mFastStretch || g.mLinearBlend || g.mTargetIs3D);
    EXPECT_EQ(g.GetFont(), nullptr);

    // Without a target everything is ignored.
    Graphics none;
    // A default-constructed context has an empty clip, so the draws below must do nothing without
    // a target to reach.
    EXPECT_EQ(none.mClipRect, Rect(0, 0, 0, 0));
    none.SetColor(Color::White);
    none.FillRect(0, 0, 10, 10);
    none.DrawImage(&target, 0, 0);
}

TEST(Graphics, AlphaFactor)
{
    Graphics g;
    g.SetAlphaFactor(0.5f);
    g.SetColor(255, 0, 0, 255);
    // 255 * 0.5 = 127.5, stored as 127.
    EXPECT_EQ(g.GetColor(), Color(255, 0, 0, 127));
    g.SetAlphaFactor(1.0f);
    // The alpha is recovered from the faded 127 (127 / 0.5), giving 254 rather than the original
    // 255.
    EXPECT_EQ(g.GetColor().mAlpha, 254);

    // A factor of 0 loses the alpha but divides by nothing.
    g.SetAlphaFactor(0.0f);
    EXPECT_EQ(g.GetColor().mAlpha, 0);
    g.SetAlphaFactor(1.0f);
    EXPECT_EQ(g.GetColor().mAlpha, 0);
    g.SetColor(1, 2, 3, 200);
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 200));
    g.SetAlphaFactor(0.25f);
    // 200 * 0.25 = 50.
    EXPECT_EQ(g.GetColor().mAlpha, 50);
}

TEST(Graphics, StateStack)
{
    RecordingImage target(100, 100);
    Graphics g(&target);
    // Popping with nothing saved is ignored and leaves the defaults.
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    g.SetColor(Color(1, 2, 3));
    g.PushState();
    g.SetColor(Color(9, 9, 9));
    g.Translate(5, 6);
    g.SetClipRect(0, 0, 10, 10);
    // One pop restores the colour, the translation and the clip together.
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));
    EXPECT_EQ(g.mTranslateX, 0.0f);
    EXPECT_EQ(g.mClipRect, Rect(0, 0, 100, 100));
    // The stack is empty again, so this pop changes nothing.
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3));

    g.PushState();
    // The caller owns the copy that Duplicate returns.
    std::unique_ptr<Graphics> copy(g.Duplicate());
    copy->PopState(); // the copy has no saved states
    EXPECT_EQ(copy->GetColor(), Color(1, 2, 3));
}

TEST(Graphics, ClipRectsFollowTheTranslation)
{
    RecordingImage target(200, 200);
    Graphics g(&target);
    g.Translate(10, 10);
    // The translation (10, 10) moves the clip to (-10, 15, 50, 50); cutting it to the target
    // removes x -10 to 0, which leaves a width of 40.
    g.SetClipRect(-20, 5, 50, 50);
    EXPECT_EQ(g.mClipRect, Rect(0, 15, 40, 50));
    // ClipRect intersects: translated, (0, 0, 20, 100) is (10, 10, 20, 100), and its overlap with
    // (0, 15, 40, 50) is (10, 15, 20, 50).
    g.ClipRect(0, 0, 20, 100);
    EXPECT_EQ(g.mClipRect, Rect(10, 15, 20, 50));
}

TEST(Graphics, FillsAndLines)
{
    RecordingImage target(200, 200);
    Graphics g(&target);
    g.SetColor(10, 20, 30);
    g.SetDrawMode(1);
    g.Translate(5, 5);
    // Translated by 5, the rectangle is (-5, 5, 20, 10); clipped at x 0, it becomes (0, 5, 15,
    // 10).
    g.FillRect(-10, 0, 20, 10);
    g.DrawLine(0, 0, 10, 0);
    // Wholly off the target, so no call is logged.
    g.DrawLine(-100, -100, -50, -50);
    // With alpha 0, the fill and the outline below never reach the target.
    g.SetColor(10, 20, 30, 0);
    g.FillRect(0, 0, 10, 10);
    g.DrawRect(0, 0, 10, 10);
    g.SetClipRect(0, 0, 4, 4);
    g.SetColor(1, 1, 1);
    // Translated, the 4 x 4 clip sits at (5, 5) and the fill at (55, 55); the fill still reaches
    // the target, but as an empty rectangle.
    g.FillRect(50, 50, 5, 5);
    EXPECT_EQ(target.Take(), (Calls{
        "FillRect (0,5,15,10) ff0a141e m1",
        "DrawLine 5,5 15,5 ff0a141e m1",
        "FillRect (0,0,0,0) ff010101 m1",
    }));
}

TEST(Graphics, ClipLine)
{
    RecordingImage target(100, 100);
    Graphics g(&target);
    double x1 = -50, y1 = 50, x2 = 150, y2 = 50;
    // The line is cut at x 0 and at x 99, the last pixel column, not at 100.
    ASSERT_TRUE(g.ClipLine(x1, y1, x2, y2));
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y1, 50);
    EXPECT_EQ(x2, 99);
    EXPECT_EQ(y2, 50);
    double a = -10, b = -10, c = -5, d = 200;
    // Both ends lie left of the target, so the line is rejected.
    EXPECT_FALSE(g.ClipLine(a, b, c, d));
    double p = 50, q = -50, r = 50, s = 150;
    ASSERT_TRUE(g.ClipLine(p, q, r, s));
    EXPECT_EQ(q, 0);
    EXPECT_EQ(s, 99);
    double e = 0, f = 0, h = 200, k = 100;
    // With a slope of 100 / 200, ending at x 99 puts y at 99 * 0.5 = 49.5.
    ASSERT_TRUE(g.ClipLine(e, f, h, k));
    EXPECT_EQ(h, 99);
    EXPECT_DOUBLE_EQ(k, 49.5);
}

TEST(Graphics, ScaleAboutItsOrigin)
{
    RecordingImage target(200, 200);
    auto picture = Picture(20, 10);
    Graphics g(&target);
    g.SetColor(Color::White);
    g.Translate(10, 10);
    // Scale 2 about the translated origin sends a point p to 10 + 2p: the fill becomes (10, 10,
    // 10, 10).
    g.SetScale(2, 2, 0, 0);
    EXPECT_FALSE(g.IsUnscaled());
    g.FillRect(0, 0, 5, 5);
    // When scaled, a plain draw becomes a StretchBlit: (5, 5) maps to (20, 20), and the 20 x 10
    // picture to 40 x 20.
    g.DrawImage(picture.get(), 5, 5);
    g.SetFastStretch(true);
    // (0, 0, 10, 10) maps to (10, 10, 20, 20); the fast flag is carried into the call.
    g.DrawImageStretched(picture.get(), 0, 0, 10, 10);
    EXPECT_EQ(target.Take(), (Calls{
        "FillRect (10,10,10,10) ffffffff m0",
        "StretchBlit (20,20,40,20) (0,0,20,10) clip(0,0,200,200) ffffffff m0",
        "StretchBlit (10,10,20,20) (0,0,20,10) clip(0,0,200,200) ffffffff m0 fast",
    }));
}

TEST(Graphics, DrawRectOutlines)
{
    RecordingImage target(100, 100);
    Graphics g(&target);
    g.SetColor(Color::White);
    g.DrawRect(0, 0, 10, 5);
    g.SetClipRect(0, 0, 8, 100);
    // With the right edge past the clip, the outline is logged as filled strips: top and bottom
    // cut to 8 wide, the left edge between them, and the right edge as an empty rectangle.
    g.DrawRect(0, 0, 10, 5);
    EXPECT_EQ(target.Take(), (Calls{
        "DrawRect (0,0,10,5) ffffffff m0",
        "FillRect (0,0,8,1) ffffffff m0",
        "FillRect (0,5,8,1) ffffffff m0",
        "FillRect (0,1,1,4) ffffffff m0",
        "FillRect (0,0,0,0) ffffffff m0",
    }));

    MemoryImage image;
    image.Create(20, 20);
    Graphics onImage(&image);
    onImage.SetColor(Color::White);
    onImage.DrawRect(2, 3, 10, 5);
    int covered = 0;
    for (int i = 0; i < 400; ++i)
        covered += image.GetBits()[i] != 0;
    // On pixels, the 10 x 5 outline spans 11 x 6: two rows of 11 and two side columns of the 4
    // rows between them.
    EXPECT_EQ(covered, 2 * 11 + 2 * 4);
    // The bottom-right corner pixel, (2 + 10, 3 + 5), is set.
    EXPECT_EQ(image.GetBits()[8 * 20 + 12], 0xFFFFFFFFu);
}

TEST(Graphics, ImagesAreClippedAndColourised)
{
    RecordingImage target(200, 200);
    auto picture = Picture(10, 10);
    Graphics g(&target);
    g.SetClipRect(0, 0, 100, 100);
    g.SetColor(10, 20, 30);
    // Drawn at x -3, the first 3 columns fall outside the clip, so the source starts at column 3.
    g.DrawImage(picture.get(), -3, 0);
    // Of the 8 x 8 part drawn at (95, 98), only 5 columns and 2 rows fit inside the 100 x 100
    // clip.
    g.DrawImage(picture.get(), 95, 98, Rect(2, 2, 8, 8));
    // With colorising on, the current colour replaces white in the logged calls.
    g.SetColorizeImages(true);
    g.DrawImage(picture.get(), 0, 0);
    g.DrawImage(picture.get(), 100, 0);                  // outside the clip
    g.DrawImage(picture.get(), 0, 0, Rect(5, 0, 6, 10)); // leaves the image
    g.DrawImage(picture.get(), 0, 0, Rect(-1, 0, 5, 5)); // negative corner
    g.DrawImage(picture.get(), 0, 0, Rect(0, 0, -5, 5)); // negative size
    // Mirror draws whose source lies outside the image, or has a negative size, log nothing, just
    // like the plain draws above.
    g.DrawImageMirror(picture.get(), 0, 0, Rect(0, -2, 5, 5));
    g.DrawImageMirror(picture.get(), 0, 0, Rect(0, 0, 5, -1));
    // Mirrored at x -3, the cut columns come off the far side of the source, which leaves (0, 0,
    // 7, 10).
    g.DrawImageMirror(picture.get(), -3, 0, Rect(0, 0, 10, 10));
    // With the last argument false, the draw is logged as a plain Blit.
    g.DrawImageMirror(picture.get(), 1, 1, Rect(0, 0, 4, 4), false);
    // Only five of the twelve draws reach the target.
    EXPECT_EQ(target.Take(), (Calls{
        "Blit 0,0 (3,0,7,10) ffffffff m0",
        "Blit 95,98 (2,2,5,2) ffffffff m0",
        "Blit 0,0 (0,0,10,10) ff0a141e m0",
        "BlitMirror 0,0 (0,0,7,10) ff0a141e m0",
        "Blit 1,1 (0,0,4,4) ff0a141e m0",
    }));
}

TEST(Graphics, FloatRotatedAndMatrixDraws)
{
    RecordingImage target(200, 200);
    auto picture = Picture(20, 10);
    Graphics g(&target);
    // The float translation is added to each position below: 10.25 + 0.5 = 10.75 and 20 + 1 = 21.
    g.TranslateF(0.5f, 1.0f);
    g.DrawImageF(picture.get(), 10.25f, 20);
    // The angle and the centre (3, 4) are passed through as they are; only the position is
    // translated.
    g.DrawImageRotated(picture.get(), 10, 20, 0.5, 3, 4);
    Rect part(1, 2, 3, 4);
    g.DrawImageRotatedF(picture.get(), 1.5f, 2.5f, -1, 0, 0, &part);
    Matrix3x3 matrix;
    g.SetLinearBlend(true);
    // The identity matrix goes through unchanged, while the position (7, 8) picks up the
    // translation, giving (7.5, 9); linear blending is logged.
    g.DrawImageMatrix(picture.get(), matrix, part, 7, 8);
    EXPECT_EQ(target.Take(), (Calls{
        "BlitF 10.75,21 (0,0,20,10) clip(0,0,200,200) ffffffff m0",
        "BlitRotated 10.5,21 (0,0,20,10) clip(0,0,200,200) ffffffff m0 a0.5 c3,4",
        "BlitRotated 2,3.5 (1,2,3,4) clip(0,0,200,200) ffffffff m0 a-1 c0,0",
        "BlitMatrix 7.5,9 [1 0 0; 0 1 0] (1,2,3,4) clip(0,0,200,200) ffffffff m0 linear",
    }));

    // On a scaled context a float-position draw goes through the matrix, whatever the target.
    g.TranslateF(-0.5f, -1.0f);
    g.SetScale(2, 2, 0, 0);
    g.SetLinearBlend(false);
    g.DrawImageF(picture.get(), 10, 20);
    EXPECT_EQ(target.Take(), (Calls{
        "BlitMatrix 20,25 [2 0 20; 0 2 25] (0,0,20,10) clip(0,0,200,200) ffffffff m0",
    }));
}

TEST(Graphics, TransformDispatch)
{
    auto picture = Picture(20, 10);
    // Each case names the call that a transform should choose: Blit for identity or translation
    // alone, BlitRotated for rotation, BlitMirror for an x scale of -1, StretchBlit or
    // StretchBlitMirror for other axis-aligned scales, and BlitMatrix otherwise.
    struct Case {
        const char* name;
        Transform2D transform;
        bool floatPositions;
        std::string expected;
    };
    auto translated = [](float x, float y) {
        Transform2D t;
        t.Translate(x, y);
        return t;
    };
    auto rotated = [] {
        Transform2D t;
        t.Translate(3, 4);
        t.RotateRad(0.5f);
        return t;
    };
    auto scaled = [](float sx, float sy) {
        Transform2D t;
        t.Scale(sx, sy);
        return t;
    };
    auto full = [] {
        Transform2D t;
        t.RotateRad(0.5f);
        t.Scale(2, 2);
        return t;
    };
    // The position names the picture's centre: a 20 x 10 picture drawn at (50, 60) logs a top-left
    // of (40, 55); scaled by 2, it logs (30, 50, 40, 20).
    const Case cases[] = {
        {"identity", Transform2D(), false, "Blit 40,55 (0,0,20,10) ffffffff m0"},
        {"identity float", Transform2D(), true, "BlitF 40.5,55.5 (0,0,20,10) clip(0,0,200,200) ffffffff m0"},
        {"translated", translated(1, 2), false, "Blit 41,57 (0,0,20,10) ffffffff m0"},
        {"rotated", rotated(), false, "BlitRotated 43,59 (0,0,20,10) clip(0,0,200,200) ffffffff m0 a0.5 c7,1"},
        {"rotated float", rotated(), true,
         "BlitRotated 43.5,59.5 (0,0,20,10) clip(0,0,200,200) ffffffff m0 a0.5 c7,1"},
        {"mirrored", scaled(-1, 1), false, "BlitMirror 40,55 (0,0,20,10) ffffffff m0"},
        {"mirrored and stretched", scaled(-1, 2), false,
         "StretchBlitMirror (40,50,20,20) (0,0,20,10) clip(0,0,200,200) ffffffff m0"},
        {"stretched", scaled(2, 2), true, "StretchBlit (30,50,40,20) (0,0,20,10) clip(0,0,200,200) ffffffff m0"},
        {"full matrix", full(), false, "BlitMatrix 50,60 ["},
    };
    for (const Case& c : cases) {
        RecordingImage target(200, 200);
        Graphics g(&target);
        if (c.floatPositions)
            g.DrawImageTransformedF(picture.get(), c.transform, 50, 60);
        else
            g.DrawImageTransformed(picture.get(), c.transform, 50, 60);
        // Each transform must produce exactly one call.
        ASSERT_EQ(target.mCalls.size(), 1u) << c.name;
        // Only the start of the line is compared, so the full-matrix case checks just the call and
        // the position, not the matrix entries.
        EXPECT_EQ(target.mCalls[0].substr(0, c.expected.size()), c.expected) << c.name;
    }
}

TEST(Graphics, Cels)
{
    RecordingImage target(200, 200);
    auto sheet = Picture(40, 20);
    sheet->mCelCols = 4;
    sheet->mCelRows = 2;
    Graphics g(&target);
    // The 40 x 20 sheet holds 4 x 2 cels of 10 x 10; cel 5 counts row by row to column 1, row 1,
    // at source (10, 10).
    g.DrawImageCel(sheet.get(), 5, 5, 5);
    // Column 4, row -1 and row 2 are out of range, so this draw and the next two log nothing.
    g.DrawImageCel(sheet.get(), 5, 5, 4, 0);
    g.DrawImageCel(sheet.get(), 5, 5, 0, -1);
    g.DrawImageCel(sheet.get(), 5, 5, 0, 2);
    g.DrawImageCelStretched(sheet.get(), Rect(1, 2, 30, 40), 3, 0);
    // Zero columns are treated as one, so row 1 is the full-width strip (0, 10, 40, 10).
    sheet->mCelCols = 0;
    g.DrawImageCel(sheet.get(), 0, 0, 0, 1);
    EXPECT_EQ(target.Take(), (Calls{
        "Blit 5,5 (10,10,10,10) ffffffff m0",
        "StretchBlit (1,2,30,40) (30,0,10,10) clip(0,0,200,200) ffffffff m0",
        "Blit 0,0 (0,10,40,10) ffffffff m0",
    }));
}

TEST(Graphics, TexturedTrianglesFollowTheScale)
{
    RecordingImage target(200, 200);
    auto texture = Picture(8, 8);
    Graphics g(&target);
    g.Translate(10, 0);
    TriVertex v[3];
    v[0].x = 5;
    v[0].y = 5;
    v[1].x = 7;
    v[2].y = 1;
    // The translation is logged separately as the offset o10,0, and the vertices pass through
    // unchanged.
    g.DrawTexturedTriangle(texture.get(), v[0], v[1], v[2]);
    g.SetScale(2, 2, 0, 0);
    // When scaled by 2, the vertices are doubled, but the offset stays at (10, 0).
    g.DrawTexturedTriangles(texture.get(), v, 1);
    // The scaled call writes the doubled coordinates back into the caller's array, so v[0].x is
    // now 10.
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(target.Take(), (Calls{
        "Triangles 1 5,5 7,0 0,1 clip(0,0,200,200) ffffffff m0 o10,0",
        "Triangles 1 10,10 14,0 0,2 clip(0,0,200,200) ffffffff m0 o10,0",
    }));
}

TEST(Graphics, NinePartBox)
{
    RecordingImage target(200, 200);
    auto source = Picture(30, 30);
    Graphics g(&target);
    g.DrawImageBox(Rect(0, 0, 100, 40), source.get());
    Calls calls = target.Take();
    // The 30 x 30 source splits into 10 x 10 thirds. For a 100 x 40 box that makes 16 centre
    // tiles, 4 left and right tiles, 16 top and bottom tiles and 4 corners: 40 calls in that
    // order.
    ASSERT_EQ(calls.size(), 40u);
    // Centre: 8 columns and 2 rows of 10 x 10 tiles.
    EXPECT_EQ(calls[0], "Blit 10,10 (10,10,10,10) ffffffff m0");
    EXPECT_EQ(calls[15], "Blit 80,20 (10,10,10,10) ffffffff m0");
    // Left and right edges, row by row.
    EXPECT_EQ(calls[16], "Blit 0,10 (0,10,10,10) ffffffff m0");
    EXPECT_EQ(calls[17], "Blit 90,10 (20,10,10,10) ffffffff m0");
    // Top and bottom edges, column by column.
    EXPECT_EQ(calls[20], "Blit 10,0 (10,0,10,10) ffffffff m0");
    EXPECT_EQ(calls[21], "Blit 10,30 (10,20,10,10) ffffffff m0");
    // Corners.
    EXPECT_EQ(calls[36], "Blit 0,0 (0,0,10,10) ffffffff m0");
    EXPECT_EQ(calls[37], "Blit 90,0 (20,0,10,10) ffffffff m0");
    EXPECT_EQ(calls[38], "Blit 0,30 (0,20,10,10) ffffffff m0");
    EXPECT_EQ(calls[39], "Blit 90,30 (20,20,10,10) ffffffff m0");

    // The last tiles are clipped to their areas.
    g.DrawImageBox(Rect(0, 0, 95, 40), source.get());
    calls = target.Take();
    EXPECT_EQ(calls[7], "Blit 80,10 (10,10,5,10) ffffffff m0");

    // With one of the rectangles zero wide, nothing is drawn.
    g.DrawImageBox(Rect(0, 0, 0, 30), Rect(0, 0, 100, 40), source.get());
    EXPECT_TRUE(target.Take().empty());
}

TEST(Graphics, DrawingLeftOutUnderTheHiddenAreaChangesNothingOutsideIt)
{
    constexpr int kWidth = 120, kHeight = 100;
    const Rect hidden(30, 20, 60, 50);
    // Both targets start from the same opaque pseudo-random pixels, so any pixel a left-out draw
    // writes wrongly shows up as a difference.
    auto makeTarget = [&] {
        auto image = std::make_unique<MemoryImage>();
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        image->SetBits(pixels.data(), kWidth, kHeight, true);
        return image;
    };
    // A picture with clear, part-clear and opaque pixels.
    MemoryImage picture;
    std::vector<uint32_t> bits(20 * 16);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = (uint32_t(i % 3 == 0 ? 0 : i % 3 == 1 ? 128 : 255) << 24) | uint32_t(i * 40503u);
    picture.SetBits(bits.data(), 20, 16, true);

    using Draw = std::function<void(Graphics&, float x, float y)>;
    struct Case {
        const char* name;
        bool cutAround; // drawn outside the area even when it reaches in
        Draw draw;
    };
    const Case cases[] = {
        {"blit", true, [&](Graphics& g, float x, float y) { g.DrawImage(&picture, int(x), int(y)); }},
        {"fill", true,
         [&](Graphics& g, float x, float y) {
             g.SetColor(200, 40, 90, 120);
             g.FillRect(int(x), int(y), 20, 16);
         }},
        {"float blit", false, [&](Graphics& g, float x, float y) { g.DrawImageF(&picture, x + 0.4f, y + 0.7f); }},
        {"mirror", false,
         [&](Graphics& g, float x, float y) { g.DrawImageMirror(&picture, int(x), int(y), Rect(0, 0, 20, 16)); }},
        {"stretch", false,
         [&](Graphics& g, float x, float y) { g.DrawImageStretched(&picture, int(x), int(y), 25, 13); }},
        {"rotated", false,
         [&](Graphics& g, float x, float y) { g.DrawImageRotatedF(&picture, x, y, 0.4, 10.0f, 8.0f); }},
        {"matrix", false,
         [&](Graphics& g, float x, float y) {
             Transform2D transform;
             transform.RotateRad(0.3f);
             transform.Scale(1.2f, 0.9f);
             g.DrawImageTransformedF(&picture, transform, x + 10, y + 8);
         }},
        {"triangles", true,
         [&](Graphics& g, float x, float y) {
             TriVertex triangle[3];
             triangle[0] = {x, y, 0, 0, 0, 0};
             triangle[1] = {x + 20, y + 3, 0, 1, 0, 0};
             triangle[2] = {x + 5, y + 16, 0, 0, 1, 0};
             g.DrawTexturedTriangles(&picture, triangle, 1);
         }},
    };
    struct Place {
        float x, y;
        bool inside;
    };
    // After the translation (3, -2), the first place puts the 20 x 16 draw wholly inside the
    // hidden area (30..90, 20..70); (80, 60) and (25, 50) reach out of it, and (2, 3) lies outside
    // it.
    const Place places[] = {{45, 35, true}, {80, 60, false}, {2, 3, false}, {25, 50, false}};
    for (const Case& c : cases) {
        for (const Place& place : places) {
            auto drawn = makeTarget();
            auto leftOut = makeTarget();
            const std::vector<uint32_t> before(leftOut->GetBits(), leftOut->GetBits() + kWidth * kHeight);
            {
                Graphics g(drawn.get());
                g.Translate(3, -2); // positions go through the translation
                c.draw(g, place.x, place.y);
            }
            // Only the second target gets the hidden area; the first draws everything and serves
            // as the reference.
            leftOut->mHiddenArea = hidden;
            {
                Graphics g(leftOut.get());
                g.Translate(3, -2);
                c.draw(g, place.x, place.y);
            }
            leftOut->mHiddenArea = Rect();
            int differ = 0, changedInside = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const size_t i = size_t(y) * kWidth + size_t(x);
                    const uint32_t got = leftOut->GetBits()[i];
                    // Outside the hidden area the two targets must agree exactly; inside it,
                    // changed pixels are only counted, against the starting pixels.
                    if (!hidden.Contains(x, y))
                        differ += got != drawn->GetBits()[i];
                    else
                        changedInside += got != before[i];
                }
            }
            EXPECT_EQ(differ, 0) << c.name << " at " << place.x << ", " << place.y;
            // Wholly inside: nothing drawn at all; reaching out: cut or drawn whole.
            if (place.inside || c.cutAround) {
                EXPECT_EQ(changedInside, 0) << c.name << " at " << place.x << ", " << place.y;
            }
        }
    }
}

namespace {

// A target whose opaque blits replace what lies below, as a display's surface's do.
class ReplacingTarget : public RecordingImage {
public:
    using RecordingImage::RecordingImage;
    // Returning true lets HiddenUnder mark areas on this recording target; a plain RecordingImage
    // is the blending target, on which nothing gets marked.
    bool OpaqueBlitsReplace() override { return true; }
};

// A width x height picture whose opaque pixels are those of inner; the others half clear.
std::unique_ptr<MemoryImage> Cover(int width, int height, const Rect& inner)
{
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> bits(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[size_t(y) * size_t(width) + size_t(x)] = inner.Contains(x, y) ? 0xFF336699u : 0x80336699u;
    image->SetBits(bits.data(), width, height, true);
    return image;
}

// A width x height picture whose opaque pixels in row y are the runs [first, end) that
// runs(y) gives; the others half clear.
std::unique_ptr<MemoryImage> RunsCover(int width, int height,
                                       const std::function<std::vector<std::pair<int, int>>(int)>& runs)
{
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> bits(size_t(width) * size_t(height), 0x80336699u);
    for (int y = 0; y < height; ++y)
        for (const auto& [first, end] : runs(y))
            for (int x = first; x < end; ++x)
                bits[size_t(y) * size_t(width) + size_t(x)] = 0xFF336699u;
    image->SetBits(bits.data(), width, height, true);
    return image;
}

// The hidden run of a target's row, (0, 0) where it has none.
std::pair<int, int> HiddenRun(const Image& target, int y)
{
    // mHiddenRows holds one (first, end) pair per row, starting at row mHiddenRowsTop; a pair with
    // end <= first counts as no run.
    const int row = y - target.mHiddenRowsTop;
    if (row < 0 || row >= int(target.mHiddenRows.size() / 2))
        return {0, 0};
    const int first = target.mHiddenRows[size_t(row) * 2], end = target.mHiddenRows[size_t(row) * 2 + 1];
    return end > first ? std::pair{first, end} : std::pair{0, 0};
}

} // namespace

TEST(Graphics, HiddenUnderLeavesOutACoversOpaqueCoreWhileItLives)
{
    ReplacingTarget target(300, 200);
    auto cover = Cover(40, 30, Rect(5, 4, 30, 20));
    auto small = Cover(10, 10, Rect(0, 0, 10, 10));
    auto large = Cover(100, 50, Rect(0, 0, 100, 50));
    Graphics g(&target);
    g.Translate(10, 20);
    {
        // Drawn at (50, 40) plus the translation (10, 20), the cover lands at (60, 60), so its
        // opaque core (5, 4, 30, 20) becomes (65, 64, 30, 20).
        HiddenUnder under(g, cover.get(), 50, 40);
        EXPECT_EQ(target.mHiddenArea, Rect(65, 64, 30, 20));
        {
            // A smaller core leaves the area as it is; a larger one takes its place.
            HiddenUnder smaller(g, small.get(), 0, 0);
            EXPECT_EQ(target.mHiddenArea, Rect(65, 64, 30, 20));
            // Drawn at (100, 100), the 100 x 50 core lands at (110, 120), which is larger than the
            // 30 x 20 area, so it replaces it.
            HiddenUnder larger(g, large.get(), 100, 100);
            EXPECT_EQ(target.mHiddenArea, Rect(110, 120, 100, 50));
        }
        // Each HiddenUnder restores the area it found when it ends, in reverse order.
        EXPECT_EQ(target.mHiddenArea, Rect(65, 64, 30, 20));
    }
    EXPECT_EQ(target.mHiddenArea, Rect());

    // Clipped to where drawing can land.
    g.ClipRect(0, 0, 70, 60);
    {
        HiddenUnder under(g, cover.get(), 50, 40);
        // Translated, the clip covers x 10..80 and y 20..80, so the core (65..95, 64..84) is cut
        // to (65, 64, 15, 16).
        EXPECT_EQ(target.mHiddenArea, Rect(65, 64, 15, 16));
    }
    EXPECT_EQ(target.mHiddenArea, Rect());
}

// Each row also hides the longest opaque run of the cover's row. Covers in other rows add
// theirs; in one row, runs that meet are joined, and of runs apart the longer is kept.
TEST(Graphics, HiddenUnderHidesTheLongestOpaqueRunOfEachRow)
{
    using Run = std::pair<int, int>;
    ReplacingTarget target(300, 200);
    // Row y: a run from 2 + y to 30 and a shorter one from 33 to 38.
    auto slope = RunsCover(40, 10, [](int y) { return std::vector<Run>{{2 + y, 30}, {33, 38}}; });
    auto below = RunsCover(20, 5, [](int) { return std::vector<Run>{{0, 20}}; });
    auto meeting = RunsCover(30, 2, [](int) { return std::vector<Run>{{0, 30}}; });
    auto apartShort = RunsCover(10, 2, [](int) { return std::vector<Run>{{0, 10}}; });
    auto apartLong = RunsCover(60, 2, [](int) { return std::vector<Run>{{0, 60}}; });
    Graphics g(&target);
    g.Translate(10, 20);
    {
        // The cover lands at (60, 60): in row 60 + y the longer run, 2 + y to 30, becomes 62 + y
        // to 90, and the 33-to-38 run is dropped.
        HiddenUnder under(g, slope.get(), 50, 40);
        for (int y = 0; y < 10; ++y)
            EXPECT_EQ(HiddenRun(target, 60 + y), Run(62 + y, 90)) << y;
        // Rows 59 and 70 lie just above and just below the ten rows the cover takes up.
        EXPECT_EQ(HiddenRun(target, 59), Run(0, 0));
        EXPECT_EQ(HiddenRun(target, 70), Run(0, 0));
        const std::vector<int32_t> slopeRows = target.mHiddenRows;
        {
            // Lands at (10, 120), adding the run 10 to 30 to rows 120 to 124.
            HiddenUnder other(g, below.get(), 0, 100);
            for (int y = 120; y < 125; ++y)
                EXPECT_EQ(HiddenRun(target, y), Run(10, 30)) << y;
            EXPECT_EQ(HiddenRun(target, 100), Run(0, 0));
            // A row outside the new cover keeps the slope's run.
            EXPECT_EQ(HiddenRun(target, 61), Run(63, 90));
        }
        // When the other cover ends, the rows come back exactly as they were.
        EXPECT_EQ(target.mHiddenRows, slopeRows);
        {
            HiddenUnder joined(g, meeting.get(), 80, 40); // 90 to 120 meets 62 to 90
            EXPECT_EQ(HiddenRun(target, 60), Run(62, 120));
            EXPECT_EQ(HiddenRun(target, 62), Run(64, 90));
        }
        {
            // Lands at (160, 60); its 10-wide run is shorter than the slope's 28-wide run in row
            // 60, so it is dropped.
            HiddenUnder shorter(g, apartShort.get(), 150, 40);
            EXPECT_EQ(HiddenRun(target, 60), Run(62, 90));
            // Lands at (160, 61); its 60-wide run beats the slope's runs in rows 61 and 62, but
            // row 63 is beyond it.
            HiddenUnder longer(g, apartLong.get(), 150, 41);
            EXPECT_EQ(HiddenRun(target, 61), Run(160, 220));
            EXPECT_EQ(HiddenRun(target, 62), Run(160, 220));
            EXPECT_EQ(HiddenRun(target, 63), Run(65, 90));
        }
        EXPECT_EQ(target.mHiddenRows, slopeRows);
    }
    EXPECT_TRUE(target.mHiddenRows.empty());
    EXPECT_EQ(target.mHiddenArea, Rect());

    // Clipped to where drawing can land; a hidden area set before is held in its rows.
    g.ClipRect(0, 0, 70, 65);
    // This area gives rows 50 to 69 the run 0 to 16, 16 wide. Row 60's 62..80 is 18 wide and row
    // 61's 63..80 is 17, so they win; row 62's 64..80 ties at 16, and row 63's is 15.
    target.mHiddenArea = Rect(0, 50, 16, 20);
    {
        HiddenUnder under(g, slope.get(), 50, 40);
        EXPECT_EQ(HiddenRun(target, 60), Run(62, 80));
        EXPECT_EQ(HiddenRun(target, 61), Run(63, 80));
        EXPECT_EQ(HiddenRun(target, 62), Run(0, 16)); // as long: the area's stays
        EXPECT_EQ(HiddenRun(target, 63), Run(0, 16)); // the area's is longer
        EXPECT_EQ(HiddenRun(target, 65), Run(0, 16));
        EXPECT_EQ(HiddenRun(target, 50), Run(0, 16));
        EXPECT_EQ(HiddenRun(target, 69), Run(0, 16));
        EXPECT_EQ(HiddenRun(target, 70), Run(0, 0));
    }
    EXPECT_TRUE(target.mHiddenRows.empty());
    // The area set before HiddenUnder comes back unchanged, and its rows are gone.
    EXPECT_EQ(target.mHiddenArea, Rect(0, 50, 16, 20));
    target.mHiddenArea = Rect();
}

TEST(Graphics, HiddenUnderLeavesNothingOutWhereTheCoverWouldNotComeOutAsItIs)
{
    auto cover = Cover(40, 30, Rect(5, 4, 30, 20));
    auto clear = Cover(40, 30, Rect());
    struct Case {
        const char* name;
        std::function<void(Graphics&)> set;
        bool replacing = true;
        MemoryImage* image = nullptr;
    };
    // Each case changes one thing: a tint, a colour alpha below 255, additive mode, a scale, a
    // target whose opaque blits do not replace, a cover with no opaque pixel, or the static
    // switch.
    const Case cases[] = {
        {"tinted", [](Graphics& g) { g.SetColorizeImages(true); g.SetColor(255, 200, 255, 255); }},
        {"faded", [](Graphics& g) { g.SetColorizeImages(true); g.SetColor(255, 255, 255, 254); }},
        {"additive", [](Graphics& g) { g.SetDrawMode(1); }},
        {"scaled", [](Graphics& g) { g.SetScale(2, 2, 0, 0); }},
        {"blending target", [](Graphics&) {}, false},
        {"no opaque core", [](Graphics&) {}, true, clear.get()},
        {"switched off", [](Graphics&) { HiddenUnder::sLeaveOut = false; }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<RecordingImage> target = c.replacing ? std::make_unique<ReplacingTarget>(300, 200)
                                                              : std::make_unique<RecordingImage>(300, 200);
        Graphics g(target.get());
        c.set(g);
        {
            HiddenUnder under(g, c.image != nullptr ? c.image : cover.get(), 50, 40);
            EXPECT_EQ(target->mHiddenArea, Rect()) << c.name;
            EXPECT_TRUE(target->mHiddenRows.empty()) << c.name;
        }
        // sLeaveOut is static and shared by every test, so it is set back to true after each case.
        HiddenUnder::sLeaveOut = true;
    }
}

namespace {

// A picture of width x height pixels from colour(x, y).
std::unique_ptr<MemoryImage> PictureOf(int width, int height, const std::function<uint32_t(int, int)>& colour)
{
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> bits(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bits[size_t(y) * size_t(width) + size_t(x)] = colour(x, y);
    image->SetBits(bits.data(), width, height, true);
    return image;
}

// The pixels of a display surface image.
std::vector<uint32_t> SurfacePixels(DDImage& screen)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < screen.mHeight; ++y)
        for (int x = 0; x < screen.mWidth; ++x)
            pixels.push_back(DisplayTest::Pixel(*screen.mSurface, x, y));
    return pixels;
}

} // namespace

// An 8 x 8 screen of black; under a 4 x 4 white cover drawn with the palette blend at (2, 2),
// an 8 x 8 white picture. The palette blend leaves something of the pixel below: the cover
// hides nothing, and the pixel comes out the same both ways.
TEST(Graphics, ACoverDrawnWithThePaletteBlendHidesNothing)
{
    DisplayTest::TestDisplay display;
    ASSERT_EQ(display.Init(), DDInterface::RESULT_OK);
    std::unique_ptr<DDImage> screen = display.SurfaceImage(8, 8);
    auto white = PictureOf(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    auto cover = PictureOf(4, 4, [](int, int) { return 0xFFFFFFFFu; });
    cover->SetPaletteBlend(true);
    uint32_t pixel[2] = {};
    // One run without leaving out and one with it; pixel[leaveOut] keeps the result of each.
    for (const bool leaveOut : {false, true}) {
        HiddenUnder::sLeaveOut = leaveOut;
        Graphics g(screen.get());
        g.SetColor(0, 0, 0);
        g.FillRect(0, 0, 8, 8);
        {
            HiddenUnder under(g, cover.get(), 2, 2);
            EXPECT_EQ(screen->mHiddenArea, Rect());
            g.DrawImage(white.get(), 0, 0);
        }
        g.DrawImage(cover.get(), 2, 2);
        // Only the RGB part is compared; the top byte is masked off.
        pixel[leaveOut] = DisplayTest::Pixel(*screen->mSurface, 3, 3) & 0xFFFFFF;
    }
    // Restored so that later tests start with leaving out on.
    HiddenUnder::sLeaveOut = true;
    EXPECT_EQ(pixel[0], 0xFFFFFFu);
    EXPECT_EQ(pixel[1], 0xFFFFFFu);
}

// A cover hides what lies below it only where drawing it in that state replaces those
// pixels; either way the screen comes out the same. On screens of every layout, a random
// picture is drawn under a random cover of each kind, in each state, with and without
// leaving out, over the same random screen.
TEST(Graphics, ACoverHidesOnlyWhereItsDrawingReplacesWhatLiesBelow)
{
    using Platform::PixelLayout;
    constexpr int kWidth = 24, kHeight = 16;
    struct Case {
        const char* name;
        bool hides;
        std::function<void(Graphics&)> state;
        std::function<void(MemoryImage&)> cover;
        std::function<void(DDImage&)> screen;
        bool onSurface = false; // the cover is a surface image of the display
    };
    // hides says whether, with leaving out on, the cover is expected to mark a hidden area and
    // hidden rows in that case.
    const Case cases[] = {
        {"plain", true, nullptr, nullptr, nullptr},
        {"palette blend", false, nullptr, [](MemoryImage& c) { c.SetPaletteBlend(true); }, nullptr},
        {"palette blend, palettised", false, nullptr,
         [](MemoryImage& c) {
             c.SetPaletteBlend(true);
             ASSERT_TRUE(c.Palettize());
         },
         nullptr},
        {"palettised", true, nullptr, [](MemoryImage& c) { ASSERT_TRUE(c.Palettize()); }, nullptr},
        {"coloured white", true, [](Graphics& g) {
             g.SetColorizeImages(true);
             g.SetColor(255, 255, 255);
         },
         nullptr, nullptr},
        {"tinted", false, [](Graphics& g) {
             g.SetColorizeImages(true);
             g.SetColor(255, 128, 255);
         },
         nullptr, nullptr},
        {"faded", false, [](Graphics& g) {
             g.SetColorizeImages(true);
             g.SetColor(255, 255, 255);
             g.SetAlphaFactor(0.9f);
         },
         nullptr, nullptr},
        {"faded colour, not coloured", true, [](Graphics& g) { g.SetColor(255, 255, 255, 100); }, nullptr,
         nullptr},
        {"additive", false, [](Graphics& g) { g.SetDrawMode(1); }, nullptr, nullptr},
        {"scaled", false, [](Graphics& g) { g.SetScale(1.5f, 1.5f, 0, 0); }, nullptr, nullptr},
        {"scaled by one", true, [](Graphics& g) { g.SetScale(1.0f, 1.0f, 3, 3); }, nullptr, nullptr},
        {"half a pixel over", true, [](Graphics& g) { g.TranslateF(0.5f, 0.5f); }, nullptr, nullptr},
        {"clipped", true, [](Graphics& g) { g.ClipRect(0, 0, 12, 9); }, nullptr, nullptr},
        {"screen drawn in software", false, nullptr, nullptr, [](DDImage& s) { s.SetImageMode(true, true); }},
        // Purged, its surface is its only copy: the bits read back from it are all opaque,
        // but its copy skips the colour key.
        {"on a keyed surface, purged", false, nullptr,
         [](MemoryImage& c) {
             auto& onSurface = static_cast<DDImage&>(c);
             ASSERT_NE(onSurface.GetSurface(), nullptr);
             onSurface.PurgeBits();
             ASSERT_FALSE(onSurface.mPixels);
         },
         nullptr, true},
    };
    std::mt19937 random(60);
    // Every case runs on displays of three surface pixel layouts.
    for (const PixelLayout layout : {PixelLayout::Xrgb8888, PixelLayout::Rgb565, PixelLayout::Rgb555}) {
        DisplayTest::TestDisplay display(layout);
        ASSERT_EQ(display.Init(), DDInterface::RESULT_OK);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(DisplayTest::LayoutName(layout)) + ", " + c.name);
            // One generator feeds the picture, the cover and the background in a fixed order, so
            // each run sees the same pixels.
            auto colour = [&](int, int) { return 0xFF000000u | (random() & 0xFFFFFF); };
            auto below = PictureOf(kWidth, kHeight, colour);
            // Opaque inside a clear frame, one pixel half clear (clear on a surface, which
            // takes no alpha).
            const uint32_t half = c.onSurface ? 0 : 0x80000000u;
            std::unique_ptr<MemoryImage> cover = PictureOf(10, 8, [&](int x, int y) {
                const uint32_t rgb = random() & 0xFFFFFF;
                // The left, top and right edges have alpha 0, so the opaque part is columns 1 to 8
                // of rows 1 to 7, apart from the pixel at (4, 4).
                return x == 0 || y == 0 || x == 9 ? rgb : x == 4 && y == 4 ? half | rgb : 0xFF000000u | rgb;
            });
            // The cover's pixels are copied to a display surface image, which then takes the
            // memory cover's place.
            if (c.onSurface) {
                auto onSurface = std::make_unique<DDImage>(display.display);
                ASSERT_TRUE(onSurface->SetBits(cover->GetBits(), cover->mWidth, cover->mHeight, true));
                cover = std::move(onSurface);
            }
            if (c.cover)
                c.cover(*cover);
            // One background is written to both screens, so the runs with and without leaving out
            // start alike.
            const std::vector<uint32_t> background = [&] {
                std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
                for (uint32_t& p : pixels)
                    p = random();
                return pixels;
            }();
            std::vector<uint32_t> after[2];
            for (const bool leaveOut : {false, true}) {
                HiddenUnder::sLeaveOut = leaveOut;
                std::unique_ptr<DDImage> screen = display.SurfaceImage(kWidth, kHeight);
                if (c.screen)
                    c.screen(*screen);
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        DisplayTest::SetPixel(*screen->mSurface, x, y, background[size_t(y) * kWidth + size_t(x)]);
                Graphics g(screen.get());
                if (c.state)
                    c.state(g);
                {
                    HiddenUnder under(g, cover.get(), 5, 4);
                    // The case's hides value is checked only when leaving out is on.
                    if (leaveOut) {
                        EXPECT_EQ(screen->mHiddenArea.mWidth > 0, c.hides);
                        EXPECT_EQ(!screen->mHiddenRows.empty(), c.hides);
                    }
                    // The picture below is drawn through a second, plain context, so the case's
                    // state applies only to the cover.
                    Graphics plain(screen.get());
                    plain.DrawImage(below.get(), 0, 0);
                }
                // The cover is drawn after its HiddenUnder has ended, with the case's state, over
                // whatever was or was not drawn below it.
                g.DrawImage(cover.get(), 5, 4);
                after[leaveOut] = SurfacePixels(*screen);
            }
            HiddenUnder::sLeaveOut = true;
            // Leaving out must not change a single pixel of the screen.
            EXPECT_EQ(after[0], after[1]);
        }
    }
}
