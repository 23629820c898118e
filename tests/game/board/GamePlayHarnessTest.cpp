#include "game/board/GamePlayHarness.h"

#include "game/board/GamePlayFactory.h"
#include "game/board/GamePlayServices.h"
#include "game/effects/ModuleTweens.h"

#include "game/board/LevelFile.h"
#include "tests/game/board/PlayFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

double HarnessTestOtherClock()
{
    return 0.5;
}

// While a harness lives it owns the clock of the timed modules and the sounds of the play
// services (silent, or a recorder); the game's fonts and texts stay; all is put back after.
TEST(GamePlayHarnessTest, OwnsClockAndSoundsWhileItLivesAndPutsThemBack)
{
    const ModuleTimerHooks savedHooks = gModuleTimerHooks;
    gModuleTimerHooks.timeStep = &HarnessTestOtherClock;
    int gamePlays = 0;
    GamePlayServices game;
    game.mSoundNumberById = [](const std::string&) { return 3; };
    game.mPlaySoundByNumber = [&](int) { ++gamePlays; };
    game.mLocalizedString = [](const std::string& key) { return "[" + key + "]"; };
    SetGamePlayServices(game);
    for (bool record : {false, true}) {
        {
            auto play = CreateGamePlay(1);
            GamePlayHarness harness(*play, 5, record);
            EXPECT_FLOAT_EQ(ModuleTimeStep(), 0.01f) << "one update tick";
            play->PlaySound("SOUND_A");
            EXPECT_EQ(GetPlayText("x"), "[x]");
            EXPECT_EQ(gamePlays, 0) << record;
            if (record) {
                EXPECT_EQ(harness.GetSounds()->CountPlayed("SOUND_A"), 1);
            } else {
                EXPECT_EQ(harness.GetSounds(), nullptr);
            }
        }
        EXPECT_FLOAT_EQ(ModuleTimeStep(), 0.5f);
        PlayEffectSound("SOUND_A");
        EXPECT_EQ(gamePlays, 1) << record;
        gamePlays = 0;
    }
    SetGamePlayServices(GamePlayServices());
    gModuleTimerHooks = savedHooks;
}

#ifdef ZORVA_LEVEL_STAGE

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

// A mode's own play object on a shipped level for 10,000 ticks: a random legal move fed as
// cell events whenever the board is quiet, now and then a bonus, a quarter turn of the
// board; sounds recorded. The field stays whole and within the level's colours. One suite
// per mode, so the three run side by side.
void SoakMode(int type)
{
    auto layout = ReadShippedLevel(12);
    ASSERT_TRUE(layout);
    auto play = CreateGamePlay(type);
    GamePlayHarness harness(*play, 2024 + uint32_t(type), true);
    harness.StartLevel(*layout, {1, 3, 5, 7});
    int moves = 0;
    int quarters = 0;
    for (int tick = 0; tick < 10000; ++tick) {
        if (tick % 20 == 0 && play->IsStill())
            moves += harness.PlayMove(harness.PickSolverMove());
        if (tick % 2500 == 1000)
            play->UseBonus(tick / 2500 % 3, -1, -1);
        if (tick % 1500 == 1400)
            play->SetRotation(quarters);
        if (tick % 1500 == 1499)
            play->RotateFieldTo(++quarters);
        harness.Tick();
    }
    EXPECT_EQ(harness.GetTicks(), 10000);
    EXPECT_GT(moves, 40);
    EXPECT_GT(harness.GetSounds()->GetPlayed().size(), 40u);
    for (int i = 0; i < play->GetCellCount(); ++i) {
        const FieldSlot slot = play->GetSlotAt(i);
        ASSERT_NE(slot.mBrick, nullptr);
        const int id = slot.mBrick->GetId();
        if (slot.mCell->GetType() != kCellTypeNone) {
            EXPECT_TRUE(id == kBrickEmpty || id == kBrickKey || id % 2 == 1) << id;
        }
    }
}

TEST(SwapSoakTest, ShippedLevelForTenThousandTicks) { SoakMode(1); }
TEST(GroupSoakTest, ShippedLevelForTenThousandTicks) { SoakMode(2); }
TEST(ChainSoakTest, ShippedLevelForTenThousandTicks) { SoakMode(3); }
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
