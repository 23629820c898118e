/*
 * Tests the game-mode button, the mode arrow and the timer bottle of the play HUD through what
 * they draw, their positions and the sounds they play. Update ticks drive the button and its
 * slide, charge and flash animations. Frames drive the bottle's clock, and direct UpdateFraction
 * calls drive the arrow. Drawing goes to recording targets, and the tests check which images were
 * drawn and where. The app data folder points into a temporary directory, so a profile written by
 * a test sets the way of play that the bottle reads.
 */
#include "framework/files/PathFunctions.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/ui/ButtonGameMode.h"
#include "game/ui/ModeArrow.h"
#include "game/ui/TimerPanel.h"
#include "tests/game/ui/UiTestSupport.h"

#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

using namespace Zorva;
using namespace UiTesting;

namespace {

// Also records the float placements.
class FloatRecordingTarget : public RecordingTarget {
public:
    // Float blits are recorded like integer ones: the position is truncated to int, and the size
    // is taken from the source rectangle. The destination rectangle argument is ignored.
    void BlitF(Image* source, float x, float y, const Rect& srcRect, const Rect&, const Color& color,
               int drawMode) override
    {
        drawn.push_back({source, Rect(int(x), int(y), srcRect.mWidth, srcRect.mHeight), color, drawMode, 0.0});
    }
};

class HudTest : public UiTest {
protected:
    RecordingButtonListener listener;
    TestSupport::TempDir data;
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");

    // Placed at y 400, so the slide tests measure their offsets from 400.
    ButtonGameMode* AddModeButton(int id = ButtonGameMode::kSwapId)
    {
        auto* button = Add(new ButtonGameMode(id, &listener));
        button->Move(100, 400);
        return button;
    }
    // One update tick and one frame of one tick.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            app.Tick();
    }
    // The translation to the widget's own position makes the recorded rectangles screen positions,
    // so they can be compared with mX and mY.
    Recording DrawAlone(Widget* widget)
    {
        RecordingTarget target;
        Graphics g(&target);
        g.Translate(widget->mX, widget->mY);
        widget->Draw(&g);
        return target;
    }
    // Counts every play of the sound named by id over the whole test, so the expected values add
    // up across calls.
    int Played(const std::string& id)
    {
        int count = 0;
        for (int number : app.played)
            count += number == UiResources::Sound(id);
        return count;
    }
    // Deleting the manager makes the next GetInstance read the file just written and select slot
    // 0.
    void SelectProfileWithProgressType(int progressType)
    {
        std::filesystem::create_directories(data.File("profiles"));
        Profile profile;
        profile.SetString("user_name", "ANNA");
        profile.SetInt("progress_type", progressType);
        ASSERT_TRUE(profile.SaveToFile(data.File("profiles/slot0.profile")));
        Singleton<ProfileManager>::DeleteInstance();
        ASSERT_EQ(Singleton<ProfileManager>::GetInstance()->GetCurrentSlot(), 0);
    }
    void TearDown() override
    {
        Singleton<ProfileManager>::DeleteInstance();
        UiTest::TearDown();
    }
};

} // namespace

// Ids 5, 6 and 7 each take their own colour with a _DOWN pressed image and glow with the button
// image itself. Id 8 gets no images at all.
TEST_F(HudTest, ModeButtonTakesTheImagesOfItsIdOnly)
{
    const std::pair<int, const char*> cases[] = {{5, "IMAGE_GAME_UI_BUTTON_GREEN"},
                                                 {6, "IMAGE_GAME_UI_BUTTON_PINK"},
                                                 {7, "IMAGE_GAME_UI_BUTTON_BLUE"}};
    for (const auto& [id, image] : cases) {
        ButtonGameMode button(id, &listener);
        EXPECT_EQ(button.mButtonImage, res.Image(image)) << id;
        EXPECT_EQ(button.mDownImage, res.Image(std::string(image) + "_DOWN")) << id;
        EXPECT_EQ(button.mGlowImage, button.mButtonImage) << id;
        EXPECT_EQ(button.mWidth, 150);
        EXPECT_EQ(button.mGlowMode, 1);
    }
    ButtonGameMode other(8, &listener);
    EXPECT_EQ(other.mButtonImage, nullptr);
    EXPECT_EQ(other.mDownImage, nullptr);
    EXPECT_EQ(other.mGlowImage, nullptr);
}

TEST_F(HudTest, ModeButtonIsEnabledOnlyWhenFullyCharged)
{
    ButtonGameMode* button = AddModeButton();
    // The button starts fully charged, so it is enabled after the first tick.
    Tick();
    EXPECT_FALSE(button->mDisabled);

    // Any charge below 1 disables the button, even 0.999.
    button->SetCharge(0.999f, false);
    Tick();
    EXPECT_TRUE(button->mDisabled);
    button->SetCharge(0.9f, false);
    Tick();
    EXPECT_TRUE(button->mDisabled);
    // The uncharged share is tinted through the mask.
    Recording drawn = DrawAlone(button);
    // A partial charge draws the mask exactly once, over the uncharged share.
    EXPECT_EQ(drawn.Of(res.Image("IMAGE_GAME_UI_BUTTON_MODE_MASK")).size(), 1u);

    button->SetCharge(1.0f, false);
    Tick();
    EXPECT_FALSE(button->mDisabled);
    drawn = DrawAlone(button);
    EXPECT_TRUE(drawn.Of(res.Image("IMAGE_GAME_UI_BUTTON_MODE_MASK")).empty());
}

// mChargedCallback fires only when an animated charge reaches 1 while the button is at rest, and
// it fires once per arrival. An instant jump fires nothing.
TEST_F(HudTest, ChargedCallbackFiresOnAnAnimatedArrivalAtRestOnly)
{
    ButtonGameMode* button = AddModeButton();
    int fired = 0;
    button->mChargedCallback = [&fired] { ++fired; };

    button->SetCharge(0.0f, false);
    button->SetCharge(1.0f, false); // a jump is no arrival
    Tick(3);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(button->mDisabled);

    button->SetCharge(0.5f, false);
    button->SetCharge(1.0f, true);
    // 45 ticks into the animated climb from 0.5 the charge has not yet arrived, so the button is
    // still disabled. The arrival falls within the next 10 ticks.
    Tick(45);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(button->mDisabled);
    Tick(10);
    EXPECT_EQ(fired, 1);
    Tick(100);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(button->mDisabled);

    // Arriving while retracted fires nothing, then or later.
    button->SetCharge(0.5f, false);
    // The button is retracted before the charge arrives, and sliding back in afterwards does not
    // fire the missed arrival.
    button->SlideOut(false);
    button->SetCharge(1.0f, true);
    Tick(60);
    button->SlideIn(false);
    Tick(60);
    EXPECT_EQ(fired, 1);
}

TEST_F(HudTest, ModeButtonSlidesUpIntoTheBoardEdge)
{
    ButtonGameMode* button = AddModeButton();
    button->SlideOut(true);
    Tick(6);
    // Six ticks in, the offset follows the slide value: y = 400 - int(64 * current), already above
    // 400.
    EXPECT_EQ(button->mY, 400 - int(64 * button->mSlide.mCurrent));
    EXPECT_LT(button->mY, 400);
    Tick(7);
    // After 13 ticks the slide is done and the button sits 64 pixels up.
    EXPECT_EQ(button->mY, 400 - 64);
    // Retracted, it draws nothing: its clip is the rest rectangle it has left.
    EXPECT_TRUE(DrawAlone(button).drawn.empty());

    button->SlideIn(true);
    Tick(13);
    EXPECT_EQ(button->mY, 400);
    // Sliding never changes the rest position. Only mY moves.
    EXPECT_EQ(button->mRestY, 400);

    button->SlideOut(false);
    // An instant slide puts the button straight at 400 - 64 = 336 and does not report an arrival.
    EXPECT_EQ(button->mY, 336);
    EXPECT_FALSE(button->mSlide.JustArrived());
}

// The enter sound plays only at rest, so the count stays 1 after one tick of sliding out. The down
// sound plays even while the button slides.
TEST_F(HudTest, ModeButtonPlaysItsEnterSoundOnlyAtRest)
{
    ButtonGameMode* button = AddModeButton();
    button->PlayEnterSound();
    EXPECT_EQ(Played("SOUND_BUTTON_GAMEMODE_ENTER"), 1);
    button->SlideOut(true);
    Tick();
    button->PlayEnterSound();
    EXPECT_EQ(Played("SOUND_BUTTON_GAMEMODE_ENTER"), 1);
    button->PlayDownSound();
    EXPECT_EQ(Played("SOUND_BUTTON_GAMEMODE_DOWN"), 1);
}

TEST_F(HudTest, FlashPulsesForOneSecondThroughTheMask)
{
    ButtonGameMode* button = AddModeButton();
    Image* mask = res.Image("IMAGE_GAME_UI_BUTTON_MODE_MASK");
    button->StartFlash();
    // The flash lasts 100 ticks. At tick 25 the mask is drawn additively (mode 1) in red at about
    // alpha 80.
    Tick(25); // a quarter of the flash: the first pulse at its height
    std::vector<Recording::Drawn> masks = DrawAlone(button).Of(mask);
    ASSERT_EQ(masks.size(), 1u);
    EXPECT_EQ(masks[0].drawMode, 1);
    EXPECT_EQ(masks[0].color.mRed, 255);
    EXPECT_NEAR(masks[0].color.mAlpha, 80, 2);
    // 105 ticks after the start, the flash is over and no mask is drawn.
    Tick(80);
    EXPECT_TRUE(DrawAlone(button).Of(mask).empty());

    // On a half-charged button the flash shows in the uncharged upper half only.
    button->SetCharge(0.5f, false);
    button->StartFlash();
    Tick(25);
    // Drawn without DrawAlone so that the clip state of this Graphics can be checked afterwards.
    RecordingTarget target;
    Graphics g(&target);
    button->Draw(&g);
    // Two mask draws: the charge tint and the flash, both held to the uncharged half.
    ASSERT_EQ(target.Of(mask).size(), 2u);
    // Drawing clips to the uncharged half and then gives back the full 600-high clip.
    EXPECT_EQ(g.mClipRect.mHeight, 600); // the state is restored
}

// MoveTo without a glide sets the position at once. With a glide, each UpdateFraction(1.0) step
// moves part of the way, and 300 steps are enough to land exactly. Sliding out drops the arrow one
// pixel per step, and an instant slide-in resets the drop to 0.
TEST_F(HudTest, ModeArrowGlidesAndDrops)
{
    ModeArrow arrow;
    arrow.MoveTo(245, 590, false);
    EXPECT_EQ(arrow.mMover.GetX(), 245.0f);
    arrow.MoveTo(398, 590, true);
    arrow.UpdateFraction(1.0f);
    EXPECT_GT(arrow.mMover.GetX(), 245.0f);
    EXPECT_LT(arrow.mMover.GetX(), 398.0f);
    for (int i = 0; i < 300; ++i)
        arrow.UpdateFraction(1.0f);
    EXPECT_EQ(arrow.mMover.GetX(), 398.0f);

    arrow.SlideOut(true);
    for (int i = 0; i < 15; ++i)
        arrow.UpdateFraction(1.0f);
    EXPECT_FLOAT_EQ(arrow.mDrop.mCurrent, 15.0f);
    for (int i = 0; i < 15; ++i)
        arrow.UpdateFraction(1.0f);
    EXPECT_FLOAT_EQ(arrow.mDrop.mCurrent, 30.0f);
    arrow.SlideIn(false);
    EXPECT_FLOAT_EQ(arrow.mDrop.mCurrent, 0.0f);

    FloatRecordingTarget target;
    Graphics g(&target);
    arrow.Draw(&g);
    std::vector<Recording::Drawn> drawn = target.Of(res.Image("IMAGE_GAME_UI_MODE_ARROW"));
    ASSERT_EQ(drawn.size(), 2u);
    // The arrow's image is drawn 22 left of and 20 above its anchor at (398, 590).
    EXPECT_EQ(drawn[0].dest.mX, 398 - 22);
    EXPECT_EQ(drawn[0].dest.mY, 590 - 20);
    // The second draw of the same image is additive.
    EXPECT_EQ(drawn[1].drawMode, 1);
}

TEST_F(HudTest, BottleRunsOneSecondPerHundredUpdates)
{
    TimerPanel* bottle = Add(new TimerPanel());
    // The bottle rests at (30, 5) and hides the mouse.
    EXPECT_EQ(bottle->mX, 30);
    EXPECT_EQ(bottle->mY, 5);
    EXPECT_FALSE(bottle->mMouseVisible);
    ASSERT_TRUE(bottle->SetTotalSeconds(660));
    bottle->Restart(false);
    EXPECT_NEAR(bottle->GetRemainingSeconds(), 660.0f, 0.01f);
    bottle->SetPaused(true);
    // Paused, 100 frames leave the time unchanged. Unpaused, 100 frames take one second.
    Frames(100);
    EXPECT_NEAR(bottle->GetRemainingSeconds(), 660.0f, 0.01f);
    bottle->SetPaused(false);
    Frames(100);
    EXPECT_NEAR(bottle->GetRemainingSeconds(), 659.0f, 0.05f);
    // The ticks do nothing: all time runs in the frames.
    for (int i = 0; i < 100; ++i)
        app.TickUpdate();
    EXPECT_NEAR(bottle->GetRemainingSeconds(), 659.0f, 0.05f);

    // The warning point of the play screen: less than 41 seconds left.
    bottle->SetRemainingSeconds(41.0f);
    Frames(1);
    EXPECT_LT(bottle->GetRemainingSeconds(), 41.0f);
    EXPECT_TRUE(bottle->HasTimeLeft());
    // 4200 frames are 42 seconds, more than the 41 that were left.
    Frames(4200);
    EXPECT_FALSE(bottle->HasTimeLeft());
    // Running dry in timed play does not count as stopped.
    EXPECT_FALSE(bottle->IsStopped());
}

// A rejected total leaves the last accepted total in place.
TEST_F(HudTest, BottleRefusesTotalsThatAreNotPositiveAndFinite)
{
    TimerPanel bottle;
    EXPECT_NEAR(bottle.GetTotalSeconds(), 420.0f, 0.01f); // until a level sets its time
    EXPECT_FALSE(bottle.IsStopped());
    ASSERT_TRUE(bottle.SetTotalSeconds(660.0f));
    // Zero, negative, infinite and NaN totals are all refused.
    const float bad[] = {0.0f, -5.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float seconds : bad) {
        EXPECT_FALSE(bottle.SetTotalSeconds(seconds)) << seconds;
        EXPECT_NEAR(bottle.GetTotalSeconds(), 660.0f, 0.01f) << seconds;
    }
    EXPECT_TRUE(bottle.SetTotalSeconds(100.0f));
    EXPECT_NEAR(bottle.GetTotalSeconds(), 100.0f, 0.001f);
}

TEST_F(HudTest, BottleRemainingTimeIsClampedToTheBottle)
{
    TimerPanel* bottle = Add(new TimerPanel());
    bottle->SetTotalSeconds(100.0f);
    Image* fill = res.Image("IMAGE_GAME_UI_BOTTLE_FILL");
    const struct {
        float seconds;
        float remaining;
        int fillHeight; // 0: the fill is not drawn
    } cases[] = {{500.0f, 100.0f, 122}, {50.0f, 50.0f, 61}, {-20.0f, 0.0f, 0}};
    for (const auto& c : cases) {
        bottle->SetRemainingSeconds(c.seconds);
        EXPECT_NEAR(bottle->GetRemainingSeconds(), c.remaining, 0.01f) << c.seconds;
        std::vector<Recording::Drawn> drawn = DrawAlone(bottle).Of(fill);
        if (c.fillHeight == 0) {
            EXPECT_TRUE(drawn.empty());
            EXPECT_FALSE(bottle->HasTimeLeft());
        } else {
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].dest.mHeight, c.fillHeight);
            // The fill's bottom stays at 5 + 66 + 122 = 193: a shorter fill starts lower.
            EXPECT_EQ(drawn[0].dest.mY, 5 + 66 + 122 - c.fillHeight);
        }
    }
    // A refill runs the share back, then the clock runs again.
    bottle->SetPaused(false);
    // An animated refill runs the share back up over about 100 frames. After 101 frames the bottle
    // is full, and the next 100 frames take one second.
    bottle->Restart(true);
    Frames(101);
    EXPECT_NEAR(bottle->GetRemainingSeconds(), 100.0f, 0.1f);
    Frames(100);
    EXPECT_NEAR(bottle->GetRemainingSeconds(), 99.0f, 0.1f);
}

TEST_F(HudTest, BottleSlidesOutPastTheLeftEdgeAfterItsDelay)
{
    TimerPanel* bottle = Add(new TimerPanel());
    bottle->SlideOut(0.0f, false);
    // An instant slide-out puts the bottle 70 pixels past the left edge of the screen, beyond its
    // rest x of 30.
    EXPECT_EQ(bottle->mX, -(30 + 70));
    // The 0.5-second delay holds the bottle still for 50 frames before it moves. It is back at x
    // 30 after 120 frames.
    bottle->SlideIn(0.5f, true);
    Frames(50);
    EXPECT_EQ(bottle->mX, -(30 + 70)); // still waiting
    Frames(10);
    EXPECT_GT(bottle->mX, -(30 + 70));
    Frames(60);
    EXPECT_EQ(bottle->mX, 30);
}

// The profile's way of play is read only at an instant slide-out. In relaxed play the bottle is
// then stopped and stays off its rest position. It never runs dry and draws nothing.
TEST_F(HudTest, RelaxedPlayHasAnInactiveBottle)
{
    SelectProfileWithProgressType(2);
    TimerPanel* bottle = Add(new TimerPanel());
    bottle->SetPaused(false);
    EXPECT_FALSE(bottle->IsStopped()); // settled only at the next instant slide-out
    bottle->SlideOut(0.0f, false);
    EXPECT_TRUE(bottle->IsStopped());
    bottle->SlideIn(0.0f, false);
    EXPECT_NE(bottle->mX, 30);
    Frames(1000);
    EXPECT_TRUE(bottle->HasTimeLeft());
    EXPECT_TRUE(DrawAlone(bottle).drawn.empty());

    // Changing the profile back to timed play takes effect at the next instant slide-out.
    SetProfileInt("progress_type", 1);
    ASSERT_EQ(GetProfileIntHud("progress_type"), 1);
    bottle->SlideOut(0.0f, false);
    EXPECT_FALSE(bottle->IsStopped());
}
