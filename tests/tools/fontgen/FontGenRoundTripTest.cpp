#include "framework/files/StringFunctions.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/fonts/SystemFont.h"
#include "tests/support/TempDir.h"
#include "tools/fontgen/FontGenerator.h"
#include "tools/fontgen/FontSheetHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;

namespace {

std::string DejaVuSans()
{
    auto face = Platform::SystemFont::Create("DejaVu Sans", 16, false, false, false);
    return face ? face->FilePath() : std::string();
}

// Collects what a font descriptor reports instead of showing it.
class QuietSheetHost : public FontGen::FontSheetHost {
public:
    std::vector<std::string> mErrors;
    void ShowFatalError(const std::string& text) override { mErrors.push_back(text); }
};

struct RoundTrip {
    TestSupport::TempDir folder;
    FontGen::GeneratedFont generated;
    QuietSheetHost host;
    std::unique_ptr<ImageFont> font;

    explicit RoundTrip(const FontGen::FontGenOptions& options)
    {
        std::string error;
        EXPECT_TRUE(FontGen::GenerateFont(options, generated, error)) << error;
        EXPECT_TRUE(FontGen::WriteFont(generated, folder.Path(), error)) << error;
        font = std::make_unique<ImageFont>(&host, folder.File(generated.mDescriptorFileName));
        EXPECT_TRUE(host.mErrors.empty()) << host.mErrors[0];
    }
};

FontGen::FontGenOptions Options()
{
    FontGen::FontGenOptions options;
    options.mFontFile = DejaVuSans();
    options.mPixelSize = 16;
    options.mName = "Sans16";
    options.mOutlineWidth = 1;
    options.mShadow = true;
    options.mShadowBlur = 1;
    return options;
}

TEST(FontGenRoundTripTest, GeneratedFontLoadsAsWritten)
{
    RoundTrip trip(Options());
    ImageFont& font = *trip.font;
    const FontGen::GeneratedFont& g = trip.generated;
    ASSERT_TRUE(font.mFontData->mInitialized);
    EXPECT_EQ(font.GetDefaultPointSize(), 16);
    EXPECT_EQ(font.GetAscent(), g.mAscent);
    EXPECT_EQ(font.GetHeight(), g.mHeight);
    EXPECT_EQ(font.GetAscentPadding(), g.mAscentPadding);
    EXPECT_GT(g.mCharacters.size(), 200u);
    EXPECT_GT(g.mKerningPairs.size(), 0u);
    ASSERT_EQ(g.mLayers.size(), 3u);
    ASSERT_EQ(font.mActiveLayerList.size(), 3u);

    for (const FontGen::GeneratedLayer& layer : g.mLayers) {
        SCOPED_TRACE(layer.mName);
        const FontLayer& read = *font.mFontData->mFontLayerMap.at(StringToUpper(layer.mName));
        MemoryImage* sheet = read.mImage.GetImage();
        ASSERT_NE(sheet, nullptr);
        ASSERT_EQ(sheet->mWidth, layer.mSheet.mWidth);
        ASSERT_EQ(sheet->mHeight, layer.mSheet.mHeight);
        const uint32_t* bits = sheet->GetBits();
        EXPECT_TRUE(std::equal(layer.mSheet.mPixels.begin(), layer.mSheet.mPixels.end(), bits));
        for (size_t i = 0; i < layer.mGlyphs.size(); ++i) {
            const FontGen::GeneratedGlyph& glyph = layer.mGlyphs[i];
            const CharData& data = read.mCharData[glyph.mCharacter];
            EXPECT_EQ(data.mImageRect, Rect(glyph.mX, glyph.mY, glyph.mWidth, glyph.mHeight)) << int(glyph.mCharacter);
            EXPECT_EQ(data.mOffsetX, glyph.mOffsetX);
            EXPECT_EQ(data.mOffsetY, glyph.mOffsetY);
            EXPECT_EQ(data.mWidth, g.mAdvances[i]);
        }
        for (size_t i = 0; i < g.mKerningPairs.size(); ++i) {
            const std::string& pair = g.mKerningPairs[i];
            EXPECT_EQ(read.mCharData[uint8_t(pair[0])].mKerningOffsets[uint8_t(pair[1])], g.mKerningOffsets[i]);
        }
    }
    // Every shadow lies under every outline, every outline under every fill.
    EXPECT_LT(font.mFontData->mFontLayerMap.at("SHADOW")->mBaseOrder,
              font.mFontData->mFontLayerMap.at("OUTLINE")->mBaseOrder);
    EXPECT_LT(font.mFontData->mFontLayerMap.at("OUTLINE")->mBaseOrder,
              font.mFontData->mFontLayerMap.at("FILL")->mBaseOrder);
}

TEST(FontGenRoundTripTest, WidthsFollowTheFaceAdvancesAndKerning)
{
    FontGen::FontGenOptions options = Options();
    options.mOutlineWidth = 0;
    options.mShadow = false;
    RoundTrip trip(options);
    const FontGen::GeneratedFont& g = trip.generated;
    const std::string text = "The quick brown fox AVATAR";
    int expected = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        size_t at = size_t(std::find(g.mCharacters.begin(), g.mCharacters.end(), uint8_t(text[i]))
                           - g.mCharacters.begin());
        ASSERT_LT(at, g.mCharacters.size());
        int kern = 0;
        if (i > 0) {
            auto pair = std::find(g.mKerningPairs.begin(), g.mKerningPairs.end(), text.substr(i - 1, 2));
            if (pair != g.mKerningPairs.end())
                kern = g.mKerningOffsets[size_t(pair - g.mKerningPairs.begin())];
        }
        expected += std::max(0, g.mAdvances[at] + kern);
    }
    EXPECT_EQ(trip.font->StringWidth(text), expected);
    // Kerning pairs of the face reach the font: "AV" is narrower than "A" and "V" apart.
    EXPECT_LT(trip.font->StringWidth("AV"), trip.font->StringWidth("A") + trip.font->StringWidth("V"));
}

TEST(FontGenRoundTripTest, DrawsTheQuickBrownFox)
{
    RoundTrip trip(Options());
    ImageFont& font = *trip.font;
    const std::string text = "The quick brown fox";
    MemoryImage picture;
    picture.Create(300, 40);
    Graphics g(&picture);
    g.SetColor(Color(255, 255, 255));
    g.FillRect(0, 0, 300, 40);
    std::vector<Rect> areas;
    int width = 0;
    font.DrawStringEx(&g, 10, 28, text, Color(255, 0, 0), nullptr, &areas, &width, false);
    EXPECT_EQ(width, font.StringWidth(text));
    EXPECT_EQ(areas.size(), 3 * text.size());

    const uint32_t* bits = picture.GetBits();
    int red = 0;
    int dark = 0;
    int left = 300;
    int right = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 300; ++x) {
            uint32_t pixel = bits[y * 300 + x] & 0xFFFFFF;
            if (pixel == 0xFFFFFF)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            red += (pixel >> 16) > 0xE0 && ((pixel >> 8) & 0xFF) < 0x20 && (pixel & 0xFF) < 0x20 ? 1 : 0;
            dark += (pixel >> 16) < 0x40 && ((pixel >> 8) & 0xFF) < 0x40 ? 1 : 0;
        }
    EXPECT_GT(red, 100);  // the fill, on top
    EXPECT_GT(dark, 100); // outline and shadow around it
    EXPECT_GE(left, 8);
    EXPECT_LE(right, 10 + width + 4);

    // The same font rescaled keeps its drawn width equal to its measured one.
    ImageFont small(font);
    small.SetPointSize(11);
    font.DrawStringEx(&g, 10, 28, text, Color(255, 0, 0), nullptr, nullptr, &width, true);
    small.DrawStringEx(&g, 10, 28, text, Color(255, 0, 0), nullptr, nullptr, &width, false);
    EXPECT_EQ(width, small.StringWidth(text));
    EXPECT_LT(width, font.StringWidth(text));
}

TEST(FontGenRoundTripTest, EveryCharacterAndPairQuotesBack)
{
    std::vector<std::string> texts;
    for (uint8_t c : FontGen::PrintableCharacters())
        texts.push_back(std::string(1, char(c)));
    for (const char* pair : {"\"\"", "''", "\\\\", "\\\"", "'\\", "a\"", "';", "#(", ") ", "\xE9\""})
        texts.push_back(pair);
    std::string list;
    for (const std::string& text : texts) {
        std::string token = FontGen::QuoteToken(text);
        ASSERT_FALSE(token.empty()) << text;
        list += " " + token;
    }
    EXPECT_EQ(FontGen::QuoteToken("'\""), "");

    TestSupport::TempDir folder;
    folder.WriteFile("font.txt", "Define Texts (" + list + ");\n# and on a line of its own\nDefine Again (\n"
                                     + list + ")");
    QuietSheetHost host;
    FontData data;
    data.Load(&host, folder.File("font.txt"));
    ASSERT_TRUE(data.mInitialized) << host.mErrors[0];
    for (const char* name : {"Texts", "Again"}) {
        std::vector<std::string> read;
        SingleDataElement element(name);
        ASSERT_TRUE(data.DataToStringVector(&element, read));
        EXPECT_EQ(read, texts);
    }
}

TEST(FontGenRoundTripTest, GenerationErrors)
{
    FontGen::FontGenOptions options = Options();
    FontGen::GeneratedFont font;
    std::string error;
    options.mFontFile = "/nonexistent/face.ttf";
    EXPECT_FALSE(FontGen::GenerateFont(options, font, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);

    options = Options();
    options.mPixelSize = 0;
    EXPECT_FALSE(FontGen::GenerateFont(options, font, error));

    options = Options();
    options.mCharacters = {0x01, 0x7F};
    EXPECT_FALSE(FontGen::GenerateFont(options, font, error));

    options = Options();
    for (double scale : {-0.5, 1.0, 1.5}) {
        options.mKeepAtScale = scale;
        EXPECT_FALSE(FontGen::GenerateFont(options, font, error)) << scale;
        EXPECT_NE(error.find("scale"), std::string::npos);
    }

    options = Options();
    options.mCharacters = {'b', 'a', 'b'};
    ASSERT_TRUE(FontGen::GenerateFont(options, font, error)) << error;
    EXPECT_EQ(font.mCharacters, (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_FALSE(FontGen::WriteFont(font, "/nonexistent/folder", error));
}

} // namespace

// Baked, the font is one layer whose glyphs carry the outline and shadow colours under a
// fill that runs from white at the top of the line to its own colour at the baseline: the
// look of the whole font for effects that draw a font's first layer only.
TEST(FontGenRoundTripTest, BakedFontIsOneColouredLayer)
{
    FontGen::FontGenOptions options = Options();
    options.mOutlineWidth = 2;
    options.mOutlineColor = {0, 0, 1, 1};
    options.mShadowColor = {1, 0, 0, 1};
    options.mBaked = true;
    options.mFillBottom = {0, 1, 0, 1};
    options.mCharacters = {'I', 'A'};
    RoundTrip trip(options);
    ASSERT_EQ(trip.generated.mLayers.size(), 1u);
    EXPECT_EQ(trip.generated.mDescriptor.find("Outline"), std::string::npos);
    EXPECT_EQ(trip.generated.mDescriptor.find("Shadow"), std::string::npos);
    ASSERT_NE(trip.font->mFontData, nullptr);
    EXPECT_EQ(trip.font->mFontData->mFontLayerList.size(), 1u);

    // The glyph of "I": a blue rim, a red shadow, and a fill going from white at the top to
    // green at the bottom.
    const FontGen::GeneratedLayer& layer = trip.generated.mLayers[0];
    const FontGen::GeneratedGlyph& glyph = layer.mGlyphs[1]; // 'A' sorts before 'I'
    ASSERT_EQ(glyph.mCharacter, 'I');
    int rim = 0, shadow = 0, topFillRed = -1, bottomFillRed = -1;
    for (int y = 0; y < glyph.mHeight; ++y)
        for (int x = 0; x < glyph.mWidth; ++x) {
            const uint32_t p = layer.mSheet.mPixels[size_t(glyph.mY + y) * size_t(layer.mSheet.mWidth) + size_t(glyph.mX + x)];
            const int a = int(p >> 24), r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            if (a == 0xFF && b > 200 && r < 60 && g < 60)
                ++rim;
            if (r > 200 && g < 40 && b < 40)
                ++shadow;
            if (a == 0xFF && g > 240 && std::abs(r - b) < 8) { // the fill: grey-free white to green
                if (topFillRed < 0)
                    topFillRed = r;
                bottomFillRed = r;
            }
        }
    EXPECT_GT(rim, 0);
    EXPECT_GT(shadow, 0);
    ASSERT_GE(topFillRed, 0);
    EXPECT_GT(topFillRed, 200);
    EXPECT_LT(bottomFillRed, topFillRed - 100);
}

namespace {

// The options of a plain font of 15 pixels: its fill alone.
FontGen::FontGenOptions FillOnly15()
{
    FontGen::FontGenOptions options = Options();
    options.mOutlineWidth = 0;
    options.mShadow = false;
    options.mPixelSize = 15;
    return options;
}

// The rows of a glyph's fill that hold ink (coverage of at least half) in its middle column.
int InkRowsInMiddleColumn(const FontGen::GeneratedFont& font, uint8_t character)
{
    const FontGen::GeneratedLayer& fill = font.mLayers[0];
    for (const FontGen::GeneratedGlyph& glyph : fill.mGlyphs) {
        if (glyph.mCharacter != character)
            continue;
        int rows = 0;
        const int x = glyph.mX + glyph.mWidth / 2;
        for (int y = glyph.mY; y < glyph.mY + glyph.mHeight; ++y)
            rows += (fill.mSheet.mPixels[size_t(y) * size_t(fill.mSheet.mWidth) + size_t(x)] >> 24) >= 128;
        return rows;
    }
    return -1;
}

} // namespace

// Light hinting and emboldening downward make the thin bars of "E" two rows thick or more,
// so that no bar rests on a single row; spacing widens every advance and nothing else, word
// spacing the space's.
TEST(FontGenRoundTripTest, HintingEmboldeningAndSpacingShapeTheLetters)
{
    FontGen::FontGenOptions options = FillOnly15();
    options.mCharacters = {' ', 'E', 'I', 'x'};
    FontGen::GeneratedFont plain;
    std::string error;
    ASSERT_TRUE(FontGen::GenerateFont(options, plain, error)) << error;
    // Three bars of one row each across the middle column of the plain "E".
    EXPECT_EQ(InkRowsInMiddleColumn(plain, 'E'), 3);

    options.mHinting = FontGen::Hinting::Light;
    options.mEmboldenY = 32; // half a pixel
    options.mSpacing = 2;
    options.mWordSpacing = 3;
    FontGen::GeneratedFont bold;
    ASSERT_TRUE(FontGen::GenerateFont(options, bold, error)) << error;
    EXPECT_GE(InkRowsInMiddleColumn(bold, 'E'), 6);
    ASSERT_EQ(bold.mAdvances.size(), plain.mAdvances.size());
    for (size_t i = 0; i < plain.mAdvances.size(); ++i)
        EXPECT_EQ(bold.mAdvances[i], plain.mAdvances[i] + 2 + (bold.mCharacters[i] == ' ' ? 3 : 0))
            << bold.mCharacters[i];
}

namespace {

// A picture's ink: pixels of white text on black at least half bright.
struct Ink {
    int mWidth = 0;
    int mHeight = 0;
    std::vector<bool> mInk;
    // Pieces of ink, or the holes ink closes.
    int Regions(bool pieces) const { return FontGen::InkRegions(mInk, mWidth, mHeight, pieces); }
};

// A text drawn white on black, at 85 % by whole rows and columns (as the software screen
// stretches glyphs) with the drawing scaled about a point the given distance left of and
// above the text, or at full size.
Ink Drawn(ImageFont& font, const std::string& text, bool small, int placeX = 0, int placeY = 0)
{
    constexpr int kWidth = 80, kHeight = 50;
    MemoryImage picture;
    picture.Create(kWidth, kHeight);
    Graphics g(&picture);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, kWidth, kHeight);
    if (small)
        g.SetScale(0.85f, 0.85f, 0, 0);
    g.SetFastStretch(true);
    font.DrawStringEx(&g, 4 + placeX, 4 + placeY + font.GetAscent(), text, Color(255, 255, 255), nullptr, nullptr,
                      nullptr, false);
    Ink ink{kWidth, kHeight, {}};
    const uint32_t* bits = picture.GetBits();
    for (int i = 0; i < kWidth * kHeight; ++i)
        ink.mInk.push_back(((bits[i] >> 8) & 0xFF) >= 128);
    return ink;
}

} // namespace

// Kept at 85 %, a regular face at 15 pixels keeps every letter's pieces and holes when drawn
// by whole rows and columns, and every pair of letters stays apart wherever on the grid it
// falls; the font is as tall and its letters as wide as without, and most letters keep and
// leave out the same rows of the line. Without, letters lose their shape there and touch.
TEST(FontGenRoundTripTest, KeptAtAScaleLettersKeepTheirShapeAndStandApart)
{
    FontGen::FontGenOptions options = FillOnly15();
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    options.mCharacters.assign(letters.begin(), letters.end());
    RoundTrip plain(options);
    options.mKeepAtScale = 0.85;
    RoundTrip kept(options);
    EXPECT_EQ(kept.generated.mAscent, plain.generated.mAscent);
    EXPECT_EQ(kept.generated.mHeight, plain.generated.mHeight);
    EXPECT_EQ(kept.generated.mAscentPadding, plain.generated.mAscentPadding);
    EXPECT_EQ(kept.generated.mAdvances, plain.generated.mAdvances);

    // The letters that lose their shape at 85 %, and the pairs that touch there somewhere.
    auto broken = [&](ImageFont& font) {
        std::string shapes, pairs;
        for (char a : letters) {
            const std::string letter(1, a);
            const Ink full = Drawn(font, letter, false), small = Drawn(font, letter, true);
            if (small.Regions(true) != full.Regions(true) || small.Regions(false) != full.Regions(false))
                shapes += a;
            for (char b : letters)
                for (int place = 0; place < 20; ++place) {
                    const int apart = small.Regions(true) + Drawn(font, std::string(1, b), true).Regions(true);
                    if (Drawn(font, letter + b, true, place, place * 7 % 20).Regions(true) != apart) {
                        pairs += " " + letter + b;
                        break;
                    }
                }
        }
        return std::make_pair(shapes, pairs);
    };
    const auto [plainShapes, plainPairs] = broken(*plain.font);
    EXPECT_NE(plainShapes, "");
    EXPECT_NE(plainPairs, "");
    const auto [keptShapes, keptPairs] = broken(*kept.font);
    EXPECT_EQ(keptShapes, "") << "letters that lose their shape at 85 %";
    EXPECT_EQ(keptPairs, "") << "pairs of letters that touch at 85 %";

    // Most letters' pictures span one band of rows.
    std::map<std::pair<int, int>, int> bands;
    for (const FontGen::GeneratedGlyph& glyph : kept.generated.mLayers[0].mGlyphs)
        ++bands[{glyph.mOffsetY, glyph.mHeight}];
    int most = 0;
    for (const auto& [band, count] : bands)
        most = std::max(most, count);
    EXPECT_GE(most, int(letters.size()) * 3 / 4);
}
