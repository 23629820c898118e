/*
 * Tests the profile list window and the new-profile window against a temporary data folder, with
 * the profile manager reading and writing real slot files there. The fixture points the app data
 * folder at the temporary directory, clears the remembered profile and registers the strings the
 * windows look up. Windows that run a nested loop are answered from `app.onStep`, which
 * `UiTestApp` calls on every loop step. `AnswerNewProfile` and `AnswerConfirm` install such hooks,
 * and `Press` clicks a list button and then runs the deletions the click left due. `Settle` ticks
 * until fade effects are gone, and `Rows` rebuilds the list to read what a fresh window would
 * show.
 */
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/EditCustom.h"
#include "game/ui/ProfileSlotButton.h"
#include "game/ui/ProfileSmallSlot.h"
#include "game/ui/WidgetEffectBase.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowConfirmBase.h"
#include "game/ui/WindowMessage.h"
#include "game/ui/WindowNewProfile.h"
#include "game/ui/WindowProfiles.h"
#include "platform/window/VirtualKeys.h"
#include "tests/game/ui/UiTestSupport.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zorva;
using namespace UiTesting;

namespace {


class ProfileWindowsTest : public UiTest {
protected:
    // Declared before `folder`, and members are built in declaration order, so `data.Path()` is
    // ready when `folder` is initialised.
    TestSupport::TempDir data;
    // Redirects the app data folder to the temporary directory, with a trailing slash, so every
    // slot file a test makes lands under `data`.
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");

    ProfileWindowsTest()
    {
        app.mRegistryKey = "Talvenor Studio\\ProfileWindowsTest";
        // Erased so that no `UserProfile` value left by an earlier run is read when the manager
        // starts.
        app.RegistryEraseValue("UserProfile");
        // "PLAYER" is the default name the new-profile window offers, and the tests check that
        // name as `shown`.
        const std::pair<const char*, const char*> strings[] = {
            {"window_profiles_default_user_name", "PLAYER"},
            {"message_you_have_to_create_profile", "Create a profile first."},
            {"delete_profile_question", "Delete?"},
            {"window_newprofile_caption", "New player"},
            {"window_changeprofile_caption", "Change player"},
        };
        for (const auto& [id, text] : strings)
            app.SetString(id, StringToWide(text));
    }
    void TearDown() override
    {
        // The hook may capture locals of the finished test body, so it is cleared before anything
        // else can step a loop.
        app.onStep = nullptr;
        // Fade effects are let run out before the windows they belong to are deleted.
        Settle();
        app.ProcessSafeDeletes();
        // The list is deleted through its peeked pointer, while the other windows go through
        // `DeleteInstance`.
        delete WindowProfiles::PeekInstance();
        WindowNewProfile::DeleteInstance();
        WindowConfirm::DeleteInstance();
        WindowMessage::DeleteInstance();
        // Iterates over a copy, because `RemoveWidget` changes `mWidgets` during the loop.
        for (Widget* widget : std::list<Widget*>(Manager().mWidgets))
            Manager().RemoveWidget(widget);
        app.ProcessSafeDeletes();
        // The manager goes last, after every window and widget is gone.
        ProfileManager::DeleteInstance();
        UiTest::TearDown();
    }

    // Slot 3, for example, gives "profiles/slot3.profile", relative to `data`.
    static std::string SlotFile(int slot) { return "profiles/slot" + std::to_string(slot) + ".profile"; }
    bool SlotExists(int slot) const { return std::filesystem::exists(data.File(SlotFile(slot))); }
    // `type` defaults to 2, the relaxed play type. An `ASSERT` in a helper only returns from the
    // helper, not from the test.
    void WriteSlot(int slot, const std::string& name, int type = 2)
    {
        std::filesystem::create_directories(data.File("profiles"));
        Profile profile;
        profile.SetString("user_name", name);
        profile.SetInt("progress_type", type);
        ASSERT_TRUE(profile.SaveToFile(data.File(SlotFile(slot))));
    }
    Profile ReadSlot(int slot) const
    {
        Profile profile;
        // `EXPECT` rather than `ASSERT`, so a failed load is recorded and an empty profile is
        // still returned.
        EXPECT_TRUE(profile.LoadFromFile(data.File(SlotFile(slot))));
        return profile;
    }
    ProfileManager* Restart()
    {
        // The next `GetInstance` builds a new manager, which reads the slot files as a new run
        // would.
        ProfileManager::DeleteInstance();
        return ProfileManager::GetInstance();
    }
    // The rows of a newly built list: name and play type, or "-" for an empty slot.
    std::vector<std::string> Rows()
    {
        // Effects end first, and the old list is deleted so that `GetInstance` builds one from the
        // manager's present state.
        Settle();
        delete WindowProfiles::PeekInstance();
        WindowProfiles* list = WindowProfiles::GetInstance();
        std::vector<std::string> rows;
        for (int i = 0; i < WindowProfiles::kSlots; ++i) {
            // The rule checked for every row: a green (create) button goes with an empty label,
            // and a taken slot with a named one.
            EXPECT_EQ(list->mButtons[i]->IsGreen(), list->mRows[i]->mLabel.empty());
            // For example, ANNA with play type 2 gives "ANNA/2".
            rows.push_back(list->mButtons[i]->IsGreen() ? "-"
                                                         : list->mRows[i]->mLabel + "/"
                                                               + std::to_string(list->mRows[i]->mPlayType));
        }
        return rows;
    }
    // While the nested loop runs, answers the new-profile window once it is shown.
    void AnswerNewProfile(const std::string& name, int type, bool ok, std::string* shownName = nullptr,
                          std::string* caption = nullptr)
    {
        // The step count restarts, so `stepLimit` counts only this loop's steps.
        app.steps = 0;
        // Captures by copy so the lambda outlives this call. The `shownName` and `caption` targets
        // must outlive the loop that runs it.
        app.onStep = [=, this] {
            WindowNewProfile* w = WindowNewProfile::PeekInstance();
            // Waits for the window to be on screen and unanswered. Once answered, its result is
            // set, so the hook acts only once per window.
            if (w == nullptr || !Manager().HasWidget(w) || w->mResult != WindowBase::kNoResult)
                return;
            // Read before `SetName` overwrites the field, so this is the name the window offered.
            if (shownName != nullptr)
                *shownName = w->GetName();
            if (caption != nullptr)
                *caption = w->mDialogHeader;
            w->SetName(name);
            w->SetProgressType(type);
            w->OnButtonRelease(ok ? WindowNewProfile::kOkId : WindowNewProfile::kCancelId);
        };
    }
    // Answers the confirm window, and closes any message window, counting the messages.
    void AnswerConfirm(bool yes, int* messages = nullptr)
    {
        app.steps = 0;
        app.onStep = [=, this] {
            // Confirm and message windows are checked separately, so one step can handle both.
            if (WindowConfirm* c = WindowConfirm::PeekInstance();
                c != nullptr && Manager().HasWidget(c) && c->mResult == WindowBase::kNoResult)
                c->OnButtonRelease(yes ? WindowConfirmBase::kYesId : WindowConfirmBase::kNoId);
            if (WindowMessage* m = WindowMessage::PeekInstance();
                m != nullptr && Manager().HasWidget(m) && m->mResult == WindowBase::kNoResult) {
                if (messages != nullptr)
                    ++*messages;
                m->OnButtonRelease(WindowMessage::kCloseId);
            }
        };
    }
    // A click on one of the list's buttons, as from the list's own loop: the windows the
    // click opened and closed are deleted after it.
    void Press(WindowProfiles* list, int id)
    {
        // The release runs any nested loops of the windows it opens before it returns.
        list->OnButtonRelease(id);
        // Deletes the windows the click closed, as the list's own loop would.
        app.ProcessSafeDeletes();
    }
    // Ticks until the list's fading effects have ended.
    void Settle()
    {
        // Any `WidgetEffectBase` still in the top level counts as a running effect.
        const auto effectLeft = [this] {
            for (Widget* widget : Manager().mWidgets)
                if (dynamic_cast<WidgetEffectBase*>(widget) != nullptr)
                    return true;
            return false;
        };
        // Capped at 1000 ticks so an effect that never ends fails the check below instead of
        // hanging.
        for (int i = 0; i < 1000 && effectLeft(); ++i)
            app.Tick();
        EXPECT_FALSE(effectLeft());
    }
};

// The new-profile window ---------------------------------------------------------------

TEST_F(ProfileWindowsTest, NewProfileAcceptsOnlyNamesWithSomethingButSpaces)
{
    WindowNewProfile* w = WindowNewProfile::GetInstance();
    // 103 is the id this window is expected to carry.
    EXPECT_EQ(w->mId, 103);
    EXPECT_EQ(w->GetProgressType(), 2);
    struct Case {
        std::string name;
        int result;
    };
    // An empty name and a name of only spaces give no result, while " A " is accepted with result
    // 1.
    for (const Case& c : {Case{"", WindowBase::kNoResult}, Case{"   ", WindowBase::kNoResult}, Case{" A ", 1}}) {
        // The result is reset before each of the two ways of accepting, so each is checked on its
        // own.
        w->mResult = WindowBase::kNoResult;
        w->SetName(c.name);
        w->OnButtonRelease(WindowNewProfile::kOkId);
        EXPECT_EQ(w->mResult, c.result) << "'" << c.name << "'";
        w->mResult = WindowBase::kNoResult;
        // Enter in the name field reaches the window as `OnEditText` and must act the same as OK.
        w->OnEditText(WindowNewProfile::kNameId, c.name);
        EXPECT_EQ(w->mResult, c.result) << "Enter in the field, '" << c.name << "'";
    }
    // The accepted name keeps its spaces, and the cursor sits after its 3 characters.
    EXPECT_EQ(w->GetName(), " A ");
    EXPECT_EQ(w->mNameField->mCursor, 3);
    w->mResult = WindowBase::kNoResult;
    w->OnButtonRelease(WindowNewProfile::kCancelId);
    // Cancel gives result 0.
    EXPECT_EQ(w->mResult, 0);
}

TEST_F(ProfileWindowsTest, PlayTypeBoxesActAsRadioButtonsThatCannotBothBeOff)
{
    WindowNewProfile* w = WindowNewProfile::GetInstance();
    // Unchecking the relaxed box while the timed box is off is refused, so it stays checked.
    w->mRelaxedBox->SetChecked(false, true);
    EXPECT_TRUE(w->mRelaxedBox->mChecked);
    EXPECT_FALSE(w->mTimedBox->mChecked);
    // Checking the timed box unchecks the relaxed one, and the play type becomes 1.
    w->mTimedBox->SetChecked(true, true);
    EXPECT_FALSE(w->mRelaxedBox->mChecked);
    EXPECT_EQ(w->GetProgressType(), 1);
    // Both `SetChecked` calls played the check-box sound, numbered by `UiResources::Sound`.
    EXPECT_EQ(app.played, std::vector<int>(2, UiResources::Sound("SOUND_BUTTON_CHECKBOX")));
    // Each case starts from timed (1). Any other value, here 0, 2 or 7, selects relaxed.
    for (int type : {0, 2, 7}) {
        w->SetProgressType(1);
        w->SetProgressType(type);
        EXPECT_TRUE(w->mRelaxedBox->mChecked) << type;
        EXPECT_FALSE(w->mTimedBox->mChecked) << type;
    }
}

TEST_F(ProfileWindowsTest, HiddenCancelSwapsButtonsOnceAndEscapeDoesNothing)
{
    WindowNewProfile* w = WindowNewProfile::GetInstance();
    const int okY = w->mOkButton->mY;
    const int cancelY = w->mCancelButton->mY;
    // Called twice on purpose: the buttons swap only once, so the second call does not swap them
    // back.
    w->SetCancelVisible(false);
    w->SetCancelVisible(false);
    EXPECT_EQ(w->mOkButton->mY, cancelY);
    EXPECT_EQ(w->mCancelButton->mY, okY);
    w->mVisible = true;
    // With cancel hidden, Escape gives no result.
    w->KeyDown(Platform::VK_ESCAPE);
    EXPECT_EQ(w->mResult, WindowBase::kNoResult);
    // Showing cancel again puts the buttons back, and Escape then cancels with 0.
    w->SetCancelVisible(true);
    EXPECT_EQ(w->mOkButton->mY, okY);
    w->KeyDown(Platform::VK_ESCAPE);
    EXPECT_EQ(w->mResult, 0);
}

// Keys reach the window as a player's do: through the widget manager, to the widget with
// the focus, which the shown window has handed to its name field.
TEST_F(ProfileWindowsTest, KeysThroughTheFocusedNameFieldCancelOrAccept)
{
    struct Case {
        bool cancelVisible;
        int key;
        int result;
    };
    const Case cases[] = {
        {true, Platform::VK_ESCAPE, 0},
        {false, Platform::VK_ESCAPE, WindowBase::kNoResult},
        {false, Platform::VK_RETURN, 1},
        {true, Platform::VK_RETURN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Cancel " << c.cancelVisible << ", key " << c.key);
        WindowNewProfile* w = WindowNewProfile::GetInstance();
        w->SetCancelVisible(c.cancelVisible);
        w->SetName("ADA");
        bool focused = false;
        // -2 stays in place if step 2 never ran, so a key that was never sent is caught.
        int resultAfterKey = -2;
        app.steps = 0;
        app.onStep = [&] {
            // By step 2 the shown window has given the focus to its name field, which is checked
            // before the keys go through the manager.
            if (app.steps == 2) {
                focused = Manager().mFocusWidget == w->mNameField;
                Manager().KeyDown(c.key);
                Manager().KeyUp(c.key);
                resultAfterKey = w->mResult;
            }
            // Where the key left no result, OK at step 4 ends the wait, so `ShowWindow` returns 1
            // for those cases.
            if (app.steps == 4 && w->mResult == WindowBase::kNoResult)
                w->OnButtonRelease(WindowNewProfile::kOkId); // ends a wait the key did not end
        };
        const int result = ShowWindow(w, false);
        EXPECT_TRUE(focused);
        EXPECT_EQ(resultAfterKey, c.result);
        EXPECT_EQ(result, c.result == WindowBase::kNoResult ? 1 : c.result);
        app.onStep = nullptr;
        app.ProcessSafeDeletes();
        // Deleted per case so the next case builds a new window.
        WindowNewProfile::DeleteInstance();
    }
}

// The offered name comes with the cursor at its end and nothing selected: what the player
// types goes after it, Backspace takes its last letter.
TEST_F(ProfileWindowsTest, TypingGoesAfterTheOfferedName)
{
    struct Case {
        std::string typed;
        std::string name;
    };
    // Typed letters come out upper case. "\b\bX" turns PLAYER into PLAYE, then PLAY, then PLAYX.
    for (const Case& c : {Case{"mira", "PLAYERMIRA"}, Case{"\b", "PLAYE"}, Case{"\b\bX", "PLAYX"}}) {
        SCOPED_TRACE(c.typed);
        WindowNewProfile* w = WindowNewProfile::GetInstance();
        w->SetName("PLAYER");
        std::string name = "?";
        app.steps = 0;
        app.onStep = [&] {
            if (app.steps == 2) {
                for (char ch : c.typed) {
                    if (ch == '\b') {
                        Manager().KeyDown(Platform::VK_BACK);
                        Manager().KeyUp(Platform::VK_BACK);
                    } else {
                        Manager().KeyChar(ch);
                    }
                }
                name = w->GetName();
                // Cancel ends the loop once the name has been read.
                w->OnButtonRelease(WindowNewProfile::kCancelId);
            }
        };
        ShowWindow(w, false);
        EXPECT_EQ(name, c.name);
        app.onStep = nullptr;
        app.ProcessSafeDeletes();
        WindowNewProfile::DeleteInstance();
    }
}

TEST_F(ProfileWindowsTest, NameStopsGrowingAtTheFieldWidthLessThirty)
{
    WindowNewProfile* w = WindowNewProfile::GetInstance();
    // The recording font draws 8 pixels a character.
    w->mNameField->mWidth = 200;
    // With a width of 200, (200 - 30) / 8 gives 21 characters that fit.
    const size_t fits = size_t((w->mNameField->mWidth - 30) / 8);
    // Makes sure the width, not `kMaxChars`, is the limit being tested.
    ASSERT_LT(fits, size_t(EditCustom::kMaxChars));
    // With 20 characters one more is accepted, and with 21 the next is refused.
    w->SetName(std::string(fits - 1, 'A'));
    EXPECT_TRUE(w->AcceptChar(WindowNewProfile::kNameId, 'B'));
    w->SetName(std::string(fits, 'A'));
    EXPECT_FALSE(w->AcceptChar(WindowNewProfile::kNameId, 'B'));
}

TEST_F(ProfileWindowsTest, FirstProfilePromptCreatesTheProfileThroughTheWindow)
{
    // `CreateFirstProfile` shows the new-profile window through this prompt, which the hook
    // answers with ANNA and timed (1).
    SetNewProfilePrompt(PromptForFirstProfile);
    ProfileManager* manager = Restart();
    ASSERT_FALSE(manager->HasCurrentProfile());
    std::string shown;
    AnswerNewProfile("ANNA", 1, true, &shown);
    EXPECT_TRUE(CreateFirstProfile());
    // The prompt is removed before any assertion can end the test.
    SetNewProfilePrompt(nullptr);
    EXPECT_EQ(shown, "PLAYER");
    ASSERT_TRUE(manager->HasCurrentProfile());
    EXPECT_EQ(GetProfileString("user_name"), "ANNA");
    EXPECT_EQ(GetProfileInt("progress_type"), 1);
}

// The profile list ---------------------------------------------------------------------

TEST_F(ProfileWindowsTest, ListWithoutProfilesShowsEmptySlotsAndCannotBeLeft)
{
    Restart();
    WindowProfiles* list = WindowProfiles::GetInstance();
    // 102 is the list's expected id. Without profiles, all 5 buttons are green and each row's play
    // type is 0.
    EXPECT_EQ(list->mId, 102);
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(list->mButtons[i]->IsGreen());
        EXPECT_EQ(list->mRows[i]->mPlayType, 0);
    }
    float x = 0, y = 0;
    // No current profile, so there is no arrow to place.
    EXPECT_FALSE(list->GetArrowPosition(x, y));
    int messages = 0;
    AnswerConfirm(true, &messages);
    // Made visible as a shown list would be, so its key handling is exercised.
    list->mVisible = true;
    // Each way of closing shows the message; the closed message window goes before the next.
    Press(list, WindowProfiles::kCloseId);
    // Deletes the closed message window, so the next attempt opens a new one for the hook to
    // count.
    app.ProcessSafeDeletes();
    list->KeyDown(Platform::VK_ESCAPE);
    app.ProcessSafeDeletes();
    list->KeyDown(Platform::VK_RETURN);
    app.ProcessSafeDeletes();
    // Each of the three ways of closing showed one message and left the list open.
    EXPECT_EQ(messages, 3);
    EXPECT_EQ(list->mResult, WindowBase::kNoResult);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(SlotExists(i));
}

TEST_F(ProfileWindowsTest, RefreshWritesNoSlotFile)
{
    WriteSlot(0, "ANNA");
    WriteSlot(2, "BORIS", 1);
    Restart();
    // Time and bytes are taken before the list is built, so any write the refresh made would
    // change them.
    const auto before = std::filesystem::last_write_time(data.File(SlotFile(2)));
    const std::string bytes = data.ReadFile(SlotFile(2));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ANNA/2", "-", "BORIS/1", "-", "-"}));
    EXPECT_EQ(data.ReadFile(SlotFile(2)), bytes);
    EXPECT_EQ(std::filesystem::last_write_time(data.File(SlotFile(2))), before);
    // The empty slot between the two taken ones gets no file.
    EXPECT_FALSE(SlotExists(1));
}

TEST_F(ProfileWindowsTest, CreatesUpToFiveProfilesAndTheListSurvivesARestart)
{
    ProfileManager* manager = Restart();
    WindowProfiles* list = WindowProfiles::GetInstance();
    const char* names[] = {"ANNA", "BORIS", "CARL", "DORA", "EMIL"};
    for (int i = 0; i < 5; ++i) {
        std::string shown, caption;
        // Play types alternate 1, 2, 1, 2, 1.
        AnswerNewProfile(names[i], i % 2 + 1, true, &shown, &caption);
        // The green button of slot i creates a profile in that slot, which then becomes current.
        Press(list, WindowProfiles::kFirstButtonId + i);
        EXPECT_EQ(shown, "PLAYER");
        EXPECT_EQ(caption, "New player");
        EXPECT_EQ(manager->GetCurrentSlot(), i);
        EXPECT_FALSE(list->mButtons[i]->IsGreen());
        EXPECT_EQ(list->mRows[i]->mLabel, names[i]);
        EXPECT_EQ(ReadSlot(i).GetString("user_name"), names[i]);
    }
    Settle();
    EXPECT_TRUE(list->mVisible); // faded back in
    // Every slot is taken: no button creates any more.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(list->mButtons[i]->IsGreen());
    Restart();
    // After the restart the manager reads back all five slots, and the last one created is still
    // current.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ANNA/1", "BORIS/2", "CARL/1", "DORA/2", "EMIL/1"}));
    EXPECT_EQ(ProfileManager::GetInstance()->GetCurrentSlot(), 4);
}

TEST_F(ProfileWindowsTest, CancellingTheNewProfileWindowChangesNothing)
{
    WriteSlot(0, "ANNA");
    ProfileManager* manager = Restart();
    WindowProfiles* list = WindowProfiles::GetInstance();
    AnswerNewProfile("BORIS", 1, false);
    // The create button of empty slot 3. Cancelling leaves the current slot, the button and the
    // disk unchanged.
    Press(list, WindowProfiles::kFirstButtonId + 3);
    EXPECT_EQ(manager->GetCurrentSlot(), 0);
    EXPECT_TRUE(list->mButtons[3]->IsGreen());
    EXPECT_FALSE(SlotExists(3));
    Settle();
    EXPECT_TRUE(list->mVisible);
}

TEST_F(ProfileWindowsTest, RowOfAnotherProfileChoosesItAndTheCurrentRowChangesIt)
{
    WriteSlot(0, "ANNA");
    WriteSlot(1, "BORIS");
    ProfileManager* manager = Restart();
    ASSERT_EQ(manager->GetCurrentSlot(), 0);
    WindowProfiles* list = WindowProfiles::GetInstance();
    // Any loop step fails the test: choosing another profile's row must open no window.
    app.onStep = [] { ADD_FAILURE() << "no window opens to choose a profile"; };
    Press(list, WindowProfiles::kFirstRowId + 1);
    EXPECT_EQ(manager->GetCurrentSlot(), 1);
    float x = 0, y = 0;
    ASSERT_TRUE(list->GetArrowPosition(x, y));
    // The arrow picture is 30 wide, so `x` + 30 is its right edge, which is expected 5 pixels left
    // of the row.
    EXPECT_FLOAT_EQ(x + 30.0f, float(list->mRows[1]->mX - 5)); // phase 0: right edge 5 left of the row

    // Rename only: the level state stays.
    SetProfileInt("score_level_bricks", 77);
    std::string shown, caption;
    // The same play type (2) with a new name is a rename, and the score survives it.
    AnswerNewProfile("BORIS II", 2, true, &shown, &caption);
    Press(list, WindowProfiles::kFirstRowId + 1);
    // The window offers the profile's present name under the "Change player" caption.
    EXPECT_EQ(shown, "BORIS");
    EXPECT_EQ(caption, "Change player");
    EXPECT_EQ(ReadSlot(1).GetString("user_name"), "BORIS II");
    EXPECT_EQ(ReadSlot(1).GetInt("score_level_bricks"), 77);

    // Relaxed to timed: the level state is cleared and the row shows the timed icon.
    AnswerNewProfile("BORIS II", 1, true);
    Press(list, WindowProfiles::kFirstRowId + 1);
    EXPECT_EQ(list->mRows[1]->mPlayType, 1);
    EXPECT_EQ(ReadSlot(1).GetInt("progress_type"), 1);
    EXPECT_EQ(ReadSlot(1).GetInt("score_level_bricks"), 0);
    Restart();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ANNA/2", "BORIS II/1", "-", "-", "-"}));
}

TEST_F(ProfileWindowsTest, DeletingAskesFirstAndKeepsAProfileCurrent)
{
    WriteSlot(1, "BORIS");
    WriteSlot(2, "CARL");
    WriteSlot(4, "EMIL");
    ProfileManager* manager = Restart();
    // Slot 2 is made current instead of the first taken one, so both deletion cases can be tried.
    ASSERT_TRUE(manager->SelectSlot(2));
    WindowProfiles* list = WindowProfiles::GetInstance();

    // Answering No leaves the file in place.
    AnswerConfirm(false);
    Press(list, WindowProfiles::kFirstButtonId + 2);
    EXPECT_TRUE(SlotExists(2));

    // Not the current one: the current profile stays.
    AnswerConfirm(true);
    // The button of a taken slot deletes it, and the button turns green again.
    Press(list, WindowProfiles::kFirstButtonId + 4);
    EXPECT_FALSE(SlotExists(4));
    EXPECT_TRUE(list->mButtons[4]->IsGreen());
    EXPECT_EQ(manager->GetCurrentSlot(), 2);

    // The current one: the first other profile becomes current.
    AnswerConfirm(true);
    // Deleting the current profile makes the first remaining one, slot 1, current.
    Press(list, WindowProfiles::kFirstButtonId + 2);
    EXPECT_FALSE(SlotExists(2));
    EXPECT_EQ(manager->GetCurrentSlot(), 1);
    EXPECT_EQ(GetProfileString("user_name"), "BORIS");
    // With a profile current, closing ends the list with 0.
    Press(list, WindowProfiles::kCloseId);
    EXPECT_EQ(list->mResult, 0);
    Restart();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"-", "BORIS/2", "-", "-", "-"}));
}

TEST_F(ProfileWindowsTest, DeletingTheLastProfileAsksForANewOne)
{
    WriteSlot(3, "DORA");
    ProfileManager* manager = Restart();
    ASSERT_EQ(manager->GetCurrentSlot(), 3);
    WindowProfiles* list = WindowProfiles::GetInstance();
    // Yes to the question, then the new-profile window is answered.
    app.steps = 0;
    // One hook answers Yes to the question and then the new-profile window that follows.
    app.onStep = [this] {
        if (WindowConfirm* c = WindowConfirm::PeekInstance();
            c != nullptr && Manager().HasWidget(c) && c->mResult == WindowBase::kNoResult)
            c->OnButtonRelease(WindowConfirmBase::kYesId);
        if (WindowNewProfile* w = WindowNewProfile::PeekInstance();
            w != nullptr && Manager().HasWidget(w) && w->mResult == WindowBase::kNoResult) {
            w->SetName("ELSA");
            w->OnButtonRelease(WindowNewProfile::kOkId);
        }
    };
    Press(list, WindowProfiles::kFirstButtonId + 3);
    // The new profile takes slot 3 again, with the default play type 2.
    EXPECT_EQ(manager->GetCurrentSlot(), 3);
    EXPECT_EQ(GetProfileString("user_name"), "ELSA");
    Restart();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"-", "-", "-", "ELSA/2", "-"}));
}

TEST_F(ProfileWindowsTest, ShownListEndsWithResultZeroOnceAProfileIsCurrent)
{
    WriteSlot(0, "ANNA");
    Restart();
    WindowProfiles* list = WindowProfiles::GetInstance();
    app.steps = 0;
    app.onStep = [this, list] {
        // Return at step 3, once the list is shown, closes it.
        if (app.steps == 3)
            list->KeyDown(Platform::VK_RETURN);
    };
    EXPECT_EQ(ShowWindow(list, false), 0);
    app.onStep = nullptr;
    app.ProcessSafeDeletes();
    // The list closed by `ShowWindow` is gone, and its instance pointer is cleared.
    EXPECT_EQ(WindowProfiles::PeekInstance(), nullptr);
}

} // namespace
