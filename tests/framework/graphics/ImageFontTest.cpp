/*
 * Tests for ImageFont that load font descriptor scripts through a fake host and a temporary
 * folder. They check which layers a point size or a tag set selects, the order layered glyphs are
 * drawn in, how sheets and metrics scale, kerning, saturation at the int range, the glyph pool
 * limit, that the Graphics state is restored, and how copies share data. FontFixture registers a
 * 100 x 20 sheet called glyphs.png, writes the descriptor and builds the font from it. ActiveNames
 * maps the active layer list back to layer names. Tests read internal members such as
 * mActiveLayerList, mFontData and mTagVector directly.
 */
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "tests/framework/graphics/FontTestSupport.h"
#include "tests/framework/graphics/RecordingImage.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;
using FontTesting::FakeFontHost;
using GraphicsTesting::RecordingImage;

namespace {

// Three glyphs a, b, c of 8, 10 and 6 pixels on a white sheet of 100 x 20, advances 9, 11
// and 7, ascent 12, line height 16, made for 16 points.
const std::string kFillLayer = "CreateLayer Fill; LayerSetImage Fill glyphs.png; LayerSetAscent Fill 12;"
                               "LayerSetHeight Fill 16; Define Chars ('a' 'b' 'c');"
                               "LayerSetImageMap Fill Chars ((0 0 8 16) (8 0 10 16) (18 0 6 16));"
                               "LayerSetCharWidths Fill Chars (9 11 7);";

// Declared before font, so the font is destroyed first while the host and folder it was built from
// still exist.
struct FontFixture {
    TestSupport::TempDir folder;
    FakeFontHost host;
    std::unique_ptr<ImageFont> font;

    // The image must be registered with the host before construction, because the font reads the
    // descriptor in its constructor and is checked for initialization right after; calling Load
    // again replaces the previous font.
    ImageFont& Load(const std::string& descriptor)
    {
        host.AddImage("glyphs.png", 100, 20);
        folder.WriteFile("font.txt", descriptor);
        font = std::make_unique<ImageFont>(&host, folder.File("font.txt"));
        // The failure message shows the first error the host recorded, or nothing when there is
        // none.
        EXPECT_TRUE(font->mFontData->mInitialized) << (host.mErrors.empty() ? "" : host.mErrors[0]);
        return *font;
    }
};

// The names of the layers in use, in drawing order.
std::vector<std::string> ActiveNames(ImageFont& font)
{
    // Refreshing first makes the list reflect the current point size and tags; each active layer
    // is then looked up by pointer in the whole layer map, so names come out as the map stores
    // them, upper-cased.
    font.EnsureActiveLayers();
    std::vector<std::string> names;
    for (const ActiveFontLayer& active : font.mActiveLayerList)
        for (const auto& [name, layer] : font.mFontData->mFontLayerMap)
            if (layer == active.mBaseFontLayer)
                names.push_back(name);
    return names;
}

// Any has no range and is always in use; Mid's range 10 to 20 includes both ends; From10's upper
// bound of -1 leaves it open, so 500 still selects it.
TEST(ImageFontTest, LayersByPointRange)
{
    FontFixture f;
    ImageFont& font = f.Load("CreateLayer Any; CreateLayer Mid; LayerPointRange Mid 10 20;"
                             "CreateLayer From10; LayerPointRange From10 10 -1");
    const struct {
        int size;
        std::vector<std::string> layers;
    } cases[] = {
        {9, {"ANY"}},
        {10, {"ANY", "MID", "FROM10"}},
        {20, {"ANY", "MID", "FROM10"}},
        {21, {"ANY", "FROM10"}},
        {500, {"ANY", "FROM10"}},
    };
    for (const auto& c : cases) {
        // GetPointSize reports the requested size even though no layer was made for it.
        font.SetPointSize(c.size);
        EXPECT_EQ(ActiveNames(font), c.layers) << c.size;
        EXPECT_EQ(font.GetPointSize(), c.size);
    }
}

// Plain excludes BOLD and drops out once "bold" is added; BoldRed needs both BOLD and RED, so it
// joins only after "Red".
TEST(ImageFontTest, LayersByTags)
{
    FontFixture f;
    ImageFont& font = f.Load("CreateLayer Plain; LayerExcludeTags Plain ('Bold');"
                             "CreateLayer Bold; LayerRequireTags Bold ('bold');"
                             "CreateLayer BoldRed; LayerRequireTags BoldRed ('BOLD' 'red')");
    EXPECT_EQ(ActiveNames(font), std::vector<std::string>{"PLAIN"});
    EXPECT_TRUE(font.AddTag("bold"));
    EXPECT_EQ(ActiveNames(font), std::vector<std::string>{"BOLD"});
    EXPECT_FALSE(font.HasTag("bold"));
    EXPECT_TRUE(font.HasTag("BOLD"));
    EXPECT_FALSE(font.AddTag("BOLD"));
    EXPECT_TRUE(font.AddTag("Red"));
    EXPECT_EQ(ActiveNames(font), (std::vector<std::string>{"BOLD", "BOLDRED"}));

    // Lower-case text never matches a stored tag, so the same tag can be added twice and
    // one removal leaves it in effect.
    EXPECT_TRUE(font.AddTag("bold"));
    EXPECT_EQ(font.mTagVector, (std::vector<std::string>{"BOLD", "RED", "BOLD"}));
    // Only the first matching entry is removed, so the second BOLD keeps both Bold layers in use.
    EXPECT_TRUE(font.RemoveTag("bold"));
    EXPECT_EQ(font.mTagVector, (std::vector<std::string>{"RED", "BOLD"}));
    EXPECT_EQ(ActiveNames(font), (std::vector<std::string>{"BOLD", "BOLDRED"}));
    EXPECT_TRUE(font.RemoveTag("Bold"));
    EXPECT_FALSE(font.RemoveTag("bold"));
    // With no BOLD left, Plain's exclusion no longer applies, and RED alone satisfies neither Bold
    // layer.
    EXPECT_EQ(ActiveNames(font), std::vector<std::string>{"PLAIN"});
}

// The outline shares Fill's sheet but has a black multiplier, an order of -1 and an offset of (-1
// -1): pen 10, baseline 30 and ascent 12 put Fill's a at 10,18, so its outline goes to 9,17, and b
// follows 9 pixels later.
TEST(ImageFontTest, EveryOutlineBeforeAnyFill)
{
    FontFixture f;
    ImageFont& font = f.Load(kFillLayer + "CreateLayerFrom Outline Fill; LayerSetColorMult Outline (0 0 0 1);"
                                          "LayerSetBaseOrder Outline -1; LayerSetOffset Outline (-1 -1)");
    RecordingImage target(200, 50);
    Graphics g(&target);
    font.DrawString(&g, 10, 30, "ab", Color::White, Rect());
    EXPECT_EQ(target.Take(), (std::vector<std::string>{
                                 "Blit 9,17 (0,0,8,16) ff000000 m0",
                                 "Blit 18,17 (8,0,10,16) ff000000 m0",
                                 "Blit 10,18 (0,0,8,16) ffffffff m0",
                                 "Blit 19,18 (8,0,10,16) ffffffff m0",
                             }));
}

// The expected buckets fit order plus 128, clamped to 0..255: -500 and -128 land in 0, Late's a
// (126) in 254, and Top (127, or 1127 for its a) and Late's b (126 + 1) in 255; each glyph's top
// is baseline 20 minus ascent 12, so 8.
TEST(ImageFontTest, OrdersBeyondTheBucketsShareTheEndBuckets)
{
    FontFixture f;
    ImageFont& font = f.Load(kFillLayer + "LayerSetBaseOrder Fill -500;"
                                          "CreateLayerFrom Second Fill; LayerSetBaseOrder Second -128;"
                                          "LayerSetColorMult Second 0xFF0000;"
                                          "CreateLayerFrom Top Fill; LayerSetBaseOrder Top 127;"
                                          "LayerSetCharOrders Top ('a') (1000); LayerSetColorMult Top 0x0000FF;"
                                          "CreateLayerFrom Late Fill; LayerSetBaseOrder Late 126;"
                                          "LayerSetCharOrders Late ('b') (1); LayerSetColorMult Late 0x00FF00");
    RecordingImage target(200, 50);
    Graphics g(&target);
    font.DrawString(&g, 0, 20, "ab", Color::White, Rect());
    EXPECT_EQ(target.Take(), (std::vector<std::string>{
                                 // bucket 0, in text order
                                 "Blit 0,8 (0,0,8,16) ffffffff m0",
                                 "Blit 0,8 (0,0,8,16) ffff0000 m0",
                                 "Blit 9,8 (8,0,10,16) ffffffff m0",
                                 "Blit 9,8 (8,0,10,16) ffff0000 m0",
                                 // bucket 254
                                 "Blit 0,8 (0,0,8,16) ff00ff00 m0",
                                 // bucket 255: for each character its layers in layer order
                                 "Blit 0,8 (0,0,8,16) ff0000ff m0",
                                 "Blit 9,8 (8,0,10,16) ff0000ff m0",
                                 "Blit 9,8 (8,0,10,16) ff00ff00 m0",
                             }));
}

// At 12 points on a 16-point layer everything scales by 0.75, and the expected values drop
// fractions: advances 6.75, 8.25 and 5.25 become 6, 8 and 5, and the glyph widths 8, 10 and 6
// become 6, 7 and 4, giving a 17-pixel sheet.
TEST(ImageFontTest, SizeTwelveOnALayerMadeForSixteen)
{
    FontFixture f;
    ImageFont& font = f.Load("SetDefaultPointSize 16;" + kFillLayer
                             + "LayerSetPointSize Fill 16; LayerSetKerningPairs Fill ('ab') (-4);"
                               "LayerSetCharOffsets Fill ('b') ((4 -8)); LayerSetAscentPadding Fill 4");
    EXPECT_EQ(font.GetDefaultPointSize(), 16);
    EXPECT_EQ(font.StringWidth("abc"), 9 + 11 - 4 + 7);
    font.SetPointSize(12);
    // 0.75 of widths 9, 11, 7 and of the kerning -4.
    EXPECT_EQ(font.StringWidth("abc"), 6 + 8 - 3 + 5);
    EXPECT_EQ(font.GetAscent(), 9);
    EXPECT_EQ(font.GetHeight(), 12);
    EXPECT_EQ(font.GetAscentPadding(), 3);

    ASSERT_EQ(font.mActiveLayerList.size(), 1u);
    const ActiveFontLayer& active = font.mActiveLayerList.front();
    ASSERT_TRUE(active.mOwnsImage);
    EXPECT_EQ(active.mScaledImage->mWidth, 6 + 7 + 4);
    EXPECT_EQ(active.mScaledImage->mHeight, 12);
    EXPECT_EQ(active.mScaledCharImageRects['b'], Rect(6, 0, 7, 12));
    // The rescaled sheet keeps the white glyphs (nearly) opaque.
    auto* sheet = static_cast<MemoryImage*>(active.mScaledImage);
    // Row 5, column 8 lies inside b's scaled rectangle, which starts at column 6.
    EXPECT_GE(sheet->GetBits()[5 * sheet->mWidth + 8], 0xF0F0F0F0u);

    MemoryImage target(nullptr);
    target.Create(60, 40);
    Graphics g(&target);
    std::vector<Rect> areas;
    int width = 0;
    font.DrawStringEx(&g, 5, 20, "abc", Color::White, nullptr, &areas, &width, false);
    EXPECT_EQ(width, font.StringWidth("abc"));
    // Tops are 20 minus ascent 9, so 11; b's pen is 5 + 6 - 3 = 8, and its offset (4 -8) scales to
    // (3 -6), giving 11,5; c starts at 8 + 8 = 16.
    EXPECT_EQ(areas, (std::vector<Rect>{Rect(5, 11, 6, 12), Rect(5 + 6 - 3 + 3, 5, 7, 12), Rect(5 + 3 + 8, 11, 4, 12)}));
}

// Scale 2 on a 16-point layer doubles every measure: c's rectangle moves from x 18 to 36 and grows
// to 12 x 32.
TEST(ImageFontTest, ScaleTwoDoublesSheetsAndAdvances)
{
    FontFixture f;
    ImageFont& font = f.Load("SetDefaultPointSize 16;" + kFillLayer + "LayerSetPointSize Fill 16");
    font.SetScale(2.0);
    EXPECT_EQ(font.StringWidth("abc"), 2 * (9 + 11 + 7));
    EXPECT_EQ(font.GetHeight(), 32);
    ASSERT_EQ(font.mActiveLayerList.size(), 1u);
    EXPECT_EQ(font.mActiveLayerList.front().mScaledImage->mWidth, 2 * (8 + 10 + 6));
    EXPECT_EQ(font.mActiveLayerList.front().mScaledCharImageRects['c'], Rect(36, 0, 12, 32));
}

// The width DrawStringEx reports must match StringWidth for integer and floating positions alike,
// including empty text, pairs with positive and negative kerning, and the extra spacing of 1.
TEST(ImageFontTest, DrawnWidthEqualsStringWidth)
{
    FontFixture f;
    ImageFont& font = f.Load(kFillLayer + "LayerSetKerningPairs Fill ('ab' 'ba' 'ca') (-2 3 -1); LayerSetSpacing Fill 1");
    for (const char* text : {"", "a", "abc", "abacab", "cccbbbaaa"}) {
        for (bool floating : {false, true}) {
            RecordingImage target(300, 50);
            Graphics g(&target);
            int width = -1;
            font.DrawStringEx(&g, 3, 20, text, Color::White, nullptr, nullptr, &width, floating);
            EXPECT_EQ(width, font.StringWidth(text)) << text;
        }
    }
}

// Kerning of -100 would make a's advance 9 - 100, so b is drawn at the pen's start; c then follows
// b's full advance of 11, at 21.
TEST(ImageFontTest, KerningNeverMovesThePenBack)
{
    FontFixture f;
    ImageFont& font = f.Load(kFillLayer + "LayerSetKerningPairs Fill ('ab') (-100)");
    RecordingImage target(300, 50);
    Graphics g(&target);
    std::vector<Rect> areas;
    int width = 0;
    font.DrawStringEx(&g, 10, 20, "abc", Color::White, nullptr, &areas, &width, false);
    ASSERT_EQ(areas.size(), 3u);
    EXPECT_EQ(areas[0].mX, 10);
    EXPECT_EQ(areas[1].mX, 10); // a's advance with the kerning is negative: the pen stays
    EXPECT_EQ(areas[2].mX, 21);
    EXPECT_EQ(width, 11 + 7);
    EXPECT_EQ(font.CharWidthKern('b', 'a'), 0);
    // The last character has no kerning.
    EXPECT_EQ(font.StringWidth("a"), 9);
}

// The layer sets draw mode 1, so the test can tell whether the context's own mode 0 comes back
// afterwards.
TEST(ImageFontTest, GraphicsStateUnchangedAfterDrawing)
{
    FontFixture f;
    ImageFont& font = f.Load(kFillLayer + "LayerSetDrawMode Fill 1; LayerSetColorMult Fill (0.5 0.5 0.5 1);"
                                          "LayerSetColorAdd Fill 0x40102030");
    RecordingImage target(300, 50);
    Graphics g(&target);
    g.SetAlphaFactor(0.5f);
    g.SetColor(10, 20, 30, 200);
    g.SetDrawMode(0);
    Color before = g.GetColor();
    // Red: 200 * 127 / 255 truncates to 99, plus 16 gives 115 (0x73); green 49 + 32 = 81 and blue
    // 24 + 48 = 72; alpha 255 + 64 clamps to 255 and the factor 0.5 halves it to 0x7f; m1 is the
    // layer's draw mode.
    font.DrawString(&g, 0, 20, "a", Color(200, 100, 50, 255), Rect());
    // Colour: multiply by the layer's (127, 127, 127, 255), add (16, 32, 48, 64), at most 255;
    // then the context's alpha factor.
    EXPECT_EQ(target.Take(), std::vector<std::string>{"Blit 0,8 (0,0,8,16) 7f735148 m1"});
    EXPECT_EQ(g.GetColor(), before);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetAlphaFactor(), 0.5f);

    // Non-default colorize and draw mode settings must also survive, here through the floating
    // path.
    g.SetColorizeImages(true);
    g.SetDrawMode(1);
    font.DrawStringF(&g, 0, 20, "b", Color::White, Rect());
    EXPECT_TRUE(g.GetColorizeImages());
    EXPECT_EQ(g.GetDrawMode(), 1);
}

// Empty text clears the areas vector, which starts with one rectangle, and writes a width of 0
// instead of leaving -1.
TEST(ImageFontTest, NothingDrawnForEmptyTextOrUnloadedData)
{
    FontFixture f;
    ImageFont& font = f.Load(kFillLayer);
    RecordingImage target(300, 50);
    Graphics g(&target);
    std::vector<Rect> areas{Rect(1, 2, 3, 4)};
    int width = -1;
    font.DrawStringEx(&g, 0, 20, "", Color::White, nullptr, &areas, &width, false);
    EXPECT_TRUE(target.Take().empty());
    EXPECT_TRUE(areas.empty());
    EXPECT_EQ(width, 0);

    // The unknown command Bogus leaves the font data uninitialized; such a font draws nothing and
    // measures every text as 0.
    f.folder.WriteFile("broken.txt", kFillLayer + "Bogus");
    ImageFont broken(&f.host, f.folder.File("broken.txt"));
    EXPECT_FALSE(broken.mFontData->mInitialized);
    width = -1;
    broken.DrawStringEx(&g, 0, 20, "abc", Color::White, nullptr, nullptr, &width, false);
    EXPECT_TRUE(target.Take().empty());
    EXPECT_EQ(width, 0);
    EXPECT_EQ(broken.StringWidth("abc"), 0);
}

// The Shadow layer gives each character two glyphs, so the pool fills after kGlyphPoolSize / 2
// characters: the areas count and the blit count equal the pool size, while the width counts only
// the drawn characters at 9 each.
TEST(ImageFontTest, GlyphPoolLimitCutsTheText)
{
    FontFixture f;
    ImageFont& font = f.Load(kFillLayer + "CreateLayerFrom Shadow Fill");
    RecordingImage target(30000, 50);
    Graphics g(&target);
    std::vector<Rect> areas;
    int width = 0;
    font.DrawStringEx(&g, 0, 20, std::string(3000, 'a'), Color::White, nullptr, &areas, &width, false);
    EXPECT_EQ(areas.size(), size_t(ImageFont::kGlyphPoolSize));
    EXPECT_EQ(width, ImageFont::kGlyphPoolSize / 2 * 9);
    EXPECT_EQ(target.Take().size(), size_t(ImageFont::kGlyphPoolSize));
}

// A pen position past the int range: glyph positions saturate and nothing is drawn, with
// integer and with floating positions.
TEST(ImageFontTest, PenPastTheIntRangeDrawsNothing)
{
    // The offset of -4 drives the first case past INT_MAX: a lands at INT_MAX - 5 - 4, and the
    // next pen positions clamp to INT_MAX; the second case clamps a at INT_MIN, then b is at
    // INT_MIN + 2 + 9 - 4 and c 11 further on.
    FontFixture f;
    ImageFont& font = f.Load(kFillLayer + "LayerSetOffset Fill (-4 0)");
    const struct {
        int x;
        std::vector<Rect> areas;
    } cases[] = {
        {INT_MAX - 5, {Rect(INT_MAX - 9, 8, 8, 16), Rect(INT_MAX, 8, 10, 16), Rect(INT_MAX, 8, 6, 16)}},
        {INT_MIN + 2, {Rect(INT_MIN, 8, 8, 16), Rect(INT_MIN + 7, 8, 10, 16), Rect(INT_MIN + 18, 8, 6, 16)}},
    };
    for (const auto& c : cases) {
        for (bool floating : {false, true}) {
            SCOPED_TRACE(std::to_string(c.x) + (floating ? " floating" : ""));
            RecordingImage recorder(300, 50);
            Graphics recording(&recorder);
            std::vector<Rect> areas;
            int width = 0;
            font.DrawStringEx(&recording, c.x, 20, "abc", Color::White, nullptr, &areas, &width, floating);
            EXPECT_EQ(areas, c.areas);
            // The reported width is the plain advance sum, 27, whatever the pen position.
            EXPECT_EQ(width, 9 + 11 + 7);
            if (!floating) { // floating draws are clipped by the target itself
                EXPECT_TRUE(recorder.Take().empty());
            }

            // A real 60 x 40 image must stay all zero, and the guard word just past its pixels
            // must be untouched, so no glyph was written outside the buffer.
            MemoryImage target(nullptr);
            ASSERT_TRUE(target.Create(60, 40));
            Graphics g(&target);
            font.DrawStringEx(&g, c.x, 20, "abc", Color::White, nullptr, nullptr, nullptr, floating);
            const uint32_t* bits = target.GetBits();
            EXPECT_EQ(std::count(bits, bits + 60 * 40, 0u), 60 * 40);
            EXPECT_EQ(bits[60 * 40], MemoryImage::kGuardWord);
        }
    }
}

// Layer A's only rectangle is 16 high and a is offset 3 down, giving a height of 19, a descent of
// 19 - 10 = 9 and a line spacing of 19 + 2 = 21.
TEST(ImageFontTest, MetricsFromTheLayersInUse)
{
    FontFixture f;
    ImageFont& font = f.Load("CreateLayer A; LayerSetImage A glyphs.png; LayerSetCharOffsets A ('a') ((0 3));"
                             "LayerSetImageMap A ('a') ((0 0 8 16)); LayerSetAscent A 10; LayerSetAscentPadding A 3;"
                             "LayerSetLineSpacingOffset A 2;"
                             "CreateLayer B; LayerSetAscent B 12; LayerSetHeight B 14; LayerSetAscentPadding B 1;"
                             "LayerSetLineSpacingOffset B -1; LayerRequireTags B ('b')");
    EXPECT_EQ(font.GetAscent(), 10);
    EXPECT_EQ(font.GetHeight(), 19); // the default height: rectangle plus offset
    EXPECT_EQ(font.GetAscentPadding(), 3);
    EXPECT_EQ(font.GetLineSpacingOffset(), 2);
    EXPECT_EQ(font.GetDescent(), 9);
    EXPECT_EQ(font.GetLineSpacing(), 21);
    font.AddTag("b");
    font.EnsureActiveLayers();
    // With B in use as well, ascent and height are the larger values of the two layers, the
    // spacing offset keeps A's 2 over B's -1, and the padding becomes B's 1.
    EXPECT_EQ(font.GetAscent(), 12);
    EXPECT_EQ(font.GetHeight(), 19);
    EXPECT_EQ(font.GetAscentPadding(), 1);
    EXPECT_EQ(font.GetLineSpacingOffset(), 2);
}

TEST(ImageFontTest, CopiesShareDataAndOwnTheirSheets)
{
    FontFixture f;
    ImageFont& font = f.Load("SetDefaultPointSize 16; Define Title 'Hello';" + kFillLayer
                             + "LayerSetPointSize Fill 16");
    font.SetPointSize(8);
    font.AddTag("x");
    font.EnsureActiveLayers();
    // The copy shares the reference-counted font data, but the host copies one image, so the
    // copy's scaled sheet is its own; its point size and tags come across too.
    std::unique_ptr<Font> copy(font.Duplicate());
    auto* imageCopy = static_cast<ImageFont*>(copy.get());
    EXPECT_EQ(imageCopy->mFontData, font.mFontData);
    EXPECT_EQ(font.mFontData->mRefCount, 2);
    EXPECT_EQ(f.host.mCopies, 1);
    ASSERT_EQ(imageCopy->mActiveLayerList.size(), 1u);
    EXPECT_NE(imageCopy->mActiveLayerList.front().mScaledImage, font.mActiveLayerList.front().mScaledImage);
    EXPECT_EQ(imageCopy->GetPointSize(), 8);
    EXPECT_EQ(imageCopy->mTagVector, std::vector<std::string>{"X"});
    EXPECT_EQ(imageCopy->StringWidth("abc"), font.StringWidth("abc"));
    // Define names match whatever case is used, and the stored value keeps its quotes; an unknown
    // name gives an empty string.
    EXPECT_EQ(imageCopy->GetDefine("title"), "'Hello'");
    EXPECT_EQ(imageCopy->GetDefine("absent"), "");

    // A copy taken while the layers are stale starts without any.
    font.SetPointSize(16);
    // Changing the point size made the active layers stale, so this copy starts with none and
    // rebuilds them when it measures.
    ImageFont stale(font);
    EXPECT_TRUE(stale.mActiveLayerList.empty());
    EXPECT_EQ(stale.StringWidth("a"), 9);
    f.font.reset();
    // The count stays 2 after the original is destroyed because the copy and stale still share the
    // data.
    EXPECT_EQ(imageCopy->mFontData->mRefCount, 2);
}

} // namespace

// Copying a palettized glyph sheet keeps both the sheet and its copy palettized.
TEST(FontHostCopy, PalettizedSheetsStayPalettized)
{
    // A 4 x 2 sheet alternating transparent black and opaque white; BitsChanged is called after
    // the pixels are written directly, before Palettize.
    MemoryImage sheet;
    sheet.Create(4, 2);
    uint32_t* bits = sheet.GetBits();
    for (int i = 0; i < 8; ++i)
        bits[i] = i % 2 ? 0xFFFFFFFFu : 0x00000000u;
    sheet.BitsChanged();
    ASSERT_TRUE(sheet.Palettize());

    // Both images must stay palettized after the copy, and the copy's pixels must keep their
    // alternating values.
    std::unique_ptr<MemoryImage> copy(FontHost::CopyMemoryImage(&sheet));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(sheet.IsPalettized());
    EXPECT_TRUE(copy->IsPalettized());
    EXPECT_EQ(copy->GetBits()[1], 0xFFFFFFFFu);
    EXPECT_EQ(copy->GetBits()[2], 0x00000000u);
}
