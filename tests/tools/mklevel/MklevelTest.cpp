/*
 * Tests the level source tool from both ends. A fixture is run through the built mklevel program,
 * and the level file it writes must decode to the expected cells and format back to the same text.
 * Malformed sources must fail in the in-process parser and in the program, leaving no output
 * behind. LoadShippedLevels pairs every shipped source with its staged built file for the
 * soundness test and the difficulty test. The difficulty test rests on the counts that TraitsOf
 * derives, and a last test checks the shipped chipsets.
 */
#include "tools/mklevel/LevelSource.h"

#include "game/board/BrickFlags.h"
#include "game/board/BrickHelper.h"
#include "game/board/CellFlags.h"
#include "game/board/KeyWay.h"
#include "game/board/LevelFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

// Four rows of four cells, each cell two characters separated by a space. The lowercase "s." and
// "h." cells add a second key start and keyhole beside "S." and "H4", which makes the fixture
// unsound as it stands.
const char* kFixture = "title Fixture\n"
                       "S. #. .. .1\n"
                       "%c #C .b .e\n"
                       "=2 .. .. .3\n"
                       "H4 s. h. ..\n";

// Binary mode keeps line endings as written, so the format round trip can compare bytes exactly. A
// file that cannot be opened yields an empty string, which the parser then refuses as having no
// rows.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// ZORVA_MKLEVEL is the program path from the build. Both paths are single-quoted for the shell and
// stderr is discarded so refused sources stay quiet. The std::system status is returned, and
// callers only test it against zero.
int RunMklevel(const std::string& source, const std::string& output)
{
    std::string command = std::string(ZORVA_MKLEVEL) + " '" + source + "' '" + output + "' 2>/dev/null";
    return std::system(command.c_str());
}

TEST(MklevelTest, FormatRoundTripThroughTheProgram)
{
    // The two key starts and keyholes of the fixture make it unsound; the sound variant
    // drops the second pair.
    std::string sound = kFixture;
    // 5 is the length of "s. h."; both cells become "#.", leaving one key start and one keyhole.
    sound.replace(sound.find("s. h."), 5, "#. #.");
    TestSupport::TempDir dir;
    dir.WriteFile("fixture.txt", sound);
    ASSERT_EQ(RunMklevel(dir.File("fixture.txt"), dir.File("fixture.level")), 0);

    std::unique_ptr<LevelLayout> layout;
    std::string error;
    ASSERT_TRUE(ReadLevelFile(&layout, dir.File("fixture.level"), &error)) << error;
    ASSERT_EQ(layout->GetWidth(), 4);
    ASSERT_EQ(layout->GetHeight(), 4);
    // At takes (column, row), so this is the top-left "S." cell, which carries both key way and
    // key start.
    EXPECT_EQ(layout->At(0, 0), (LevelLayoutCell{0, 1, 0, kCellKeyWay | kCellKeyStart}));
    EXPECT_EQ(layout->At(3, 0), (LevelLayoutCell{254, 1, 0, 0}));
    EXPECT_EQ(layout->At(0, 1), (LevelLayoutCell{0, 1, kBrickChained, kCellKeyWay | kCellBreakable}));
    EXPECT_EQ(layout->At(1, 1), (LevelLayoutCell{0, 1, kBrickChained | kBrickDoubleChained, kCellBreakable}));
    EXPECT_EQ(layout->At(2, 1), (LevelLayoutCell{0, 1, kBrickBoxed, 0}));
    EXPECT_EQ(layout->At(3, 1), (LevelLayoutCell{0, 1, kBrickEnergized, 0}));
    EXPECT_EQ(layout->At(0, 3), (LevelLayoutCell{251, 1, 0, kCellKeyWay | kCellKeyhole}));

    std::string text;
    // Equality with the written source shows that formatting inverts parsing for this layout,
    // title line and trailing newline included.
    ASSERT_TRUE(FormatLevelSource(*layout, "Fixture", &text));
    EXPECT_EQ(text, sound);
}

TEST(MklevelTest, RefusedSourcesLeaveNoFile)
{
    // Eleven columns do not fit the board.
    std::string tooWide;
    // Three rows of eleven ".." cells; the eleventh column overruns the ten-column board.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 11; ++column)
            tooWide += column ? " .." : "..";
        tooWide += "\n";
    }
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"a colour count", "colors 3\n.. ..\n"},
        {"a colour beyond the five every mode deals", ".6 ..\n"},
        {"no rows", "title Empty\n"},
        {"ragged rows", ".. ..\n..\n"},
        {"unknown ground", "x. ..\n"},
        {"unknown brick", ".x ..\n"},
        {"three-character cell", "... ..\n"},
        {"wider than the board", tooWide},
        {"keyhole mid-run", "S.\n=.\n H.\n=.\n"},
        {"keyhole off the way", "S. =. ..\n.. .. H.\n"},
        {"two key starts", "S. S.\nH. ..\n"},
        {"way without start", "=. =.\n.. ..\n"},
        {"side way that traps the key", "=. .. .. ..\nS. =. =. H.\n=. .. .. ..\n=. .. .. ..\n"},
    };
    TestSupport::TempDir dir;
    // Each case is refused twice: by ParseLevelSource, which must give a message and leave mLayout
    // empty, and by the program, which must exit nonzero. The same output names are reused across
    // cases, which holds only because every earlier case must leave no file.
    for (const Case& c : cases) {
        const std::string& text = c.text;
        LevelSource source;
        std::string error;
        EXPECT_FALSE(ParseLevelSource(text, &source, &error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_FALSE(source.mLayout) << c.name;
        dir.WriteFile("bad.txt", text);
        EXPECT_NE(RunMklevel(dir.File("bad.txt"), dir.File("bad.level")), 0) << c.name;
        EXPECT_FALSE(std::filesystem::exists(dir.File("bad.level"))) << c.name;
        // Neither the output nor a file named after it with ".part" appended may remain after a
        // refusal.
        EXPECT_FALSE(std::filesystem::exists(dir.File("bad.level.part"))) << c.name;
    }
}

struct ShippedLevel {
    int number;
    LevelSource source;
    std::unique_ptr<LevelLayout> built;
};

// Levels are numbered from 1 and read until the first missing source, so a gap in the numbering
// ends the list early. Failures are EXPECTs, so a level that fails to parse or read is still
// pushed; the callers then stop on its null layout.
std::vector<ShippedLevel> LoadShippedLevels()
{
    std::vector<ShippedLevel> levels;
    for (int number = 1;; ++number) {
        char name[32];
        // Three-digit zero padding, as in "level007".
        std::snprintf(name, sizeof name, "level%03d", number);
        std::string sourcePath = std::string(ZORVA_LEVEL_SOURCES) + "/" + name + ".txt";
        if (!std::filesystem::exists(sourcePath))
            break;
        ShippedLevel level;
        level.number = number;
        std::string error;
        EXPECT_TRUE(ParseLevelSource(ReadText(sourcePath), &level.source, &error)) << name << ": " << error;
        EXPECT_TRUE(ReadLevelFile(&level.built, std::string(ZORVA_LEVEL_STAGE) + "/levels/" + name + ".level", &error))
            << name << ": " << error;
        levels.push_back(std::move(level));
    }
    return levels;
}

TEST(MklevelTest, EveryShippedLevelIsSound)
{
    std::vector<ShippedLevel> levels = LoadShippedLevels();
    // The count pins the whole shipped set: a missing or extra level fails here before any
    // per-level check.
    ASSERT_EQ(levels.size(), 50u);
    for (const ShippedLevel& level : levels) {
        SCOPED_TRACE(level.number);
        ASSERT_TRUE(level.source.mLayout);
        ASSERT_TRUE(level.built);
        // The built file is what the source says.
        EXPECT_EQ(*level.built, *level.source.mLayout);
        const LevelLayout& layout = *level.built;
        EXPECT_LE(layout.GetWidth(), 10);
        EXPECT_LE(layout.GetHeight(), 10);
        std::string error;
        EXPECT_TRUE(CheckKeyWay(layout, &error)) << error;
        // A keyhole keeps a cell beyond it on every side: the brick under the key's last
        // step can then be freed from below as well, not only by a match through it.
        for (int row = 0; row < layout.GetHeight(); ++row)
            for (int column = 0; column < layout.GetWidth(); ++column)
                if (layout.At(column, row).mCellFlags & kCellKeyhole) {
                    // A keyhole never sits in the outer ring of columns and rows.
                    EXPECT_GT(column, 0);
                    EXPECT_GT(row, 0);
                    EXPECT_LT(column, layout.GetWidth() - 1);
                    EXPECT_LT(row, layout.GetHeight() - 1);
                }
    }
}

// What a level asks of a player, counted from its layout.
struct LevelTraits {
    int cracked = 0;
    int chained = 0;
    int doubleChained = 0;
    int boxed = 0;
    int energized = 0;
    bool key = false;
    int turns = 0;     // quarter turns the key's shortest way needs, 0 without a key
    bool smaller = false; // a field narrower or shorter than the board
    bool mirrored = false; // the same when mirrored left to right or top to bottom
};

// Start and hole are kept as linear indices, column + row * width. If several cells are flagged,
// the last one scanned wins.
LevelTraits TraitsOf(const LevelLayout& layout)
{
    LevelTraits traits;
    traits.smaller = layout.GetWidth() < 10 || layout.GetHeight() < 10;
    int start = -1;
    int hole = -1;
    for (int row = 0; row < layout.GetHeight(); ++row) {
        for (int column = 0; column < layout.GetWidth(); ++column) {
            const LevelLayoutCell& cell = layout.At(column, row);
            traits.cracked += (cell.mCellFlags & kCellBreakable) != 0;
            // A double-chained brick also carries kBrickChained (as the fixture's "#C" shows), so
            // the chained count takes only bricks without the double flag.
            traits.chained += (cell.mBrickFlags & kBrickChained) != 0 && (cell.mBrickFlags & kBrickDoubleChained) == 0;
            traits.doubleChained += (cell.mBrickFlags & kBrickDoubleChained) != 0;
            traits.boxed += (cell.mBrickFlags & kBrickBoxed) != 0;
            traits.energized += (cell.mBrickFlags & kBrickEnergized) != 0;
            if (cell.mCellFlags & kCellKeyStart)
                start = column + row * layout.GetWidth();
            if (cell.mCellFlags & kCellKeyhole)
                hole = column + row * layout.GetWidth();
        }
    }
    // With leftRight true, each cell is compared with its mirror across the vertical middle;
    // otherwise across the horizontal middle. A single column or row matches itself.
    auto same = [&](bool leftRight) {
        for (int row = 0; row < layout.GetHeight(); ++row)
            for (int column = 0; column < layout.GetWidth(); ++column) {
                const int c = leftRight ? layout.GetWidth() - 1 - column : column;
                const int r = leftRight ? row : layout.GetHeight() - 1 - row;
                if (!(layout.At(column, row) == layout.At(c, r)))
                    return false;
            }
        return true;
    };
    traits.mirrored = same(true) || same(false);
    traits.key = start >= 0;
    // A search state is a cell together with the direction the key arrived from. A fall slides the
    // key as far as way cells continue and stops on the last one. The start counts as having
    // arrived downward, so a first fall down costs no turn.
    if (start >= 0 && hole >= 0) {
        // Falls in the board's four directions, counted as turns from the first one that
        // is down: a breadth-first search over the key's resting places.
        const int width = layout.GetWidth();
        std::map<std::pair<int, int>, int> turnsTo; // (cell, direction of arrival) -> turns
        std::deque<std::pair<int, int>> queue;
        const int dc[4] = {0, -1, 0, 1}; // down, left, up, right: a quarter turn apart
        const int dr[4] = {1, 0, -1, 0};
        auto isWay = [&](int c, int r) {
            return layout.Contains(c, r) && (layout.At(c, r).mCellFlags & kCellKeyWay) != 0;
        };
        turnsTo[{start, 0}] = 0;
        queue.emplace_back(start, 0);
        int best = -1;
        while (!queue.empty()) {
            auto [cell, facing] = queue.front();
            queue.pop_front();
            const int turns = turnsTo[{cell, facing}];
            if (cell == hole && (best < 0 || turns < best))
                best = turns;
            for (int fall = 0; fall < 4; ++fall) {
                int c = cell % width, r = cell / width;
                while (isWay(c + dc[fall], r + dr[fall])) {
                    c += dc[fall];
                    r += dr[fall];
                }
                const int to = c + r * width;
                if (to == cell)
                    continue;
                // Cyclic distance between direction indices. Facing 0 (down) and falling 3 (right)
                // gives min(3, 1) = 1 quarter turn, while down to up gives 2.
                const int step = std::min((fall - facing + 4) % 4, (facing - fall + 4) % 4);
                auto key = std::make_pair(to, fall);
                // The deque is FIFO, not a priority queue, so a state is queued again whenever a
                // cheaper count reaches it. best keeps the minimum over every visit to the hole.
                if (turnsTo.count(key) == 0 || turnsTo[key] > turns + step) {
                    turnsTo[key] = turns + step;
                    queue.emplace_back(to, fall);
                }
            }
        }
        // A hole that is never reached leaves best at -1, which is reported as 0 turns.
        traits.turns = std::max(best, 0);
    }
    return traits;
}

// The road of levels as a level designer lays it out: every kind of cell and brick
// appears, each introduced on its own before it is combined with others; boards of other
// shapes; patterns that are not mirror images; key ways that need the board turned, more
// turns toward the end; and a game that ends much harder than it starts.
TEST(MklevelTest, ShippedLevelsGrowInDifficulty)
{
    std::vector<ShippedLevel> levels = LoadShippedLevels();
    ASSERT_EQ(levels.size(), 50u);
    std::vector<LevelTraits> traits;
    for (const ShippedLevel& level : levels) {
        traits.push_back(TraitsOf(*level.built));
        EXPECT_GT(traits.back().cracked, 0) << level.number;
        EXPECT_FALSE(traits.back().mirrored) << level.number;
    }
    // The first level of each mechanic, and that it came alone.
    auto firstWith = [&](auto has) {
        for (size_t i = 0; i < traits.size(); ++i)
            if (has(traits[i]))
                return int(i) + 1;
        return 0;
    };
    const int firstKey = firstWith([](const LevelTraits& t) { return t.key; });
    const int firstTurn = firstWith([](const LevelTraits& t) { return t.turns > 0; });
    const int firstChain = firstWith([](const LevelTraits& t) { return t.chained > 0; });
    const int firstDouble = firstWith([](const LevelTraits& t) { return t.doubleChained > 0; });
    const int firstBox = firstWith([](const LevelTraits& t) { return t.boxed > 0; });
    const int firstEnergy = firstWith([](const LevelTraits& t) { return t.energized > 0; });
    const int firstSmaller = firstWith([](const LevelTraits& t) { return t.smaller; });
    for (int first : {firstKey, firstTurn, firstChain, firstDouble, firstBox, firstEnergy, firstSmaller}) {
        EXPECT_GT(first, 1);
        EXPECT_LE(first, 20);
    }
    // Each new brick comes on a level of its own, before it meets the others.
    for (int first : {firstChain, firstDouble, firstBox, firstEnergy}) {
        const LevelTraits& t = traits[size_t(first - 1)];
        const int kinds = (t.chained > 0) + (t.doubleChained > 0) + (t.boxed > 0) + (t.energized > 0);
        // The first double-chained level may show one other brick kind alongside it; every other
        // first appearance must be alone.
        EXPECT_LE(kinds, first == firstDouble ? 2 : 1) << "level " << first;
    }
    int smaller = 0;
    int turnsEarly = 0;
    int turnsLate = 0;
    int combinedLate = 0;
    for (size_t i = 0; i < traits.size(); ++i) {
        smaller += traits[i].smaller;
        (i < 25 ? turnsEarly : turnsLate) += traits[i].turns;
        const int kinds = (traits[i].chained > 0) + (traits[i].doubleChained > 0) + (traits[i].boxed > 0) +
                          (traits[i].energized > 0) + (traits[i].turns > 0);
        // kinds counts the four brick kinds plus any key turning, and only the last ten levels
        // (indices 40 to 49) are counted.
        combinedLate += i >= 40 && kinds >= 4;
    }
    EXPECT_GE(smaller, 8);
    EXPECT_GT(turnsLate, turnsEarly);
    EXPECT_GE(combinedLate, 6);
    // Energized bricks and the key itself add nothing to the score. For example, 10 cracked, 2
    // boxed and 1 turn score 10 + 6 + 6 = 22.
    auto score = [](const LevelTraits& t) {
        return t.cracked + 2 * t.chained + 4 * t.doubleChained + 3 * t.boxed + 6 * t.turns;
    };
    int early = 0;
    int late = 0;
    // The first ten and the last ten levels are summed, and the late sum must exceed three times
    // the early one.
    for (size_t i = 0; i < 10; ++i) {
        early += score(traits[i]);
        late += score(traits[traits.size() - 1 - i]);
    }
    EXPECT_GT(late, 3 * early);
}

TEST(MklevelTest, ShippedCombinationsHaveSixColoursEach)
{
    BrickHelper helper;
    // ZORVA_LEVEL_STAGE is the staged data folder, the same one the built level files are read
    // from.
    ASSERT_TRUE(helper.LoadCombinations(std::string(ZORVA_LEVEL_STAGE) + "/properties/combinations.xml"));
    ASSERT_GE(helper.GetChipsets().size(), 6u);
    for (const std::vector<int>& chipset : helper.GetChipsets()) {
        std::set<int> distinct(chipset.begin(), chipset.end());
        EXPECT_GE(distinct.size(), 6u);
        // Equal sizes mean no digit repeats within a chipset, and each digit must lie in 0 to 9.
        EXPECT_EQ(distinct.size(), chipset.size());
        for (int digit : chipset) {
            EXPECT_GE(digit, 0);
            EXPECT_LE(digit, 9);
        }
    }
}

} // namespace
