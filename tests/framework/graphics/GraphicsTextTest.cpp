#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "tests/framework/graphics/RecordingImage.h"

#include <gtest/gtest.h>

using namespace Zorva;

namespace {

struct TextDraw {
    int x;
    int y;
    std::string text;
    uint32_t color;
    bool operator==(const TextDraw&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TextDraw& d)
{
    return out << "\"" << d.text << "\" at " << d.x << "," << d.y << " colour " << std::hex << d.color << std::dec;
}

// Every character is 10 pixels wide except 'i' (1); ascent 8 with 2 of padding, height 12,
// lines 15 apart. Records what it is asked to draw (empty texts draw nothing).
class FixedFont : public Font {
public:
    explicit FixedFont(int lineSpacingOffset = 3)
    {
        mAscent = 8;
        mAscentPadding = 2;
        mHeight = 12;
        mLineSpacingOffset = lineSpacingOffset;
    }
    int StringWidth(const std::string& text) override
    {
        int width = 0;
        for (char ch : text)
            width += ch == 'i' ? 1 : 10;
        return width;
    }
    void DrawString(Graphics*, int x, int y, const std::string& text, const Color& color, const Rect&) override
    {
        if (!text.empty())
            mDraws.push_back({x, y, text, color.ToInt()});
    }
    void DrawStringF(Graphics* g, int x, int y, const std::string& text, const Color& color,
                     const Rect& clip) override
    {
        ++mFloatDraws;
        DrawString(g, x, y, text, color, clip);
    }

    std::vector<TextDraw> Take()
    {
        std::vector<TextDraw> draws;
        draws.swap(mDraws);
        return draws;
    }

    std::vector<TextDraw> mDraws;
    int mFloatDraws = 0;
};

class GraphicsText : public testing::Test {
protected:
    GraphicsText() : mTarget(200, 300), mGraphics(&mTarget) { mGraphics.SetFont(&mFont); }

    GraphicsTesting::RecordingImage mTarget;
    FixedFont mFont;
    Graphics mGraphics;
};

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;

} // namespace

TEST_F(GraphicsText, PlainStringsGoToTheFont)
{
    mGraphics.SetColor(1, 2, 3);
    mGraphics.DrawString("hello", 4, 5);
    mGraphics.DrawString("float", 6, 7, true);
    EXPECT_EQ(mFont.Take(), (std::vector<TextDraw>{{4, 5, "hello", 0xFF010203}, {6, 7, "float", 0xFF010203}}));
    EXPECT_EQ(mFont.mFloatDraws, 1);
    EXPECT_EQ(mGraphics.StringWidth("abi"), 21);

    Graphics noFont(&mTarget);
    noFont.DrawString("x", 0, 0);
    EXPECT_EQ(noFont.StringWidth("abc"), 0);
    EXPECT_EQ(noFont.DrawMarkupString("abc", 0, 0, 0, -1), 0);
    EXPECT_EQ(noFont.DrawStringWrapped(Rect(0, 0, 50, 50), "abc"), 0);
}

TEST_F(GraphicsText, MarkupTable)
{
    struct Case {
        std::string text;
        int previousColor;
        std::vector<TextDraw> draws;
        int width;
        uint32_t colorAfter;
    };
    const Case cases[] = {
        {"ab^FF0000^cd", -1, {{0, 20, "ab", kBlack}, {20, 20, "cd", kRed}}, 40, kRed},
        {"a^^b", -1, {{0, 20, "a^b", kBlack}}, 30, kBlack},
        // Foreign characters count as 0; the eighth character is skipped whatever it is.
        {"^12zz34Xx", -1, {{0, 20, "x", 0xFF120034}}, 10, 0xFF120034},
        // Fewer than 8 characters from the caret on: the rest is neither drawn nor measured.
        {"ab^123456", -1, {{0, 20, "ab", kBlack}}, 20, kBlack},
        {"ab^1234", -1, {{0, 20, "ab", kBlack}}, 20, kBlack},
        {"^FF0000^a^oldclr^b", -1, {{0, 20, "a", kRed}, {10, 20, "b", kBlack}}, 20, kBlack},
        {"^oldclr^a", 0x00ABCDEF, {{0, 20, "a", 0xFFABCDEF}}, 10, 0xFFABCDEF},
        {"^FF0000^^oxxxxx^a", -1, {{0, 20, "a", kBlack}}, 10, kBlack},
        {"^ff8000^ab", -1, {{0, 20, "ab", 0xFFFF8000}}, 20, 0xFFFF8000},
    };
    for (const Case& c : cases) {
        mGraphics.SetColor(0, 0, 0);
        int width = mGraphics.DrawMarkupString(c.text, 0, 20, 0, -1, true, 0, -1, c.previousColor);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(mFont.Take(), c.draws) << c.text;
        EXPECT_EQ(mGraphics.GetColor().ToInt(), c.colorAfter) << c.text;
        // Measuring gives the same width and changes no colour.
        mGraphics.SetColor(0, 0, 0);
        EXPECT_EQ(mGraphics.DrawMarkupString(c.text, 0, 20, 0, -1, false, 0, -1, c.previousColor), c.width);
        EXPECT_TRUE(mFont.Take().empty());
        EXPECT_EQ(mGraphics.GetColor().ToInt(), kBlack);
    }
}

TEST_F(GraphicsText, MarkersNeverChangeTheAlpha)
{
    mGraphics.SetColor(0, 0, 0, 100);
    mGraphics.DrawMarkupString("^00FF00^a", 0, 0, 0, -1);
    EXPECT_EQ(mGraphics.GetColor(), Color(0, 255, 0, 100));
}

TEST_F(GraphicsText, MarkupOffPrintsCarets)
{
    mGraphics.mColorMarkup = false;
    EXPECT_EQ(mGraphics.DrawMarkupString("a^FF0000^b", 0, 0, 0, -1), 100);
    EXPECT_EQ(mFont.Take(), (std::vector<TextDraw>{{0, 0, "a^FF0000^b", kBlack}}));
    EXPECT_EQ(mGraphics.DrawStringWrapped(Rect(0, 0, 50, 100), "a^^b"), 6 + 4);
    EXPECT_EQ(mFont.Take(), (std::vector<TextDraw>{{0, 6, "a^^b", kBlack}}));
}

TEST_F(GraphicsText, JustificationAndParts)
{
    mGraphics.DrawMarkupString("aaai", 5, 0, 100, 0);
    mGraphics.DrawMarkupString("aaai", 5, 0, 100, 1);
    mGraphics.DrawMarkupString("^FF0000^aaai", 5, 0, 100, 0);
    mGraphics.DrawMarkupString("aaai", 5, 0, -1, 0); // width -1 centres on x
    EXPECT_EQ(mFont.Take(), (std::vector<TextDraw>{{39, 0, "aaai", kBlack},
                                                   {74, 0, "aaai", kBlack},
                                                   {39, 0, "aaai", kRed},
                                                   {-11, 0, "aaai", kRed}}));

    mGraphics.SetColor(0, 0, 0);
    EXPECT_EQ(mGraphics.DrawMarkupString("abcdef", 0, 0, 0, -1, true, 2, 3), 30);
    EXPECT_EQ(mGraphics.DrawMarkupString("abcdef", 0, 0, 0, -1, true, 4, 10), 20);
    EXPECT_EQ(mFont.Take(), (std::vector<TextDraw>{{0, 0, "cde", kBlack}, {0, 0, "ef", kBlack}}));
}

TEST_F(GraphicsText, WrapsAtBlanks)
{
    int widest = -1;
    // First baseline at the top plus ascent minus padding (100 + 8 - 2), then every 15.
    int height = mGraphics.DrawStringWrapped(Rect(10, 100, 50, 100), "aaa bbb ccc", -1, -1, &widest);
    EXPECT_EQ(mFont.Take(), (std::vector<TextDraw>{{10, 106, "aaa", kBlack},
                                                   {10, 121, "bbb", kBlack},
                                                   {10, 136, "ccc", kBlack}}));
    EXPECT_EQ(height, 6 + 2 * 15 + 4);
    // A line broken at a blank counts the character that overflowed.
    EXPECT_EQ(widest, 60);
    EXPECT_EQ(mGraphics.GetWrappedHeight(50, "aaa bbb ccc", -1, &widest), height);
    EXPECT_EQ(widest, 60);
}

TEST_F(GraphicsText, WrapTable)
{
    struct Case {
        std::string text;
        int width;
        std::vector<std::string> lines;
        int height;
    };
    const Case cases[] = {
        // A newline keeps the blanks that follow it; '|' and wrapped blanks drop them.
        {"aa\n  bb", 50, {"aa", "  bb"}, 6 + 15 + 4},
        {"aa|  bb", 50, {"aa", "bb"}, 6 + 15 + 4},
        {"aa   bb cc", 50, {"aa  ", "bb cc"}, 6 + 15 + 4},
        // A word wider than the rectangle is cut between characters.
        {"abcdefgh", 30, {"abc", "def", "gh"}, 6 + 2 * 15 + 4},
        // A character wider than the rectangle still gets a line of its own.
        {"ab", 5, {"a", "b"}, 6 + 15 + 4},
        // A text ending in a newline is one line higher.
        {"aa", 50, {"aa"}, 6 + 4},
        {"aa\n", 50, {"aa"}, 6 + 15 + 4},
        {"a\n\nb", 50, {"a", "b"}, 6 + 2 * 15 + 4},
        // Markers have no width; two carets are one.
        {"^FF0000^aaaaa", 50, {"aaaaa"}, 6 + 4},
        {"a^^b", 30, {"a^b"}, 6 + 4},
        {"", 50, {}, 6 - 15 + 4},
    };
    for (const Case& c : cases) {
        int height = mGraphics.DrawStringWrapped(Rect(0, 0, c.width, 300), c.text);
        std::vector<std::string> lines;
        for (const TextDraw& d : mFont.Take())
            lines.push_back(d.text);
        EXPECT_EQ(lines, c.lines) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
        EXPECT_EQ(mGraphics.GetWrappedHeight(c.width, c.text), c.height) << c.text;
        mFont.Take(); // what measuring drew went to a context without a target
    }
}

TEST_F(GraphicsText, EmptyTextIsMinusThePaddingWhenSpacingEqualsHeight)
{
    FixedFont tight(0);
    mGraphics.SetFont(&tight);
    EXPECT_EQ(mGraphics.DrawStringWrapped(Rect(0, 0, 50, 50), ""), -2);
}

TEST_F(GraphicsText, LinesOutsideTheClipCountButAreNotDrawn)
{
    mGraphics.SetClipRect(0, 0, 200, 100);
    int height = mGraphics.DrawStringWrapped(Rect(0, 94, 50, 100), "aaa bbb ccc ddd eee");
    // Baselines 100, 115, 130, 145, 160: a line is drawn while its baseline is below the
    // clip's bottom plus one line spacing; the last line is always drawn.
    EXPECT_EQ(mFont.Take(), (std::vector<TextDraw>{{0, 100, "aaa", kBlack}, {0, 160, "eee", kBlack}}));
    EXPECT_EQ(height, 6 + 4 * 15 + 4);
}

TEST_F(GraphicsText, IndentationAndWidthsOut)
{
    int widest = 0;
    int lineWidth = 20;
    mGraphics.DrawStringWrapped(Rect(10, 0, 50, 100), "aaa bbi", -1, -1, &widest, -1, &lineWidth);
    EXPECT_EQ(mFont.Take(), (std::vector<TextDraw>{{30, 6, "aaa", kBlack}, {10, 21, "bbi", kBlack}}));
    EXPECT_EQ(widest, 80);
    EXPECT_EQ(lineWidth, 21);

    lineWidth = 99;
    mGraphics.DrawStringWrapped(Rect(0, 0, 50, 100), "aa\n", -1, -1, nullptr, -1, &lineWidth);
    EXPECT_EQ(lineWidth, 0);

    // The overall length limits what is drawn.
    mFont.Take();
    mGraphics.DrawStringWrapped(Rect(0, 0, 50, 100), "aaa bbb ccc", -1, 1, nullptr, 5);
    EXPECT_EQ(mFont.Take(), (std::vector<TextDraw>{{20, 6, "aaa", kBlack}, {40, 21, "b", kBlack}}));
}

TEST_F(GraphicsText, ColourIsRestoredAfterWrappedMarkup)
{
    mGraphics.SetAlphaFactor(0.5f);
    mGraphics.SetColor(10, 20, 30, 255);
    const Color before = mGraphics.GetColor();
    mGraphics.DrawStringWrapped(Rect(0, 0, 50, 100), "a^FF0000^bc ^oldclr^d ^00FF00^ee");
    EXPECT_EQ(mGraphics.GetColor(), before);
    std::vector<TextDraw> draws = mFont.Take();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[1].color, 0x7FFF0000u);
    // ^oldclr^ returns to the colour the call began with.
    EXPECT_EQ(draws[2].color, 0x7F0A141Eu);

    // An opaque white context is never mistaken for "the current colour".
    mGraphics.SetAlphaFactor(1.0f);
    mGraphics.SetColor(Color::White);
    mGraphics.DrawStringWrapped(Rect(0, 0, 200, 100), "^FF0000^a^oldclr^b");
    draws = mFont.Take();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].color, 0xFFFFFFFFu);
}
