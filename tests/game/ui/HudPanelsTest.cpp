/*
 * Tests for the play screen's HUD widgets: the two bonus panels, the score plate, the rotate and
 * menu buttons, and the record of panel pointers. Widgets are added to the UI manager with Add and
 * advanced with Frames. DrawAlone records their drawing in screen coordinates, and Click sends a
 * full mouse move, press and release through the manager. Checks read the widgets' fields, the
 * sounds listed in app.played and the calls logged by the recording listener. The bonus panel
 * tests follow a bar through its life: it fills with frames, turns full, enables its button,
 * sparkles and announces itself, then drains when used or empties at once on a level start.
 */
#include "game/ui/BoardTopPanel.h"
#include "game/ui/ButtonGameBonus.h"
#include "game/ui/ButtonRotate.h"
#include "game/ui/ButtonSun.h"
#include "game/ui/GamePanelLeft.h"
#include "game/ui/GamePanelRight.h"
#include "game/ui/GamePanelsPtr.h"
#include "game/ui/WindowMessage.h"
#include "framework/files/PathFunctions.h"
#include "game/app/ProfileManager.h"
#include "game/app/VoiceHelper.h"
#include "game/effects/DistortionMesh.h"
#include "game/effects/GfxManager.h"
#include "game/effects/ImageWidget.h"
#include "game/effects/PyroLibraryManager.h"
#include "tests/game/ui/UiTestSupport.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zorva;
using namespace UiTesting;

namespace {

// An effect that never ends, standing for a running panel effect.
class EndlessEffect : public gfxBase {
public:
    int Update() override { return 0; }
};

} // namespace

class HudPanelsTest : public UiTest {
protected:
    // Logs button events as strings such as "release 3"; the tests read the last entry.
    RecordingButtonListener listener;
    // The ready voices ask for the player's voice switch: no player here.
    TestSupport::TempDir data;
    // data is declared before folder, so the directory exists by the time its path is passed to
    // the setting.
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");

    int Played(const std::string& id)
    {
        int count = 0;
        // Counts every play of one sound in the app's list of played sounds.
        for (int number : app.played)
            count += number == UiResources::Sound(id);
        return count;
    }
    Recording DrawAlone(Widget* widget)
    {
        RecordingTarget target;
        Graphics g(&target);
        // Translating by the widget's position puts the recorded destinations in screen
        // coordinates, which is why the checks add the panel's x and y.
        g.Translate(widget->mX, widget->mY);
        widget->Draw(&g);
        return target;
    }
    // A click at a point of the screen.
    void Click(int x, int y)
    {
        // Moving first lets the widget under the pointer see the hover before the press.
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
    }
    void TearDown() override
    {
        // The panel record is deleted before the base teardown; the particle library, the voice
        // helper and the profile manager are deleted after it.
        GamePanelsPtr::DeleteInstance();
        UiTest::TearDown();
        PyroLibraryManager::DeleteInstance();
        VoiceHelper::DeleteInstance();
        ProfileManager::DeleteInstance();
    }
};


TEST_F(HudPanelsTest, PanelsRestInTheLowerCornersAndHideBeyondTheirEdges)
{
    // On an 800×600 screen both panels are 400 tall and rest at y 200; the right one is 240 wide,
    // so it sits at 800 − 240 = 560.
    auto* left = Add(new GamePanelLeft(&listener));
    auto* right = Add(new GamePanelRight(&listener));
    EXPECT_EQ(left->mX, 0);
    EXPECT_EQ(left->mY, 600 - 400);
    EXPECT_EQ(right->mX, 800 - 240);
    EXPECT_EQ(right->mY, 600 - 400);
    EXPECT_FALSE(left->mMouseVisible);
    EXPECT_EQ(left->mButton->mX, 3);
    EXPECT_EQ(left->mButton->mY, 95);
    EXPECT_EQ(right->mButton->mX, 163);
    EXPECT_EQ(right->mLabel->mX, 240 - 90);
    // The piece and the label stand over the button.
    ASSERT_EQ(left->mWidgets.size(), 3u);
    EXPECT_EQ(left->mWidgets.front(), left->mButton);
    EXPECT_EQ(left->mWidgets.back(), left->mLabel);

    // With no animation the panels jump off screen: the left to x −210, the right to 800 + 240.
    left->SlideOut(0.0f, false);
    right->SlideOut(0.0f, false);
    EXPECT_EQ(left->mX, -210);
    EXPECT_EQ(right->mX, 800 + 240);
    // A 0.5 delay is 50 frames, which is the length of the first Frames call.
    left->SlideIn(0.5f, true);
    right->SlideIn(0.5f, true);
    Frames(50); // the delay holds them at the end of their eased travel
    const int waiting = left->mX;
    EXPECT_NEAR(waiting, -210, 2);
    EXPECT_NEAR(right->mX, 800, 2);
    Frames(10);
    EXPECT_GT(left->mX, waiting + 5);
    EXPECT_LT(right->mX, 795);
    // 50 + 10 + 60 frames ends the slide exactly at the rest positions.
    Frames(60);
    EXPECT_EQ(left->mX, 0);
    EXPECT_EQ(right->mX, 560);
}

TEST_F(HudPanelsTest, BarsFillWithPlayTimeAndEnableTheirButtonsWhenFull)
{
    const struct {
        bool left;
        int frames; // to a full bar
        int buttonId;
        const char* readySound;
    } cases[] = {{true, 7000, 3, "SOUND_MEGA_BONUS_READY"}, {false, 4500, 4, "SOUND_SHUFFLE_READY"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buttonId);
        BonusPanel* panel = c.left ? static_cast<BonusPanel*>(Add(new GamePanelLeft(&listener)))
                                   : static_cast<BonusPanel*>(Add(new GamePanelRight(&listener)));
        Frames(1); // the first frame sets the empty bar filling
        Frames(c.frames / 2);
        EXPECT_NEAR(panel->GetProgress(), 0.5f, 0.001f);
        EXPECT_TRUE(panel->mButton->mDisabled);
        // This stops 20 frames short of full, so the bar is still below 1 and the button is still
        // disabled.
        Frames(c.frames / 2 - 20);
        EXPECT_LT(panel->GetProgress(), 1.0f);
        EXPECT_TRUE(panel->mButton->mDisabled);
        EXPECT_EQ(Played(c.readySound), 0);
        // 40 more frames passes the full mark, where the progress clamps to 1.0.
        Frames(40);
        EXPECT_EQ(panel->GetProgress(), 1.0f);
        EXPECT_FALSE(panel->mButton->mDisabled);
        EXPECT_TRUE(panel->SparkleEmitting());
        Frames(100);
        // The ready sound is checked after 100 more frames and is played only once.
        EXPECT_EQ(Played(c.readySound), 1); // announced once

        // The ball reports its id, silently.
        const size_t soundsBefore = app.played.size();
        // The ball centre in screen coordinates: panel position, plus button offset, plus the
        // ball's own centre.
        const int ballX = panel->mX + panel->mButton->mX + ButtonGameBonus::kBallCentreX;
        const int ballY = panel->mY + panel->mButton->mY + ButtonGameBonus::kBallCentreY;
        listener.calls.clear();
        Click(ballX, ballY);
        ASSERT_FALSE(listener.calls.empty());
        EXPECT_EQ(listener.calls.back(), "release " + std::to_string(c.buttonId));
        EXPECT_EQ(app.played.size(), soundsBefore);

        // Used: the bar drains in a second, then fills again.
        panel->Discharge(true);
        EXPECT_FALSE(panel->SparkleEmitting());
        Frames(50);
        EXPECT_NEAR(panel->GetProgress(), 0.5f, 0.01f);
        Frames(51);
        EXPECT_LT(panel->GetProgress(), 0.01f);
        EXPECT_TRUE(panel->mButton->mDisabled);
        Frames(100);
        // Refilling from empty, 100 frames gives 100/7000 ≈ 0.014 on the left and 100/4500 ≈ 0.022
        // on the right, both below 0.05.
        EXPECT_GT(panel->GetProgress(), 0.0f);
        EXPECT_LT(panel->GetProgress(), 0.05f);
        listener.calls.clear();
        Click(ballX, ballY);
        // The button is disabled again, so the click must not log a release.
        EXPECT_TRUE(listener.calls.empty() || listener.calls.back().rfind("release", 0) != 0);
    }
}

TEST_F(HudPanelsTest, ProgressSetDirectlyIsClampedAndNotAnnounced)
{
    auto* panel = Add(new GamePanelLeft(&listener));
    // Values above 1 clamp to 1, values below 0 clamp to 0, and values in range are kept.
    const std::pair<float, float> cases[] = {{1.2f, 1.0f}, {-0.5f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& [given, kept] : cases) {
        panel->SetProgress(given);
        EXPECT_EQ(panel->GetProgress(), kept) << given;
    }
    panel->SetProgress(1.0f);
    // A directly set full bar starts its sparkle and enables the button only on the next frame.
    EXPECT_FALSE(panel->SparkleEmitting());
    Frames(1);
    EXPECT_FALSE(panel->mButton->mDisabled);
    EXPECT_TRUE(panel->SparkleEmitting());
    Frames(50);
    EXPECT_EQ(Played("SOUND_MEGA_BONUS_READY"), 0); // it never moved, so it never arrived

    // A level start empties the bar at once; the next frame fills it again.
    panel->Discharge(false);
    EXPECT_EQ(panel->GetProgress(), 0.0f);
    EXPECT_FALSE(panel->SparkleEmitting());
    // Two frames are enough to start the refill after an immediate discharge.
    Frames(2);
    EXPECT_GT(panel->GetProgress(), 0.0f);
}

TEST_F(HudPanelsTest, APausedPanelKeepsItsStateAndAnnouncesNothing)
{
    auto* panel = Add(new GamePanelRight(&listener));
    // At 0.999 the right bar needs about 4.5 frames to become full.
    panel->SetProgress(0.999f);
    panel->mPaused = true;
    // The button is enabled while the bar is short of full, to show that a paused panel does not
    // reset it.
    panel->SetDisabled(false);
    Frames(200);
    EXPECT_EQ(panel->GetProgress(), 0.999f);
    EXPECT_FALSE(panel->mButton->mDisabled); // not touched while paused
    EXPECT_EQ(Played("SOUND_SHUFFLE_READY"), 0);
    panel->mPaused = false;
    // 10 frames add 10/4500 ≈ 0.0022, so the bar clamps to 1.0 and announces once.
    Frames(10);
    EXPECT_EQ(panel->GetProgress(), 1.0f);
    EXPECT_EQ(Played("SOUND_SHUFFLE_READY"), 1);
}

TEST_F(HudPanelsTest, BarsHoldWhileAWindowIsOpenOverThePlayScreen)
{
    // A window shown the game's way runs its own loop over the whole tree: the bars keep
    // their value from its opening to its closing and fill on afterwards.
    auto* left = Add(new GamePanelLeft(&listener));
    auto* right = Add(new GamePanelRight(&listener));
    left->SetProgress(0.5f);
    right->SetProgress(0.999f);
    // One frame first, so the values taken below are the values as the window opens.
    Frames(1);
    const float leftBefore = left->GetProgress();
    const float rightBefore = right->GetProgress();
    WindowMessage* window = WindowMessage::GetInstance();
    int steps = 0;
    app.onStep = [&] {
        EXPECT_EQ(left->GetProgress(), leftBefore) << "step " << steps;
        EXPECT_EQ(right->GetProgress(), rightBefore) << "step " << steps;
        // Setting the result at step 300 ends the modal loop, and ShowWindow returns that result.
        if (++steps == 300)
            window->mResult = 0;
    };
    EXPECT_EQ(ShowWindow(window, true), 0);
    app.onStep = nullptr;
    EXPECT_GE(steps, 300);
    EXPECT_EQ(Played("SOUND_SHUFFLE_READY"), 0);
    Frames(10);
    EXPECT_GT(left->GetProgress(), leftBefore);
    // The right bar resumes at 0.999 and fills within 10 frames, playing its ready sound then.
    EXPECT_EQ(right->GetProgress(), 1.0f);
    EXPECT_EQ(Played("SOUND_SHUFFLE_READY"), 1);
}

TEST_F(HudPanelsTest, SlidingOutAtOnceDropsTheRunningEffects)
{
    auto* panel = Add(new GamePanelLeft(&listener));
    // A bar set full and advanced one frame starts its sparkle, so the test can see the sparkle
    // stop.
    panel->SetProgress(1.0f);
    Frames(1);
    panel->mEffects.Add(new EndlessEffect());
    panel->SlideOut(0.0f, true);
    Frames(5);
    EXPECT_EQ(panel->mEffects.Count(), 1); // an animated slide lets them run
    // With no animation the slide removes all effects and stops the sparkle.
    panel->SlideOut(0.0f, false);
    EXPECT_EQ(panel->mEffects.Count(), 0);
    EXPECT_FALSE(panel->SparkleEmitting());

    panel->PlayClickedEffect();
    // The click effect waits before its burst, so one pending effect is in the list right after
    // the call.
    EXPECT_EQ(panel->mEffects.Count(), 1); // the delay before the click's burst
}

TEST_F(HudPanelsTest, LampsReportTheUnbrokenRunFromTheFirst)
{
    auto* panel = Add(new GamePanelLeft(&listener));
    const struct {
        std::vector<int> lit;
        int last;
    } cases[] = {{{}, -1}, {{0}, 0}, {{0, 1, 3}, 1}, {{1, 2, 3, 4}, -1}, {{0, 1, 2, 3, 4}, 4}};
    for (const auto& c : cases) {
        panel->TurnLampsOff();
        for (int index : c.lit)
            panel->SetLamp(index, true);
        EXPECT_EQ(panel->GetLastLitLamp(), c.last);
    }
    // Out of range: nothing changes, nothing is reported.
    panel->TurnLampsOff();
    panel->SetLamp(5, true);
    panel->SetLamp(-1, true);
    EXPECT_EQ(panel->GetLastLitLamp(), -1);
    int x = 7;
    int y = 7;
    // Out-of-range indices leave both outputs untouched, which the 7s detect.
    panel->GetLampCentre(5, &x, &y);
    panel->GetLampCentre(-1, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);

    // The centre of the image, shifted by the offset, on the screen.
    panel->GetLampCentre(0, &x, &y);
    EXPECT_EQ(x, 69 + 9 + 1);
    // The panel's rest y of 200 is part of the screen position.
    EXPECT_EQ(y, 200 + 238 + 9 - 1);
    // A null y pointer is accepted when only x is wanted.
    panel->GetLampCentre(4, &x, nullptr);
    EXPECT_EQ(x, 114 + 9);

    // Only lit lamps are drawn.
    panel->SetLamp(2, true);
    Recording drawn = DrawAlone(panel);
    // Lamp indices start at 0 and image names at 1, so lamp 2 draws LIGHT3.
    EXPECT_EQ(drawn.Of(res.Image("IMAGE_GAME_UI_PANEL_LEFT_LIGHT3")).size(), 1u);
    EXPECT_TRUE(drawn.Of(res.Image("IMAGE_GAME_UI_PANEL_LEFT_LIGHT1")).empty());
}

TEST_F(HudPanelsTest, TheBarFillsFromTheBottomUp)
{
    auto* panel = Add(new GamePanelRight(&listener));
    panel->SetProgress(0.25f);
    std::vector<Recording::Drawn> fill = DrawAlone(panel).Of(res.Image("IMAGE_GAME_UI_PANEL_RIGHT_PROGRESS_FILL"));
    ASSERT_EQ(fill.size(), 1u);
    // The right panel rests at x 560, so the fill is drawn at screen x 560 + 132.
    EXPECT_EQ(fill[0].dest.mX, 560 + 132);
    // A quarter bar is 30 pixels, so a full bar is 120.
    EXPECT_EQ(fill[0].dest.mHeight, 30);
    // The bottom of the fill stays fixed at 200 + 208 + 120 and its top rises with progress: 528 −
    // 30.
    EXPECT_EQ(fill[0].dest.mY, 200 + 208 + 120 - 30);
    panel->SetProgress(0.0f);
    // A bar at zero draws no fill at all.
    EXPECT_TRUE(DrawAlone(panel).Of(res.Image("IMAGE_GAME_UI_PANEL_RIGHT_PROGRESS_FILL")).empty());
}

TEST_F(HudPanelsTest, CoversWaveOnlyInTheirInnerColumnAndLowerRows)
{
    auto* panel = Add(new GamePanelRight(&listener));
    // 30 frames lets the wave move the free vertices before the grid is checked.
    Frames(30);
    DistortionMesh* cover = panel->mCover1.get();
    for (int row = 0; row < cover->mRows; ++row) {
        for (int column = 0; column < cover->mColumns; ++column) {
            TriVertex* vertex = cover->GetVertex(column, row);
            const float gridX = float(column) * cover->mStepX;
            const float gridY = float(row) * cover->mStepY;
            // The top row and both outer columns are pinned to the plain grid; only inner vertices
            // may move.
            const bool fixed = row == 0 || column == 0 || column == cover->mColumns - 1;
            if (fixed) {
                EXPECT_EQ(vertex->x, gridX) << column << "," << row;
                EXPECT_EQ(vertex->y, gridY) << column << "," << row;
            }
            if (row == cover->mRows - 1) {
                EXPECT_EQ(vertex->y, gridY); // the first right cover keeps its hem level
            }
        }
    }
}

TEST_F(HudPanelsTest, ScorePlateRightAlignsItsNumberAndSinksIntoTheBoard)
{
    auto* plate = Add(new BoardTopPanel());
    plate->Move(15, 100);
    EXPECT_EQ(plate->mWidth, 190);
    EXPECT_EQ(plate->mHeight, 53);
    EXPECT_FALSE(plate->mMouseVisible);
    plate->mLabel = "Score";
    for (int number : {7, 12345}) {
        plate->mNumber = number;
        res.texts.clear();
        DrawAlone(plate);
        std::vector<FixedFont::DrawnText> texts = res.texts;
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0].text, "Score");
        EXPECT_EQ(texts[0].x, 15 + 30);
        EXPECT_EQ(texts[0].y, 100 + 34);
        EXPECT_EQ(texts[1].text, std::to_string(number));
        // The test font advances 8 pixels per character, so the number ends at x 175: "7" starts
        // at 167 and "12345" at 135.
        EXPECT_EQ(texts[1].x + int(texts[1].text.size()) * 8, 15 + 160);
    }

    plate->SlideOut(true);
    Frames(6);
    // The plate sinks by its 53-pixel height scaled by the slide's current value.
    EXPECT_EQ(plate->mY, 100 + int(53 * plate->mSlide.mValue.mCurrent));
    Frames(7);
    // 6 + 7 = 13 frames sinks it fully: 100 + 53 = 153.
    EXPECT_EQ(plate->mY, 153);
    res.texts.clear();
    EXPECT_TRUE(DrawAlone(plate).drawn.empty()); // clipped to the rest rectangle it has left
    for (const FixedFont::DrawnText& text : res.texts)
        EXPECT_GE(text.y - 10, text.clip.mY + text.clip.mHeight) << text.text; // wholly below the clip
    // An immediate slide in returns the plate to its rest y at once.
    plate->SlideIn(false);
    EXPECT_EQ(plate->mY, 100);
    EXPECT_EQ(plate->mRestY, 100);

    // A fading board fades the plate.
    plate->mAlpha = 0.5f;
    std::vector<Recording::Drawn> drawn = DrawAlone(plate).Of(res.Image("IMAGE_GAME_UI_BOARD_TOP_PANEL"));
    ASSERT_EQ(drawn.size(), 1u);
    // Alpha 0.5 scales the image to about 127 of 255.
    EXPECT_NEAR(drawn[0].color.mAlpha, 127, 1);
}

TEST_F(HudPanelsTest, RotateButtonsRetractSidewaysIntoTheBoard)
{
    // true gives the left-arrow button, false the right one.
    auto* left = Add(new ButtonRotate(true, 2, &listener));
    auto* right = Add(new ButtonRotate(false, 1, &listener));
    EXPECT_EQ(left->mButtonImage, res.Image("IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_L"));
    EXPECT_EQ(right->mDownImage, res.Image("IMAGE_GAME_UI_BUTTON_ROTATE_ARROW_DOWN_R"));
    left->Move(100, 200);
    right->Move(600, 200);
    EXPECT_TRUE(left->IsAtRest());

    left->SlideOut(true);
    right->SlideOut(true);
    Frames(1);
    // The left button moves right and the right one moves left, into the board.
    EXPECT_GT(left->mX, 100);
    EXPECT_LT(right->mX, 600);
    EXPECT_FALSE(left->IsAtRest());
    left->PlayEnterSound();
    // The enter sound is withheld while the button is away from rest; the down sound still plays.
    EXPECT_EQ(Played("SOUND_BUTTON_ROTATE_ENTER"), 0);
    left->PlayDownSound();
    EXPECT_EQ(Played("SOUND_BUTTON_ROTATE_DOWN"), 1);
    Frames(12);
    // 1 + 12 = 13 frames carries each button 50 pixels to its end.
    EXPECT_EQ(left->mX, 150);
    EXPECT_EQ(right->mX, 550);
    // Fully retracted, the button draws nothing.
    EXPECT_TRUE(DrawAlone(left).drawn.empty());

    left->SlideIn(true);
    Frames(13);
    EXPECT_EQ(left->mX, 100);
    EXPECT_TRUE(left->IsAtRest());
    left->PlayEnterSound();
    EXPECT_EQ(Played("SOUND_BUTTON_ROTATE_ENTER"), 1);
    left->Move(101, 200);
    // Move sets the rest position too, so the button counts as at rest right after it.
    EXPECT_TRUE(left->IsAtRest()); // a move sets a new rest
}

TEST_F(HudPanelsTest, MenuButtonSlidesPastTheUpperRightCorner)
{
    auto* sun = Add(new ButtonSun(0, &listener));
    EXPECT_EQ(sun->mOverlayImage, res.Image("IMAGE_LABEL_GAME_MENU"));
    EXPECT_EQ(sun->mGlowImage, res.Image("IMAGE_GAME_UI_BUTTON_MENU_MASK"));
    EXPECT_EQ(sun->mGlowColor, Color(180, 180, 0));
    // The button is 110 wide, so it rests at x 690 with its right edge at the corner.
    sun->Move(800 - sun->mWidth, 0);
    sun->SlideOut(false);
    // Slid out, it sits 110 pixels right and 100 up from its rest.
    EXPECT_EQ(sun->mX, 800);
    EXPECT_EQ(sun->mY, -100);
    sun->SlideIn(true);
    Frames(25);
    // At any point of the slide the offsets are 110 and 100 pixels scaled by the slide's current
    // value.
    EXPECT_EQ(sun->mX, 690 + int(110 * sun->mSlide.mValue.mCurrent));
    EXPECT_EQ(sun->mY, 0 - int(100 * sun->mSlide.mValue.mCurrent));
    Frames(26);
    EXPECT_EQ(sun->mX, 690);
    EXPECT_EQ(sun->mY, 0);
    // A click at the button's centre, 690 + 55, reports id 0.
    Click(690 + 55, 50);
    EXPECT_EQ(listener.calls.back(), "release 0");
}

TEST_F(HudPanelsTest, PanelRecordStartsEmpty)
{
    GamePanelsPtr* record = GamePanelsPtr::GetInstance();
    EXPECT_EQ(record->mLeftPanel, nullptr);
    EXPECT_EQ(record->mRightPanel, nullptr);
    EXPECT_EQ(record->mTimerPanel, nullptr);
    // GetInstance returns the same object on every call.
    EXPECT_EQ(GamePanelsPtr::GetInstance(), record);
}

TEST_F(HudPanelsTest, AFullBarKeepsItsSparkleEmittingOverTheBallAndTheBallItsClouds)
{
    // Defines the three emitters the panel uses: the full-bar sparkle, the ball's clouds and the
    // one-shot light burst.
    data.WriteFile("hud.pyro", R"(<pyro version="1"><texture id="dot" kind="radial" size="16" hardness="0.5"/>
      <emitter name="bonus_ball_completed" texture="dot" rate="100" life_min="0.5"/>
      <emitter name="bonus_ball_clouds" texture="dot" rate="100" life_min="0.5"/>
      <emitter name="bonus_ball_light" texture="dot" burst="10" duration="0" life_min="0.5"/></pyro>)");
    ASSERT_TRUE(PyroLibraryManager::GetInstance()->LoadFile(data.File("hud.pyro")));
    auto* panel = Add(new GamePanelLeft(&listener));
    Frames(50);
    // The clouds run from creation, while the sparkle waits for a full bar.
    EXPECT_GT(panel->mButton->mClouds->ParticleCount(), 0); // from the start, full bar or not
    EXPECT_EQ(panel->mSparkle->ParticleCount(), 0);
    EXPECT_EQ(panel->mEffects.Count(), 0);

    // 0.9999 fills within these 50 frames, so the bar announces itself and starts the light
    // effect.
    panel->SetProgress(0.9999f);
    Frames(50);
    ASSERT_EQ(panel->GetProgress(), 1.0f);
    EXPECT_EQ(panel->mEffects.Count(), 1); // the light of the announcement, still shining
    EXPECT_TRUE(panel->SparkleEmitting());
    EXPECT_GT(panel->mSparkle->ParticleCount(), 0);
    // The sparkle sits over the ball, at the panel's own coordinates 39 and 131.
    EXPECT_FLOAT_EQ(panel->mSparkle->X(), 39.0f);
    EXPECT_FLOAT_EQ(panel->mSparkle->Y(), 131.0f);

    // Used: the sparkle stops emitting and its particles live out.
    panel->Discharge(true);
    EXPECT_FALSE(panel->SparkleEmitting());
    EXPECT_GT(panel->mSparkle->ParticleCount(), 0);
    // Particles live at least 0.5; 150 frames is long enough for all of them to die.
    Frames(150);
    EXPECT_EQ(panel->mSparkle->ParticleCount(), 0);

    // A level start removes them at once.
    panel->SetProgress(1.0f);
    Frames(50);
    EXPECT_GT(panel->mSparkle->ParticleCount(), 0);
    // An immediate discharge clears live particles instead of letting them run out.
    panel->Discharge(false);
    EXPECT_EQ(panel->mSparkle->ParticleCount(), 0);
}
