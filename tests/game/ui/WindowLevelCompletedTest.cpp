/*
 * Tests the level-completed window, whose four score rows appear one after another, count up to
 * their values with sounds, and then play a closing sound followed by a voice countdown. The
 * fixture puts a fresh singleton window into the widget tree, sets its scores, and advances the
 * app tick by tick, reading the sounds the app records as played. A first Enter, Escape or
 * Continue press jumps all rows to their final values, and only a press after counting has ended
 * closes the window. A standalone row is also driven directly through a listener that logs its
 * notifications.
 */
#include "game/ui/WindowLevelCompleted.h"

#include "framework/files/PathFunctions.h"
#include "game/app/ProfileManager.h"
#include "game/app/VoiceHelper.h"
#include "game/effects/GfxManager.h"
#include "game/ui/WindowButton.h"
#include "platform/window/VirtualKeys.h"
#include "tests/game/ui/UiTestSupport.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Zorva;
using namespace UiTesting;

namespace {

// Records the rows' notifications in order.
class RowLog : public LabelScoreListener {
public:
    // Each entry is "appear N" or "done N", in the order the row reported it.
    std::vector<std::string> calls;
    void OnRowAppear(int row) override { calls.push_back("appear " + std::to_string(row)); }
    void OnRowDone(int row) override { calls.push_back("done " + std::to_string(row)); }
};

} // namespace

class WindowLevelCompletedTest : public UiTest {
protected:
    // The closing voice asks for the player's voice switch: no player here.
    TestSupport::TempDir data;
    // Points the app data folder at the temporary directory for the fixture's lifetime, so the
    // closing voice reads no real player data.
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");
    WindowLevelCompleted* window = nullptr;

    // A fresh window in the widget tree, counting from its first step; the test removes
    // it with Close or leaves it to the end.
    WindowLevelCompleted* Open(int bricks, int bonus, int combo)
    {
        window = WindowLevelCompleted::GetInstance();
        // The window goes into the tree before its scores are set, matching how the tests expect
        // it to count from its first step.
        Manager().AddWidget(window);
        window->SetScores(bricks, bonus, combo);
        return window;
    }
    void Close()
    {
        Manager().RemoveWidget(window);
        // Resetting the pointer keeps TearDown from closing the window a second time.
        delete window;
        window = nullptr;
    }
    // The ticks (each with its frame) at which the sound played, counted from 1.
    std::vector<int> Run(int ticks, const std::string& sound, int* firstTick = nullptr)
    {
        std::vector<int> at;
        for (int tick = 1; tick <= ticks; ++tick) {
            const size_t before = app.played.size();
            app.Tick();
            // Only the sounds appended during this tick are examined; a sound played twice in one
            // tick records that tick twice.
            for (size_t i = before; i < app.played.size(); ++i)
                if (app.played[i] == UiResources::Sound(sound))
                    at.push_back(tick);
        }
        // firstTick is set to -1 when the sound never played.
        if (firstTick != nullptr)
            *firstTick = at.empty() ? -1 : at.front();
        return at;
    }
    int Count(const std::string& sound) const
    {
        // Counts across everything recorded since app.played was last cleared, not just the last
        // Run.
        return int(std::count(app.played.begin(), app.played.end(), UiResources::Sound(sound)));
    }
    // The counter is truncated to an int, so a partly counted value compares as whole points.
    int Shown(int row) const { return int(window->mRows[row]->mCounter.mCurrent); }
    void TearDown() override
    {
        if (window != nullptr)
            Close();
        UiTest::TearDown();
        // The closing voice can create the voice helper and profile manager singletons, so both
        // are deleted here.
        VoiceHelper::DeleteInstance();
        ProfileManager::DeleteInstance();
        // Deleting the window must clear its singleton pointer.
        EXPECT_EQ(WindowLevelCompleted::PeekInstance(), nullptr);
    }
};


TEST_F(WindowLevelCompletedTest, IsBuiltAroundTheContinueButton)
{
    Open(0, 0, 0);
    EXPECT_EQ(window->mId, 106);
    EXPECT_EQ(window->mWidth, 500);
    EXPECT_EQ(window->mDialogHeader, "Level completed");
    EXPECT_EQ(window->mContinueButton->mLabel, "Continue");
    // The button is centred in the 500-wide window and then shifted 15 pixels to the right.
    EXPECT_EQ(window->mContinueButton->mX, (500 - window->mContinueButton->mWidth) / 2 + 15);
    EXPECT_EQ(window->mContinueButton->mY, 420);
    // Each row is 45 pixels below the previous one, except Total, which starts 60 below Combos.
    const int tops[] = {170, 215, 260, 320};
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(WindowLevelCompleted::RowTop(row), tops[row]);
}

TEST_F(WindowLevelCompletedTest, RowsCountUpOneAfterAnotherWithTheirSounds)
{
    Open(1200, 0, 300);
    const struct {
        int ticks; // from the start
        int shown[4];
        // Rows count from 0 for bricks, bonus, combos and total; the total counts to 1200 + 0 +
        // 300 = 1500.
        bool visible[4];
    } timeline[] = {
        {49, {0, 0, 0, 0}, {false, false, false, false}},
        {50, {0, 0, 0, 0}, {true, false, false, false}},
        {140, {600, 0, 0, 0}, {true, true, false, false}},
        {199, {1000, 0, 83, 0}, {true, true, true, false}},
        {230, {1200, 0, 135, 258}, {true, true, true, true}},
        {380, {1200, 0, 300, 1500}, {true, true, true, true}},
    };
    int done = 0;
    for (const auto& step : timeline) {
        app.played.clear();
        while (done < step.ticks) {
            app.Tick();
            ++done;
        }
        for (int row = 0; row < 4; ++row) {
            // A row is visible once its delay has run out.
            EXPECT_EQ(window->mRows[row]->mDelay <= 0.0f, step.visible[row]) << step.ticks << " row " << row;
            // The tolerance of 10 lets the checks sample a counting row mid-way without depending
            // on its exact rate.
            EXPECT_NEAR(Shown(row), step.shown[row], 10) << step.ticks << " row " << row;
        }
    }
    EXPECT_EQ(Shown(0), 1200);
    EXPECT_EQ(Shown(3), 1500);
    EXPECT_FALSE(window->AnyRowCounting());
}

TEST_F(WindowLevelCompletedTest, EveryRowBurstsWhenItShowsAndWhenItEnds)
{
    Open(1200, 0, 300);
    int firstTick = 0;
    const std::vector<int> ticking = Run(400, "SOUND_COUNTER_TICK", &firstTick);
    // Each of the four rows plays one appear sound and one done sound, and the closing sound plays
    // once.
    EXPECT_EQ(Count("SOUND_COUNTER_APPEAR"), 4);
    EXPECT_EQ(Count("SOUND_COUNTER_ITEM_DONE"), 4);
    EXPECT_EQ(Count("SOUND_COUNTER_ALL_DONE"), 1);
    // The ticking runs while the total counts, first at the 64th update, every 8th.
    ASSERT_FALSE(ticking.empty());
    // Ticks come every 8 updates from update 64 and end while the total is still counting.
    EXPECT_EQ(firstTick, 64);
    for (size_t i = 1; i < ticking.size(); ++i)
        EXPECT_EQ(ticking[i] - ticking[i - 1], 8);
    EXPECT_GE(ticking.back(), 370);
    EXPECT_LE(ticking.back(), 384);
}

TEST_F(WindowLevelCompletedTest, TheVoiceFollowsTheClosingSoundAfterAboutASecond)
{
    Open(10, 20, 30);
    int closedAt = 0;
    Run(600, "SOUND_COUNTER_ALL_DONE", &closedAt);
    ASSERT_GT(closedAt, 0);
    EXPECT_TRUE(window->mAllDone);
    EXPECT_EQ(window->mVoiceCountdown, 0);

    // Resetting the scores restarts the count, so the closing sound recurs after the same number
    // of ticks.
    window->SetScores(10, 20, 30); // counts afresh
    Run(closedAt, "SOUND_COUNTER_ALL_DONE");
    EXPECT_EQ(window->mVoiceCountdown, 99); // the first decrease is in the same update
    // 98 more updates bring the countdown from 99 down to 1, and one further update brings it to
    // 0.
    Run(98, "SOUND_COUNTER_ALL_DONE");
    EXPECT_EQ(window->mVoiceCountdown, 1);
    Run(1, "SOUND_COUNTER_ALL_DONE");
    EXPECT_EQ(window->mVoiceCountdown, 0);
}

TEST_F(WindowLevelCompletedTest, AZeroRowShowsZeroAndEndsAtOnce)
{
    RowLog log;
    ScoreCounterRow row(1, nullptr, "Bonus", 0, 0.5f, &log);
    // After 49 units the row has reported nothing and is still busy.
    row.UpdateFraction(49.0f);
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(row.IsBusy());
    // One more unit makes the row appear; having nothing to count, it also reports done in the
    // same update and starts its pulse.
    row.UpdateFraction(1.0f);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"appear 1", "done 1"}));
    EXPECT_FALSE(row.IsBusy());
    EXPECT_TRUE(row.mPulse.IsMoving());
    EXPECT_EQ(int(row.mCounter.mCurrent), 0);
}

TEST_F(WindowLevelCompletedTest, FirstPressSkipsTheCountingAndTheNextCloses)
{
    for (int key : {Platform::VK_RETURN, Platform::VK_ESCAPE, -1}) { // -1: the continue button
        SCOPED_TRACE(key);
        app.played.clear();
        Open(1200, 0, 300);
        // At this point only the bricks row is counting and the others are still waiting, as the
        // timeline test shows at tick 140.
        for (int i = 0; i < 120; ++i)
            app.Tick(); // the bricks row counting, the rest waiting
        ASSERT_TRUE(window->AnyRowCounting());
        const int appearsBefore = Count("SOUND_COUNTER_APPEAR");
        auto press = [&] {
            if (key < 0)
                window->OnButtonRelease(WindowLevelCompleted::kContinueId);
            else
                window->KeyDown(key);
        };
        press();
        // The first press only skips the counting and leaves the window open.
        EXPECT_EQ(window->mResult, WindowBase::kNoResult); // still open
        EXPECT_FALSE(window->AnyRowCounting());
        const int finals[] = {1200, 0, 300, 1500};
        for (int row = 0; row < 4; ++row)
            EXPECT_EQ(Shown(row), finals[row]) << row;
        // Only the counting row reports; the waiting ones show quietly.
        EXPECT_EQ(Count("SOUND_COUNTER_APPEAR"), appearsBefore + 1);
        app.Tick();
        // The closing sound and the voice countdown follow on the next update, as after a normal
        // count.
        EXPECT_EQ(Count("SOUND_COUNTER_ALL_DONE"), 1);
        EXPECT_EQ(window->mVoiceCountdown, 99);

        press();
        EXPECT_EQ(window->mResult, 0);
        // The window must be closed each round, since the next Open reuses the same singleton.
        Close();
    }
}

TEST_F(WindowLevelCompletedTest, KeysAreIgnoredWhileTheWindowIsHidden)
{
    Open(100, 100, 100);
    window->SetVisible(false);
    window->KeyDown(Platform::VK_RETURN);
    // The hidden window ignored the key, so counting goes on and no result is set.
    EXPECT_TRUE(window->AnyRowCounting());
    EXPECT_EQ(window->mResult, WindowBase::kNoResult);
}

TEST_F(WindowLevelCompletedTest, DrawingBeforeTheScoresShowsNoRows)
{
    window = WindowLevelCompleted::GetInstance();
    Manager().AddWidget(window);
    // Drains texts recorded earlier so that only this draw is inspected.
    res.TakeTexts();
    DrawAll(); // no rows yet: nothing to draw of them, and no crash
    std::vector<std::string> texts = res.TakeTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Bricks:"), 0);
    app.Tick(); // nor any tick or frame step
    EXPECT_FALSE(window->AnyRowCounting());
    EXPECT_FALSE(window->mAllDone);
    // With no row counting, the first press closes the window at once.
    window->KeyDown(Platform::VK_RETURN); // nothing counts: it closes
    EXPECT_EQ(window->mResult, 0);
}

TEST_F(WindowLevelCompletedTest, WaitingRowsDrawNothingAndCountingRowsDrawTheirNumber)
{
    Open(1200, 0, 300);
    // After 140 ticks rows 0 and 1 are visible and rows 2 and 3 are still waiting.
    for (int i = 0; i < 140; ++i)
        app.Tick();
    res.TakeTexts();
    DrawAll();
    std::vector<std::string> texts = res.TakeTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Bricks:"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Level bonus:"), 1);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Combos:"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Total:"), 0);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::to_string(Shown(0))), 1);
}
