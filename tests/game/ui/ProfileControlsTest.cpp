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
    // Draws the control alone; the texts and scales recorded are this draw's.
    void DrawAlone(Widget* control)
    {
        res.texts.clear();
        res.scales.clear();
        RecordingTarget target;
        Graphics g(&target);
        control->Draw(&g);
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

TEST_F(ProfileControlsTest, GreetingShrinksOnceThenTakesALineOfItsOwnAndEndsBeforeTheInvitation)
{
    EXPECT_EQ(ProfilePanel::MakeWelcomeText(-1, "ANNA"), "");
    EXPECT_EQ(ProfilePanel::MakeWelcomeText(2, "ANNA"), "Welcome, ANNA");

    auto* panel = Add(new ProfilePanel(2, &listener));
    // "Click to change" is 120 pixels (8 a letter), drawn at 0.8 from the right: it begins
    // at 320 - 150 * 0.8 = 200. Both fit at full size while w2 < 132 (30 pixels of margin
    // on either side and 8 between); then the welcome is drawn at 0.8 while it ends 8
    // before the invitation, (30 + w2) * 0.8 <= 192. A longer one stands at 0.8 on a line
    // of its own above the invitation, 16 from the plate's ends, cut with dots only past
    // (320 - 32) / 0.8 = 360 pixels.
    const std::string longName(40, 'W');
    struct Case {
        std::string name;
        std::string drawn; // the welcome as drawn
        float scale;
        int welcomeX, welcomeY, invitationX, invitationY;
    };
    const Case cases[] = {
        {"ANNA", "Welcome, ANNA", 1.0f, 30, 27, 170, 27},
        {"ANNA MARIE", "Welcome, ANNA MARIE", 0.8f, 30, 27, 170, 27},
        {"ANNA MARIA LUISA", "Welcome, ANNA MARIA LUISA", 0.8f, 30, 27, 170, 27},
        {"MAXIMILIAN ALEXANDER", "Welcome, MAXIMILIAN ALEXANDER", 0.8f, 16, 25, 184, 43},
        {longName, "Welcome, " + longName.substr(0, 33) + "...", 0.8f, 16, 25, 184, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        panel->mWelcomeText = ProfilePanel::MakeWelcomeText(0, c.name);
        DrawAlone(panel);
        ASSERT_EQ(res.texts.size(), 2u);
        EXPECT_EQ(res.texts[0].text, c.drawn);
        EXPECT_EQ(res.texts[0].x, c.welcomeX);
        EXPECT_EQ(res.texts[0].y, c.welcomeY);
        EXPECT_EQ(res.texts[1].text, "Click to change");
        EXPECT_EQ(res.texts[1].x, c.invitationX);
        EXPECT_EQ(res.texts[1].y, c.invitationY);
        ASSERT_EQ(res.scales.size(), 2u);
        EXPECT_FLOAT_EQ(res.scales[0], c.scale); // never below 0.8
        EXPECT_FLOAT_EQ(res.scales[1], 0.8f);   // the invitation always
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

TEST_F(ProfileControlsTest, SmallSlotKeepsTheNameClearOfTheIcon)
{
    // The row is 300 wide (8 pixels a letter) and its icon 20 wide at its right end: the
    // name is centred in the room left of the icon, 8 from either side, and cut with dots
    // when longer than that room.
    auto* slot = Add(new ProfileSmallSlot(1, &listener));
    const std::string full(35, 'M');
    struct Case {
        std::string name;
        int playType;
        std::string drawn;
        int x;
    };
    const Case cases[] = {
        {"ANNA", 0, "ANNA", (300 - 32) / 2},
        {"ANNA", 2, "ANNA", 8 + (264 - 32) / 2},
        {full.substr(0, 34), 2, full.substr(0, 30) + "...", 8},
        {full.substr(0, 34), 0, full.substr(0, 34), 8 + (284 - 272) / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + std::to_string(c.playType));
        slot->mLabel = c.name;
        slot->mPlayType = c.playType;
        DrawAlone(slot);
        ASSERT_EQ(res.texts.size(), 1u);
        EXPECT_EQ(res.texts[0].text, c.drawn);
        EXPECT_EQ(res.texts[0].x, c.x);
        const int end = res.texts[0].x + 8 * int(c.drawn.size());
        EXPECT_LE(end, c.playType == 0 ? 300 - 8 : 280 - 8);
        EXPECT_EQ(slot->mLabel, c.name); // the row keeps the whole name
    }
}
