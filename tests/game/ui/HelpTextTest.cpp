// The help book's small print as a player reads it. The book draws its rules and tips at
// 85 %, and the software screen draws that by keeping whole rows and columns of the glyphs
// and leaving the others out; a font whose strokes are one row thin loses them there
// ("Long" reads "I ong"). Here the texts are drawn with the book's own function through the
// widget manager onto the game's screen, in the game's font from the built data set, and
// set beside the same texts at full size.
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/ui/WindowHelp.h"
#include "tests/game/GameDataSet.h"
#include "tests/game/ui/ShippedDataTest.h"
#include "tests/game/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef ZORVA_DATA_FOLDER

using namespace Zorva;
using namespace UiTesting;

namespace {

// The texts the book draws at 85 %: the rules beside the demonstrations, and the tips.
std::vector<std::string> SmallTextKeys()
{
    std::vector<std::string> keys = {"hb_intro_rule_swap", "hb_intro_rule_group", "hb_intro_rule_chain"};
    for (int tip = 1; tip <= 9; ++tip)
        keys.push_back("hb_tips_text" + std::to_string(tip));
    return keys;
}

constexpr int kLineSpacing = 19; // the book's
constexpr int kInk = 128;        // a pixel of white text on black at least this bright is ink

// A widget the size of the screen that the widget manager draws with its own context.
class Sketch : public Widget {
public:
    std::function<void(Graphics*)> draw;
    Sketch() { Resize(0, 0, 800, 600); }
    void Draw(Graphics* g) override { draw(g); }
};

// The ink of a part of the screen.
class Ink {
public:
    Ink(const std::vector<uint32_t>& screen, const Rect& part) : mPart(part)
    {
        for (int y = part.mY; y < part.mY + part.mHeight; ++y)
            for (int x = part.mX; x < part.mX + part.mWidth; ++x) {
                const uint32_t p = screen[size_t(y) * 800 + size_t(x)];
                mInk.push_back(int(std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF})) >= kInk);
            }
    }
    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < mPart.mWidth && y < mPart.mHeight &&
               mInk[size_t(y) * size_t(mPart.mWidth) + size_t(x)];
    }
    // The strokes each column crosses (runs of ink down it), from the first column with ink
    // to the last.
    std::vector<int> StrokesByColumn() const { return Trimmed(Runs(mPart.mWidth, mPart.mHeight, true)); }
    // The strokes each row crosses, from the first row with ink to the last.
    std::vector<int> StrokesByRow() const { return Trimmed(Runs(mPart.mHeight, mPart.mWidth, false)); }
    // Pieces of ink apart from each other (touching at a corner joins them).
    int Pieces() const
    {
        std::vector<bool> seen(mInk.size(), false);
        int pieces = 0;
        for (int y = 0; y < mPart.mHeight; ++y)
            for (int x = 0; x < mPart.mWidth; ++x) {
                if (!At(x, y) || seen[Index(x, y)])
                    continue;
                ++pieces;
                std::vector<std::pair<int, int>> todo{{x, y}};
                seen[Index(x, y)] = true;
                while (!todo.empty()) {
                    const auto [cx, cy] = todo.back();
                    todo.pop_back();
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            if (At(cx + dx, cy + dy) && !seen[Index(cx + dx, cy + dy)]) {
                                seen[Index(cx + dx, cy + dy)] = true;
                                todo.push_back({cx + dx, cy + dy});
                            }
                }
            }
        return pieces;
    }

private:
    size_t Index(int x, int y) const { return size_t(y) * size_t(mPart.mWidth) + size_t(x); }
    std::vector<int> Runs(int lines, int length, bool columns) const
    {
        std::vector<int> runs;
        for (int line = 0; line < lines; ++line) {
            int count = 0;
            bool previous = false;
            for (int i = 0; i < length; ++i) {
                const bool ink = columns ? At(line, i) : At(i, line);
                count += ink && !previous;
                previous = ink;
            }
            runs.push_back(count);
        }
        return runs;
    }
    static std::vector<int> Trimmed(std::vector<int> runs)
    {
        while (!runs.empty() && runs.back() == 0)
            runs.pop_back();
        runs.erase(runs.begin(), std::find_if(runs.begin(), runs.end(), [](int n) { return n != 0; }));
        return runs;
    }

    Rect mPart;
    std::vector<bool> mInk;
};

// Whether the lines of a smaller drawing are lines of the full one, in order, each line of
// the full drawing left out at most where its neighbours are kept: what drawing by whole
// rows (or columns) at more than half size does to a letter that keeps all its strokes. A
// stroke one row thin that falls on a row left out takes a stroke away from the lines across
// it, and no such line is found in the full drawing.
bool KeptLineByLine(const std::vector<int>& small, const std::vector<int>& full)
{
    const int n = int(full.size());
    if (small.empty() || n == 0)
        return small.empty() && n == 0;
    std::set<int> reach; // where in the full drawing the small one's line may stand
    for (int i : {0, 1})
        if (i < n && full[size_t(i)] == small[0])
            reach.insert(i);
    for (size_t j = 1; j < small.size() && !reach.empty(); ++j) {
        std::set<int> next;
        for (int i : reach)
            for (int step : {1, 2})
                if (i + step < n && full[size_t(i + step)] == small[j])
                    next.insert(i + step);
        reach = next;
    }
    return !reach.empty() && *reach.rbegin() >= n - 2;
}

std::string Describe(const std::vector<int>& lines)
{
    std::ostringstream out;
    for (int n : lines)
        out << n;
    return out.str();
}

class HelpTextTest : public ShippedDataTest {
protected:
    DDImage* screen = nullptr;

    void SetUp() override
    {
        dataSet.Load(*app.mResourceManager, {"properties\\fonts_english.xml"}, {"Fonts"});
        ASSERT_TRUE(app.LoadProperties("properties\\english.xml", true, false));
        screen = GameDataSet::OpenScreen(app);
        ASSERT_NE(screen, nullptr);
        app.mWidgetManager->mImage = screen;
    }
    void TearDown() override { app.mWidgetManager->mImage = nullptr; }

    // The screen after the widget manager has drawn the function, white on black.
    std::vector<uint32_t> Drawn(const std::function<void(Graphics*)>& draw)
    {
        Graphics clear(screen);
        clear.SetColor(Color(0, 0, 0));
        clear.FillRect(0, 0, 800, 600);
        Sketch sketch;
        sketch.draw = [&](Graphics* g) {
            g->SetFont(GetFontById("FONT_HELP_LINE"));
            g->SetColor(Color(255, 255, 255));
            draw(g);
        };
        WidgetManager* manager = app.mWidgetManager;
        manager->AddWidget(&sketch);
        manager->MarkAllDirty();
        EXPECT_TRUE(manager->DrawScreen());
        manager->RemoveWidget(&sketch);
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        EXPECT_TRUE(app.CopyScreenPixels(pixels, width, height));
        EXPECT_EQ(width, 800);
        pixels.resize(800 * 600);
        return pixels;
    }
};

} // namespace

// Every letter of the small print, alone, at full size and at 85 %: each row and column of
// the small letter must cross as many strokes as a row or column of the full one, in order.
TEST_F(HelpTextTest, EveryLetterOfTheSmallPrintKeepsItsStrokes)
{
    ASSERT_NE(GetFontById("FONT_HELP_LINE"), nullptr);
    std::set<char> letters;
    for (const std::string& key : SmallTextKeys()) {
        const std::string text = GetLocalizedString(key);
        ASSERT_FALSE(text.empty()) << key;
        for (char c : text)
            if (c != ' ')
                letters.insert(c);
    }
    // A letter to a cell of 40 by 40: the full ones in the upper half, the small ones below.
    const std::vector<char> order(letters.begin(), letters.end());
    constexpr int kCell = 40, kPerRow = 20;
    auto cell = [&](size_t i, int half) {
        return Rect(int(i % kPerRow) * kCell, half * 300 + int(i / kPerRow) * kCell, kCell, kCell);
    };
    const std::vector<uint32_t> pixels = Drawn([&](Graphics* g) {
        for (size_t i = 0; i < order.size(); ++i) {
            const std::string letter(1, order[i]);
            const Rect full = cell(i, 0), small = cell(i, 1);
            DrawShadowText(g, Rect(full.mX + 8, full.mY + 4, 30, 1), letter, kLineSpacing);
            DrawShadowTextScaled(g, Rect(small.mX + 8, small.mY + 4, 30, 30), letter, kLineSpacing);
        }
    });
    std::string broken;
    for (size_t i = 0; i < order.size(); ++i) {
        const Ink full(pixels, cell(i, 0)), small(pixels, cell(i, 1));
        const bool columns = KeptLineByLine(small.StrokesByColumn(), full.StrokesByColumn());
        const bool rows = KeptLineByLine(small.StrokesByRow(), full.StrokesByRow());
        EXPECT_TRUE(columns) << "'" << order[i] << "' loses a stroke across its columns: "
                             << Describe(full.StrokesByColumn()) << " at full size, "
                             << Describe(small.StrokesByColumn()) << " at 85 %";
        EXPECT_TRUE(rows) << "'" << order[i] << "' loses a stroke across its rows: "
                          << Describe(full.StrokesByRow()) << " at full size, " << Describe(small.StrokesByRow())
                          << " at 85 %";
        if (!columns || !rows)
            broken += order[i];
    }
    EXPECT_EQ(broken, "") << "letters that lose a stroke at 85 %";
}

// Every word of the small print, at full size and at 85 %: the small word holds its
// letters apart as the full one does ("corner" must not read "comer") and breaks no letter
// in two.
TEST_F(HelpTextTest, EveryWordOfTheSmallPrintKeepsItsLettersApart)
{
    std::vector<std::string> words;
    for (const std::string& key : SmallTextKeys()) {
        std::istringstream text(GetLocalizedString(key));
        for (std::string word; text >> word;)
            words.push_back(word);
    }
    ASSERT_GT(words.size(), 50u);
    // Ten words to a screen: a band of 30 rows each, full size above, 85 % below.
    for (size_t first = 0; first < words.size(); first += 10) {
        const size_t count = std::min<size_t>(10, words.size() - first);
        auto band = [](size_t i, int half) { return Rect(0, half * 300 + int(i) * 30, 800, 30); };
        const std::vector<uint32_t> pixels = Drawn([&](Graphics* g) {
            for (size_t i = 0; i < count; ++i) {
                const Rect full = band(i, 0), small = band(i, 1);
                DrawShadowText(g, Rect(8, full.mY + 4, 780, 1), words[first + i], kLineSpacing);
                DrawShadowTextScaled(g, Rect(8, small.mY + 4, 660, 30), words[first + i], kLineSpacing);
            }
        });
        for (size_t i = 0; i < count; ++i) {
            const int full = Ink(pixels, band(i, 0)).Pieces();
            const int small = Ink(pixels, band(i, 1)).Pieces();
            EXPECT_GT(full, 0) << words[first + i];
            EXPECT_EQ(small, full) << "\"" << words[first + i] << "\" at 85 % is in " << small
                                   << " pieces of ink, at full size in " << full;
        }
    }
}

#endif // ZORVA_DATA_FOLDER
