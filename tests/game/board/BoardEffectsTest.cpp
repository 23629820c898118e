/*
 * Drives board and brick animation effects, either through a GfxManager list or directly with
 * Start, Update and UpdateFraction. Each test checks how many ticks an effect lasts, when its
 * callbacks fire, and which FakePyro effects and sounds it starts. The fixture installs the
 * solid-colour board art, the FakePyro scope and a SoundRecorder, and makes an 800 by 600 target.
 * Each test begins from random state 5, so effects that draw random numbers repeat between runs.
 * Run steps a list one update and one frame unit per tick, drawing each tick, until the list
 * empties.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/board/BrickFlags.h"
#include "game/board/GfxBoardEffects.h"
#include "game/board/GfxBrickEffects.h"
#include "game/board/Grid.h"
#include "game/common/Callbacks.h"
#include "game/effects/GfxManager.h"
#include "game/effects/RandomFunctions.h"
#include "tests/game/board/BoardArtFixture.h"
#include "tests/game/board/PlayEffectsFixture.h"
#include "tests/game/effects/FakePyro.h"

using PlayEffects::ModePlay;
using PlayEffects::SoundRecorder;

namespace {

// Adds to an outside counter on each Invoke and then runs the optional hook.
struct EffectCallback : baseCallback {
    std::function<void()> onInvoke;
    // Not owned; the counter must outlive the callback and every clone of it.
    int* count;
    explicit EffectCallback(int* c, std::function<void()> f = {}) : onInvoke(std::move(f)), count(c) {}
    void Invoke() override
    {
        ++*count;
        if (onInvoke)
            onInvoke();
    }
    // The clone shares the counter and a copy of the hook, so calls through either add to the same
    // count.
    baseCallback* Clone() const override { return new EffectCallback(count, onInvoke); }
};

class BoardEffectsTest : public ::testing::Test {
protected:
    BoardArtFixture::Art art;
    FakePyro::Scope pyro;
    SoundRecorder sounds;
    Zorva::MemoryImage target;

    void SetUp() override
    {
        SetRandomState(5);
        target.Create(800, 600);
    }
    // Ticks of one update and one frame unit, each drawn, until the list is empty; the
    // ticks taken or limit + 1.
    int Run(GfxManager& list, int limit = 5000, const std::function<void(int)>& afterTick = {})
    {
        Zorva::Graphics g(&target);
        for (int tick = 1; tick <= limit; ++tick) {
            // Update, then UpdateFraction(1), then Draw. afterTick runs after drawing but before
            // the emptiness check, so on the finishing tick it already sees an empty list; the
            // callers' IsEmpty guards depend on this.
            list.Update();
            list.UpdateFraction(1);
            list.Draw(&g);
            if (afterTick)
                afterTick(tick);
            if (list.IsEmpty())
                return tick;
        }
        // limit + 1 means the list never emptied within the limit.
        return limit + 1;
    }
};

TEST_F(BoardEffectsTest, BricksOfAnEmptyLayoutArriveAndLeaveOnTheFirstTick)
{
    LevelLayout empty(10, 10);
    int calls = 0;
    GfxManager appear;
    appear.Add(new GfxBricksAppear(empty, new EffectCallback(&calls)));
    appear.Update();
    appear.UpdateFraction(1);
    // Two updates with one frame unit between them are enough for an empty layout to end, call
    // back once and play the fly-in sound once.
    appear.Update();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sounds.Plays("SOUND_BRICKS_FLYIN"), 1);

    GfxBricksDisappear disappear(empty, 4, 4, new EffectCallback(&calls));
    // Start still succeeds with no bricks, and the first Update finishes after calling back and
    // starting key_done_final once.
    ASSERT_TRUE(disappear.Start());
    disappear.UpdateFraction(1);
    EXPECT_EQ(disappear.Update(), gfxBase::kFinished);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(FakePyro::Count("key_done_final"), 1);
}

TEST_F(BoardEffectsTest, OnlyBricksWithPicturesFlyAndTheKeyNeverFliesOut)
{
    LevelLayout layout(10, 10);
    layout.SetCell(0, 0, 3, 1, 0, 0);
    layout.SetCell(1, 0, 0, 1, 0, 0);          // no brick
    layout.SetCell(2, 0, 250, 1, 0, 0);        // negative as a signed byte
    layout.SetCell(3, 0, 15, 1, 0, 0);         // no picture
    layout.SetCell(4, 0, kBrickKey, 1, 0, 0);  // the key
    layout.SetCell(5, 0, 2, 1, kBrickBoxed, 0);
    GfxBricksAppear appear(layout, nullptr);
    // Of the six cells, the empty one, id 250 and id 15 are left out, leaving 3, 2 and the key.
    // The disappearing effect also leaves out the key, leaving 2.
    EXPECT_EQ(appear.mBricks.size(), 3u);
    GfxBricksDisappear disappear(layout, 4, 4, nullptr);
    ASSERT_EQ(disappear.mBricks.size(), 2u);
    // Each flies in from 250 pixels further out along the line from the board's centre.
    const FlyingBrick& first = appear.mBricks[0];
    float dx = first.mStartX - first.mTargetX, dy = first.mStartY - first.mTargetY;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 250.0f, 1.0f);
    EXPECT_FLOAT_EQ(first.mTargetX, GetGrid()->GetCellCenterX(0, 0));
}

TEST_F(BoardEffectsTest, DisappearingBricksWaitInPlaceBeforeTheyFlyToTheTarget)
{
    LevelLayout layout(10, 10);
    layout.SetCell(0, 0, 3, 1, 0, 0);
    layout.SetCell(9, 9, kBrickKey, 1, 0, 0);
    GfxManager list;
    auto* effect = new GfxBricksDisappear(layout, 9, 9, nullptr);
    list.Add(effect);
    const FlyingBrick& brick = effect->mBricks.at(0);
    float startX = brick.mX;
    int movedAt = -1;
    // Records the first tick with mProgress above 0; until then the brick must keep its start x
    // and cel 0.
    int ticks = Run(list, 1000, [&](int tick) {
        if (movedAt < 0 && !list.IsEmpty() && brick.mProgress > 0)
            movedAt = tick;
        if (movedAt < 0 && !list.IsEmpty()) {
            EXPECT_EQ(brick.mX, startX);
            EXPECT_EQ(brick.mCel, 0) << "no cel steps while waiting";
        }
    });
    // Movement starts between ticks 160 and 181.
    EXPECT_GE(movedAt, 160);
    EXPECT_LE(movedAt, 181);
    EXPECT_LT(ticks, 1000);
}

TEST_F(BoardEffectsTest, BrickEffectsEndOnTheirClock)
{
    struct Case {
        const char* name;
        std::function<gfxBase*()> make;
        int minTicks, maxTicks;
    } cases[] = {
        {"blowup", [] { return new GfxBrickBlowup(300, 300, 2); }, 30, 40},
        {"flyaway", [] { return new GfxBrickFlyaway(300, 300, 2); }, 40, 200},
    };
    for (const Case& c : cases) {
        GfxManager list;
        list.Add(c.make());
        int ticks = Run(list);
        EXPECT_GE(ticks, c.minTicks) << c.name;
        EXPECT_LE(ticks, c.maxTicks) << c.name;
    }
}

TEST_F(BoardEffectsTest, ExplodingBricksEndOnTheirFortiethTickWhateverTheirSheet)
{
    for (int id : {2, kBrickKey, 15}) {
        GfxBrickExplode brick(300, 300, id);
        ASSERT_TRUE(brick.Start());
        // Start counts as tick 1, and each Update returning 0 adds one, so 40 means the 40th step
        // returned non-zero, for all three ids.
        int ticks = 1;
        while (brick.Update() == 0 && ticks < 100)
            ++ticks;
        EXPECT_EQ(ticks, 40) << id;
    }
}

TEST_F(BoardEffectsTest, FlyawayLeavesSidewaysOrBelowButComesBackFromAbove)
{
    GfxBrickFlyaway brick(400, 20, 2);
    brick.Start();
    // Aimed straight up at 4 pixels per tick from y 20, the brick crosses the top edge; it still
    // has to come back down past y 600 before it ends.
    brick.mVelX = 0;
    brick.mVelY = -4;
    int ticks = 0;
    bool wentAbove = false;
    while (brick.Update() == 0 && ticks < 1000) {
        brick.UpdateFraction(1);
        wentAbove = wentAbove || brick.mY < 0;
        ++ticks;
    }
    EXPECT_TRUE(wentAbove);
    EXPECT_GT(brick.mY, 600.0f);
}

TEST_F(BoardEffectsTest, FlyChainCallsBackBeforeItsCloudBurst)
{
    int calls = 0;
    int burstsAtCall = -1;
    GfxManager list;
    list.Add(new GfxFlyChain(200, 200, true, new EffectCallback(&calls, [&] {
        // The hook reads the burst count when the callback fires; 0 there, then 1 at the end, puts
        // the callback before the burst.
        burstsAtCall = FakePyro::Count("cell_clouds_explode");
    })));
    int ticks = Run(list);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(burstsAtCall, 0);
    EXPECT_EQ(FakePyro::Count("cell_clouds_explode"), 1);
    EXPECT_GE(ticks, 50);
    EXPECT_LT(ticks, 100);
}

TEST_F(BoardEffectsTest, ExchangeOfOneCelBricksWaitsTradesAndHighlightsTwice)
{
    int calls = 0;
    GfxManager list;
    float x1 = GetGrid()->GetCellCenterX(0, 0), y1 = GetGrid()->GetCellCenterY(0, 0);
    float x2 = GetGrid()->GetCellCenterX(1, 0), y2 = y1;
    auto* exchange = new GfxBricksExchange(x1, y1, BrickImageOf(1), x2, y2, BrickImageOf(2), new EffectCallback(&calls));
    list.Add(exchange);
    int firstHighlight = -1, firstMove = -1;
    float waitStart = 0;
    int ticks = Run(list, 1000, [&](int tick) {
        if (list.IsEmpty())
            return;
        // mProgress starts negative, between -0.45 and -0.29, while the exchange waits.
        if (tick == 1)
            waitStart = exchange->mProgress;
        if (firstHighlight < 0 && FakePyro::Count("brick_exchange_hilight") > 0)
            firstHighlight = tick;
        if (firstMove < 0 && exchange->mProgress > 0)
            firstMove = tick;
    });
    EXPECT_GE(waitStart, -0.45f);
    EXPECT_LE(waitStart, -0.29f);
    EXPECT_LT(firstHighlight, firstMove);
    // The first highlight comes about 25 ticks before the first move, and four highlight bursts
    // are counted in all.
    EXPECT_NEAR(firstMove - firstHighlight, 25, 2);
    EXPECT_EQ(FakePyro::Count("brick_exchange_hilight"), 4);
    EXPECT_EQ(calls, 1);
    EXPECT_LT(ticks, 1000);
}

TEST_F(BoardEffectsTest, EnergizerWithoutAFitBrickEndsUnrun)
{
    ModePlay play;
    play.ApplyLayout(LayoutFromRows({"KBC", "CBK"}));
    GfxManager list;
    list.Add(new GfxEnergizerFly(135, 500, &play));
    // No brick in this layout suits the energizer, so one update ends it without starting
    // energized_fly.
    list.Update();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(FakePyro::Count("energized_fly"), 0);
}

// A full board of one colour.
LevelLayout FullBoardOfThrees()
{
    return LayoutFromRows(std::vector<std::string>(10, "3333333333"));
}

int CountEnergizedBricks(const ModePlay& play)
{
    int count = 0;
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            count += play.GetBrick(column, row)->HasFlags(kBrickEnergized);
    return count;
}

TEST_F(BoardEffectsTest, EnergizerHomesInAndEnergizesItsBrick)
{
    ModePlay play;
    play.ApplyLayout(FullBoardOfThrees());
    GfxManager list;
    list.Add(new GfxEnergizerFly(135, 500, &play));
    int ticks = Run(list);
    EXPECT_LT(ticks, 5000);
    // Exactly one brick is energized, and each of the fly, end and end2 effects and the done sound
    // occurs once.
    EXPECT_EQ(CountEnergizedBricks(play), 1);
    EXPECT_EQ(FakePyro::Count("energized_fly"), 1);
    EXPECT_EQ(FakePyro::Count("energized_end"), 1);
    EXPECT_EQ(FakePyro::Count("energized_end2"), 1);
    EXPECT_EQ(sounds.Plays("SOUND_ENERGIZER_FLY_DONE"), 1);
}

TEST_F(BoardEffectsTest, EnergizerWhoseBricksBecameUnfitEndsQuietly)
{
    ModePlay play;
    play.ApplyLayout(FullBoardOfThrees());
    GfxManager list;
    list.Add(new GfxEnergizerFly(135, 500, &play));
    Run(list, 5);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            play.GetBrick(column, row)->SetFlags(kBrickBoxed);
    int ticks = Run(list);
    EXPECT_LT(ticks, 5000);
    EXPECT_EQ(CountEnergizedBricks(play), 0);
    EXPECT_EQ(sounds.Plays("SOUND_ENERGIZER_FLY_DONE"), 0);
}

TEST_F(BoardEffectsTest, GameSwitchingSwingsFromAProgramWideTable)
{
    // The swing table is shared across the program, so it is reset first or effects from earlier
    // tests would shift the entries.
    GfxBrickGameSwitching::ResetSwingTable();
    GfxBrickGameSwitching effect(nullptr);
    for (int call = 0; call < 12; ++call)
        effect.Setup(call % 10, 0, 2, 0, 9 - call % 10, 1, 3, 0);
    effect.Setup(0, 0, 0, 0, 1, 1, 15, 0); // no picture on either side: no record
    ASSERT_EQ(effect.mRecords.size(), 12u);
    EXPECT_FLOAT_EQ(effect.mRecords[0].mSwingX, 150.0f);
    // Record 10 gets the same 150 sideways swing as record 0, while record 11 gets -150 sideways
    // and 150 down.
    EXPECT_FLOAT_EQ(effect.mRecords[10].mSwingX, 150.0f);
    EXPECT_FLOAT_EQ(effect.mRecords[11].mSwingX, -150.0f);
    EXPECT_FLOAT_EQ(effect.mRecords[11].mSwingY, 150.0f);
}

TEST_F(BoardEffectsTest, GameSwitchingEndsWhenEveryBrickHasArrived)
{
    int calls = 0;
    GfxManager empty;
    empty.Add(new GfxBrickGameSwitching(new EffectCallback(&calls)));
    // With no records, the effect ends on the first tick and calls back once.
    EXPECT_EQ(Run(empty), 1);
    EXPECT_EQ(calls, 1);

    GfxManager list;
    auto* effect = new GfxBrickGameSwitching(new EffectCallback(&calls));
    effect->Setup(0, 0, 2, kBrickChained, 5, 5, 3, 0);
    effect->Setup(1, 0, kBrickKey, 0, 6, 5, kBrickKey, kBrickBoxed);
    effect->Setup(2, 0, 4, 0, 7, 5, 0, 0);
    list.Add(effect);
    int ticks = Run(list);
    // Three bricks take 135 to 147 ticks; calls reaches 2 counting the empty effect's callback.
    EXPECT_GE(ticks, 125 + 10);
    EXPECT_LE(ticks, 125 + 22);
    EXPECT_EQ(calls, 2);
}

TEST_F(BoardEffectsTest, BoardAppearsInOneSecondAndCallsBack)
{
    int calls = 0;
    GfxManager list;
    auto* board = new GfxBoardAppear(1.5707963f, new EffectCallback(&calls));
    list.Add(board);
    int ticks = Run(list, 500, [&](int) {
        // Once mValue reaches 1, while the board is still listed, the angle must equal the base
        // angle and the scale must be 1.
        if (!list.IsEmpty() && board->mValue.mCurrent >= 1.0f) {
            EXPECT_NEAR(board->mAngle, 1.5707963f, 1e-4) << "ends turned by the base angle";
            EXPECT_FLOAT_EQ(board->mScale, 1.0f);
        }
    });
    // The list empties at about tick 101, and the board calls back and plays its sound exactly
    // once.
    EXPECT_NEAR(ticks, 101, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sounds.Plays("SOUND_BOARD_APPEAR"), 1);
}

} // namespace
