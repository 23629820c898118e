/*
 * Checks the effect launchers of a game play in each mode. A launch plays its sound at most once
 * per frame tick, adds board and overlay effects, and draws them where it was launched; the
 * effects then run out. The fixture advances frame, update and draw together, one tick at a time,
 * into an 800 by 600 target. It also checks queued sounds, the launch log, clearing running
 * effects, lightning callbacks, game events that switch brick states, and the wrong-swap jolt.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/board/BrickFlags.h"
#include "game/board/GamePlayGfx.h"
#include "game/board/GfxBrickEffects.h"
#include "game/board/Grid.h"
#include "game/common/Callbacks.h"
#include "game/effects/ModuleTweens.h"
#include "game/effects/RandomFunctions.h"
#include "tests/game/board/BoardArtFixture.h"
#include "tests/game/board/PlayEffectsFixture.h"
#include "tests/game/effects/FakePyro.h"

using PlayEffects::ModePlay;
using PlayEffects::SoundRecorder;

namespace {

class GamePlayGfxTest : public ::testing::Test {
protected:
    BoardArtFixture::Art art;
    FakePyro::Scope pyro;
    SoundRecorder sounds;
    ModePlay play;
    Zorva::MemoryImage target;

    // The fixed seed makes random picks (such as a sound's pitch) repeat from run to run. The
    // layout is a 4 by 4 board of ids 1 to 4.
    void SetUp() override
    {
        SetRandomState(11);
        play.ApplyLayout(LayoutFromRows({"1234", "2341", "3412", "4123"}));
    }
    // Ticks of the effect lists (one update and one frame unit each) and a drawn frame.
    void Ticks(int count)
    {
        // The target is created once, on the first tick, and reused after that.
        if (target.mWidth == 0)
            target.Create(800, 600);
        Zorva::Graphics g(&target);
        for (int i = 0; i < count; ++i) {
            // StepFrame starts a new frame tick first, so sounds launched during this tick's
            // update count as that tick's plays.
            play.StepFrame();
            play.UpdateEffects(1);
            play.DrawEffects(&g);
        }
    }
    // Ticks until both lists are empty; the ticks taken, or limit + 1.
    int RunEffects(int limit = 3000)
    {
        // Returns the tick on which both effect lists became empty, or limit + 1 if they never
        // did.
        for (int tick = 1; tick <= limit; ++tick) {
            Ticks(1);
            if (play.GetEffectCount() == 0)
                return tick;
        }
        return limit + 1;
    }
};

TEST_F(GamePlayGfxTest, ExplosionsOfOneTickPlayTheirModesSoundOnce)
{
    // Per mode: its explosion sound, the overlay effects one explosion adds, and the pyro name
    // expected three times, or null where that count is not checked.
    const struct {
        int type;
        const char* sound;
        int effectsPerLaunch;
        const char* pyro;
    } modes[] = {{1, "SOUND_EXPLODE_SIMPLE_SWAP", 2, "brick_explode"},
                 {2, "SOUND_EXPLODE_SIMPLE_GROUP", 2, "brick_explode"},
                 {3, "SOUND_EXPLODE_SIMPLE_CHAIN", 1, nullptr}};
    for (const auto& mode : modes) {
        play.ClearEffects();
        FakePyro::Log().clear();
        sounds.played.clear();
        play.mGameType = mode.type;
        // Three explosions in the same tick play the sound once but add their effects three times,
        // all on the overlay list.
        play.LaunchBrickExplosion(1, 1, 2);
        play.LaunchBrickExplosion(2, 1, 3);
        play.LaunchBrickExplosion(3, 1, 4);
        EXPECT_EQ(sounds.Plays(mode.sound), 1) << mode.type;
        EXPECT_EQ(play.GetOverlayEffects().Count(), 3 * mode.effectsPerLaunch) << mode.type;
        if (mode.pyro != nullptr) {
            EXPECT_EQ(FakePyro::Count(mode.pyro), 3) << mode.type;
        }
        EXPECT_FALSE(play.HasBoardEffects());
        Ticks(1);
        // The first tick has passed, so an explosion in the next tick plays the sound again.
        play.LaunchBrickExplosion(1, 2, 2);
        EXPECT_EQ(sounds.Plays(mode.sound), 2) << "a new tick plays it again";
        EXPECT_LT(RunEffects(), 3000) << mode.type;
    }
}

TEST_F(GamePlayGfxTest, EveryLauncherPlaysItsSoundOncePerTickAndAddsItsEffectsEachTime)
{
    const struct {
        const char* name;
        std::function<void()> launch;
        const char* sound;
        int boardEffects, overlayEffects;
    } launchers[] = {
        {"cell break", [&] { play.LaunchCellBreak(1, 1); }, "SOUND_BREAK_CELL", 0, 2},
        {"energized", [&] { play.LaunchEnergizedExplosion(1, 1, 2); }, "SOUND_EXPLODE_ENERGIZED", 0, 2},
        {"energized without picture", [&] { play.LaunchEnergizedExplosion(1, 1, 15); }, "SOUND_EXPLODE_ENERGIZED",
         0, 1},
        {"box", [&] { play.LaunchBoxBreak(1, 1); }, "SOUND_BREAK_BOX", 0, 2},
        {"chain", [&] { play.LaunchChainBreak(1, 1, 1); }, "SOUND_BREAK_CHAIN", 0, 2},
        {"double chain", [&] { play.LaunchChainBreak(1, 1, 2); }, "SOUND_BREAK_CHAIN", 0, 1},
        {"big match", [&] { play.LaunchBigMatchBlast(1, 1); }, "SOUND_EXPLODE_BIGMATCH", 0, 1},
        {"super big match", [&] { play.LaunchSuperBigMatchBlast(1, 1); }, "SOUND_EXPLODE_BIGMATCH2", 0, 1},
        {"lightning hit", [&] { play.LaunchLightningHit(1, 1); }, "SOUND_MEGA_BONUS_LIGHTNING_EXPLODE", 0, 1},
        {"key appear", [&] { play.LaunchKeyAppear(1, 1); }, "SOUND_KEY_APPEAR", 2, 0},
        {"key done", [&] { play.LaunchKeyDone(1, 1); }, "SOUND_KEY_DONE", 3, 0},
    };
    for (const auto& l : launchers) {
        play.ClearEffects();
        // The tick starts a fresh frame, so this launcher's sound is not deduplicated against the
        // previous one. before makes the count relative.
        Ticks(1);
        int before = sounds.Plays(l.sound);
        // Two launches in one tick give one play and twice the per-launch board and overlay
        // counts.
        l.launch();
        l.launch();
        EXPECT_EQ(sounds.Plays(l.sound), before + 1) << l.name;
        EXPECT_EQ(play.GetBoardEffects().Count(), 2 * l.boardEffects) << l.name;
        EXPECT_EQ(play.GetOverlayEffects().Count(), 2 * l.overlayEffects) << l.name;
        EXPECT_LT(RunEffects(), 3000) << l.name;
    }
}

// Whether anything was drawn within radius pixels of a point of an empty picture.
bool EffectDrawnNear(Zorva::MemoryImage& image, int x, int y, int radius)
{
    // Scans a square of side 2 * radius + 1 for any non-zero pixel. The point must lie at least
    // radius pixels inside the image, since no bounds are checked.
    const uint32_t* bits = image.GetBits();
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx)
            if (bits[size_t(y + dy) * size_t(image.mWidth) + size_t(x + dx)] != 0)
                return true;
    return false;
}

TEST_F(GamePlayGfxTest, KeyAndBrickEffectsDrawWhereTheyWereLaunched)
{
    const struct {
        const char* name;
        std::function<void()> launch;
        int column, row, ticks;
    } launchers[] = {
        {"key done", [&] { play.LaunchKeyDone(3, 3); }, 3, 3, 60},
        {"key appear", [&] { play.LaunchKeyAppear(2, 5); }, 2, 5, 10},
        {"blowup", [&] { play.mGameType = 1; play.LaunchBrickExplosion(1, 1, 2); }, 1, 1, 5},
        {"energized", [&] { play.LaunchEnergizedExplosion(6, 2, 3); }, 6, 2, 5},
    };
    for (const auto& l : launchers) {
        play.ClearEffects();
        l.launch();
        Ticks(l.ticks);
        // A fresh, empty image drawn after the ticks holds only the current frame. The area near
        // (30, 30), far from every launch cell, serves as a check that nothing is drawn
        // everywhere.
        Zorva::MemoryImage drawn;
        drawn.Create(800, 600);
        Zorva::Graphics g(&drawn);
        play.DrawEffects(&g);
        int x = int(GetGrid()->GetCellCenterX(l.column, l.row)), y = int(GetGrid()->GetCellCenterY(l.column, l.row));
        EXPECT_TRUE(EffectDrawnNear(drawn, x, y, 6)) << l.name;
        EXPECT_FALSE(EffectDrawnNear(drawn, 30, 30, 20)) << l.name;
    }
}

TEST_F(GamePlayGfxTest, QueuedSoundsPlayOnTheirTickUnlessAlreadyPlayedThere)
{
    // A delay of 0 plays at once. A delay of 3 plays on the third StepFrame, not before.
    play.QueueSound("SOUND_A", 3);
    play.QueueSound("SOUND_B", 0);
    EXPECT_EQ(sounds.Plays("SOUND_B"), 1);
    play.StepFrame();
    play.StepFrame();
    EXPECT_EQ(sounds.Plays("SOUND_A"), 0);
    play.StepFrame();
    EXPECT_EQ(sounds.Plays("SOUND_A"), 1);

    // The direct play and the delay-1 queued play land on the same tick, so the total rises by one
    // only and the queue still empties.
    play.QueueSound("SOUND_A", 1);
    play.PlaySound("SOUND_A");
    play.StepFrame();
    EXPECT_EQ(sounds.Plays("SOUND_A"), 2) << "the queued play falls into a tick that played it";
    EXPECT_EQ(play.QueuedSoundCount(), 0);
}

TEST_F(GamePlayGfxTest, APitchedSoundWithoutAnInstanceCountsAsNotPlayed)
{
    // With no instance available the pitched play is not counted. Once instances are back, two box
    // breaks in one tick give one play.
    sounds.instancesAvailable = false;
    play.LaunchBoxBreak(1, 1);
    EXPECT_EQ(sounds.Plays("SOUND_BREAK_BOX"), 0);
    sounds.instancesAvailable = true;
    play.LaunchBoxBreak(2, 1);
    play.LaunchBoxBreak(3, 1);
    ASSERT_EQ(sounds.Plays("SOUND_BREAK_BOX"), 1);
    double pitch = sounds.pitched[0].semitones;
    // The pitch is one of -2, 0 or +2 semitones, and the pan is centred.
    EXPECT_TRUE(pitch == -2 || pitch == 0 || pitch == 2) << pitch;
    EXPECT_EQ(sounds.pitched[0].pan, 0);
}

TEST_F(GamePlayGfxTest, LevelCompletedFliesBricksOutThenTextAndItsSounds)
{
    auto layout = play.CaptureLayout();
    // On this seed the text sound comes on tick 80 and the bricks fly out on tick 160. One
    // key_done_final pyro is launched, and the board effects end on their own.
    play.LaunchLevelCompleted(*layout, 4, 4);
    EXPECT_TRUE(play.HasBoardEffects());
    int textSoundAt = -1, flyoutAt = -1;
    for (int tick = 1; tick <= 200; ++tick) {
        Ticks(1);
        if (textSoundAt < 0 && sounds.Plays("SOUND_LEVEL_COMPLETED_TEXT") > 0)
            textSoundAt = tick;
        if (flyoutAt < 0 && sounds.Plays("SOUND_BRICKS_FLYOUT") > 0)
            flyoutAt = tick;
    }
    EXPECT_EQ(textSoundAt, 80);
    EXPECT_EQ(flyoutAt, 160);
    EXPECT_LT(RunEffects(), 3000);
    EXPECT_EQ(FakePyro::Count("key_done_final"), 1);
    EXPECT_FALSE(play.HasBoardEffects());
}

TEST_F(GamePlayGfxTest, ClearingTheBoardWhileEffectsRunFreesThemAll)
{
    int calls = 0;
    // Counts invocations. Clone must return a fresh copy pointing at the same counter.
    struct Count : baseCallback {
        int* n;
        explicit Count(int* count) : n(count) {}
        void Invoke() override { ++*n; }
        baseCallback* Clone() const override { return new Count(n); }
    };
    // Clearing 5, 25 and 45 ticks into a full set of effects frees them all. None of the callbacks
    // handed over is ever run.
    for (int round = 0; round < 3; ++round) {
        play.LaunchBricksExchange(0, 0, 1, 0, new Count(&calls));
        play.LaunchFlyChain(2, 2, true, 0.5f, new Count(&calls));
        play.LaunchEnergizedExplosion(1, 1, 2);
        play.LaunchKeyDone(3, 3);
        play.LaunchEnergizerFly(true);
        play.LaunchEnergizerFly(false);
        play.LaunchLampsFlight(new Count(&calls));
        play.LaunchCellBreak(0, 1);
        play.LaunchChainBreak(1, 1, 1);
        play.LaunchNoMovesMessage();
        play.LaunchFlyText("+10", 2, 3);
        auto layout = play.CaptureLayout();
        play.LaunchLevelCompleted(*layout, 2, 2);
        Ticks(5 + round * 20);
        play.ClearEffects();
        EXPECT_EQ(play.GetEffectCount(), 0);
        EXPECT_FALSE(play.HasBoardEffects());
    }
    EXPECT_EQ(calls, 0) << "callbacks of cleared effects are deleted unrun";
    // And once more, left running for the play object's destructor.
    play.LaunchBricksExchange(0, 0, 1, 0, new Count(&calls));
    play.LaunchEnergizerFly(true);
    Ticks(3);
}

// A fixed 0.01 s step for the module timer, so the bolt's travel takes a known number of ticks.
double GfxTestTenMilliseconds()
{
    return 0.01;
}

TEST_F(GamePlayGfxTest, LightningHoldsTheBoardUntilTheBoltArrivesAndCallsBackOnce)
{
    // The global hooks are saved and restored, so the fixed step does not leak into other tests.
    const ModuleTimerHooks saved = gModuleTimerHooks;
    gModuleTimerHooks.timeStep = &GfxTestTenMilliseconds;
    int arrivals = 0;
    struct Arrival : baseCallback {
        int* n;
        explicit Arrival(int* count) : n(count) {}
        void Invoke() override { ++*n; }
        baseCallback* Clone() const override { return new Arrival(n); }
    };
    // Two bolts in one tick: the start sound plays once, and each bolt is logged at its end point.
    play.LaunchLightning(135, 500, 300, 200, new Arrival(&arrivals));
    play.LaunchLightning(135, 500, 340, 240, new Arrival(&arrivals));
    EXPECT_EQ(sounds.Plays("SOUND_MEGA_BONUS_LIGHTNING_START"), 1) << "once per tick";
    EXPECT_EQ(play.GetBoardEffects().Count(), 2);
    EXPECT_EQ(play.CountLaunches("Lightning"), 2);
    EXPECT_EQ(play.GetLaunches().back().mColumn, 340) << "a bolt is logged at its end point";
    EXPECT_EQ(play.GetLaunches().back().mRow, 240);
    int held = 0;
    // Ticks until the bolts release the board. It must take more than one tick, and each arrival
    // callback runs exactly once.
    while (play.HasBoardEffects() && held < 3000) {
        Ticks(1);
        ++held;
    }
    gModuleTimerHooks = saved;
    EXPECT_LT(held, 3000);
    EXPECT_GT(held, 1) << "the bolt takes its time";
    EXPECT_EQ(arrivals, 2);
}

TEST_F(GamePlayGfxTest, LaunchLogKeepsNamesAndCellsOfTheLatestLaunches)
{
    play.LaunchHint(2, 3);
    // An exchange logs one entry per cell, and a shuffle is logged with column -1, having no cell.
    play.LaunchBricksExchange(0, 0, 1, 0, nullptr);
    play.LaunchShuffle();
    ASSERT_EQ(play.GetLaunches().size(), 4u);
    EXPECT_EQ(play.GetLaunches()[0].mName, "Hint");
    EXPECT_EQ(play.GetLaunches()[0].mColumn, 2);
    EXPECT_EQ(play.GetLaunches()[0].mRow, 3);
    EXPECT_EQ(play.CountLaunches("BricksExchange"), 2) << "one entry per cell of the exchange";
    EXPECT_EQ(play.GetLaunches()[3].mColumn, -1);
    // After 2000 launches the log holds at most 512 entries and still ends with the newest.
    for (int i = 0; i < 2000; ++i)
        play.LaunchNeighbourBlast(1, 1);
    EXPECT_LE(play.GetLaunches().size(), 512u) << "the log stays short";
    EXPECT_EQ(play.GetLaunches().back().mName, "NeighbourBlast");
    play.ClearLaunches();
    EXPECT_TRUE(play.GetLaunches().empty());
    play.ClearEffects();
}

// Bricks that record the visual states they enter (+) and leave (-).
struct EventStateBrick : BrickBase {
    std::vector<int>* log;
    EventStateBrick(int id, std::vector<int>* l) : BrickBase(id), log(l) {}
    void EnterState(int state, int) override { log->push_back(state); }
    void LeaveState(int state) override { log->push_back(-state); }
};

class EventStatePlay : public ModePlay {
public:
    std::vector<int> log;
    BrickBase* CreateBrick(int id) override { return new EventStateBrick(id, &log); }
};

TEST(GamePlayGfx, GameEventsSwitchEveryBrick)
{
    EventStatePlay play;
    play.ApplyLayout(LayoutFromRows({"12", "34"}));
    int bricks = play.GetCellCount();
    const struct {
        int event;
        int state;
    } events[] = {{0, 9}, {1, -9}, {5, 7}, {6, 8}};
    for (const auto& e : events) {
        play.log.clear();
        play.OnGameEvent(e.event);
        EXPECT_EQ(play.log, std::vector<int>(size_t(bricks), e.state)) << e.event;
    }
    for (int nothing : {2, 3, 4, 7, 8, 42}) {
        play.log.clear();
        play.OnGameEvent(nothing);
        EXPECT_TRUE(play.log.empty()) << nothing;
    }
}

TEST(GamePlayGfx, WrongSwapJoltsBothBricksAndHoldsTheirSlots)
{
    EventStatePlay play;
    play.ApplyLayout(LayoutFromRows({"12"}));
    // Both slots get a positive hold counter while the bricks stay in place.
    play.AnimateWrongSwap(0, 0, 1, 0);
    EXPECT_GT(play.GetSlot(0, 0).mHoldCounter, 0);
    EXPECT_GT(play.GetSlot(1, 0).mHoldCounter, 0);
    EXPECT_EQ(play.GetBrickId(0, 0), 1) << "the bricks stay in their cells";
    EXPECT_EQ(play.GetBrickId(1, 0), 2);
}

} // namespace
