/*
 * Tests the story slideshow, the story and town screens, the scrolling menu layer, the menu's lamp
 * and title decorations, the trophy room's flower and the particle emitters the screens load.
 * ScreensTest points the application data folder at a temporary directory, installs the game's
 * screen controls and creates and selects profile slot 0, so GetProfileInt and SetProfileInt act
 * on that slot. Its destructor deletes the Town and ProfileManager singletons and removes the
 * controls. Frame advances the widget manager by one fractional update and flushes safe deletions.
 * Several tests call a screen's Update, UpdateFraction, OnEnter and OnLeave directly instead of
 * going through a state manager.
 */
#include "framework/files/PathFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/ProfileManager.h"
#include "game/effects/RandomFunctions.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/effects/ModuleTweens.h"
#include "game/effects/PyroLibraryManager.h"
#include "game/screens/MenuDecorations.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/StoryScreen.h"
#include "game/screens/Town.h"
#include "game/screens/TownScreen.h"
#include "game/screens/TrophyScreen.h"
#include "game/ui/GameScreenControls.h"
#include "tests/framework/app/TestApp.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace Zorva;

namespace {

class ScreensTest : public ::testing::Test {
protected:
    AppTest::TestApp app;
    TestSupport::TempDir data;
    // Points the data folder at the temporary directory for the fixture's lifetime; the getter is
    // passed with the setter so the earlier value can be put back.
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");

    ScreensTest()
    {
        app.mWidth = 800;
        app.mHeight = 600;
        app.mRegistryKey = "Talvenor Studio\\ScreensTest";
        SetScreenControls(GetGameScreenControls());
        // Slot 0 is created and selected before any test body, because the profile reads and
        // writes act on the selected slot.
        ProfileManager* manager = ProfileManager::GetInstance();
        manager->CreateSlot(0);
        manager->SelectSlot(0);
    }
    void Frame()
    {
        app.mWidgetManager->UpdateFrameFraction(1.0f);
        app.ProcessSafeDeletes();
    }
    ~ScreensTest() override
    {
        // The Town singleton goes first, then the profile manager, then the screen controls, then
        // any queued deletions.
        Town::DeleteInstance();
        ProfileManager::DeleteInstance();
        SetScreenControls(nullptr);
        app.ProcessSafeDeletes();
    }
};

// The story's six pictures: fade in 1 s, hold 7 s, fade out 1 s (the last never fades).
SlideShow MakeShow()
{
    // Start and end zoom of each picture; successive pictures alternate between zooming in and
    // zooming out.
    static const float kScales[6][2] = {{1.0f, 1.2f}, {1.2f, 1.0f}, {1.0f, 1.2f}, {1.2f, 1.0f}, {1.0f, 1.1f}, {1.1f, 1.0f}};
    SlideShow show;
    for (int i = 0; i < 6; ++i)
        show.AddSlide(nullptr, 1, 7, i == 5 ? -1.0f : 1.0f, kScales[i][0], kScales[i][1], 0, 0, "");
    return show;
}

void Advance(SlideShow& show, float seconds)
{
    // Each UpdateFraction(1.0f) counts as one hundredth of a second, so 0.5 s runs 50 updates;
    // adding 0.5 rounds the count to the nearest whole step.
    for (int i = 0; i < int(seconds * 100 + 0.5f); ++i)
        show.UpdateFraction(1.0f);
}

} // namespace

TEST(SlideShow, PicturesFadeZoomAndFollowEachOther)
{
    SlideShow show = MakeShow();
    Advance(show, 0.5f);
    EXPECT_EQ(show.mCurrent, 0);
    EXPECT_NEAR(show.AlphaOf(show.mSlides[0]), 0.5f, 1e-3);
    // Zoom moves evenly from 1.0 to 1.2 over the picture's 9 seconds, so at 0.5 s it is 1 + 0.2 ×
    // 0.5 / 9, about 1.0111.
    EXPECT_NEAR(show.ZoomOf(show.mSlides[0]), 1.0f + 0.2f * 0.5f / 9, 1e-4);

    // 8.5 s is half-way through the one-second fade-out that starts at 8 s, so alpha is back near
    // 0.5.
    Advance(show, 8.0f); // 8.5 s: fading out
    EXPECT_EQ(show.mCurrent, 0);
    EXPECT_NEAR(show.AlphaOf(show.mSlides[0]), 0.5f, 1e-2);

    // At 9.02 s the first picture's 9 seconds are over and the second picture's own clock has only
    // just started.
    Advance(show, 0.52f); // past 9 s: the second picture
    EXPECT_EQ(show.mCurrent, 1);
    EXPECT_GT(show.mSlides[1].mTime, 0);
    EXPECT_LT(show.mSlides[1].mTime, 0.05f);

    Advance(show, 45.0f); // past 52 s: the last picture stays, whole and unzoomed
    EXPECT_EQ(show.mCurrent, 5);
    EXPECT_FLOAT_EQ(show.AlphaOf(show.mSlides[5]), 1.0f);
    EXPECT_NEAR(show.ZoomOf(show.mSlides[5]), 1.0f, 1e-3);

    // Restart zeroes the show's clock and every slide's clock, so the first picture is current
    // again.
    show.Restart();
    EXPECT_EQ(show.mTime, 0);
    EXPECT_EQ(show.mSlides[3].mTime, 0);
    Advance(show, 0.1f);
    EXPECT_EQ(show.mCurrent, 0);
}

TEST_F(ScreensTest, StoryIsLeftWithAKeyAndNotShownAgain)
{
    // A screen with no behaviour of its own is registered as "TownScreen", the name the story
    // changes to when it is left.
    struct Plain : BaseScreen {};
    auto* manager = new GameStateManager();
    auto* story = new StoryScreen();
    auto* town = new Plain();
    for (auto [name, screen] : {std::pair<const char*, BaseScreen*>{"StoryScreen", story}, {"TownScreen", town}}) {
        screen->mListener = manager;
        manager->RegisterState(name, screen);
    }
    // The story flag is set to 1 here; leaving the story clears it to 0 so it is not shown again.
    SetProfileInt("story", 1);
    ASSERT_TRUE(manager->ChangeState(story));
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_GT(story->mContinueButton->mY, 600); // waiting below the screen
    story->KeyDown(32); // space during the first picture
    EXPECT_TRUE(story->mFading);
    // Frames run until the change happens, up to 60 of them.
    for (int i = 0; i < 60 && manager->GetCurrentState() == story; ++i)
        Frame();
    EXPECT_EQ(manager->GetCurrentState(), town);
    EXPECT_EQ(GetProfileInt("story"), 0);
    delete manager;
    for (int i = 0; i < 60; ++i)
        Frame();
}

TEST_F(ScreensTest, StoryButtonSlidesUpNearTheEnd)
{
    StoryScreen story;
    story.OnEnter();
    // 4950 whole updates bring the story close to its end; the button's position is read after one
    // fractional update, then one more Update starts its slide and 110 fractional updates move it
    // 100 pixels up.
    for (int i = 0; i < 4950; ++i)
        story.Update();
    story.UpdateFraction(1.0f);
    const int waiting = story.mContinueButton->mY;
    story.Update();
    for (int i = 0; i < 110; ++i)
        story.UpdateFraction(1.0f);
    EXPECT_EQ(story.mContinueButton->mY, waiting - 100);
    story.OnLeave();
    EXPECT_EQ(GetProfileInt("story"), 0);
}

TEST(ScrollingImageLayer, WrapsAndDrawsTwiceAcrossTheEdge)
{
    MemoryImage image;
    // A 300 by 4 strip filled with a colour whose bits 16 to 23 are full, the channel the red
    // check below reads.
    image.Create(300, 4);
    std::fill_n(image.GetBits(), 300 * 4, 0xFFFF0000u);
    image.CommitBits();
    // Moving right past the wrap width puts the layer at minus its width: 799.5 + 1 passes 800, so
    // x becomes -300; moving left past minus its width puts it at the wrap width.
    ScrollingImageLayer layer(&image, 1.0f, 799.5f, 0);
    layer.mWrapWidth = 800;
    layer.UpdateFraction(1.0f);
    EXPECT_EQ(layer.mX, -300);

    layer.mX = 700;
    MemoryImage target;
    target.Create(800, 4);
    Graphics g(&target);
    // At x 700 the strip covers 700 to 799, and the 200 pixels past the edge are drawn again from
    // 700 − 800 = −100, covering 0 to 199, so pixel 100 is red, pixel 699 is not, and pixel 400
    // stays 0.
    layer.Draw(&g);
    const auto red = [&](int x) { return (target.GetBits()[x] >> 16 & 0xFF) > 0xF0; };
    EXPECT_TRUE(red(750));
    EXPECT_TRUE(red(100)); // the copy coming in on the left
    EXPECT_FALSE(red(699));
    EXPECT_EQ(target.GetBits()[400], 0u);

    ScrollingImageLayer left(&image, -2.0f, -299.0f, 0);
    left.UpdateFraction(1.0f);
    EXPECT_EQ(left.mX, float(left.mWrapWidth));
}

TEST(MenuDecorations, LampFlickersEveryEighthTickWithinItsRange)
{
    // A fixed seed makes the flicker values repeatable.
    SetRandomState(1234);
    MenuLamp lamp;
    for (int tick = 1; tick <= 80; ++tick) {
        const int before = lamp.mGlowAlpha;
        lamp.Update();
        // Only every eighth tick may change the glow, and on every tick it stays between 10 and
        // 50.
        if (tick % 8 != 0) {
            EXPECT_EQ(lamp.mGlowAlpha, before);
        }
        EXPECT_GE(lamp.mGlowAlpha, 10);
        EXPECT_LE(lamp.mGlowAlpha, 50);
    }
    MenuTitle title;
    for (int tick = 1; tick < 350; ++tick)
        title.Update();
    EXPECT_TRUE(title.mSparkles->IsEmpty());
    title.Update();
    EXPECT_FALSE(title.mSparkles->IsEmpty()); // the first run starts on tick 350
}

TEST_F(ScreensTest, ATownWithoutARoadCelebratesNothing)
{
    TownScreen town; // no road file: no points
    town.OnGameCompleted();
    town.AdvanceRoad();
    // With no road, neither completing the game nor advancing sets the completion flag, moves the
    // level or starts an effect.
    EXPECT_EQ(app.GetInteger("game_completed", 0), 0);
    EXPECT_EQ(GetProfileInt("game_current_level"), 0);
    EXPECT_TRUE(town.mEffects.IsEmpty());
}

TEST_F(ScreensTest, TownAdvancesAfterAWonLevelAndCelebratesTheLast)
{
    // Two groups of two positions, the last of each with type 2: four positions in all.
    data.WriteFile("road.xml", R"(<road><group><position x="10" y="10"/><position x="20" y="10" type="2"/></group>
      <group><position x="30" y="10"/><position x="40" y="10" type="2"/></group></road>)");
    Town::GetInstance()->mRoad->Load(data.File("road.xml"));
    TownScreen town;
    SetProfileInt("game_current_level", 1);
    SetProfileInt("game_need_next_level", 1);
    // A won level 1, with the need flag set, moves on to 2 and clears the flag without completing
    // the game.
    town.AdvanceRoad();
    EXPECT_EQ(GetProfileInt("game_current_level"), 2);
    EXPECT_EQ(GetProfileInt("game_need_next_level"), 0);
    EXPECT_EQ(app.GetInteger("game_completed", 0), 0);

    SetProfileInt("game_current_level", 3);
    // This advance happens even though the need flag was cleared above; level 4 is the road's last
    // position, so game_completed is set and the road's mCurrent becomes 4.
    town.AdvanceRoad();
    EXPECT_EQ(GetProfileInt("game_current_level"), 4);
    EXPECT_EQ(app.GetInteger("game_completed", 0), 1);
    EXPECT_EQ(Town::GetInstance()->mRoad->mCurrent, 4);

    town.mLeaving = true; // a pending advance after leaving does nothing
    SetProfileInt("game_current_level", 0);
    town.AdvanceRoad();
    EXPECT_EQ(GetProfileInt("game_current_level"), 0);

    town.mLeaving = false;
    town.Play(); // no play screen yet: the town stays
    EXPECT_FALSE(town.mFading);
}

TEST_F(ScreensTest, TrophyRoomOpensTheNextPetalAndKeepsItInTheProfile)
{
    // The streams run on the game clock: one tick of it per frame here.
    const ModuleTimerHooks savedHooks = gModuleTimerHooks;
    // Each step of the game clock is 0.01, so the 600 frames below run 6 s of it; the saved hooks
    // are put back at the end.
    gModuleTimerHooks.timeStep = [] { return 0.01; };
    TrophyScreen room;
    // The loaded flower is replaced by 22 petals with ids 1 to 22 and a stone x of ten times the
    // id.
    room.mFlower.mItems.clear();
    for (int id = 1; id <= 22; ++id) {
        Flower::Item item;
        item.mId = id;
        item.mStoneX = id * 10;
        room.mFlower.mItems.push_back(item);
    }
    SetProfileInt("flower", 3);
    // Attaching reads the profile's flower count into mOpened.
    room.OnAttach(app.mWidgetManager);
    EXPECT_EQ(room.mFlower.mOpened, 3);
    app.SetInteger("flower_explode", 1);
    // Entering takes up the flower_explode request: mExplodePending is set and the application
    // flag is reset to 0.
    room.OnEnter();
    EXPECT_TRUE(room.mExplodePending);
    EXPECT_EQ(app.GetInteger("flower_explode", 0), 0);
    for (int i = 0; i < 600; ++i) {
        room.Update();
        room.UpdateFraction(1.0f);
    }
    EXPECT_EQ(room.mFlower.mOpened, 4); // one petal, by the first stream only
    EXPECT_FALSE(room.mExplodePending);
    room.OnLeave();
    // Leaving writes mOpened back to the profile.
    EXPECT_EQ(GetProfileInt("flower"), 4);

    app.SetInteger("game_completed", 1); // a finished game shows the whole flower
    room.OnAttach(app.mWidgetManager);
    EXPECT_EQ(room.mFlower.mOpened, 22);
    app.SetInteger("flower_explode", 1);
    room.OnEnter();
    // With every petal already open, an explode request leaves nothing pending.
    EXPECT_FALSE(room.mExplodePending);
    room.OnLeave();
    EXPECT_EQ(GetProfileInt("flower"), 22);
    // The completion flag and the clock hooks are reset so later tests start from 0 and the saved
    // hooks.
    app.SetInteger("game_completed", 0);
    gModuleTimerHooks = savedHooks;
}

TEST_F(ScreensTest, ScreensRunTheParticleEmittersOfTheLoadedFiles)
{
    std::string emitters;
    // One emitter for each name the screens look up, all using the same dot texture, rate and
    // minimum life, written into a single pyro file.
    for (const char* name : {"title_fog", "title_fog_far", "cave_fire_left", "cave_fire_right", "cave_fire_right_water",
                             "cave_fire_far", "cave_fire_far_ground", "cave_ball", "river_falls", "river_falls_clouds",
                             "river_wave", "river_wave2", "river_wave3", "river_wave4"})
        emitters += std::string("<emitter name=\"") + name + "\" texture=\"dot\" rate=\"50\" life_min=\"0.5\"/>";
    data.WriteFile("screens.pyro",
                   "<pyro version=\"1\"><texture id=\"dot\" kind=\"radial\" size=\"16\"/>" + emitters + "</pyro>");
    ASSERT_TRUE(PyroLibraryManager::GetInstance()->LoadFile(data.File("screens.pyro")));

    {
        // The menu's fog is already spread when it first shows.
        MenuScreen menu;
        EXPECT_GT(menu.mFog.ParticleCount(), 0);
        EXPECT_GT(menu.mFarFog.ParticleCount(), 0);
        EXPECT_FLOAT_EQ(menu.mFog.X(), 420.0f);
    }

    Town* town = Town::GetInstance();
    // The town starts 22 river emitters and keeps all of them through 100 updates.
    EXPECT_EQ(town->mRiverEmitters.Count(), 22);
    for (int i = 0; i < 100; ++i)
        town->UpdateFraction(1.0f);
    EXPECT_EQ(town->mRiverEmitters.Count(), 22); // they keep running

    TrophyScreen room;
    room.OnAttach(app.mWidgetManager);
    // Cave fires start on entering, not on attaching: six of them.
    EXPECT_EQ(room.mCaveEmitters.Count(), 0);
    room.OnEnter();
    EXPECT_EQ(room.mCaveEmitters.Count(), 6);
    for (int i = 0; i < 100; ++i)
        room.UpdateFraction(1.0f);
    EXPECT_EQ(room.mCaveEmitters.Count(), 6);
    room.OnLeave(); // the fires go out with the room
    for (int i = 0; i < 30; ++i)
        room.UpdateFraction(1.0f);
    // 30 updates after leaving, every cave emitter is gone.
    EXPECT_EQ(room.mCaveEmitters.Count(), 0);
    Town::DeleteInstance();
    PyroLibraryManager::DeleteInstance();
}
