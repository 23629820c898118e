/*
 * Tests the options and pause windows through their checkboxes, sliders, buttons and keys. The
 * tests check what each control writes to the app, the profile or the game's stored values, and
 * what it reads back when the window is rebuilt. Each window is a singleton, so a test deletes it
 * to make GetInstance build a new one from the current settings. The constructor and TearDown
 * clear the stored cursor value, and the constructor also clears the stored profile value, so each
 * test starts from their missing-value defaults.
 */
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "game/app/ProfileManager.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/SliderCustom.h"
#include "game/ui/WindowOptions.h"
#include "game/ui/WindowPause.h"
#include "platform/window/VirtualKeys.h"
#include "tests/game/ui/UiTestSupport.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Zorva;
using namespace UiTesting;

namespace {


class OptionsPauseTest : public UiTest {
protected:
    TestSupport::TempDir data;
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");

    OptionsPauseTest()
    {
        // A key of this fixture's own, so the stored values it erases and writes are kept apart
        // from other tests.
        app.mRegistryKey = "Talvenor Studio\\OptionsPauseTest";
        app.RegistryEraseValue("custom_cursor");
        app.RegistryEraseValue("UserProfile");
    }
    void TearDown() override
    {
        WindowOptions::DeleteInstance();
        WindowPause::DeleteInstance();
        ProfileManager::DeleteInstance();
        app.RegistryEraseValue("custom_cursor");
        UiTest::TearDown();
    }
    // Presses on the slider's track at a fraction of its width and lets go there.
    static void ClickTrack(SliderCustom* slider, double at)
    {
        const int x = int(at * slider->mWidth);
        slider->MouseDown(x, slider->mHeight / 2, 1);
        slider->MouseUp(x, slider->mHeight / 2);
    }
    int Played(const std::string& id) const
    {
        return int(std::count(app.played.begin(), app.played.end(), UiResources::Sound(id)));
    }
};

// With no stored voice setting the window takes the voice layout. The voice layout has a voice box
// and no mouse slider; the other layout has the reverse.
TEST_F(OptionsPauseTest, LayoutFollowsTheVoiceSetting)
{
    struct Case {
        const char* voice; // null: not set
        bool voiceLayout;
    };
    // The unset case must come first: a value stored by SetBoolean stays for the later iterations.
    for (const Case& c : {Case{nullptr, true}, Case{"1", true}, Case{"0", false}}) {
        if (c.voice != nullptr)
            app.SetBoolean("voice", c.voice[0] == '1');
        WindowOptions* w = WindowOptions::GetInstance();
        EXPECT_EQ(w->mId, 101);
        EXPECT_EQ(w->mVoiceLayout, c.voiceLayout);
        EXPECT_EQ(w->mVoiceBox != nullptr, c.voiceLayout);
        EXPECT_EQ(w->mMouseSlider != nullptr, !c.voiceLayout);
        // Deleted so that the next iteration builds the window from the new setting.
        WindowOptions::DeleteInstance();
    }
}

TEST_F(OptionsPauseTest, MouseSensitivityMapsOntoTheSlider)
{
    app.SetBoolean("voice", false);
    app.mMouseSensitivity = 1.0f;
    WindowOptions* w = WindowOptions::GetInstance();
    // Two points of the mapping: a sensitivity of 1.0 shows at about 0.5333, and a slider value of
    // 0.5 gives 0.95.
    EXPECT_NEAR(w->mMouseSlider->mVal, 0.5333, 1e-4);
    w->OnSliderChanged(WindowOptions::kMouseId, 0.5);
    EXPECT_FLOAT_EQ(app.mMouseSensitivity, 0.95f);
}

// Volumes change with every slider change. The sample sound plays only for a change made while the
// slider is not being dragged.
TEST_F(OptionsPauseTest, VolumesChangeAtOnceAndTheSampleSoundsAfterTheDrag)
{
    app.SetMusicVolume(0.5);
    app.SetSfxVolume(0.5);
    WindowOptions* w = WindowOptions::GetInstance();
    EXPECT_DOUBLE_EQ(w->mMusicSlider->mVal, 0.5);
    w->OnSliderChanged(WindowOptions::kMusicId, 0.0);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.0);
    w->mSoundSlider->mDragging = true;
    w->OnSliderChanged(WindowOptions::kSoundId, 0.3);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.3);
    EXPECT_EQ(Played("SOUND_SFX_SLIDER"), 0);
    w->mSoundSlider->mDragging = false;
    w->OnSliderChanged(WindowOptions::kSoundId, 0.4);
    EXPECT_EQ(Played("SOUND_SFX_SLIDER"), 1);
    // A restart of the window reads what was set.
    WindowOptions::DeleteInstance();
    w = WindowOptions::GetInstance();
    EXPECT_DOUBLE_EQ(w->mMusicSlider->mVal, 0.0);
    EXPECT_DOUBLE_EQ(w->mSoundSlider->mVal, 0.4);
}

// Unchecking stores false and sets cursor kind 0. Checking stores true and sets cursor kind 11. A
// rebuilt window reads the stored value.
TEST_F(OptionsPauseTest, CustomCursorBoxWritesTheGameValueAndSwitchesTheCursor)
{
    WindowOptions* w = WindowOptions::GetInstance();
    EXPECT_TRUE(w->mCursorBox->mChecked); // missing value: on
    w->mCursorBox->SetChecked(false, true);
    bool value = true;
    ASSERT_TRUE(app.RegistryReadBoolean("custom_cursor", value));
    EXPECT_FALSE(value);
    EXPECT_EQ(app.mCursorKind, 0);
    WindowOptions::DeleteInstance();
    w = WindowOptions::GetInstance();
    EXPECT_FALSE(w->mCursorBox->mChecked);
    w->mCursorBox->SetChecked(true, true);
    EXPECT_EQ(app.mCursorKind, 11);
    ASSERT_TRUE(app.RegistryReadBoolean("custom_cursor", value));
    EXPECT_TRUE(value);
}

// Without a current profile the voice box writes the app's voice_current value. With a profile, it
// reads and writes the profile's voice entry as 0 or 1.
TEST_F(OptionsPauseTest, VoiceBoxGoesToTheProfileWhenThereIsOne)
{
    ProfileManager* manager = ProfileManager::GetInstance();
    ASSERT_FALSE(manager->HasCurrentProfile());
    WindowOptions* w = WindowOptions::GetInstance();
    w->mVoiceBox->SetChecked(false, true);
    EXPECT_FALSE(app.GetBoolean("voice_current", true));
    w->mVoiceBox->SetChecked(true, true);
    EXPECT_TRUE(app.GetBoolean("voice_current", false));
    WindowOptions::DeleteInstance();

    ASSERT_TRUE(manager->CreateSlot(0));
    ASSERT_TRUE(manager->SelectSlot(0));
    SetProfileInt("voice", 0);
    w = WindowOptions::GetInstance();
    EXPECT_FALSE(w->mVoiceBox->mChecked);
    w->mVoiceBox->SetChecked(true, true);
    EXPECT_EQ(GetProfileInt("voice"), 1);
}

TEST_F(OptionsPauseTest, ForcedFullScreenCannotBeUnchecked)
{
    app.mForcedFullScreen = true;
    app.mWindowed = false;
    WindowOptions* w = WindowOptions::GetInstance();
    EXPECT_TRUE(w->mFullScreenBox->mChecked);
    // While full screen is forced the box springs back to checked, and the checkbox sound plays
    // twice for this one attempt.
    w->mFullScreenBox->SetChecked(false, true);
    EXPECT_TRUE(w->mFullScreenBox->mChecked);
    EXPECT_EQ(Played("SOUND_BUTTON_CHECKBOX"), 2);
    // The app is shared, so the forced state is put back for the tests that follow.
    app.mForcedFullScreen = false;
    app.mWindowed = true;
}

TEST_F(OptionsPauseTest, ClosingAsksForTheCurrentModeWithoutRecreatingTheWindow)
{
    const auto* mainWindow = app.mMainWindow.get();
    WindowOptions* w = WindowOptions::GetInstance();
    EXPECT_FALSE(w->mFullScreenBox->mChecked);
    w->mVisible = true;
    // Enter gives no result, Escape gives result 0, and the window mode stays windowed on the same
    // main window object.
    w->KeyDown(Platform::VK_RETURN);
    EXPECT_EQ(w->mResult, WindowBase::kNoResult);
    w->KeyDown(Platform::VK_ESCAPE);
    EXPECT_EQ(w->mResult, 0);
    EXPECT_TRUE(app.mWindowed);
    EXPECT_EQ(app.mMainWindow.get(), mainWindow);
}

TEST_F(OptionsPauseTest, PauseButtonsAndKeysGiveTheirResults)
{
    struct Case {
        int button;
        int result;
    };
    // Close gives result 0, help gives 2 and menu gives 1. A new window is built for each case.
    for (const Case& c : {Case{WindowPause::kCloseId, 0}, Case{WindowPause::kHelpId, 2}, Case{WindowPause::kMenuId, 1}}) {
        WindowPause* w = WindowPause::GetInstance();
        EXPECT_EQ(w->mId, 100);
        w->OnButtonRelease(c.button);
        EXPECT_EQ(w->mResult, c.result) << c.button;
        WindowPause::DeleteInstance();
    }
    WindowPause* w = WindowPause::GetInstance();
    // The keys go to a visible window, as in the options test.
    w->mVisible = true;
    w->KeyDown(Platform::VK_RETURN);
    EXPECT_EQ(w->mResult, WindowBase::kNoResult);
    w->KeyDown(Platform::VK_ESCAPE);
    EXPECT_EQ(w->mResult, 0);
}

TEST_F(OptionsPauseTest, PauseVolumesChangeLive)
{
    app.SetMusicVolume(0.7);
    app.SetSfxVolume(0.6);
    WindowPause* w = WindowPause::GetInstance();
    EXPECT_DOUBLE_EQ(w->mMusicSlider->mVal, 0.7);
    EXPECT_DOUBLE_EQ(w->mSoundSlider->mVal, 0.6);
    // A click at the left end sets the music volume to 0 at once, and it does not close the pause
    // window.
    ClickTrack(w->mMusicSlider, 0.0);
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.0);
    EXPECT_EQ(w->mResult, WindowBase::kNoResult);
    w->mSoundSlider->mDragging = true;
    w->OnSliderChanged(WindowPause::kSoundId, 0.2);
    EXPECT_DOUBLE_EQ(app.GetSfxVolume(), 0.2);
    EXPECT_EQ(Played("SOUND_SFX_SLIDER"), 0);
    w->mSoundSlider->mDragging = false;
    w->OnSliderChanged(WindowPause::kSoundId, 0.25);
    EXPECT_EQ(Played("SOUND_SFX_SLIDER"), 1);
}

} // namespace
