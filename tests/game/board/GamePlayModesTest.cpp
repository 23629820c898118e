/*
 * Tests the three play modes (chain, group and swap), built through CreateGamePlay or directly,
 * and driven through GamePlayHarness presses, drags, hovers and ticks. Boards are written as rows
 * of characters and compared through BoardRows, where '_' marks an emptied cell. The tests also
 * cover the factory's choice of mode, the layers sharing one field, and solver hints played as
 * moves. Explosions, border blasts and the shuffle bonus are checked, along with the once-per-tick
 * sound rule, game events and the level complete callback.
 */
#include "game/board/GamePlayChain.h"
#include "game/board/GamePlayFactory.h"
#include "game/board/GamePlayGroup.h"
#include "game/board/GamePlayHarness.h"
#include "game/board/GamePlayServices.h"
#include "game/board/GamePlaySwap.h"
#include "game/common/Callbacks.h"
#include "tests/game/board/PlayFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Builds a mode's play object from character rows with a sound-recording harness seeded 99. The
// rows are applied with the given level colours.
template <typename Play>
struct ModeFixture {
    explicit ModeFixture(const std::vector<std::string>& rows, std::vector<int> colors = {1, 2, 3})
        : harness(play, 99, true)
    {
        play.SetLevelColors(colors);
        LevelLayout layout = LayoutFromRows(rows);
        // A cracked cell far from the bricks under test keeps the level running: a level
        // with nothing to break and no key ends (and drops the selection) at once.
        layout.SetCell(9, 9, 4, kCellTypeCell, 0, kCellBreakable);
        play.ApplyLayout(layout);
    }
    // Members are constructed in declaration order, so play exists before harness is built on it.
    // In reverse, the harness is destroyed first.
    Play play;
    GamePlayHarness harness;
};

// Types 1 to 3 make their own mode, and 0, 4 and -7 all fall back to type 1. Only type 1 gets a
// SolverSwap solver. Bonus indices 4 and -1 are refused in every mode.
TEST(CreateGamePlayTest, GameTypeChoosesTheMode)
{
    struct Case {
        int asked;
        int made;
    };
    for (Case c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 1}, Case{-7, 1}}) {
        SCOPED_TRACE(c.asked);
        auto play = CreateGamePlay(c.asked);
        EXPECT_EQ(play->GetGameType(), c.made);
        const bool swapSolver = dynamic_cast<SolverSwap*>(play->GetSolver()) != nullptr;
        EXPECT_EQ(swapSolver, c.made == 1);
        EXPECT_FALSE(play->UseBonus(4, 0, 0));
        EXPECT_FALSE(play->UseBonus(-1, 0, 0));
    }
}

// Every layer reaches the one field and the one interface: a brick placed through the
// field is seen by the movement tests, the drawing and the interface's move count.
TEST(CreateGamePlayTest, LayersShareOneFieldAndInterface)
{
    auto play = CreateGamePlay(3);
    IGamePlay* game = play.get();
    FieldBase* field = play.get();
    GamePlayMovement* movement = play.get();
    GamePlayGfx* gfx = play.get();
    // PlaceNewBrick takes the id, then the column and row, as GetBrickId(2, 2) returning 4 shows.
    // ReplaceCell first gives that spot a playable cell.
    field->ReplaceCell(2, 2, kCellTypeCell);
    field->PlaceNewBrick(4, 2, 2);
    EXPECT_TRUE(movement->IsPlayableBrick(2, 2));
    EXPECT_EQ(gfx->GetBrickId(2, 2), 4);
    EXPECT_EQ(game->GetGameType(), 3);
    EXPECT_EQ(gfx->GetGameType(), 3);
}

TEST(ChainModeTest, DragOfThreeExplodesOnRelease)
{
    ModeFixture<GamePlayChain> f({"1112", "2223"});
    // One gesture a tick: a sound plays at most once per tick.
    f.harness.SetLeftButton(true);
    f.harness.Press(0, 0);
    f.harness.Tick();
    f.harness.Drag(0, 0, 1, 0);
    f.harness.Tick();
    f.harness.Drag(1, 0, 2, 0);
    EXPECT_EQ(f.play.GetPath().Size(), 3);
    EXPECT_TRUE(f.play.HasSelection());
    f.harness.SetLeftButton(false);
    f.harness.Release();
    // The three 1s are emptied right on release, with no ticks run, and the rest of the board
    // stays as it was.
    EXPECT_EQ(BoardRows(f.play, 4, 2), (std::vector<std::string>{"___2", "2223"}));
    EXPECT_FALSE(f.play.HasSelection());
    // The selection tone rises a semitone per brick.
    std::vector<float> pitches;
    for (const auto& played : f.harness.GetSounds()->GetPlayed())
        if (played.mId == "SOUND_CHAIN_ITEM_SELECT")
            pitches.push_back(played.mPitch);
    // The three selected bricks give pitches 1, 2 and 3, one tone per brick.
    EXPECT_EQ(pitches, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(f.harness.GetSounds()->CountPlayed("SOUND_EXPLODE_SIMPLE_CHAIN"), 1);
}

TEST(ChainModeTest, DragOfTwoExplodesNothing)
{
    // A path of two stays below the three the release needs, so release clears the path and the
    // board is unchanged.
    ModeFixture<GamePlayChain> f({"1123"});
    f.harness.SetLeftButton(true);
    f.harness.Press(0, 0);
    f.harness.Drag(0, 0, 1, 0);
    f.harness.SetLeftButton(false);
    f.harness.Release();
    EXPECT_EQ(BoardRows(f.play, 4, 1), (std::vector<std::string>{"1123"}));
    EXPECT_EQ(f.play.GetPath().Size(), 0);
}

TEST(ChainModeTest, ClickedPathGrowsByHoveringAndExplodesOnItsLastBrick)
{
    ModeFixture<GamePlayChain> f({"1111", "2222"});
    f.harness.Press(0, 0);
    EXPECT_TRUE(f.play.IsClickMode());
    f.harness.Hover(1, 0);
    f.harness.Hover(2, 0);
    // A click on another brick of the path restarts it there.
    f.harness.Press(1, 0);
    // Pressing (1, 0) cuts the path of three back to a path of one starting there. Hovering (2, 0)
    // and (3, 0) then regrows it, and pressing its last brick explodes (1, 0), (2, 0) and (3, 0).
    EXPECT_EQ(f.play.GetPath().Size(), 1);
    f.harness.Hover(2, 0);
    f.harness.Hover(3, 0);
    f.harness.Press(3, 0);
    EXPECT_EQ(BoardRows(f.play, 4, 2), (std::vector<std::string>{"1___", "2222"}));
    // A right click clears a path in any state.
    f.harness.Press(0, 1);
    f.harness.Hover(1, 1);
    // The third argument 1 makes this a right click.
    f.harness.Press(2, 1, 1);
    EXPECT_FALSE(f.play.HasSelection());
    EXPECT_FALSE(f.play.IsClickMode());
}

TEST(ChainModeTest, ChainedBricksOnlyLoseChains)
{
    // 'C' is a chained 1. The explosion only takes the chains off, leaving "111" with no brick
    // still chained.
    ModeFixture<GamePlayChain> f({"CCC"});
    f.harness.SetLeftButton(true);
    f.harness.Press(0, 0);
    f.harness.Drag(0, 0, 1, 0);
    f.harness.Drag(1, 0, 2, 0);
    f.harness.SetLeftButton(false);
    f.harness.Release();
    EXPECT_EQ(BoardRows(f.play, 3, 1), (std::vector<std::string>{"111"}));
    for (int column = 0; column < 3; ++column)
        EXPECT_FALSE(f.play.IsChained(column, 0));
}

// A move the solver finds, played as the player's cell events, really removes bricks.
TEST(SolverMoveTest, HintedMovesAreLegalInEveryMode)
{
    const std::vector<std::vector<std::string>> boards = {
        {"1213", "3121", "2312"},
        {"1122", "3312", "2231"},
        {"12.1", "21.2", "1213"},
    };
    for (int type : {1, 2, 3}) {
        int played = 0;
        for (size_t b = 0; b < boards.size(); ++b) {
            // The trace number is the mode times 10 plus the board index.
            SCOPED_TRACE(type * 10 + int(b));
            auto play = CreateGamePlay(type);
            GamePlayHarness harness(*play, 11, false);
            play->SetLevelColors({1, 2, 3});
            play->ApplyLayout(LayoutFromRows(boards[b]));
            // Boards on which the solver finds no move are skipped, but each mode must still play
            // at least one of them.
            if (play->GetSolver()->Solve() == 0)
                continue;
            std::vector<int> cells = harness.PickSolverMove();
            ASSERT_FALSE(cells.empty());
            ASSERT_TRUE(harness.PlayMove(cells));
            // Swap mode explodes the line once the exchanged bricks have landed.
            harness.Run(60);
            // Three explosion launches are the least a legal match of three makes.
            EXPECT_GE(play->CountLaunches("BrickExplosion"), 3);
            ++played;
        }
        EXPECT_GT(played, 0) << type;
    }
}

TEST(GroupModeTest, HoverMarksGroupsOfThreeAndClickExplodesThem)
{
    ModeFixture<GamePlayGroup> f({"1132", "1322"});
    // Hovering (0, 0) marks the three connected 1s at (0, 0), (1, 0) and (0, 1) with
    // kCellGroupMark. The hover alone selects nothing.
    f.harness.Hover(0, 0);
    int marked = 0;
    // The count runs over every cell of the board, including the fixture's cracked cell at (9, 9).
    for (int i = 0; i < f.play.GetCellCount(); ++i)
        marked += (f.play.GetSlotAt(i).mCell->GetFlags() & kCellGroupMark) != 0;
    EXPECT_EQ(marked, 3);
    EXPECT_FALSE(f.play.HasSelection());
    f.harness.Press(0, 0);
    EXPECT_EQ(BoardRows(f.play, 4, 2), (std::vector<std::string>{"__32", "_322"}));
    // Two threes that touch only at a corner are not a group; a click explodes nothing.
    f.harness.Hover(2, 0);
    f.harness.Press(2, 0);
    EXPECT_EQ(BoardRows(f.play, 4, 2), (std::vector<std::string>{"__32", "_322"}));
    // Hovering a group of three 2s and clicking it removes it.
    f.harness.Hover(3, 1);
    f.harness.Press(3, 1);
    EXPECT_EQ(BoardRows(f.play, 4, 2), (std::vector<std::string>{"__3_", "_3__"}));
}

TEST(GroupModeTest, LeavingTheCellTakesTheMarksOff)
{
    ModeFixture<GamePlayGroup> f({"111"});
    f.harness.Hover(1, 0);
    // The leave event goes straight to the play object rather than through the harness.
    f.play.OnMouseLeaveCell(1, 0);
    for (int i = 0; i < f.play.GetCellCount(); ++i)
        EXPECT_EQ(f.play.GetSlotAt(i).mCell->GetFlags() & kCellGroupMark, 0u);
    // Nothing hovered: a click explodes nothing.
    f.harness.Press(1, 0);
    EXPECT_EQ(BoardRows(f.play, 3, 1), (std::vector<std::string>{"111"}));
}

TEST(SwapModeTest, ClicksOnNeighboursSwapWhenALineForms)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int c1, r1, c2, r2;
        std::vector<std::string> after;
    };
    // Each case has two clicks, at (c1, r1) and then (c2, r2). The after rows show the board right
    // after the second click, with no ticks run. A successful swap therefore shows the exchanged
    // bricks in place but not yet exploded, and in the chained case the 'C' brick keeps its place.
    const Case cases[] = {
        {"line forms", {"1121"}, 2, 0, 3, 0, {"1112"}},
        {"no line bounces", {"1213"}, 0, 0, 1, 0, {"1213"}},
        {"vertical line", {"12", "12", "21"}, 0, 2, 1, 2, {"12", "12", "12"}},
        {"not neighbours", {"1121"}, 0, 0, 2, 0, {"1121"}},
        {"chained cannot move", {"11C2", "2212"}, 2, 0, 3, 0, {"1112", "2212"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeFixture<GamePlaySwap> f(c.rows);
        f.harness.Press(c.c1, c.r1);
        f.harness.Press(c.c2, c.r2);
        EXPECT_EQ(BoardRows(f.play, int(c.rows[0].size()), int(c.rows.size())), c.after);
    }
}

TEST(SwapModeTest, WrongSwapSoundsAndDropsTheSelection)
{
    ModeFixture<GamePlaySwap> f({"1213"});
    // The first press selects (0, 0) and plays the select sound. The neighbour press forms no
    // line, so the wrong sound plays and the selection goes.
    f.harness.Press(0, 0);
    EXPECT_TRUE(f.play.HasSelection());
    EXPECT_EQ(f.harness.GetSounds()->CountPlayed("SOUND_SWAP_ITEM_SELECT"), 1);
    f.harness.Press(1, 0);
    EXPECT_FALSE(f.play.HasSelection());
    EXPECT_EQ(f.harness.GetSounds()->CountPlayed("SOUND_SWAP_ITEM_WRONG"), 1);
    // A right click drops a selection.
    f.harness.Press(2, 0);
    f.harness.Press(3, 0, 1);
    EXPECT_FALSE(f.play.HasSelection());
}

TEST(SwapModeTest, LinesThatTouchExplodeAsOne)
{
    // An L of three and three sharing a corner; nothing else makes a line.
    ModeFixture<GamePlaySwap> f({"1112", "1232", "1323", "2121"});
    // The line search runs directly, without a swap. It removes column 0 rows 0 to 2 and row 0
    // columns 1 and 2, five cells in all, while the other 1s and 3s form no run of three.
    f.play.FindAndExplodeLines();
    EXPECT_EQ(BoardRows(f.play, 4, 4), (std::vector<std::string>{"___2", "_232", "_323", "2121"}));
}

TEST(SwapModeTest, SwappedLineReportsItsSizeAndSwapsClear)
{
    ModeFixture<GamePlaySwap> f({"11211", "22122"});
    // Swapping (2, 0) and (2, 1) fills row 0 with 1s and row 1 with 2s. The two reported values
    // stay set until the line is done, and after 80 ticks both are back to -1.
    f.harness.Press(2, 0);
    f.harness.Press(2, 1);
    EXPECT_EQ(f.play.GetLastSwapFirst(), 12);
    EXPECT_EQ(f.play.GetLastSwapSecond(), 2);
    f.harness.Run(80);
    EXPECT_EQ(f.play.GetLastSwapFirst(), -1);
    EXPECT_EQ(f.play.GetLastSwapSecond(), -1);
}

TEST(SwapModeTest, NewLevelsStartWithoutLines)
{
    // Seed 5 fixes the draw. Every cell is checked against the two cells to its left and the two
    // above it, so no horizontal or vertical run of three exists after resolving.
    SetRandomState(5);
    GamePlaySwap play;
    play.SetLevelColors({2, 5, 8});
    LevelLayout layout(10, 10);
    for (int i = 0; i < 100; ++i)
        layout.SetCell(i % 10, i / 10, kRandomBrickCode, kCellTypeCell, 0, 0);
    play.ResolveLayoutColors(layout);
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            const int code = layout.At(column, row).mBrickCode;
            EXPECT_TRUE(code == 2 || code == 5 || code == 8);
            if (column >= 2) {
                EXPECT_FALSE(layout.At(column - 1, row).mBrickCode == code &&
                             layout.At(column - 2, row).mBrickCode == code);
            }
            if (row >= 2) {
                EXPECT_FALSE(layout.At(column, row - 1).mBrickCode == code &&
                             layout.At(column, row - 2).mBrickCode == code);
            }
        }
    }
}

TEST(RandomBrickTest, SwapNeverRepeatsAndOtherModesOftenDo)
{
    // The random brick memory is reset through a static call, which keeps earlier tests from
    // changing these draws.
    GamePlayBase::ResetRandomBrickMemory();
    SetRandomState(3);
    GamePlaySwap swap;
    GamePlayChain chain;
    for (GamePlayBase* play : {static_cast<GamePlayBase*>(&swap), static_cast<GamePlayBase*>(&chain)}) {
        play->SetLevelColors({1, 2, 3, 4});
        int repeats = 0;
        int last = -1;
        for (int i = 0; i < 300; ++i) {
            // Each brick returned by CreateRandomBrick is wrapped in a unique_ptr here, so the
            // test deletes it.
            std::unique_ptr<BrickBase> brick(play->CreateRandomBrick());
            EXPECT_TRUE(brick->GetId() >= 1 && brick->GetId() <= 4);
            repeats += brick->GetId() == last;
            last = brick->GetId();
        }
        if (play == &swap)
            EXPECT_EQ(repeats, 0);
        else
            EXPECT_GT(repeats, 100); // one in three kept, plus one in four by chance
    }
    // One colour is always that colour, also in swap mode; none gives colour 1.
    swap.SetLevelColors({7});
    std::unique_ptr<BrickBase> one(swap.CreateRandomBrick());
    EXPECT_EQ(one->GetId(), 7);
    swap.SetLevelColors({});
    std::unique_ptr<BrickBase> none(swap.CreateRandomBrick());
    EXPECT_EQ(none->GetId(), 1);
}

TEST(ExplodeCellTest, WhatOneExplosionLeaves)
{
    struct Case {
        const char* name;
        uint32_t brickFlags;
        uint32_t cellFlags;
        int id;
        int result;
        int idAfter;
        uint32_t flagsAfter;
    };
    // The result is ExplodeCell's return value, and an idAfter of 0 is an empty cell. A boxed
    // brick keeps both its id and its box. A chained brick loses its chain, and a double chained
    // one drops to a single chain. A key brick on the way is untouched and gives 0.
    const Case cases[] = {
        {"plain", 0, 0, 2, 3, 0, 0},
        {"breakable cell", 0, kCellBreakable, 2, 7, 0, 0},
        {"boxed", kBrickBoxed, 0, 2, 1, 2, kBrickBoxed},
        {"chained", kBrickChained, 0, 2, 9, 2, 0},
        {"double chained", kBrickChained | kBrickDoubleChained, 0, 2, 9, 2, kBrickChained},
        {"key", 0, kCellKeyWay, kBrickKey, 0, kBrickKey, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GamePlayGroup play;
        LevelLayout layout(10, 10);
        layout.SetCell(4, 4, uint8_t(c.id), kCellTypeCell, c.brickFlags, c.cellFlags);
        play.ApplyLayout(layout);
        EXPECT_EQ(play.ExplodeCell(4, 4, GamePlayActions::kExplodeMatch), c.result);
        EXPECT_EQ(play.GetBrickId(4, 4), c.idAfter);
        EXPECT_EQ(play.GetBrickFlags(4, 4), c.flagsAfter);
        // The breakable flag is off after every case, including the case that started with it.
        EXPECT_EQ(play.GetCellFlags(4, 4) & kCellBreakable, 0u);
        // Off the board and empty cells give nothing.
        EXPECT_EQ(play.ExplodeCell(-1, 4, 0), 0);
        EXPECT_EQ(play.ExplodeCell(4, 10, 0), 0);
        EXPECT_EQ(play.ExplodeCell(0, 0, 0), 0);
    }
}

TEST(ExplodeCellTest, EnergizedBrickBlastsItsNeighboursFifteenTicksLater)
{
    ModeFixture<GamePlayGroup> f({"123", "2E3", "312"});
    // 'E' is not a fixture letter: energize the middle brick by hand.
    f.play.PlaceNewBrick(1, 1, 1)->SetFlags(kBrickEnergized);
    f.play.ExplodeCell(1, 1, GamePlayActions::kExplodeMatch);
    ASSERT_EQ(f.play.GetDelayedExplosions().size(), 1u);
    // Update is called by hand, one call per tick, while the play is paused. The delayed explosion
    // still counts down: (0, 1) keeps its 2 through tick 14 and goes on the 15th Update.
    f.play.SetPaused(true);
    for (int tick = 1; tick < 15; ++tick) {
        f.play.Update();
        EXPECT_EQ(f.play.GetBrickId(0, 1), 2) << tick;
    }
    f.play.Update();
    EXPECT_TRUE(f.play.GetDelayedExplosions().empty());
    // The four neighbours go; the corners (not energized) stay.
    EXPECT_EQ(BoardRows(f.play, 3, 3), (std::vector<std::string>{"1_3", "___", "3_2"}));
}

TEST(BlastTest, BlastsAtTheBorderStayOnTheBoard)
{
    struct Case {
        const char* name;
        void (*blast)(GamePlayActions&);
        std::vector<std::string> after;
    };
    // Each blast is centred on (0, 0), and the part of its area that lies off the board is simply
    // skipped. The 3x3 clears the 2x2 corner. The 5x5 clears rows 0 and 1 to column 2 and row 2 to
    // column 1. The neighbour blast takes (1, 0) and (0, 1) but leaves (0, 0) itself.
    const Case cases[] = {
        {"3x3 in the corner", [](GamePlayActions& p) { p.Blast3x3(0, 0); }, {"__33", "__33", "3333"}},
        {"5x5 in the corner", [](GamePlayActions& p) { p.Blast5x5(0, 0); }, {"___3", "___3", "__33"}},
        {"neighbours in the corner", [](GamePlayActions& p) { p.BlastNeighbours(0, 0); }, {"3_33", "_333", "3333"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModeFixture<GamePlayGroup> f({"3333", "3333", "3333"});
        c.blast(f.play);
        EXPECT_EQ(BoardRows(f.play, 4, 3), c.after);
    }
}

TEST(ShuffleTest, ShuffleExchangesBricksAndKeepsThem)
{
    ModeFixture<GamePlayGroup> f({"1234", "2341", "3412", "4123"});
    auto before = f.play.CaptureLayout();
    std::multiset<int> ids;
    // The multiset covers all 100 cells, empty ones and the fixture's brick at (9, 9) included, so
    // the shuffle must keep every id, empties too.
    for (int i = 0; i < 100; ++i)
        ids.insert(before->At(i % 10, i / 10).mBrickCode);
    // Bonus 0 is the shuffle, as the single "Shuffle" launch shows.
    EXPECT_TRUE(f.play.UseBonus(0, -1, -1));
    EXPECT_TRUE(f.play.HasBoardEffects());
    EXPECT_GT(f.play.CountLaunches("BricksExchange"), 0);
    EXPECT_EQ(f.play.CountLaunches("Shuffle"), 1);
    // Exchanged bricks hide until their exchange is over.
    f.harness.Run(200);
    EXPECT_FALSE(f.play.HasBoardEffects());
    auto after = f.play.CaptureLayout();
    std::multiset<int> idsAfter;
    for (int i = 0; i < 100; ++i) {
        idsAfter.insert(after->At(i % 10, i / 10).mBrickCode);
        EXPECT_FALSE(f.play.GetSlotAt(i).mBrick->IsBusy());
    }
    EXPECT_EQ(ids, idsAfter);
    // With the fixture's seed the shuffle must move at least one brick to a new cell.
    EXPECT_NE(*before, *after);
}

TEST(PlaySoundTest, OncePerTickAndQueuedSoundsDropWhenAlreadyPlayed)
{
    GamePlayChain play;
    GamePlayHarness harness(play, 1, true);
    PlaySoundRecorder& sounds = *harness.GetSounds();
    play.PlaySound("SOUND_A");
    play.PlaySound("SOUND_A");
    play.QueueSound("SOUND_B", 2);
    play.QueueSound("SOUND_A", 1);
    play.StepSounds(); // SOUND_A queued for 1 tick: already played this tick
    EXPECT_EQ(sounds.CountPlayed("SOUND_A"), 1);
    play.PlaySound("SOUND_B");
    play.StepSounds(); // SOUND_B queued: already played this tick
    EXPECT_EQ(sounds.CountPlayed("SOUND_B"), 1);
    EXPECT_EQ(play.QueuedSoundCount(), 0);
    play.PlaySound("SOUND_A");
    // SOUND_A plays again after StepSounds, so each step starts a new tick for the once-per-tick
    // rule.
    EXPECT_EQ(sounds.CountPlayed("SOUND_A"), 2);
    // A pitched sound that found no instance may still play later in the tick.
    sounds.SetNoInstances(true);
    play.PlaySoundEx("SOUND_C", 2, 0);
    sounds.SetNoInstances(false);
    play.PlaySoundEx("SOUND_C", 3, 0);
    play.PlaySoundEx("SOUND_C", 4, 0);
    ASSERT_EQ(sounds.CountPlayed("SOUND_C"), 1);
    // Pitch 2 found no instance and does not count as played. Pitch 3 then plays, and pitch 4 is
    // dropped because SOUND_C already played this tick.
    EXPECT_EQ(sounds.GetPlayed().back().mPitch, 3);
}

TEST(PlaySoundTest, SilentWithoutAnOutput)
{
    // Empty services give no sound output, yet the queue still drains on the step.
    SetGamePlayServices(GamePlayServices());
    GamePlaySwap play;
    play.PlaySound("SOUND_A");
    play.QueueSound("SOUND_A", 1);
    play.StepSounds();
    EXPECT_EQ(play.QueuedSoundCount(), 0);
}

TEST(GameEventTest, HideShowAndLevelCompleted)
{
    ModeFixture<GamePlayChain> f({"123"});
    // Event 0 makes the bricks busy (hidden) and event 1 makes them idle again.
    f.play.OnGameEvent(0);
    EXPECT_TRUE(f.play.GetBrick(0, 0)->IsBusy());
    f.play.OnGameEvent(1);
    EXPECT_FALSE(f.play.GetBrick(0, 0)->IsBusy());
    f.play.OnGameEvent(GamePlayBase::kLevelCompletedEvent);
    EXPECT_EQ(f.play.CountLaunches("LevelCompleted"), 1);
    EXPECT_TRUE(f.play.HasBoardEffects());
    EXPECT_GT(f.play.GetEffectCount(), 0);
}

TEST(LevelCompleteTest, CallbackRunsOnce)
{
    int calls = 0;
    // Clone makes a new Count over the same counter, so any copy the play keeps still adds to
    // calls.
    struct Count : baseCallback {
        explicit Count(int* n) : mN(n) {}
        void Invoke() override { ++*mN; }
        baseCallback* Clone() const override { return new Count(mN); }
        int* mN;
    };
    auto play = CreateGamePlay(2, new Count(&calls));
    play->FinishLevel();
    play->FinishLevel();
    // The second FinishLevel does not run the callback again, because it is gone after the first
    // call.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(play->HasLevelCompleteCallback());
}

} // namespace
