/*
 * Tests of the shared play rules: explosions by cell type, blast shapes at the border, big-match
 * and combo scoring, the move counter, the key and the keyhole, the timer, shuffles, cheat keys,
 * hints and energizer lamps. Each test runs inside a PlayRulesTest fixture. It builds a test
 * application, points the application data folder at a fresh temporary folder and selects a new
 * profile in slot 0, so scores and hint marks are read from that profile. Many tests drive a play
 * object through GamePlayHarness, which starts a level with a seed and a set of colours and then
 * ticks it. Others replace the HUD or the hint windows with fakes that register themselves for
 * their lifetime.
 */
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/board/GamePlayChain.h"
#include "game/board/GamePlayHarness.h"
#include "game/board/Grid.h"
#include "game/board/HintsHelper.h"
#include "game/board/HintsManager.h"
#include "game/board/PlayHud.h"
#include "game/common/Callbacks.h"
#include "tests/framework/app/TestApp.h"
#include "tests/game/board/PlayFixture.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

// The shared rules with the falling, delayed blasts and effects of a real mode, a chosen
// game type and the chain mode's match-combo and a wrong-move key.
class RulesPlay : public TestPlay {
public:
    // Adds two combo kinds on top of TestPlay. Key 0 has a window of 1.1 seconds and needs 3 hits,
    // which the combo tests below rely on. Key 6 is the other one.
    explicit RulesPlay(int gameType = 3) : mGameType(gameType)
    {
        GetComboManager()->AddCombo(0, 1.1f, 3);
        GetComboManager()->AddCombo(6, 0.4f, 5);
    }
    int GetGameType() const override { return mGameType; }
    void Update() override
    {
        // After the base update and gravity, delayed blasts are processed and the frame effects
        // are stepped, as a real mode does in each tick.
        TestPlay::Update();
        ProcessDelayedExplosions();
        StepFrame();
    }
    using GamePlayBase::mBreakableCellsLeft;
    int mGameType;
};

// Counts how often the level-complete callback ran.
struct RulesCompletionProbe {
    int mCalls = 0;
    void OnComplete() { ++mCalls; }
    // Each call hands out a new callback that points at this probe, so the probe must outlive the
    // play object it is given to.
    baseCallback* Make() { return new CB_Callback<RulesCompletionProbe>(this, &RulesCompletionProbe::OnComplete); }
};

// Plain cells over the whole 10 x 10 board, bricks of two colours in a checkerboard (no
// move at all), which the cases then change.
LevelLayout RulesCheckerLayout()
{
    LevelLayout layout(10, 10);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            layout.SetCell(column, row, uint8_t((column + row) % 2 + 1), kCellTypeCell, 0, 0);
    return layout;
}

// Every row one colour: plenty of chain moves, so no shuffle interferes.
LevelLayout RulesRowsLayout()
{
    LevelLayout layout(10, 10);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            layout.SetCell(column, row, uint8_t(row % 3 + 1), kCellTypeCell, 0, 0);
    return layout;
}

// Counts the selection being dropped.
class RulesSelectionProbePlay : public RulesPlay {
public:
    int mClears = 0;
    // Counts every drop of the selection while keeping the normal behaviour.
    void ClearSelection() override
    {
        ++mClears;
        RulesPlay::ClearSelection();
    }
};

// A HUD of plain values.
class RulesFakeHud : public PlayHud {
public:
    // Five lamps, all off at the start.
    bool mLamps[5] = {};
    float mMegaBonus = 0;
    float mShuffle = 0;
    int mShuffleDischarges = 0;
    bool mTimeLeft = true;
    bool mTimerStopped = false;
    float mRemaining = 100;
    float mTotal = 100;

    // Installs itself as the play HUD and removes itself on destruction, so it must not outlive
    // the test.
    RulesFakeHud() { SetPlayHud(this); }
    ~RulesFakeHud() override { SetPlayHud(nullptr); }
    int GetLastLitLamp() const override
    {
        int last = -1;
        // Returns the index of the last lamp in the lit run starting from lamp 0, or -1 if lamp 0
        // is off. For example, with lamps 0, 1 and 3 lit it returns 1.
        while (last + 1 < 5 && mLamps[last + 1])
            ++last;
        return last;
    }
    void SetLamp(int lamp, bool lit) override { mLamps[lamp] = lit; }
    void TurnLampsOff() override
    {
        for (bool& lamp : mLamps)
            lamp = false;
    }
    float GetMegaBonusProgress() const override { return mMegaBonus; }
    float GetShuffleProgress() const override { return mShuffle; }
    void DischargeShuffle() override { ++mShuffleDischarges; }
    bool HasTimeLeft() const override { return mTimeLeft; }
    bool IsTimerStopped() const override { return mTimerStopped; }
    float GetRemainingSeconds() const override { return mRemaining; }
    float GetTotalSeconds() const override { return mTotal; }
    void SetRemainingSeconds(float seconds) override { mRemaining = seconds; }
};

// Hint windows that only note what they were asked to open.
class RulesFakeHintWindows : public HintWindows {
public:
    std::vector<int> mOpened;
    bool mOpen = false;
    // Installs itself as the hint windows for its lifetime, the same as the fake HUD.
    RulesFakeHintWindows() { HintsHelper::SetWindows(this); }
    ~RulesFakeHintWindows() override { HintsHelper::SetWindows(nullptr); }
    void Open(int number, int, int, int) override { mOpened.push_back(number); }
    bool IsOpen() const override { return mOpen; }
    void TakeDownPictureWindow() override {}
    void DeleteWindows() override {}
};

// Every test gets an application, a data folder of its own and a current profile in slot 0.
class PlayRulesTest : public ::testing::Test {
protected:
    AppTest::TestApp app;
    TestSupport::TempDir data;
    // Declared after data, because it is initialised from data.Path(); member order is
    // initialisation order.
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(Zorva::GetAppDataFolder, Zorva::SetAppDataFolder, data.Path() + "/");

    PlayRulesTest()
    {
        app.mRegistryKey = "Talvenor Studio\\PlayRulesTest";
        SelectFreshProfile();
    }
    // Deletes the singletons and the program memory, so that no profile, hint state or shared play
    // state carries into the next test.
    ~PlayRulesTest() override
    {
        HintsHelper::DeleteInstance();
        HintsManager::DeleteInstance();
        ProfileManager::DeleteInstance();
        GamePlayBase::ResetProgramMemory();
    }
    void SelectFreshProfile()
    {
        ProfileManager* manager = ProfileManager::GetInstance();
        manager->CreateSlot(0);
        ASSERT_TRUE(manager->SelectSlot(0));
    }
    static int Score(const char* key) { return GetProfileInt(key); }
};

} // namespace

TEST_F(PlayRulesTest, OneExplosionByCellType)
{
    // Each row places one brick at (4, 4) on an empty board and explodes it with the given blast
    // type. It checks the return value, what stays in the cell, the brick score and any delayed
    // blasts or launches. It then checks what BreakBoxesNearExplosions leaves behind.
    constexpr uint32_t C = kBrickChained, D = kBrickDoubleChained, B = kBrickBoxed, E = kBrickEnergized;
    const struct Case {
        const char* name;
        int id;
        uint32_t brickFlags;
        uint32_t cellFlags;
        int type;
        int result;
        int idAfter;
        uint32_t flagsAfter;         // right after the explosion
        uint32_t flagsAfterBoxBreak; // after the next processing of the exploded cells
        uint32_t cellFlagsAfter;
        int bricksScored;
        int delayed;
        const char* launch; // the one launch expected, or ""
    } cases[] = {
        {"plain", 1, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, "BrickExplosion"},
        {"chained", 1, C, 0, 0, 9, 1, 0, 0, 0, 0, 0, "ChainBreak"},
        {"double chained", 1, C | D, 0, 0, 9, 1, C, C, 0, 0, 0, "ChainBreak"},
        {"boxed", 1, B, 0, 0, 1, 1, B, 0, 0, 0, 0, ""},
        {"boxed and chained", 1, B | C, 0, 0, 1, 1, B | C, C, 0, 0, 0, ""},
        {"energized", 2, E, 0, 0, 3, 0, 0, 0, 0, 1, 1, "BrickExplosion"},
        {"energized by an energizer blast", 2, E, 0, 3, 3, 0, 0, 0, 0, 1, 1, "EnergizedExplosion"},
        {"breakable key way", 1, 0, kCellBreakable | kCellKeyWay, 0, 7, 0, 0, 0, kCellKeyWay, 1, 0, "CellBreak"},
        {"breakable in a big-match blast", 1, 0, kCellBreakable, 2, 3, 0, 0, 0, kCellBreakable, 1, 0,
         "BrickExplosion"},
        {"the key", kBrickKey, 0, kCellKeyWay, 0, 0, kBrickKey, 0, 0, kCellKeyWay, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetProfileInt("score_level_bricks", 0);
        RulesPlay play;
        LevelLayout layout(10, 10);
        layout.SetCell(4, 4, uint8_t(c.id), kCellTypeCell, c.brickFlags, c.cellFlags);
        play.ApplyLayout(layout);
        play.ClearLaunches();

        // The return value differs by what was hit: 3 for a plain brick, 9 for a chain, 1 for a
        // box, 7 for a breakable cell and 0 for the key.
        EXPECT_EQ(play.ExplodeCell(4, 4, c.type), c.result);
        EXPECT_EQ(play.GetBrickId(4, 4), c.idAfter);
        // The brick flags are checked only when a brick remains in the cell.
        if (c.idAfter != 0) {
            EXPECT_EQ(play.GetBrickFlags(4, 4), c.flagsAfter);
        }
        EXPECT_EQ(play.GetCellFlags(4, 4), c.cellFlagsAfter);
        EXPECT_EQ(Score("score_level_bricks"), c.bricksScored);
        EXPECT_EQ(int(play.GetDelayedExplosions().size()), c.delayed);
        if (*c.launch != 0) {
            EXPECT_EQ(play.CountLaunches(c.launch), 1);
        }
        // A box only comes off on this later pass. For example, boxed and chained keeps both flags
        // after the blast and only the chain after this call.
        play.BreakBoxesNearExplosions();
        if (c.idAfter != 0) {
            EXPECT_EQ(play.GetBrickFlags(4, 4), c.flagsAfterBoxBreak);
        }
        // Exactly one BoxBreak launch is expected when the brick was boxed, and none otherwise.
        EXPECT_EQ(play.CountLaunches("BoxBreak"), (c.brickFlags & B) != 0 ? 1 : 0);
    }
}

TEST_F(PlayRulesTest, BlastsAtTheBorderStayOnTheBoard)
{
    RulesPlay play;
    LevelLayout layout(10, 10);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            layout.SetCell(column, row, 1, kCellTypeCell, 0, 0);
    // A full board of colour 1, so every cell inside a blast scores one brick.
    play.ApplyLayout(layout);
    play.Blast5x5(0, 0); // 21 cells around a corner: 8 of them on the board
    EXPECT_EQ(Score("score_level_bricks"), 8);
    // The score rises by 2, to 10, around the opposite corner.
    play.BlastNeighbours(9, 9);
    EXPECT_EQ(Score("score_level_bricks"), 10);
    // A 3 by 3 blast at the top-right corner has 4 of its 9 cells on the board: 10 + 4 = 14.
    play.Blast3x3(9, 0);
    EXPECT_EQ(Score("score_level_bricks"), 14);
}

// The table reads as follows. In swap mode, 5 and more is a big match. In group mode, 7 and 8 are
// big and 9 is super. In chain mode, 6 and 7 are big and 8 and up are super. A big match scores a
// bonus of 20 and a super one 10.
TEST_F(PlayRulesTest, BigMatchScoreTable)
{
    const struct {
        int gameType;
        int size;
        int bonus;
        int bigBlasts;
        int superBlasts;
    } cases[] = {
        {1, 4, 0, 0, 0},  {1, 5, 20, 1, 0}, {1, 12, 20, 1, 0}, // swap has no super big match
        {2, 6, 0, 0, 0},  {2, 7, 20, 1, 0}, {2, 8, 20, 1, 0},  {2, 9, 10, 0, 1},
        {3, 5, 0, 0, 0},  {3, 6, 20, 1, 0}, {3, 7, 20, 1, 0},  {3, 8, 10, 0, 1}, {3, 14, 10, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.gameType << " size " << c.size);
        SetProfileInt("score_level_bonus", 0);
        RulesPlay play(c.gameType);
        play.ApplyLayout(LevelLayout(10, 10));
        play.OnBigMatch(4, 4, c.size);
        EXPECT_EQ(Score("score_level_bonus"), c.bonus);
        EXPECT_EQ(play.CountLaunches("BigMatchBlast"), c.bigBlasts);
        EXPECT_EQ(play.CountLaunches("SuperBigMatchBlast"), c.superBlasts);
        EXPECT_EQ(play.CountLaunches("LampFlare"), 1); // every match lights a lamp
        // The board shakes only when the match scored a bonus.
        EXPECT_EQ(play.GetShake() > 0, c.bonus > 0);
    }
}

TEST_F(PlayRulesTest, ComboScoresTable)
{
    // Hits in quick succession, then the run is left to end: the combo score of the
    // progress reports (keys 1 and 2) and of the end (every key but 6).
    const struct {
        int key;
        int hits;
        int combo;
        int flyTexts;
    } cases[] = {
        {0, 2, 0, 0},       // below the threshold: no end
        {0, 3, 12, 1},      // 4 x 3 at the end
        {0, 5, 20, 1},
        {1, 2, 10 + 8, 1},  // progress 5 x 2 with its text, end 4 x 2 without one
        {1, 3, 10 + 15 + 12, 2},
        {2, 2, 10 + 8, 1},
        {3, 12, 48, 1},
        {4, 3, 12, 1},
        {6, 5, 0, 0},       // wrong moves never score
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " hits " << c.hits);
        SetProfileInt("score_level_combo", 0);
        RulesPlay play;
        play.ApplyLayout(LevelLayout(10, 10));
        for (int hit = 0; hit < c.hits; ++hit) {
            // Each hit is followed by one tick, so all hits fall inside one combo window.
            play.GetComboManager()->RegisterHit(c.key, 2, 2);
            play.GetComboManager()->Tick();
        }
        // 400 idle ticks let the window expire, so that the end of the run is reported.
        for (int tick = 0; tick < 400; ++tick)
            play.GetComboManager()->Tick();
        EXPECT_EQ(Score("score_level_combo"), c.combo);
        EXPECT_EQ(play.CountLaunches("FlyText"), c.flyTexts);
    }
}

TEST_F(PlayRulesTest, AMatchComboEndsWhenItsWindowRunsOutOnTheTickClock)
{
    RulesPlay play;
    play.ApplyLayout(LevelLayout(10, 10));
    ComboManager* combos = play.GetComboManager();
    // Three matches one second apart keep one run going (the window is 1.1 s).
    for (int match = 0; match < 3; ++match) {
        combos->RegisterHit(0, 1, 1);
        if (match < 2)
            for (int tick = 0; tick < 100; ++tick)
                combos->Tick();
    }
    int ticks = 0;
    while (play.CountLaunches("FlyText") == 0 && ticks < 1000) {
        combos->Tick();
        ++ticks;
    }
    // The end is reported 110 to 112 ticks after the last hit, which matches the 1.1-second window
    // with a little slack for tick order.
    EXPECT_GE(ticks, 110);
    EXPECT_LE(ticks, 112);
    // An end score of 4 for each of the 3 hits.
    EXPECT_EQ(Score("score_level_combo"), 12);

    // A match 1.2 s after the previous one starts a new run: no end is reported.
    play.ClearLaunches();
    // Hits 120 ticks apart fall outside the 110-tick window, so each run holds one hit, below the
    // threshold of 3.
    for (int match = 0; match < 3; ++match) {
        combos->RegisterHit(0, 1, 1);
        for (int tick = 0; tick < 120; ++tick)
            combos->Tick();
    }
    EXPECT_EQ(play.CountLaunches("FlyText"), 0);
}

TEST_F(PlayRulesTest, ModeMovesStopAtTheFullCount)
{
    app.SetInteger("set_game_type_moves", 4);
    // The program memory is reset after the setting is changed.
    GamePlayBase::ResetProgramMemory();
    RulesPlay play;
    SetProfileInt("game_type_moves", 0);
    for (int move = 0; move < 7; ++move)
        play.OnMoveMade();
    // Seven moves stop at the configured count of 4.
    EXPECT_EQ(Score("game_type_moves"), 4);
}

TEST_F(PlayRulesTest, BreakingTheLastCellBringsTheKeyAndTheKeyInTheKeyholeCompletesTheLevel)
{
    // Column 0 is the key way from the key start (0, 0) down to the keyhole (0, 3); one
    // breakable cell at (5, 5).
    LevelLayout layout = RulesRowsLayout();
    layout.At(0, 0).mCellFlags = kCellKeyWay | kCellKeyStart;
    layout.At(0, 1).mCellFlags = kCellKeyWay;
    layout.At(0, 2).mCellFlags = kCellKeyWay;
    layout.At(0, 3).mCellFlags = kCellKeyWay | kCellKeyhole;
    layout.At(5, 5).mCellFlags = kCellBreakable;

    GamePlayChain play;
    RulesCompletionProbe probe;
    play.SetLevelCompleteCallback(probe.Make());
    GamePlayHarness harness(play, 11);
    harness.StartLevel(layout, {1, 2, 3});
    // One breakable cell makes the counter start at 1.
    EXPECT_EQ(play.GetBreakableCellsLeft(), 1);
    harness.Run(5);
    EXPECT_EQ(play.CountLaunches("KeyAppear"), 0);

    // Breaking the cell returns 7, the same as in the explosion table, and brings the counter to
    // 0.
    EXPECT_EQ(play.ExplodeCell(5, 5, 0), 7);
    EXPECT_EQ(play.GetBreakableCellsLeft(), 0);
    // Ticks until the counter leaves 0, for at most 300 ticks.
    for (int tick = 0; tick < 300 && play.GetBreakableCellsLeft() == 0; ++tick)
        harness.Tick();
    EXPECT_EQ(play.GetBreakableCellsLeft(), GamePlayBase::kKeyPhase);
    // The key appears on the key-start cell (0, 0).
    EXPECT_EQ(play.GetBrickId(0, 0), kBrickKey);
    EXPECT_EQ(play.CountLaunches("KeyAppear"), 1);
    EXPECT_EQ(play.CountLaunches("HoleAppear"), 1);
    harness.Run(300);
    // The colour bricks in column 0 still block the key way, so the level does not end.
    EXPECT_EQ(probe.mCalls, 0);

    // Clearing the way lets the key fall into the keyhole; the gaps fill and the level ends.
    for (int row = 1; row <= 3; ++row)
        play.ExplodeCell(0, row, 0);
    // Ticks until the callback fires, for at most 2000 ticks.
    for (int tick = 0; tick < 2000 && probe.mCalls == 0; ++tick)
        harness.Tick();
    EXPECT_EQ(probe.mCalls, 1);
    EXPECT_EQ(play.GetBrickId(0, 3), kBrickKey);
    harness.Run(100);
    EXPECT_EQ(probe.mCalls, 1); // a level ends once
}

TEST_F(PlayRulesTest, ALevelWithoutKeyholeEndsWhenItsCellsAreBroken)
{
    LevelLayout layout = RulesRowsLayout();
    layout.At(3, 3).mCellFlags = kCellBreakable;
    GamePlayChain play;
    RulesCompletionProbe probe;
    play.SetLevelCompleteCallback(probe.Make());
    GamePlayHarness harness(play, 5);
    harness.StartLevel(layout, {1, 2, 3});
    harness.Run(100);
    EXPECT_EQ(probe.mCalls, 0);
    play.ExplodeCell(3, 3, 0);
    for (int tick = 0; tick < 1000 && probe.mCalls == 0; ++tick)
        harness.Tick();
    EXPECT_EQ(probe.mCalls, 1);
    // Without a keyhole the counter moves to kNoKeyPhase instead of kKeyPhase.
    EXPECT_EQ(play.GetBreakableCellsLeft(), GamePlayBase::kNoKeyPhase);
}

TEST_F(PlayRulesTest, TheTimerRunningOutDropsTheSelectionEveryTick)
{
    // In relaxed play the time bottle never runs out (its own rule): the same as time left.
    for (const bool timeLeft : {false, true}) {
        SCOPED_TRACE(timeLeft);
        RulesFakeHud hud;
        LevelLayout layout = RulesRowsLayout();
        layout.At(3, 3).mCellFlags = kCellBreakable;
        RulesSelectionProbePlay play;
        RulesCompletionProbe probe;
        play.SetLevelCompleteCallback(probe.Make());
        GamePlayHarness harness(play, 3);
        harness.StartLevel(layout, {1, 2, 3});
        harness.Run(10);
        EXPECT_EQ(play.mClears, 0);
        hud.mTimeLeft = timeLeft;
        harness.Run(10);
        // With no time left the selection is dropped once per tick, so 10 ticks give 10 drops.
        EXPECT_EQ(play.mClears, timeLeft ? 0 : 10);
        EXPECT_EQ(probe.mCalls, 0); // the play screen fails the level, not the rules
    }
}

TEST_F(PlayRulesTest, TheTimeCheatTakesTenSeconds)
{
    RulesFakeHud hud;
    app.SetBoolean("cheat_keys", true);
    RulesPlay play;
    // With the cheat setting on, this key takes ten seconds off the HUD timer: 100 becomes 90.
    play.OnKey(0x6D);
    EXPECT_EQ(hud.mRemaining, 90.0f);
}

TEST_F(PlayRulesTest, ABoardWithoutMovesIsShuffled)
{
    RulesFakeHud hud;
    GamePlayChain play;
    GamePlayHarness harness(play, 21);
    // A checkerboard of two colours has no chain move, so the first tick must shuffle.
    harness.StartLevel(RulesCheckerLayout(), {1, 2});
    harness.Tick();
    EXPECT_EQ(play.GetMoveCount(), 0);
    EXPECT_EQ(play.CountLaunches("Shuffle"), 1);
    EXPECT_EQ(play.CountLaunches("NoMovesMessage"), 1);
    EXPECT_GT(play.CountLaunches("BricksExchange"), 0);
    // The shuffle empties the HUD's shuffle panel once.
    EXPECT_EQ(hud.mShuffleDischarges, 1);
    for (int tick = 0; tick < 3000 && play.GetMoveCount() == 0; ++tick)
        harness.Tick();
    EXPECT_GT(play.GetMoveCount(), 0);
    // A shuffle that produced moves leaves the fruitless count at 0.
    EXPECT_EQ(play.GetFruitlessShuffles(), 0);
}

TEST_F(PlayRulesTest, ShufflesThatNeverGiveAMoveStopAndFillTheModeCounter)
{
    // Ten bricks of ten colours: no shuffle can ever make a chain.
    LevelLayout layout(10, 10);
    // One brick of each of ten colours along the bottom row.
    for (int column = 0; column < 10; ++column)
        layout.SetCell(column, 9, uint8_t(column + 1), kCellTypeCell, 0, 0);
    SetProfileInt("game_type_moves", 0);
    GamePlayChain play;
    GamePlayHarness harness(play, 8);
    harness.StartLevel(layout, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    harness.Run(3000);
    // Shuffling stops at the limit; each attempt launches one Shuffle.
    EXPECT_EQ(play.GetFruitlessShuffles(), GamePlayBase::kFruitlessShuffleLimit);
    EXPECT_EQ(play.CountLaunches("Shuffle"), GamePlayBase::kFruitlessShuffleLimit);
    // Giving up fills the mode-move counter, which reads 10 here.
    EXPECT_EQ(Score("game_type_moves"), 10);
}

TEST_F(PlayRulesTest, CheatKeysNeedTheSetting)
{
    GamePlayChain play;
    RulesCompletionProbe probe;
    play.SetLevelCompleteCallback(probe.Make());
    GamePlayHarness harness(play, 2);
    LevelLayout layout = RulesRowsLayout();
    layout.At(3, 3).mCellFlags = kCellBreakable;
    harness.StartLevel(layout, {1, 2, 3});
    harness.Run(400);
    SetProfileInt("game_type_moves", 0);
    // Without the cheat setting these two keys change neither the move counter nor the level
    // state.
    play.OnKey(0x47);
    play.OnKey(0x0D);
    EXPECT_EQ(Score("game_type_moves"), 0);
    EXPECT_EQ(probe.mCalls, 0);

    app.SetBoolean("cheat_keys", true);
    // The mouse is reported at the centre of cell (2, 2), so the cheat keys below act on that
    // brick.
    GamePlayBase::SetMousePointSource([&](int* x, int* y) {
        *x = int(GetGrid()->GetCellCenterX(2, 2));
        *y = int(GetGrid()->GetCellCenterY(2, 2));
        return true;
    });
    play.OnKey(0x43);
    play.OnKey(0x43);
    play.OnKey(0x42);
    // Pressing the first key twice adds both chain flags, and the second key adds the box.
    EXPECT_EQ(play.GetBrickFlags(2, 2), kBrickChained | kBrickDoubleChained | kBrickBoxed);
    GamePlayBase::SetMousePointSource(nullptr);
    play.OnKey(0x47);
    // With the setting on, this key fills the mode-move counter to 10.
    EXPECT_EQ(Score("game_type_moves"), 10);
    play.OnKey(0x0D);
    // And this key completes the level once.
    EXPECT_EQ(probe.mCalls, 1);
}

TEST_F(PlayRulesTest, AHintShowsOncePerProfileAlsoAfterARestart)
{
    RulesFakeHintWindows windows;
    std::vector<int>& shown = windows.mOpened;
    // A high update count, so that the ten-second gap counts from a time well past zero.
    app.mUpdateCount = 5000;
    HintsHelper* hints = HintsHelper::GetInstance();
    hints->ShowHint(kHintMegaBonus, 40, 365, 20);
    EXPECT_EQ(shown, std::vector<int>{kHintMegaBonus});

    // Hints wait ten seconds after the last one.
    app.mUpdateCount += 500;
    hints->ShowHint(kHintTimer, 50, 190, 0);
    EXPECT_EQ(shown.size(), 1u);
    app.mUpdateCount += 500;
    // A full ten seconds after the first hint, the timer hint opens.
    hints->ShowHint(kHintTimer, 50, 190, 0);
    EXPECT_EQ(shown.back(), kHintTimer);
    app.mUpdateCount += 2000;
    hints->ShowHint(kHintMegaBonus, 40, 365, 20);
    // The mega-bonus hint is already marked shown, and number 13 lies outside 1 to 12, so neither
    // opens.
    hints->ShowHint(13, 0, 0, 0);
    EXPECT_EQ(shown.size(), 2u);

    // A restart: the profile is saved and read again, the helper made afresh.
    HintsHelper::DeleteInstance();
    ProfileManager::DeleteInstance();
    // The profile is read back from the data folder when the manager is made afresh.
    ASSERT_TRUE(ProfileManager::GetInstance()->HasCurrentProfile());
    app.mUpdateCount += 5000;
    HintsHelper::GetInstance()->ShowHint(kHintMegaBonus, 40, 365, 20);
    HintsHelper::GetInstance()->ShowHint(kHintTimer, 50, 190, 0);
    // Both marks survived the restart; only the unshown shuffle hint opens.
    EXPECT_EQ(shown.size(), 2u);
    HintsHelper::GetInstance()->ShowHint(kHintShuffle, 760, 365, 20);
    EXPECT_EQ(shown.back(), kHintShuffle);

    // Once 1 to 12 are shown no hint is left, whatever hint 0 says.
    for (int number = 1; number <= 12; ++number)
        HintsHelper::GetInstance()->MarkHintShown(number);
    EXPECT_FALSE(HintsHelper::GetInstance()->AnyHintLeft());
    // Hint 0 plays no part in whether any hint is left; only hints 1 to 12 count.
    HintsHelper::GetInstance()->ClearHintShown(0);
    EXPECT_FALSE(HintsHelper::GetInstance()->AnyHintLeft());
    HintsHelper::GetInstance()->ClearHintShown(12);
    EXPECT_TRUE(HintsHelper::GetInstance()->AnyHintLeft());
}

TEST_F(PlayRulesTest, HintsFileRecords)
{
    app.SetString("hint_text_key", Zorva::StringToWide("The translated text."));
    TiXmlDocument document;
    document.Parse(R"(<hints>
        <hint id="shuffle"><text text="Plain text."/></hint>
        <hint id="timer"><text text="Ignored." id="hint_text_key"/></hint>
        <hint id="no_such_hint"><text text="Never."/></hint>
        <hint id="mega_bonus"><text text="First."/></hint>
        <hint id="mega_bonus"><text text="Second."/><image id="IMAGE_NOT_LOADED"/></hint>
        <hint id="gamemodes"/>
    </hints>)");
    HintsManager* manager = HintsManager::GetInstance();
    manager->Load(document);
    HintsManager::Hint hint;
    ASSERT_TRUE(manager->GetHint(kHintShuffle, &hint));
    EXPECT_EQ(hint.mText, "Plain text.");
    ASSERT_TRUE(manager->GetHint(kHintTimer, &hint));
    // A text element with an id takes its text from the application string of that id, not from
    // its text attribute.
    EXPECT_EQ(hint.mText, "The translated text.");
    ASSERT_TRUE(manager->GetHint(kHintMegaBonus, &hint));
    // When a hint id appears twice, the later record wins. An image id that is not loaded gives a
    // null image.
    EXPECT_EQ(hint.mText, "Second.");
    EXPECT_EQ(hint.mImage, nullptr);
    ASSERT_TRUE(manager->GetHint(kHintGameModes, &hint));
    // A hint record without a text element gives an empty text.
    EXPECT_EQ(hint.mText, "");
    // An id that does not appear in the file has no hint, and a null output pointer is refused.
    EXPECT_FALSE(manager->GetHint(kHintKeyAppear, &hint));
    EXPECT_FALSE(manager->GetHint(kHintShuffle, nullptr));
}

TEST_F(PlayRulesTest, ContextHintsOfTheFirstLevelAndLater)
{
    RulesFakeHintWindows windows;
    std::vector<int>& shown = windows.mOpened;
    HintsHelper::GetInstance()->Reset();
    LevelLayout layout = RulesRowsLayout();
    for (int column = 0; column < 10; ++column)
        layout.At(column, 6).mCellFlags = kCellBreakable;

    // Level 3 is run first, so the marking at a later level is seen before the first-level case.
    for (const int level : {3, 0}) {
        SCOPED_TRACE(level);
        shown.clear();
        SetProfileInt("hints_mask1", 0);
        SetProfileInt("game_current_level", level);
        GamePlayChain play;
        GamePlayHarness harness(play, 4);
        harness.StartLevel(layout, {1, 2, 3});
        harness.Run(990);
        // 990 ticks are under ten seconds, so nothing opens yet.
        EXPECT_TRUE(shown.empty()); // nothing in the first ten seconds
        harness.Run(20);
        if (level == 0) {
            // On level 0, after ten seconds, the break-cells hint opens because the board has
            // breakable cells.
            EXPECT_EQ(shown, std::vector<int>{kHintBreakCells});
        } else {
            EXPECT_TRUE(shown.empty());
            // On later levels the hint is only marked shown, without opening a window.
            EXPECT_TRUE(HintsHelper::GetInstance()->IsHintShown(kHintBreakCells));
        }
        // The update count is moved on by twenty seconds and the helper reset, so the ten-second
        // gap does not hold back the next round.
        app.mUpdateCount += 2000;
        HintsHelper::GetInstance()->Reset();
    }
}

TEST_F(PlayRulesTest, ASeededScriptedRunIsTheSameEveryTime)
{
    // A small board with the key way down column 0 and two breakable cells.
    LevelLayout layout(10, 10);
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            layout.SetCell(column, row, kRandomBrickCode, kCellTypeCell, 0, column == 0 ? kCellKeyWay : 0);
    layout.At(0, 0).mCellFlags |= kCellKeyStart;
    layout.At(0, 4).mCellFlags |= kCellKeyhole;
    layout.At(2, 2).mCellFlags |= kCellBreakable;
    layout.At(3, 4).mCellFlags |= kCellBreakable;

    auto runOnce = [&] {
        for (const char* key : {"score_level_bricks", "score_level_bonus", "score_level_combo", "game_type_moves"})
            SetProfileInt(key, 0);
        GamePlayChain play;
        GamePlayHarness harness(play, 1234);
        harness.StartLevel(layout, {1, 2, 3});
        // Both runs start from zeroed scores and the same seed and script (200 empty steps, at
        // most 60000 ticks), so every recorded event must match.
        return harness.PlayScript(std::vector<std::vector<int>>(200), 60000);
    };
    const GamePlayHarness::ScriptedRun first = runOnce();
    const GamePlayHarness::ScriptedRun second = runOnce();
    EXPECT_TRUE(first.mCompleted);
    EXPECT_GT(first.mScoreBricks, 0);
    EXPECT_GT(first.mMovesPlayed, 0);
    EXPECT_FALSE(first.mEvents.empty());
    EXPECT_EQ(first.mEvents, second.mEvents);
    EXPECT_EQ(first, second);
}

TEST_F(PlayRulesTest, EveryMatchLightsALampAndTheFifthSendsTheEnergizer)
{
    RulesFakeHud hud;
    RulesPlay play;
    GamePlayHarness harness(play, 6, true);
    harness.StartLevel(RulesRowsLayout(), {1, 2, 3});
    // One flare a tick: a sound plays at most once per tick.
    for (int match = 0; match < 4; ++match) {
        play.AddEnergizerLamp();
        harness.Tick();
    }
    EXPECT_EQ(hud.GetLastLitLamp(), 3);
    EXPECT_EQ(play.CountLaunches("LampsFlight"), 0);
    // The fifth flare, within the same tick, lights lamp 4 and launches the flight.
    play.AddEnergizerLamp();
    EXPECT_EQ(hud.GetLastLitLamp(), 4);
    EXPECT_EQ(play.CountLaunches("LampsFlight"), 1);
    // The tone rises lamp by lamp.
    std::vector<float> pitches;
    for (const auto& played : harness.GetSounds()->GetPlayed())
        if (played.mId == "SOUND_ENERGIZER_LAMP")
            pitches.push_back(played.mPitch);
    // Each lamp's sound is pitched one semitone above the previous one.
    EXPECT_EQ(pitches, (std::vector<float>{0, 1, 2, 3, 4}));

    // A flare arriving while all five are lit starts the row again.
    play.AddEnergizerLamp();
    // With all five lit, a further flare starts a new row: only lamp 0 stays lit.
    EXPECT_EQ(hud.GetLastLitLamp(), 0);
    EXPECT_FALSE(hud.mLamps[1]);

    // The flight's arrival puts the lamps out only when all five are lit.
    play.OnEnergizerLampsFull();
    // With only lamp 0 lit, the arrival changes nothing.
    EXPECT_EQ(hud.GetLastLitLamp(), 0);
    for (int lamp = 1; lamp < 5; ++lamp)
        hud.SetLamp(lamp, true);
    play.OnEnergizerLampsFull();
    EXPECT_EQ(hud.GetLastLitLamp(), -1);
    EXPECT_EQ(play.CountLaunches("EnergizerStart"), 2);
    EXPECT_EQ(play.CountLaunches("EnergizerFly"), 2);
}

TEST_F(PlayRulesTest, FullPanelsAndTheTimerBringTheirHints)
{
    RulesFakeHud hud;
    RulesFakeHintWindows windows;
    HintsHelper::GetInstance()->Reset();
    SetProfileInt("game_current_level", 2);
    // The mega-bonus panel is set just below full, and the timer at 59 of 100 seconds.
    hud.mMegaBonus = 0.99f;
    hud.mRemaining = 59; // below 0.6 of the total
    LevelLayout layout = RulesRowsLayout();
    layout.At(3, 3).mCellFlags = kCellBreakable;
    RulesPlay play;
    GamePlayHarness harness(play, 12);
    harness.StartLevel(layout, {1, 2, 3});
    harness.Run(1000);
    EXPECT_EQ(windows.mOpened, std::vector<int>{kHintTimer}); // a panel at 0.99 gets none
    hud.mMegaBonus = 1.0f;
    harness.Run(10);
    // Within ten seconds of the timer hint, the now-full panel gets no hint yet.
    EXPECT_EQ(windows.mOpened.size(), 1u); // ten seconds after the last hint
    app.mUpdateCount += 1000;
    // Ten seconds later, the mega-bonus hint opens.
    harness.Run(10);
    EXPECT_EQ(windows.mOpened, (std::vector<int>{kHintTimer, kHintMegaBonus}));
}

TEST_F(PlayRulesTest, LandingBricksSoundAtMostOnceEveryFiveTicks)
{
    RulesPlay play;
    GamePlayHarness harness(play, 9, true);
    harness.StartLevel(LevelLayout(10, 10), {1, 2, 3});
    int sounds = 0;
    for (int tick = 0; tick < 20; ++tick) {
        // Six landings in each tick, yet the sound count rises at most once every five ticks.
        for (int brick = 0; brick < 6; ++brick)
            play.OnBrickLanded(0, 0);
        sounds = harness.GetSounds()->CountPlayed("SOUND_BRICK_LANDED");
        harness.Tick();
    }
    // 20 ticks allow 4 landing sounds.
    EXPECT_EQ(sounds, 4);
}
