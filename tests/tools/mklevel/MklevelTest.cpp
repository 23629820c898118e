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
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

const char* kFixture = "title Fixture\n"
                       "colors 4\n"
                       "S. #. .. .1\n"
                       "%c #C .b .e\n"
                       "=2 .. .. .3\n"
                       "H4 s. h. ..\n";

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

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
    sound.replace(sound.find("s. h."), 5, "#. #.");
    TestSupport::TempDir dir;
    dir.WriteFile("fixture.txt", sound);
    ASSERT_EQ(RunMklevel(dir.File("fixture.txt"), dir.File("fixture.level")), 0);

    std::unique_ptr<LevelLayout> layout;
    std::string error;
    ASSERT_TRUE(ReadLevelFile(&layout, dir.File("fixture.level"), &error)) << error;
    ASSERT_EQ(layout->GetWidth(), 4);
    ASSERT_EQ(layout->GetHeight(), 4);
    EXPECT_EQ(layout->At(0, 0), (LevelLayoutCell{0, 1, 0, kCellKeyWay | kCellKeyStart}));
    EXPECT_EQ(layout->At(3, 0), (LevelLayoutCell{254, 1, 0, 0}));
    EXPECT_EQ(layout->At(0, 1), (LevelLayoutCell{0, 1, kBrickChained, kCellKeyWay | kCellBreakable}));
    EXPECT_EQ(layout->At(1, 1), (LevelLayoutCell{0, 1, kBrickChained | kBrickDoubleChained, kCellBreakable}));
    EXPECT_EQ(layout->At(2, 1), (LevelLayoutCell{0, 1, kBrickBoxed, 0}));
    EXPECT_EQ(layout->At(3, 1), (LevelLayoutCell{0, 1, kBrickEnergized, 0}));
    EXPECT_EQ(layout->At(0, 3), (LevelLayoutCell{251, 1, 0, kCellKeyWay | kCellKeyhole}));

    std::string text;
    ASSERT_TRUE(FormatLevelSource(*layout, "Fixture", 4, &text));
    EXPECT_EQ(text, sound);
}

TEST(MklevelTest, RefusedSourcesLeaveNoFile)
{
    // 16 by 16 cells need 1027 bytes.
    std::string tooLarge = "colors 3\n";
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 16; ++column)
            tooLarge += column ? " .." : "..";
        tooLarge += "\n";
    }
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"no colors", ".. ..\n"},
        {"too few colours", "colors 2\n.. ..\n"},
        {"too many colours", "colors 6\n.. ..\n"},
        {"colour beyond the count", "colors 3\n.4 ..\n"},
        {"colour before the count", ".1 ..\ncolors 3\n"},
        {"no rows", "colors 3\n"},
        {"ragged rows", "colors 3\n.. ..\n..\n"},
        {"unknown ground", "colors 3\nx. ..\n"},
        {"unknown brick", "colors 3\n.x ..\n"},
        {"three-character cell", "colors 3\n... ..\n"},
        {"too large", tooLarge},
        {"keyhole mid-run", "colors 3\nS.\n=.\nH.\n=.\n"},
        {"keyhole off the way", "colors 3\nS. =. ..\n.. .. H.\n"},
        {"two key starts", "colors 3\nS. S.\nH. ..\n"},
        {"way without start", "colors 3\n=. =.\n.. ..\n"},
    };
    TestSupport::TempDir dir;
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
        EXPECT_FALSE(std::filesystem::exists(dir.File("bad.level.part"))) << c.name;
    }
}

struct ShippedLevel {
    int number;
    LevelSource source;
    std::unique_ptr<LevelLayout> built;
};

std::vector<ShippedLevel> LoadShippedLevels()
{
    std::vector<ShippedLevel> levels;
    for (int number = 1;; ++number) {
        char name[32];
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
    ASSERT_GE(levels.size(), 50u);
    for (const ShippedLevel& level : levels) {
        SCOPED_TRACE(level.number);
        ASSERT_TRUE(level.source.mLayout);
        ASSERT_TRUE(level.built);
        // The built file is what the source says.
        EXPECT_EQ(*level.built, *level.source.mLayout);
        const LevelLayout& layout = *level.built;
        EXPECT_EQ(layout.GetWidth(), 10);
        EXPECT_EQ(layout.GetHeight(), 10);
        std::string error;
        EXPECT_TRUE(CheckKeyWay(layout, &error)) << error;
        EXPECT_GE(level.source.mColors, 3);
        EXPECT_LE(level.source.mColors, 5);
        for (int row = 0; row < layout.GetHeight(); ++row) {
            for (int column = 0; column < layout.GetWidth(); ++column) {
                uint8_t code = layout.At(column, row).mBrickCode;
                if (code != kRandomBrickCode) {
                    EXPECT_LT(kLevelColorCode - code, level.source.mColors) << column << "," << row;
                }
            }
        }
    }
}

// The levels teach one thing after another: every kind of cell and brick appears, the
// early levels are plain, and the game ends harder than it starts.
TEST(MklevelTest, ShippedLevelsGrowInDifficulty)
{
    std::vector<ShippedLevel> levels = LoadShippedLevels();
    ASSERT_GE(levels.size(), 50u);
    auto has = [](const LevelLayout& layout, uint32_t brickFlags, uint32_t cellFlags) {
        for (int row = 0; row < layout.GetHeight(); ++row)
            for (int column = 0; column < layout.GetWidth(); ++column)
                if ((layout.At(column, row).mBrickFlags & brickFlags) || (layout.At(column, row).mCellFlags & cellFlags))
                    return true;
        return false;
    };
    std::set<int> colorCounts;
    for (const ShippedLevel& level : levels) {
        colorCounts.insert(level.source.mColors);
        EXPECT_GT(CountBreakableCells(*level.built), 0) << level.number;
    }
    EXPECT_EQ(colorCounts, (std::set<int>{3, 4, 5}));
    const LevelLayout& first = *levels.front().built;
    EXPECT_FALSE(has(first, ~0u, kCellKeyWay));
    const uint32_t kinds[][2] = {{kBrickChained, 0}, {kBrickDoubleChained, 0}, {kBrickBoxed, 0},
                                 {kBrickEnergized, 0}, {0, kCellKeyWay}};
    for (const auto& kind : kinds) {
        bool seen = false;
        for (const ShippedLevel& level : levels)
            seen = seen || has(*level.built, kind[0], kind[1]);
        EXPECT_TRUE(seen) << kind[0] << " " << kind[1];
    }
    auto score = [](const ShippedLevel& level) {
        return CountBreakableCells(*level.built) + 2 * CountChainedBricks(*level.built) +
               2 * CountBoxedBricks(*level.built) + level.source.mColors * 5;
    };
    int early = 0;
    int late = 0;
    for (size_t i = 0; i < 10; ++i) {
        early += score(levels[i]);
        late += score(levels[levels.size() - 1 - i]);
    }
    EXPECT_GT(late, 2 * early);
}

TEST(MklevelTest, ShippedCombinationsHaveSixColoursEach)
{
    BrickHelper helper;
    ASSERT_TRUE(helper.LoadCombinations(std::string(ZORVA_LEVEL_STAGE) + "/properties/combinations.xml"));
    ASSERT_GE(helper.GetChipsets().size(), 6u);
    for (const std::vector<int>& chipset : helper.GetChipsets()) {
        std::set<int> distinct(chipset.begin(), chipset.end());
        EXPECT_GE(distinct.size(), 6u);
        EXPECT_EQ(distinct.size(), chipset.size());
        for (int digit : chipset) {
            EXPECT_GE(digit, 0);
            EXPECT_LE(digit, 9);
        }
    }
}

} // namespace
