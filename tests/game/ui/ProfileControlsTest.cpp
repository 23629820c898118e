#include "framework/files/PathFunctions.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/ui/ProfilePanel.h"
#include "game/ui/ProfileSlotButton.h"
#include "game/ui/ProfileSmallSlot.h"
#include "tests/game/ui/UiTestSupport.h"

#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zorva;
using namespace UiTesting;

namespace {

class ProfileControlsTest : public UiTest {
protected:
    RecordingButtonListener listener;
    TestSupport::TempDir data;
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");

    // A profile of that name in slot 0, which the profile manager then selects.
    void WriteProfile(const std::string& name)
    {
        std::filesystem::create_directories(data.File("profiles"));
        Profile profile;
        profile.SetString("user_name", name);
        ASSERT_TRUE(profile.SaveToFile(data.File("profiles/slot0.profile")));
    }
    void TearDown() override
    {
        Singleton<ProfileManager>::DeleteInstance();
        UiTest::TearDown();
    }
};

} // namespace

TEST_F(ProfileControlsTest, PanelStaysOutOfViewWithoutAProfile)
{
    auto* panel = Add(new ProfilePanel(2, &listener));
    EXPECT_EQ(panel->mWidth, 320);
    EXPECT_EQ(panel->mGlowImage, res.Image("IMAGE_UI_PROFILE_PANEL"));
    EXPECT_EQ(panel->mGlowMode, 1);
    panel->Move(320, 550);
    EXPECT_EQ(panel->mRestY, 550);

    ASSERT_EQ(Singleton<ProfileManager>::GetInstance()->GetCurrentSlot(), -1);
    panel->SlideOutAndRefresh(false);
    EXPECT_EQ(panel->mY, 600);
    EXPECT_EQ(panel->mWelcomeText, "");
    panel->SlideIn(true);
    Frames(40);
    EXPECT_EQ(panel->mY, 600);
}

TEST_F(ProfileControlsTest, PanelSlidesUpWithAGreetingAndDownAgain)
{
    auto* panel = Add(new ProfilePanel(2, &listener));
    panel->Move(320, 550);
    WriteProfile("ANNA");
    ASSERT_EQ(Singleton<ProfileManager>::GetInstance()->GetCurrentSlot(), 0);
    panel->SlideOutAndRefresh(false);
    EXPECT_EQ(panel->mWelcomeText, "Welcome, ANNA");
    panel->SlideIn(true);
    Frames(12);
    // 13 ticks of 0.04 toward 0 from 1: 0.52 of the way out, 50 x 0.52 = 26 pixels.
    EXPECT_NEAR(panel->mY, 576, 1);
    Frames(13);
    EXPECT_EQ(panel->mY, 550);
    Frames(5);
    EXPECT_EQ(panel->mY, 550);

    panel->SlideOutAndRefresh(true);
    Frames(26);
    EXPECT_EQ(panel->mY, 600);
    panel->SlideIn(false);
    EXPECT_EQ(panel->mY, 550);
    EXPECT_EQ(panel->mSlideValue.mCurrent, 0.0f);
}

TEST_F(ProfileControlsTest, GreetingShrinksOnlyWhenBothTextsWouldNotFitAndEndsBeforeTheInvitation)
{
    EXPECT_EQ(ProfilePanel::MakeWelcomeText(-1, "ANNA"), "");
    EXPECT_EQ(ProfilePanel::MakeWelcomeText(2, "ANNA"), "Welcome, ANNA");

    auto* panel = Add(new ProfilePanel(2, &listener));
    // "Click to change" is 120 pixels (8 a letter), drawn at 0.8 from the right: it begins
    // at 320 - 150 * 0.8 = 200. Both fit at full size while w2 < 132 (30 pixels of margin
    // on either side and 8 between); then the welcome is drawn at 0.8, or smaller when
    // even then it would reach the invitation: (30 + w2) * scale <= 192.
    struct Case {
        std::string name;
        float scale;
    };
    for (const Case& c : {Case{"ANNA", 1.0f}, Case{"ANNA MARIE", 0.8f}, Case{"ANNA MARIA LUISA", 0.8f},
                          Case{"MAXIMILIAN ALEXANDER", 192.0f / (30 + 8 * 29)}}) {
        SCOPED_TRACE(c.name);
        panel->mWelcomeText = ProfilePanel::MakeWelcomeText(0, c.name);
        res.texts.clear();
        res.scales.clear();
        RecordingTarget target;
        Graphics g(&target);
        panel->Draw(&g);
        ASSERT_EQ(res.texts.size(), 2u);
        EXPECT_EQ(res.texts[0].text, panel->mWelcomeText);
        EXPECT_EQ(res.texts[1].text, "Click to change");
        EXPECT_EQ(res.texts[1].x, 320 - 120 - 30);
        ASSERT_EQ(res.scales.size(), 2u);
        EXPECT_FLOAT_EQ(res.scales[0], c.scale);
        EXPECT_FLOAT_EQ(res.scales[1], 0.8f); // the invitation always
    }
}

TEST_F(ProfileControlsTest, SlotButtonSwitchesBetweenGreenAndRed)
{
    auto* button = Add(new ProfileSlotButton(9, &listener));
    EXPECT_TRUE(button->IsGreen());
    EXPECT_EQ(button->mButtonImage, res.Image("IMAGE_UI_BUTTON_GREEN"));
    EXPECT_EQ(button->mGlowImage, res.Image("IMAGE_UI_BUTTON_GREEN"));
    EXPECT_EQ(button->mGlowMode, 0);
    EXPECT_EQ(button->mWidth, 30);
    button->SetGreen(false);
    EXPECT_FALSE(button->IsGreen());
    EXPECT_EQ(button->mButtonImage, res.Image("IMAGE_UI_BUTTON_RED"));
    EXPECT_EQ(button->mDownImage, res.Image("IMAGE_UI_BUTTON_RED_DOWN"));
    EXPECT_EQ(button->mGlowImage, res.Image("IMAGE_UI_BUTTON_GREEN"));
    button->SetGreen(true);
    EXPECT_TRUE(button->IsGreen());
    EXPECT_EQ(button->mDownImage, res.Image("IMAGE_UI_BUTTON_GREEN_DOWN"));
}

TEST_F(ProfileControlsTest, SmallSlotShowsTheIconOfItsWayOfPlay)
{
    auto* slot = Add(new ProfileSmallSlot(1, &listener));
    EXPECT_EQ(slot->mWidth, 300);
    EXPECT_EQ(slot->GetColor(0), Color(242, 255, 133, 255));
    EXPECT_EQ(slot->GetColor(1), Color(242, 255, 172, 255));
    slot->mLabel = "ANNA";
    struct Case {
        int playType;
        const char* icon;
    };
    for (const Case& c : {Case{0, nullptr}, Case{1, "IMAGE_UI_ICON_TIMED"}, Case{2, "IMAGE_UI_ICON_RELAXED"},
                          Case{3, nullptr}}) {
        SCOPED_TRACE(c.playType);
        slot->mPlayType = c.playType;
        RecordingTarget target;
        Graphics g(&target);
        slot->Draw(&g);
        const size_t icons = target.Of(res.Image("IMAGE_UI_ICON_TIMED")).size() +
                             target.Of(res.Image("IMAGE_UI_ICON_RELAXED")).size();
        if (c.icon == nullptr) {
            EXPECT_EQ(icons, 0u);
            continue;
        }
        ASSERT_EQ(target.Of(res.Image(c.icon)).size(), 1u);
        // Half size, at the top right end of the row.
        EXPECT_EQ(target.Of(res.Image(c.icon))[0].dest, Rect(280, 0, 20, 20));
    }
}
