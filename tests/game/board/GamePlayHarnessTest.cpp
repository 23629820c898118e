#include "game/board/GamePlayHarness.h"

#include "game/board/LevelFile.h"
#include "tests/game/board/PlayFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

#ifdef ZORVA_LEVEL_STAGE
std::unique_ptr<LevelLayout> ReadShippedLevel(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "level%03d.level", number);
    std::ifstream in(std::filesystem::path(ZORVA_LEVEL_STAGE) / "levels" / name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<LevelLayout> layout;
    if (!ParseLevelFile(bytes.data(), bytes.size(), &layout))
        return nullptr;
    return layout;
}

// A shipped level stepped for 10,000 ticks with a random legal move whenever the board has
// settled, both solvers, the board turning now and then; the field stays whole.
TEST(HarnessTest, ShippedLevelForTenThousandTicks)
{
    auto layout = ReadShippedLevel(12);
    ASSERT_TRUE(layout);
    for (bool swap : {false, true}) {
        TestPlay play(swap);
        GamePlayHarness harness(play, 2024);
        harness.StartLevel(*layout, {1, 3, 5, 7});
        int moves = 0;
        for (int tick = 0; tick < 10000; ++tick) {
            if (tick % 50 == 0 && !play.IsBusy()) {
                std::vector<int> cells = harness.PickSolverMove();
                if (!cells.empty()) {
                    ASSERT_EQ(play.GetMoveCount(), play.GetSolver()->GetMoveCount());
                    harness.Press(cells[0] % 10, cells[0] / 10);
                    harness.Release();
                    harness.RemoveBricks(cells);
                    ++moves;
                }
            }
            if (tick % 1500 == 1499) {
                play.SetRotation(play.GetRotation());
                play.RotateFieldTo(play.GetRotation() + 1);
            }
            harness.Tick();
        }
        EXPECT_EQ(harness.GetTicks(), 10000);
        EXPECT_GT(moves, 20);
        for (int i = 0; i < play.GetCellCount(); ++i) {
            const FieldSlot slot = play.GetSlotAt(i);
            ASSERT_NE(slot.mBrick, nullptr);
            if (slot.mCell->GetType() != kCellTypeNone && slot.mBrick->GetId() != kBrickKey) {
                EXPECT_TRUE(slot.mBrick->GetId() == kBrickEmpty || slot.mBrick->GetId() % 2 == 1);
            }
        }
    }
}
#endif

TEST(HarnessTest, SameSeedSameGame)
{
    std::vector<std::unique_ptr<LevelLayout>> results;
    for (int run = 0; run < 2; ++run) {
        TestPlay play;
        GamePlayHarness harness(play, 77);
        LevelLayout layout(10, 10);
        for (int i = 0; i < 100; ++i)
            layout.SetCell(i % 10, i / 10, kRandomBrickCode, kCellTypeCell, 0, 0);
        harness.StartLevel(layout, {1, 2, 3, 4});
        for (int step = 0; step < 20; ++step) {
            harness.RemoveBricks(harness.PickSolverMove());
            harness.Run(100);
        }
        results.push_back(play.CaptureLayout());
    }
    EXPECT_EQ(*results[0], *results[1]);
}

} // namespace
