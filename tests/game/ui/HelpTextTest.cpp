// The texts in the help book's font as a player reads them. The book draws its rules and
// tips at 85 %, and the software screen draws that by keeping whole rows and columns of the
// glyphs and leaving the others out; a font whose strokes are one row thin loses them there
// ("Long" reads "I ong"). The same font draws the book's introduction and credits and the
// story's captions at full size, where every letter must keep the shape of its face ("i"
// must not read "l"). Here the texts are drawn with the book's own functions through the
// widget manager onto the game's screen, in the game's font from the built data set, and
// set beside the face the font is made from, drawn four times as large.
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/ui/WindowHelp.h"
#include "tests/game/GameDataSet.h"
#include "tests/game/ui/ShippedDataTest.h"
#include "tests/game/ui/UiTestSupport.h"
#include "tools/fontgen/FontGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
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

// Every text drawn in the help book's font: the small print, the introduction, the credited
// people and the site line, and the story's captions.
std::vector<std::string> HelpFontTextKeys()
{
    std::vector<std::string> keys = SmallTextKeys();
    for (const char* key : {"hb_intro_text1", "hb_talvenor_site", "hb_credits_leader_1", "hb_credits_graphics_1",
                            "hb_credits_graphics_2", "hb_credits_graphics_3", "hb_credits_music_1"})
        keys.push_back(key);
    for (int slide = 1; slide <= 6; ++slide)
        keys.push_back("story_text" + std::to_string(slide));
    return keys;
}

std::vector<std::string> WordsOf(const std::vector<std::string>& keys)
{
    std::vector<std::string> words;
    for (const std::string& key : keys) {
        std::istringstream text(GetLocalizedString(key));
        for (std::string word; text >> word;)
            words.push_back(word);
    }
    return words;
}

std::set<char> LettersOf(const std::vector<std::string>& keys)
{
    std::set<char> letters;
    for (const std::string& word : WordsOf(keys))
        letters.insert(word.begin(), word.end());
    return letters;
}

constexpr int kLineSpacing = 19; // the book's
constexpr int kInk = 128;        // a pixel of white text on black at least this bright is ink
constexpr int kClear = 64;       // and one darker than this is clear of ink
// The small print is drawn scaled about a point; a text placed this many pixels on (or any
// multiple of it) stands on the same pixel grid again.
constexpr int kSmallPeriod = 20;

// A widget the size of the screen that the widget manager draws with its own context.
class Sketch : public Widget {
public:
    std::function<void(Graphics*)> draw;
    Sketch() { Resize(0, 0, 800, 600); }
    void Draw(Graphics* g) override { draw(g); }
};

// The ink of a grid of levels (0 to 255) at a threshold.
class Ink {
public:
    Ink(const std::vector<int>& levels, int width, int height, int threshold = kInk) : mWidth(width), mHeight(height)
    {
        for (int level : levels)
            mInk.push_back(level >= threshold);
    }
    // A part of the screen, the brightest channel of each pixel its level.
    static Ink Of(const std::vector<uint32_t>& screen, const Rect& part, int threshold = kInk)
    {
        std::vector<int> levels;
        for (int y = part.mY; y < part.mY + part.mHeight; ++y)
            for (int x = part.mX; x < part.mX + part.mWidth; ++x) {
                const uint32_t p = screen[size_t(y) * 800 + size_t(x)];
                levels.push_back(int(std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF})));
            }
        return Ink(levels, part.mWidth, part.mHeight, threshold);
    }
    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < mWidth && y < mHeight && mInk[Index(x, y)];
    }
    // The strokes each column crosses (runs of ink down it), from the first column with ink
    // to the last.
    std::vector<int> StrokesByColumn() const { return Trimmed(Runs(mWidth, mHeight, true)); }
    // The strokes each row crosses, from the first row with ink to the last.
    std::vector<int> StrokesByRow() const { return Trimmed(Runs(mHeight, mWidth, false)); }
    // Pieces of ink apart from each other (touching at a corner joins them).
    int Pieces() const { return FontGen::InkRegions(mInk, mWidth, mHeight, true); }
    // Clear regions that ink closes all round.
    int Holes() const { return FontGen::InkRegions(mInk, mWidth, mHeight, false); }
    // The clear columns one after another from a column on.
    int ClearColumnsFrom(int x) const
    {
        const std::vector<int> runs = Runs(mWidth, mHeight, true);
        int clear = 0;
        while (x + clear < mWidth && runs[size_t(x + clear)] == 0)
            ++clear;
        return clear;
    }
    // The first and the last column holding ink; -1 for both without any.
    std::pair<int, int> Columns() const
    {
        const std::vector<int> runs = Runs(mWidth, mHeight, true);
        const auto first = std::find_if(runs.begin(), runs.end(), [](int n) { return n != 0; });
        if (first == runs.end())
            return {-1, -1};
        const auto last = std::find_if(runs.rbegin(), runs.rend(), [](int n) { return n != 0; });
        return {int(first - runs.begin()), int(runs.rend() - last) - 1};
    }

private:
    size_t Index(int x, int y) const { return size_t(y) * size_t(mWidth) + size_t(x); }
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

    int mWidth;
    int mHeight;
    std::vector<bool> mInk;
};

// The shape of a letter as the eye takes it: its pieces of ink, those with clear pixels
// between them (a gap that is not clear of ink joins them), and the holes they close.
struct Shape {
    int pieces = 0;
    int clearPieces = 0;
    int holes = 0;
    bool operator==(const Shape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shape& shape)
{
    return out << shape.pieces << " pieces (" << shape.clearPieces << " clear apart) and " << shape.holes
               << " holes";
}

Shape ShapeOf(const std::function<Ink(int threshold)>& ink)
{
    const Ink strong = ink(kInk);
    return Shape{strong.Pieces(), ink(kClear).Pieces(), strong.Holes()};
}

// The help font's letters as its face draws them four times as large and unchanged: the
// shapes the font must keep. The face and the size are those the data set's font list gives
// the font.
std::map<char, Shape> FaceShapes(const std::set<char>& letters)
{
    std::ifstream list(ZORVA_DATA_SOURCE "/fonts/fonts.txt");
    std::string face;
    int size = 0;
    for (std::string line; std::getline(list, line) && size == 0;) {
        std::istringstream words(line);
        std::string name;
        if (words >> name && name == "help_line")
            words >> face >> size;
    }
    EXPECT_GT(size, 0) << "no help_line in the font list";
    FontGen::FontGenOptions options;
    options.mFontFile = std::string(ZORVA_FONT_FACES) + "/" + face;
    options.mPixelSize = 4 * size;
    options.mName = "reference";
    options.mCharacters.assign(letters.begin(), letters.end());
    FontGen::GeneratedFont font;
    std::string error;
    EXPECT_TRUE(FontGen::GenerateFont(options, font, error)) << error;
    std::map<char, Shape> shapes;
    if (font.mLayers.empty())
        return shapes;
    const FontGen::GeneratedLayer& fill = font.mLayers[0];
    for (const FontGen::GeneratedGlyph& glyph : fill.mGlyphs) {
        std::vector<int> levels;
        for (int y = glyph.mY; y < glyph.mY + glyph.mHeight; ++y)
            for (int x = glyph.mX; x < glyph.mX + glyph.mWidth; ++x)
                levels.push_back(int(fill.mSheet.mPixels[size_t(y) * size_t(fill.mSheet.mWidth) + size_t(x)] >> 24));
        shapes[char(glyph.mCharacter)] =
            ShapeOf([&](int threshold) { return Ink(levels, glyph.mWidth, glyph.mHeight, threshold); });
    }
    return shapes;
}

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

// A letter to a cell of 40 by 40: the full ones in the upper half of the screen, the small
// ones below.
Rect LetterCell(size_t i, bool small)
{
    constexpr int kCell = 40, kPerRow = 20;
    return Rect(int(i % kPerRow) * kCell, (small ? 300 : 0) + int(i / kPerRow) * kCell, kCell, kCell);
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
        ASSERT_NE(GetFontById("FONT_HELP_LINE"), nullptr);
    }
    void TearDown() override { app.mWidgetManager->mImage = nullptr; }

    // The screen with every letter drawn alone in its cell, at full size and at 85 %.
    std::vector<uint32_t> DrawnLetters(const std::vector<char>& order)
    {
        return Drawn([&](Graphics* g) {
            for (size_t i = 0; i < order.size(); ++i) {
                const std::string letter(1, order[i]);
                const Rect full = LetterCell(i, false), small = LetterCell(i, true);
                DrawShadowText(g, Rect(full.mX + 8, full.mY + 4, 30, 1), letter, kLineSpacing);
                DrawShadowTextScaled(g, Rect(small.mX + 8, small.mY + 4, 30, 30), letter, kLineSpacing);
            }
        });
    }

    // The pieces of ink of each letter drawn alone, at full size and at 85 %.
    std::map<char, std::pair<int, int>> LetterPieces(const std::set<char>& letters)
    {
        const std::vector<char> order(letters.begin(), letters.end());
        const std::vector<uint32_t> pixels = DrawnLetters(order);
        std::map<char, std::pair<int, int>> pieces;
        for (size_t i = 0; i < order.size(); ++i)
            pieces[order[i]] = {Ink::Of(pixels, LetterCell(i, false)).Pieces(),
                                Ink::Of(pixels, LetterCell(i, true)).Pieces()};
        return pieces;
    }

    // Draws items a screenful at a time, each screen again at every place on the small
    // print's grid, and checks each item on each: draw and check take the item, its slot on
    // the screen and the place.
    void AtEveryPlace(size_t items, size_t perScreen, const std::function<void(Graphics*, size_t, size_t, int)>& draw,
                      const std::function<void(const std::vector<uint32_t>&, size_t, size_t, int)>& check)
    {
        for (size_t first = 0; first < items; first += perScreen) {
            const size_t count = std::min(perScreen, items - first);
            for (int place = 0; place < kSmallPeriod; ++place) {
                const std::vector<uint32_t> pixels = Drawn([&](Graphics* g) {
                    for (size_t slot = 0; slot < count; ++slot)
                        draw(g, first + slot, slot, place);
                });
                for (size_t slot = 0; slot < count; ++slot)
                    check(pixels, first + slot, slot, place);
            }
        }
    }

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

// Draws a text at 85 % as the tips page does: the drawing scaled about a point, the text
// placed a shift right of it and down (in the unscaled drawing), so that its letters fall
// where that shift puts them on the screen's grid.
void DrawSmallAt(Graphics* g, int x, int y, int shiftX, int shiftY, const std::string& text)
{
    g->PushState();
    g->SetScale(0.85f, 0.85f, float(x), float(y));
    DrawShadowText(g, Rect(x + shiftX, y + shiftY, 900, 1), text, kLineSpacing);
    g->PopState();
}

} // namespace

// Every letter of every text in the help font, alone: at full size, and at 85 % for the
// small print, it must keep the shape its face has drawn large: as many pieces, a clear gap
// between them (the dot of "i" and "j" apart from the stem), and as many holes.
TEST_F(HelpTextTest, EveryLetterKeepsTheShapeOfItsFace)
{
    const std::set<char> letters = LettersOf(HelpFontTextKeys());
    const std::set<char> small = LettersOf(SmallTextKeys());
    ASSERT_TRUE(letters.count('i') && letters.count('j') && letters.count('!') && letters.count(':'));
    const std::map<char, Shape> face = FaceShapes(letters);
    ASSERT_EQ(face.size(), letters.size());
    ASSERT_EQ(face.at('i'), (Shape{2, 2, 0}));
    ASSERT_EQ(face.at('o'), (Shape{1, 1, 1}));

    const std::vector<char> order(letters.begin(), letters.end());
    const std::vector<uint32_t> pixels = DrawnLetters(order);
    std::string broken;
    for (size_t i = 0; i < order.size(); ++i) {
        const char letter = order[i];
        bool kept = true;
        for (bool reduced : {false, true}) {
            if (reduced && !small.count(letter))
                continue;
            const Shape drawn = ShapeOf([&](int threshold) { return Ink::Of(pixels, LetterCell(i, reduced), threshold); });
            EXPECT_EQ(drawn, face.at(letter)) << "'" << letter << "' at " << (reduced ? "85 %" : "full size");
            kept = kept && drawn == face.at(letter);
        }
        if (!kept)
            broken += letter;
    }
    EXPECT_EQ(broken, "") << "letters that lose the shape of their face";
}

// Every letter of the small print, alone, at full size and at 85 %: each row and column of
// the small letter must cross as many strokes as a row or column of the full one, in order.
TEST_F(HelpTextTest, EveryLetterOfTheSmallPrintKeepsItsStrokes)
{
    const std::set<char> letters = LettersOf(SmallTextKeys());
    const std::vector<char> order(letters.begin(), letters.end());
    const std::vector<uint32_t> pixels = DrawnLetters(order);
    std::string broken;
    for (size_t i = 0; i < order.size(); ++i) {
        const Ink full = Ink::Of(pixels, LetterCell(i, false)), small = Ink::Of(pixels, LetterCell(i, true));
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

// Every word in the help font at full size holds its letters apart (as many pieces of ink as
// its letters drawn alone), and every word of the small print does so at 85 % too, wherever on
// the screen's grid it falls ("corner" must not read "comer").
TEST_F(HelpTextTest, EveryWordKeepsItsLettersApart)
{
    const std::vector<std::string> all = WordsOf(HelpFontTextKeys()), smallList = WordsOf(SmallTextKeys());
    const std::set<std::string> words(all.begin(), all.end()), small(smallList.begin(), smallList.end());
    ASSERT_GT(small.size(), 50u);
    const std::map<char, std::pair<int, int>> letters = LetterPieces(LettersOf(HelpFontTextKeys()));
    // A word to a band of 40 rows: at full size on the left, at 85 % on the right, drawn
    // again at every place on the grid (moved a pixel across and seven down each time).
    const std::vector<std::string> order(words.begin(), words.end());
    constexpr int kBand = 40, kBands = 600 / kBand;
    auto full = [](size_t i) { return Rect(0, int(i) * kBand, 400, kBand); };
    auto reduced = [](size_t i) { return Rect(400, int(i) * kBand, 400, kBand); };
    std::string joined;
    AtEveryPlace(
        order.size(), kBands,
        [&](Graphics* g, size_t i, size_t slot, int place) {
            if (place == 0)
                DrawShadowText(g, Rect(8, full(slot).mY + 4, 380, 1), order[i], kLineSpacing);
            if (small.count(order[i]))
                DrawSmallAt(g, 408, reduced(slot).mY + 2, place, place * 7 % kSmallPeriod, order[i]);
        },
        [&](const std::vector<uint32_t>& pixels, size_t i, size_t slot, int place) {
            const std::string& word = order[i];
            int fullPieces = 0, smallPieces = 0;
            for (char c : word) {
                fullPieces += letters.at(c).first;
                smallPieces += letters.at(c).second;
            }
            if (place == 0 && Ink::Of(pixels, full(slot)).Pieces() != fullPieces)
                joined += " \"" + word + "\"";
            if (small.count(word) && Ink::Of(pixels, reduced(slot)).Pieces() != smallPieces)
                joined += " \"" + word + "\"@85%+" + std::to_string(place);
        });
    EXPECT_EQ(joined, "") << "words whose letters touch (at full size, or at 85 % moved so many pixels)";
}

// Neighbouring words of the small print stand clearly apart at 85 %, wherever on the grid
// they fall: a word space keeps at least four clear columns ("make a line" must not read
// "makea line").
TEST_F(HelpTextTest, WordsOfTheSmallPrintStandApart)
{
    constexpr int kWordGap = 4;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const std::string& key : SmallTextKeys()) {
        const std::vector<std::string> words = WordsOf({key});
        for (size_t i = 0; i + 1 < words.size(); ++i)
            pairs.push_back({words[i], words[i + 1]});
    }
    // A pair to two bands of 40 rows: the first word alone above, both below.
    constexpr int kBand = 40, kPairs = 600 / (2 * kBand);
    auto band = [](size_t i, int lower) { return Rect(0, (2 * int(i) + lower) * kBand, 800, kBand); };
    std::string close;
    AtEveryPlace(
        pairs.size(), kPairs,
        [&](Graphics* g, size_t i, size_t slot, int place) {
            const auto& [left, right] = pairs[i];
            DrawSmallAt(g, 8, band(slot, 0).mY + 2, place, place * 7 % kSmallPeriod, left);
            DrawSmallAt(g, 8, band(slot, 1).mY + 2, place, place * 7 % kSmallPeriod, left + " " + right);
        },
        [&](const std::vector<uint32_t>& pixels, size_t i, size_t slot, int place) {
            const int end = Ink::Of(pixels, band(slot, 0)).Columns().second;
            if (Ink::Of(pixels, band(slot, 1)).ClearColumnsFrom(end + 1) < kWordGap)
                close += " \"" + pairs[i].first + " " + pairs[i].second + "\"+" + std::to_string(place);
        });
    EXPECT_EQ(close, "") << "words that stand too close at 85 % (moved so many pixels)";
}

#endif // ZORVA_DATA_FOLDER
