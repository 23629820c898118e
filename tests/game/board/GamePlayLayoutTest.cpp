/*
 * Tests how a level layout becomes the play field of a TestPlay. Colour codes are resolved against
 * the level colours before ApplyLayout places bricks and cells. The key way is built from cell
 * flags into distances and edge pieces. Layouts smaller or larger than the 10x10 board are applied
 * over the existing field. Shipped levels must survive an apply and capture round trip, and the
 * field dump goes to numbered files in the data folder.
 */
#include "tests/game/board/PlayFixture.h"

#include "framework/files/PathFunctions.h"
#include "game/board/KeyWay.h"
#include "game/board/LevelFile.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// ResolveLayoutColors rewrites codes in place. Here 254 becomes 3, the first level colour, and the
// brick and cell flags 4 and 8 stay. 251 becomes kRandomBrickCode, and the plain code 5 is left
// alone. ApplyLayout then draws the random cell from the level colours.
TEST(LayoutColorsTest, LevelColourCodesBecomeColours)
{
    TestPlay play;
    play.SetLevelColors({3, 7, 9});
    std::vector<int> colors;
    play.GetLevelColors(colors);
    EXPECT_EQ(colors, (std::vector<int>{3, 7, 9}));
    LevelLayout layout(3, 1);
    layout.SetCell(0, 0, 254, kCellTypeCell, 4, 8);
    layout.SetCell(1, 0, 251, kCellTypeCell, 0, 0);
    layout.SetCell(2, 0, 5, kCellTypeCell, 0, 0);
    play.ResolveLayoutColors(layout);
    EXPECT_EQ(layout.At(0, 0), (LevelLayoutCell{3, kCellTypeCell, 4, 8}));
    EXPECT_EQ(layout.At(1, 0).mBrickCode, kRandomBrickCode);
    EXPECT_EQ(layout.At(2, 0).mBrickCode, 5);
    // Fixing the random state makes the colour drawn for the random cell at (1, 0) repeat from run
    // to run. The check only needs it to be one of 3, 7 and 9.
    SetRandomState(99);
    play.ApplyLayout(layout);
    EXPECT_EQ(play.GetBrickId(0, 0), 3);
    EXPECT_TRUE(play.IsBoxed(0, 0));
    int random = play.GetBrickId(1, 0);
    EXPECT_TRUE(random == 3 || random == 7 || random == 9) << random;
}

// A key way runs down column 0 from the key start at (0, 0) to the keyhole at (0, 2). With nothing
// breakable, GetBreakableCellsLeft reports GamePlayBase::kKeyPhase instead of a count. Making the
// middle way cell breakable gives a count of 1.
TEST(LayoutApplyTest, KeyAlreadyPlacedStartsInTheKeyPhase)
{
    struct Case {
        bool breakable;
        int expected;
    };
    for (Case c : {Case{false, GamePlayBase::kKeyPhase}, Case{true, 1}}) {
        TestPlay play;
        play.SetLevelColors({1, 2});
        LevelLayout layout(10, 10);
        layout.SetCell(0, 0, kBrickKey, kCellTypeCell, 0, kCellKeyWay | kCellKeyStart);
        layout.SetCell(0, 1, 1, kCellTypeCell, 0, kCellKeyWay | (c.breakable ? kCellBreakable : 0));
        layout.SetCell(0, 2, 2, kCellTypeCell, 0, kCellKeyWay | kCellKeyhole);
        layout.SetCell(1, 2, 2, kCellTypeCell, 0, 0);
        play.ApplyLayout(layout);
        EXPECT_EQ(play.GetBreakableCellsLeft(), c.expected);
        FieldWay* way = play.GetFieldWay();
        EXPECT_TRUE(way->IsKeyPresent());
        // Keys are cell indices column + row * 10, so (0, 1) is 10 and (0, 2) is 20. Each value is
        // the step count from the key start.
        EXPECT_EQ(way->GetDistanceMap(), (std::map<int, int>{{0, 0}, {10, 1}, {20, 2}}));
        // Pieces face the cells off the way only: one to the right of each way cell and one
        // under the keyhole cell; the board edge and the way's inside get none.
        std::vector<std::pair<int, int>> pieces;
        for (const FieldWaySegment& segment : way->GetSegments()) {
            pieces.emplace_back(segment.mCellIndex, segment.mSide);
            // Every segment is lit except those of the breakable way cell at index 10 in the
            // breakable case.
            EXPECT_EQ(segment.mLit, !(c.breakable && segment.mCellIndex == 10));
        }
        EXPECT_EQ(pieces, (std::vector<std::pair<int, int>>{
                              {0, kWaySideRight}, {10, kWaySideRight}, {20, kWaySideBottom}, {20, kWaySideRight}}));
    }
}

// The start cell lacks kCellKeyWay, so no distances are worked out, even though its neighbour is
// on the way.
TEST(LayoutApplyTest, KeyStartOffTheWayGivesNoDistances)
{
    TestPlay play;
    LevelLayout layout(10, 10);
    layout.SetCell(0, 0, 1, kCellTypeCell, 0, kCellKeyStart);
    layout.SetCell(0, 1, 1, kCellTypeCell, 0, kCellKeyWay);
    play.ApplyLayout(layout);
    EXPECT_TRUE(play.GetFieldWay()->GetDistanceMap().empty());
}

// The 2x2 layout replaces only its own area, so the unset (1, 1) becomes kCellTypeNone while (5,
// 5) keeps brick 2. The 12x12 layout is cut to the board: (9, 9) lands, and nothing beyond column
// 9 or row 9 is checked.
TEST(LayoutApplyTest, SmallerLayoutLeavesTheRestAndLargerIsCut)
{
    TestPlay play;
    LevelLayout full(10, 10);
    for (int i = 0; i < 100; ++i)
        full.SetCell(i % 10, i / 10, 2, kCellTypeCell, 0, 0);
    play.ApplyLayout(full);
    LevelLayout small(2, 2);
    small.SetCell(0, 0, 1, kCellTypeCell, 0, 0);
    play.ApplyLayout(small);
    EXPECT_EQ(play.GetBrickId(0, 0), 1);
    EXPECT_EQ(play.GetCellType(1, 1), kCellTypeNone);
    EXPECT_EQ(play.GetBrickId(5, 5), 2);
    LevelLayout large(12, 12);
    large.SetCell(11, 11, 3, kCellTypeCell, 0, 0);
    large.SetCell(9, 9, 3, kCellTypeCell, 0, 0);
    play.ApplyLayout(large);
    EXPECT_EQ(play.GetBrickId(9, 9), 3);
}

TEST(LayoutApplyTest, RandomBoxesAfterLevelEight)
{
    for (int level : {8, 9}) {
        // The level source is a static hook on GamePlayBase. It is reset to nullptr at the end so
        // later tests do not keep seeing level 9.
        GamePlayBase::SetCurrentLevelSource([level] { return level; });
        TestPlay play;
        play.ApplyLayout(LevelLayout(10, 10));
        // Level 8 gets no random boxes and level 9 does.
        EXPECT_EQ(play.HasRandomBoxes(), level > 8);
    }
    GamePlayBase::SetCurrentLevelSource(nullptr);
}

#ifdef ZORVA_LEVEL_STAGE
// Every shipped level, applied and captured, then captured again after a second apply,
// keeps every brick id, brick flag, cell type and cell flag.
TEST(LayoutRoundTripTest, EveryShippedLevel)
{
    const std::filesystem::path folder = std::filesystem::path(ZORVA_LEVEL_STAGE) / "levels";
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".level")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::unique_ptr<LevelLayout> layout;
        std::string error;
        ASSERT_TRUE(ParseLevelFile(bytes.data(), bytes.size(), &layout, &error)) << error;
        // Seed 7 makes the random colours of the first apply repeat from run to run.
        SetRandomState(7);
        TestPlay first;
        first.SetLevelColors({2, 4, 6, 8, 10});
        first.ResolveLayoutColors(*layout);
        first.ApplyLayout(*layout);
        auto captured = first.CaptureLayout();
        for (int row = 0; row < 10; ++row) {
            for (int column = 0; column < 10; ++column) {
                const LevelLayoutCell& got = captured->At(column, row);
                // A cell outside the layout, or one typed kCellTypeNone, must capture as
                // kCellTypeNone, and its brick is not compared.
                if (!layout->Contains(column, row) || layout->At(column, row).mCellType == kCellTypeNone) {
                    EXPECT_EQ(got.mCellType, kCellTypeNone);
                    continue;
                }
                const LevelLayoutCell& want = layout->At(column, row);
                EXPECT_EQ(got.mCellType, want.mCellType);
                EXPECT_EQ(got.mCellFlags, want.mCellFlags);
                if (want.mBrickCode != kRandomBrickCode)
                    EXPECT_EQ(got.mBrickCode, want.mBrickCode);
                else
                    EXPECT_TRUE(got.mBrickCode % 2 == 0 && got.mBrickCode >= 2) << int(got.mBrickCode);
            }
        }
        // The second play has no level colours set. It applies the capture, whose codes are
        // already resolved, and must capture the same layout and breakable count again.
        TestPlay second;
        second.ApplyLayout(*captured);
        EXPECT_EQ(*second.CaptureLayout(), *captured);
        EXPECT_EQ(second.GetBreakableCellsLeft(), first.GetBreakableCellsLeft());
        ++levels;
    }
    // Requiring at least 50 level files keeps a wrong folder from passing with no iterations.
    EXPECT_GE(levels, 50);
}
#endif

} // namespace

// The play object's field dump goes to the next free dump file of the application data
// folder, with an empty title line.
TEST(LayoutDumpTest, DumpFieldWritesTheNextDumpFileOfTheDataFolder)
{
    TestSupport::TempDir data;
    // The trailing slash is added because the dump path is appended to the folder as it stands.
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(Zorva::GetAppDataFolder, Zorva::SetAppDataFolder, data.Path() + "/");
    TestPlay play;
    play.SetLevelColors({3});
    LevelLayout layout(2, 1);
    layout.SetCell(0, 0, 3, kCellTypeCell, 0, kCellBreakable);
    play.ApplyLayout(layout);
    // The dump is called through the IGamePlay interface rather than on TestPlay directly.
    IGamePlay& asPlay = play;
    asPlay.DumpField();
    asPlay.DumpField();
    // Numbering starts at 0001 and moves to the next free number. The second dump matches the
    // first because the field did not change between them.
    const std::string first = data.ReadFile("_fieldump/field0001.dump");
    EXPECT_EQ(first, play.FormatDump(""));
    // The empty title gives a leading newline, then the first row with brick 3.
    EXPECT_EQ(first.substr(0, 5), "\n 3 |");
    EXPECT_EQ(data.ReadFile("_fieldump/field0002.dump"), first);
}
