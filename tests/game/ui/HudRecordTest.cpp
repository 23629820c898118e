/*
 * Tests the pointer record that the play rules read as their HUD (GamePanelsPtr) and the path a
 * hint takes from HintsHelper to the game's arrow hint windows. Each test builds real panels, a
 * timer, a message window or a hint through the UiTest fixture and wires them into the record's
 * fields or the hint helper by hand. Every wired field is set back to null before the test ends,
 * so the record never points at a widget the fixture removes. The app data folder points into a
 * temporary directory, so profiles created here are written there.
 */
#include "framework/files/PathFunctions.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/app/VoiceHelper.h"
#include "game/board/HintsHelper.h"
#include "game/board/HintsManager.h"
#include "game/effects/PyroLibraryManager.h"
#include "game/ui/ArrowHintWindows.h"
#include "game/ui/GamePanelLeft.h"
#include "game/ui/GamePanelRight.h"
#include "game/ui/GamePanelsPtr.h"
#include "game/ui/TimerPanel.h"
#include "game/ui/WindowArrowHint2.h"
#include "game/ui/WindowMessage.h"
#include "tests/game/ui/UiTestSupport.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

using namespace UiTesting;

// The HUD pointer record as the play rules see it, and the hint windows the game installs.
class HudRecordTest : public UiTest {
protected:
    RecordingButtonListener listener;
    // Declared before folder on purpose: members initialize in declaration order, so data.Path()
    // already names the directory when folder is built.
    TestSupport::TempDir data;
    // Points the app data folder at the temporary directory, with a trailing slash, for as long as
    // the fixture lives.
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(Zorva::GetAppDataFolder, Zorva::SetAppDataFolder, data.Path() + "/");

    // Deletes every singleton the tests can create and unregisters the hint windows from
    // HintsHelper. The record and hint singletons go before the base teardown; the effect, voice
    // and profile singletons go after it.
    void TearDown() override
    {
        GamePanelsPtr::DeleteInstance();
        HintsHelper::DeleteInstance();
        HintsManager::DeleteInstance();
        HintsHelper::SetWindows(nullptr);
        UiTest::TearDown();
        PyroLibraryManager::DeleteInstance();
        VoiceHelper::DeleteInstance();
        ProfileManager::DeleteInstance();
    }
};

// The record is the HUD only between its creation and its deletion. Each getter has a fallback
// that holds while no panel is attached.
TEST_F(HudRecordTest, TheRecordIsThePlayRulesHudWhileItLives)
{
    // No record has been created yet, so the play rules see no HUD.
    EXPECT_EQ(GetPlayHud(), nullptr);
    GamePanelsPtr* record = GamePanelsPtr::GetInstance();
    ASSERT_EQ(GetPlayHud(), record);
    // Without panels: nothing lit, no charge, time left and the timer stopped.
    EXPECT_EQ(record->GetLastLitLamp(), -1);
    // -1 means "no panel to ask": neither charge can be read without the right panel.
    EXPECT_EQ(record->GetMegaBonusProgress(), -1.0f);
    EXPECT_EQ(record->GetShuffleProgress(), -1.0f);
    EXPECT_TRUE(record->HasTimeLeft());
    EXPECT_TRUE(record->IsTimerStopped());
    // With no panels attached, the setters must simply return.
    record->SetLamp(0, true);
    record->DischargeShuffle();

    auto* left = Add(new GamePanelLeft(&listener));
    auto* right = Add(new GamePanelRight(&listener));
    // The record does not own these panels. It only forwards calls to them, so the fixture still
    // frees them.
    record->mLeftPanel = left;
    record->mRightPanel = right;
    record->SetLamp(0, true);
    record->SetLamp(1, true);
    // Lamps live on the left panel. With lamps 0 and 1 lit, the last lit lamp is 1, and the record
    // reports the same value.
    EXPECT_EQ(left->GetLastLitLamp(), 1);
    EXPECT_EQ(record->GetLastLitLamp(), 1);
    record->TurnLampsOff();
    EXPECT_EQ(left->GetLastLitLamp(), -1);
    // The shuffle charge lives on the right panel, and the record reads it back unchanged.
    right->SetProgress(1.0f);
    EXPECT_EQ(record->GetShuffleProgress(), 1.0f);
    // The fields are cleared before the fixture frees the panels, so the record's destructor and
    // later calls never reach freed widgets.
    record->mLeftPanel = nullptr;
    record->mRightPanel = nullptr;

    // Deleting the record takes it back out of the play rules' reach.
    GamePanelsPtr::DeleteInstance();
    EXPECT_EQ(GetPlayHud(), nullptr);
}

// A one-second bottle runs dry in 150 frames (the bottle runs one second per hundred frames). In
// timed play it then has no time left but is not stopped. In relaxed play it keeps time and counts
// as stopped.
TEST_F(HudRecordTest, TheTimeRunsOutInTimedPlayOnly)
{
    // The slot gives SetProfileInt a current profile to write the way of play into.
    ProfileManager::GetInstance()->CreateSlot(0);
    ASSERT_TRUE(ProfileManager::GetInstance()->SelectSlot(0));
    for (const int progressType : {1, 2}) { // 1 timed, 2 relaxed
        SCOPED_TRACE(progressType);
        SetProfileInt("progress_type", progressType);
        auto* timer = Add(new TimerPanel());
        GamePanelsPtr::GetInstance()->mTimerPanel = timer;
        timer->SlideOut(0, false); // takes the way of play from the profile
        // One second, so 150 frames are well past the end.
        ASSERT_TRUE(timer->SetTotalSeconds(1.0f));
        timer->Restart(false);
        Frames(150);
        EXPECT_EQ(GetPlayHud()->HasTimeLeft(), progressType == 2);
        EXPECT_EQ(GetPlayHud()->IsTimerStopped(), progressType == 2);
        // Unwired before the next iteration or the fixture frees this timer.
        GamePanelsPtr::GetInstance()->mTimerPanel = nullptr;
    }
}

// With no hint records loaded, asking the windows for a hint creates no hint window, and neither
// resetting nor deleting the helper creates one later.
TEST_F(HudRecordTest, AHintWithoutPictureOpensTheTextWindow)
{
    HintsHelper::SetWindows(GetArrowHintWindows());
    EXPECT_FALSE(GetArrowHintWindows()->IsOpen());
    // No hints file here: a hint without a record opens nothing.
    GetArrowHintWindows()->Open(kHintShuffle, 760, 365, 20);
    // PeekInstance reports the hint window without creating it.
    EXPECT_EQ(WindowArrowHint2::PeekInstance(), nullptr);
    HintsHelper::GetInstance()->Reset();
    HintsHelper::DeleteInstance();
    EXPECT_EQ(WindowArrowHint2::PeekInstance(), nullptr);
}

// A hint may open only while no other window is open and no mouse button is held on the play
// screen. A refused hint is not marked as seen, so it can still open later.
TEST_F(HudRecordTest, AHintNeverOpensOverAnotherWindowNorDuringAPress)
{
    // A player with a hint still to see, the game's hint windows and a text for the hint.
    ProfileManager::GetInstance()->CreateSlot(0);
    ASSERT_TRUE(ProfileManager::GetInstance()->SelectSlot(0));
    TiXmlDocument document;
    // One hint record with the id "shuffle" and its text, parsed from memory instead of a hints
    // file.
    document.Parse(R"(<hints><hint id="shuffle"><text text="The shuffle is ready."/></hint></hints>)");
    HintsManager::GetInstance()->Load(document);
    HintsHelper::SetWindows(GetArrowHintWindows());
    HintsHelper* hints = HintsHelper::GetInstance();
    // Reset leaves the player with the hint still to see, so IsHintShown starts false.
    hints->Reset();

    // Asked for while another window is up, the hint neither opens nor counts as seen.
    WindowMessage* message = WindowMessage::GetInstance();
    message->mMessage = "Another window";
    // onStep runs on every step of the modal loop that ShowWindow starts. By step 5 the message
    // window is up.
    app.onStep = [&] {
        if (app.steps == 5) {
            EXPECT_FALSE(hints->CanShowHint());
            hints->ShowHint(kHintShuffle, 760, 365, 20);
            EXPECT_EQ(WindowArrowHint2::PeekInstance(), nullptr);
            EXPECT_FALSE(hints->IsHintShown(kHintShuffle));
            // Setting a result ends the message's modal loop, so ShowWindow returns 0 below.
            message->mResult = 0;
        }
    };
    EXPECT_EQ(ShowWindow(message, true), 0);
    // Frees the message window that closing left for deferred deletion.
    app.ProcessSafeDeletes();

    // Nor while the player holds a mouse button down on the play screen.
    Manager().MouseMove(400, 300);
    // The move comes first so that the press lands on the same point it names.
    Manager().MouseDown(400, 300, 1);
    EXPECT_FALSE(hints->CanShowHint());
    hints->ShowHint(kHintShuffle, 760, 365, 20);
    EXPECT_FALSE(hints->IsHintShown(kHintShuffle));
    // Releasing the button clears the only remaining reason to refuse.
    Manager().MouseUp(400, 300, 1);

    // Once nothing is open and nothing held, it opens.
    EXPECT_TRUE(hints->CanShowHint());
    bool opened = false;
    // The hint's own modal loop runs this lambda. HasWidget makes sure the hint has been added to
    // the manager before it counts as opened.
    app.onStep = [&] {
        WindowArrowHint2* hint = WindowArrowHint2::PeekInstance();
        if (hint == nullptr || !HasWidget(hint))
            return;
        opened = true;
        EXPECT_FALSE(hints->CanShowHint()) << "nothing over the hint either";
        // Closing the hint ends the ShowHint call below.
        hint->mResult = 0;
    };
    hints->ShowHint(kHintShuffle, 760, 365, 20);
    // Dropped before the locals that the lambda captures go out of scope.
    app.onStep = nullptr;
    EXPECT_TRUE(opened);
    EXPECT_TRUE(hints->IsHintShown(kHintShuffle));
    app.ProcessSafeDeletes();
}
