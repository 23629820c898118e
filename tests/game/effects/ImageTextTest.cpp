/*
 * Tests two image-based widgets. ImageText should lay out one glyph per character from an
 * ImageFont, taking each glyph's image rectangle and summing the font's advances, and DrawGlyph
 * should ignore any index outside the glyph list. ImageWidget hit testing should use an alpha mask
 * only when the image can supply one. FontFixture writes the font script into a temporary folder
 * and loads it through a fake host that already holds the glyph image, so every text test builds
 * its font before any ImageText. Mask builds a small display image whose alphas sit on both sides
 * of the hit threshold the widget tests probe.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/files/Transform2D.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "game/effects/ImageText.h"
#include "game/effects/ImageWidget.h"
#include "tests/framework/graphics/FontTestSupport.h"
#include "tests/support/TempDir.h"

using namespace Zorva;

namespace {

// Glyphs a, b, c of 8, 10 and 6 pixels with advances 9, 11 and 7; 'x' is drawn as 'b'.
const std::string kFont = "CreateLayer Fill; LayerSetImage Fill glyphs.png; LayerSetAscent Fill 12;"
                          "LayerSetHeight Fill 16; Define Chars ('a' 'b' 'c');"
                          "LayerSetImageMap Fill Chars ((0 0 8 16) (8 0 10 16) (18 0 6 16));"
                          "LayerSetCharWidths Fill Chars (9 11 7); SetCharMap ('x') ('b');";

// Members are destroyed in reverse order, so font goes before host; the font keeps a pointer to
// host, which must outlive it.
struct FontFixture {
    TestSupport::TempDir folder;
    FontTesting::FakeFontHost host;
    std::unique_ptr<ImageFont> font;

    FontFixture()
    {
        // The image is registered before the font is loaded because the script names glyphs.png.
        // Its 100 x 20 size covers the 24 x 16 area the image map uses.
        host.AddImage("glyphs.png", 100, 20);
        folder.WriteFile("font.txt", kFont);
        font = std::make_unique<ImageFont>(&host, folder.File("font.txt"));
        // On failure the first error the host recorded is printed, or an empty string when it
        // recorded none.
        EXPECT_TRUE(font->mFontData->mInitialized) << (host.mErrors.empty() ? "" : host.mErrors[0]);
    }
};

TEST(ImageText, LaysOutOneGlyphPerCharacterWithTheMappedRectangleAndWidth)
{
    FontFixture f;
    // The position 5, 7 is expected back unchanged in mX and mY.
    ImageText text("abxc", f.font.get(), 5, 7);
    ASSERT_EQ(text.GlyphCount(), 4);
    // The third entry is 'x', which expects b's rectangle and b's code because the font's
    // character map redirects x to b.
    const struct {
        Rect rect;
        char ch;
    } expected[] = {{Rect(0, 0, 8, 16), 'a'}, {Rect(8, 0, 10, 16), 'b'}, {Rect(8, 0, 10, 16), 'b'},
                    {Rect(18, 0, 6, 16), 'c'}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text.mGlyphs[size_t(i)].mRect, expected[i].rect) << i;
        EXPECT_EQ(text.mGlyphs[size_t(i)].mChar, uint8_t(expected[i].ch)) << i;
    }
    // The width sums the advances, 9 + 11 + 11 + 7 = 38, not the rectangle widths, which would
    // give 8 + 10 + 10 + 6 = 34.
    EXPECT_EQ(text.mTotalWidth, 9 + 11 + 11 + 7);
    EXPECT_EQ(text.mHeight, f.font->GetHeight());
    EXPECT_EQ(text.mX, 5);
    EXPECT_EQ(text.mY, 7);
    EXPECT_NE(text.mGlyphImage, nullptr);
}

TEST(ImageText, EmptyTextHasNoGlyphs)
{
    FontFixture f;
    ImageText text("", f.font.get(), 0, 0);
    EXPECT_EQ(text.GlyphCount(), 0);
    EXPECT_EQ(text.mTotalWidth, 0);
}

TEST(ImageText, DrawsOnlyGlyphsThatExist)
{
    FontFixture f;
    ImageText text("ab", f.font.get(), 0, 0);
    MemoryImage target;
    target.Create(40, 40);
    Graphics g(&target);
    Transform2D transform;
    transform.Translate(20, 20);
    // The indices are one below zero, one equal to the glyph count, one far past it, and INT_MIN,
    // written as a sum because 2147483648 does not fit in an int.
    for (int index : {-1, 2, 1000, -2147483647 - 1})
        text.DrawGlyph(&g, index, transform);
    // None of the out-of-range calls may touch a single pixel of the target.
    for (int i = 0; i < 40 * 40; ++i)
        ASSERT_EQ(target.GetBits()[i], 0u) << i;
    text.DrawGlyph(&g, 1, transform);
    EXPECT_EQ(target.GetBits()[20 * 40 + 20] >> 24, 0xFFu) << "glyph b, 10 x 16, centred on (20, 20)";
    // Glyph b, 10 wide and centred on column 20, covers columns 15 to 24, so column 26 stays
    // empty.
    EXPECT_EQ(target.GetBits()[20 * 40 + 26], 0u);
}

TEST(ImageText, FontWithoutImagesGivesNoGlyphs)
{
    // A plain Font has no glyph images, so the text is expected to drop it and leave mFont null
    // rather than keep an unusable font.
    Font plain;
    ImageText text("abc", &plain, 0, 0);
    EXPECT_EQ(text.mFont, nullptr);
    EXPECT_EQ(text.GlyphCount(), 0);
    ImageText none("abc", nullptr, 0, 0);
    EXPECT_EQ(none.GlyphCount(), 0);
    MemoryImage target;
    target.Create(4, 4);
    Graphics g(&target);
    // With no font, drawing glyph 0 must leave the target untouched.
    text.DrawGlyph(&g, 0, Transform2D());
    EXPECT_EQ(target.GetBits()[0], 0u);
}

// A 4 x 2 mask: alpha 20 and 21 in the first row, 0 and 255 in the second.
std::unique_ptr<DDImage> Mask()
{
    auto mask = std::make_unique<DDImage>(nullptr);
    const uint32_t pixels[] = {0x14FFFFFF, 0x15FFFFFF, 0xFF000000, 0x00FFFFFF,
                               0x00000000, 0xFFFFFFFF, 0x15000000, 0x14000000};
    mask->SetBits(pixels, 4, 2, true);
    return mask;
}

TEST(ImageWidget, HitMaskTakesOnlyPixelsAboveAlphaTwenty)
{
    auto mask = Mask();
    // The widget takes its width and height from the image it wraps.
    ImageWidget widget(mask.get());
    EXPECT_EQ(widget.mWidth, 4);
    EXPECT_EQ(widget.mHeight, 2);
    // The mask is not yet enabled, so a point of alpha 0 still counts as a hit inside the
    // rectangle.
    EXPECT_TRUE(widget.HitTestPoint(3, 0)) << "without the mask the whole rectangle is hit";
    widget.EnableHitMask();
    const struct {
        int x, y;
        bool hit;
    } cases[] = {{0, 0, false}, {1, 0, true},  {2, 0, true},  {3, 0, false}, {0, 1, false},
                 {1, 1, true},  {2, 1, true},  {3, 1, false}, {4, 0, false}, {0, 2, false},
                 {-1, 0, false}, {0, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(widget.HitTestPoint(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST(ImageWidget, WidgetLargerThanItsMaskNeverReadsPastTheMask)
{
    auto mask = Mask();
    ImageWidget widget(mask.get());
    widget.EnableHitMask();
    // After the resize the widget is 50 x 50 while its mask stays 4 x 2. Points outside the mask
    // must miss instead of reading past it, and points inside keep their mask result.
    widget.Resize(0, 0, 50, 50);
    EXPECT_FALSE(widget.HitTestPoint(4, 0));
    EXPECT_FALSE(widget.HitTestPoint(0, 2));
    EXPECT_FALSE(widget.HitTestPoint(49, 49));
    EXPECT_TRUE(widget.HitTestPoint(1, 1));
}

TEST(ImageWidget, PlainMemoryImageGetsNoMask)
{
    MemoryImage image;
    image.Create(3, 3); // transparent everywhere
    ImageWidget widget(&image);
    widget.EnableHitMask();
    // A plain MemoryImage yields no mask, so hit testing falls back to the rectangle and even this
    // transparent pixel hits.
    EXPECT_EQ(widget.mHitMask, nullptr);
    EXPECT_TRUE(widget.HitTestPoint(1, 1));
}

} // namespace
