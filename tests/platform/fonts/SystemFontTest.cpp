/*
 * Tests SystemFont, which maps face names to DejaVu files, measures text, and renders it as
 * one-byte coverage into a caller's buffer. It also tests face substitution and the screen
 * resolution setting. Coverage is a row-major byte grid. Render sizes it to the measured text plus
 * two pixels on each side, and draws with the pen at the left margin and the baseline at the top
 * margin plus the ascent, so any ink in the margins means drawing outside the text box. Checks
 * count fully or partly covered pixels instead of comparing exact bitmaps.
 */
#include "platform/fonts/SystemFont.h"

#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using Platform::SystemFont;

namespace {

std::string FileName(const std::string& path)
{
    // With no '/', npos + 1 wraps to 0 and the whole string is returned.
    return path.substr(path.find_last_of('/') + 1);
}

struct Coverage {
    int width;
    int height;
    std::vector<uint8_t> bytes;

    Coverage(int w, int h) : width(w), height(h), bytes(size_t(w) * size_t(h), 0) {}
    uint8_t At(int x, int y) const { return bytes[size_t(y) * width + x]; }
    // Both bounds are inclusive, so (255, 255) counts fully covered pixels only.
    int Count(uint8_t low, uint8_t high) const
    {
        return int(std::count_if(bytes.begin(), bytes.end(), [&](uint8_t b) { return b >= low && b <= high; }));
    }
    int RowSum(int y) const
    {
        int sum = 0;
        for (int x = 0; x < width; ++x)
            sum += At(x, y);
        return sum;
    }
};

Coverage Render(SystemFont& font, const std::string& text)
{
    Coverage c(font.MeasureText(text) + 4, font.Height() + 4);
    // The baseline lies at 2 + Ascent, leaving exactly the top margin above the tallest ink.
    font.RenderText(text, 2, 2 + font.Ascent(), c.bytes.data(), c.width, c.height, c.width);
    return c;
}

TEST(SystemFontTest, WindowsFacesMapToDejaVu)
{
    const struct {
        const char* face;
        const char* family;
        const char* file;
    } cases[] = {
        {"Arial", "DejaVu Sans", "DejaVuSans.ttf"},
        {"arial unicode ms", "DejaVu Sans", "DejaVuSans.ttf"},
        {"Tahoma", "DejaVu Sans", "DejaVuSans.ttf"},
        {"Courier New", "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
        {"DejaVu Sans Mono", "DejaVu Sans Mono", "DejaVuSansMono.ttf"},
    };
    for (const auto& c : cases) {
        // Matching ignores case, as "arial unicode ms" shows. FaceName keeps the requested name,
        // not the substitute, and an unmapped face such as "Verdana" comes back unchanged.
        EXPECT_EQ(Platform::SubstituteFontFace(c.face), c.family) << c.face;
        auto font = SystemFont::Create(c.face, 16, false, false, false);
        ASSERT_NE(font, nullptr) << c.face;
        EXPECT_EQ(FileName(font->FilePath()), c.file) << c.face;
        EXPECT_EQ(font->FaceName(), c.face);
    }
    EXPECT_EQ(Platform::SubstituteFontFace("Verdana"), "Verdana");
    auto bold = SystemFont::Create("Arial", 16, true, false, false);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(FileName(bold->FilePath()), "DejaVuSans-Bold.ttf");
}

TEST(SystemFontTest, MetricsFollowThePixelHeight)
{
    auto small = SystemFont::Create("Arial", 16, false, false, false);
    auto large = SystemFont::Create("Arial", 32, false, false, false);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(small->PixelHeight(), 16);
    // DejaVu Sans reaches 0.93 em above and 0.24 em below the baseline.
    EXPECT_NEAR(small->Ascent(), 15, 1);
    EXPECT_NEAR(small->Descent(), 4, 1);
    EXPECT_EQ(small->Height(), small->Ascent() + small->Descent());
    EXPECT_NEAR(large->Height(), 2 * small->Height(), 2);
    EXPECT_NEAR(large->MeasureText("Hello"), 2 * small->MeasureText("Hello"), 3);
}

TEST(SystemFontTest, MeasuresTheWidestLine)
{
    auto font = SystemFont::Create("Courier New", 16, false, false, false);
    ASSERT_NE(font, nullptr);
    int advance = font->MeasureText("M");
    EXPECT_GT(advance, 5);
    // In this monospaced face every character takes one M advance. "\n", "\r\n" and a lone "\r"
    // all end a line, so "cdef" (4) and "abcde" (5) are the widest lines.
    EXPECT_EQ(font->MeasureText("iiii"), 4 * advance); // monospaced
    EXPECT_EQ(font->MeasureText(""), 0);
    EXPECT_EQ(font->MeasureText("ab\ncdef\r\nxyz"), 4 * advance);
    EXPECT_EQ(font->MeasureText("abcde\rx"), 5 * advance);
    EXPECT_EQ(font->MeasureText("\r\n\n"), 0);
    EXPECT_EQ(font->MeasureText("a\tb"), 2 * advance); // control characters take no room
}

TEST(SystemFontTest, RendersAntiAliasedCoverage)
{
    auto font = SystemFont::Create("Arial", 16, false, false, false);
    ASSERT_NE(font, nullptr);
    Coverage text = Render(*font, "Quick brown fox");
    // Value 255 means full coverage, and 1 to 254 means partial coverage at glyph edges.
    EXPECT_GT(text.Count(255, 255), 20);
    EXPECT_GT(text.Count(1, 254), 20); // edges are partly covered
    // Nothing above the top of the line or left of the pen.
    EXPECT_EQ(text.RowSum(0), 0);
    for (int y = 0; y < text.height; ++y)
        EXPECT_EQ(text.At(0, y), 0);

    // The single byte 0x80 must still produce at least six strongly covered pixels.
    Coverage euro = Render(*font, "\x80");
    EXPECT_GT(euro.Count(128, 255), 5);

    // Bitmaps are cut at their edges.
    std::vector<uint8_t> tiny(4 * 3, 0);
    // The pen starts five pixels left of a 4-by-3 buffer, so glyphs cross its left, top and bottom
    // edges; the test needs the call to return without failing.
    font->RenderText("WWW", -5, 8, tiny.data(), 4, 3, 4);
}

TEST(SystemFontTest, BoldItalicAndUnderline)
{
    auto plain = SystemFont::Create("Arial", 20, false, false, false);
    auto bold = SystemFont::Create("Arial", 20, true, false, false);
    auto italic = SystemFont::Create("Arial", 20, false, true, false);
    auto underline = SystemFont::Create("Arial", 20, false, false, true);
    ASSERT_TRUE(plain && bold && italic && underline);
    // Bold is both wider and has more strongly covered pixels than plain.
    EXPECT_GT(bold->MeasureText("Hello"), plain->MeasureText("Hello"));
    Coverage plainText = Render(*plain, "lll");
    Coverage boldText = Render(*bold, "lll");
    EXPECT_GT(boldText.Count(128, 255), plainText.Count(128, 255));

    // An italic l leans right: its top lies further right than its foot.
    Coverage slanted = Render(*italic, "l");
    auto firstInked = [&](const Coverage& c, int y) {
        for (int x = 0; x < c.width; ++x)
            if (c.At(x, y) >= 128)
                return x;
        return -1;
    };
    // The top row is 12 rows above the baseline, and the foot is the row just above it.
    int top = 2 + italic->Ascent() - 12;
    int foot = 2 + italic->Ascent() - 1;
    EXPECT_GT(firstInked(slanted, top), firstInked(slanted, foot));

    // The underline runs below the baseline under the whole text, spaces included.
    Coverage lined = Render(*underline, "a  b");
    Coverage unlined = Render(*plain, "a  b");
    int baseline = 2 + underline->Ascent();
    int best = 0;
    // In the rows below the baseline, the underlined render must gain full coverage across all but
    // two pixels of the text width, including under the two spaces.
    for (int y = baseline; y < lined.height; ++y)
        best = std::max(best, lined.RowSum(y) - unlined.RowSum(y));
    EXPECT_GE(best, 255 * (underline->MeasureText("a  b") - 2));
}

TEST(SystemFontTest, ScreenResolution)
{
    // The default is 96, and setting 0 brings it back to 96.
    EXPECT_EQ(Platform::ScreenDotsPerInch(), 96);
    auto resolution = TestSupport::ScopedSetting::Keep(Platform::ScreenDotsPerInch, Platform::SetScreenDotsPerInch);
    Platform::SetScreenDotsPerInch(120);
    EXPECT_EQ(Platform::ScreenDotsPerInch(), 120);
    Platform::SetScreenDotsPerInch(0);
    EXPECT_EQ(Platform::ScreenDotsPerInch(), 96);
}

TEST(SystemFontTest, UnknownFacesStillDraw)
{
    auto font = SystemFont::Create("No Such Face At All", 16, false, false, false);
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->MeasureText("Hello"), 0);
    // Pixel heights are limited to at most 2048, a negative request gives 1, and an unknown face
    // still yields a font that measures text.
    auto huge = SystemFont::Create("Arial", 1 << 30, false, false, false);
    ASSERT_NE(huge, nullptr);
    EXPECT_LE(huge->PixelHeight(), 2048);
    auto none = SystemFont::Create("Arial", -3, false, false, false);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->PixelHeight(), 1);
}

} // namespace
