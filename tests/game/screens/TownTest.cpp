/*
 * Checks the town screen's road, buildings, scrolling and flower levels against small XML files
 * written into a temporary data folder. The fixture points the app data folder at that folder,
 * writes a ten-point road and three buildings into it, and deletes the Town, FlowerLevels and
 * ProfileManager singletons after each test, so every test builds fresh instances from its own
 * files. Run advances a TownRoad tick by tick, so that its timed appearances take place. Shown
 * turns the state of every point into one letter, which lets a test compare the whole road at
 * once. Tests that read or write profile values call UseProfile first.
 */
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/PathFunctions.h"
#include "game/app/ProfileManager.h"
#include "game/screens/Flower.h"
#include "game/screens/Town.h"
#include "game/screens/TownRoad.h"
#include "platform/system/DebugOutput.h"
#include "tests/framework/app/TestApp.h"
#include "tests/support/XmlNesting.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Zorva;

namespace {

// Two stages: points 0 to 3 (3 big) and 4 to 9 (9 big).
const char* const kRoad = R"(<road>
  <group><position x="100" y="400"/><position x="200" y="380"/><position x="300" y="360"/>
         <position x="400" y="340" type="2"/></group>
  <group><position x="500" y="320"/><position x="600" y="300"/><position x="700" y="300"/>
         <position x="800" y="300"/><position x="900" y="300"/><position x="1000" y="300" type="2"/></group>
</road>)";

// Three buildings. The first has an image id, level 2 and a Gfx offset of (5, 6), which the
// gfx-point test adds to its position (10 + 5, 20 + 6 = 15, 26). The second has no image id and
// appears from level 5. The third has no level, so it shows at every level.
const char* const kItems = R"(<Town>
  <Building><ImageBuilding id="TOWN_BUILDING_A" x="10" y="20"/><Level id="2"/><Gfx x="5" y="6"/></Building>
  <Building><ImageBuilding x="30" y="40"/><Level id="5"/></Building>
  <Building><ImageBuilding id="TOWN_BUILDING_C" x="50" y="60"/></Building>
</Town>)";

// Counts each callback, so a test can check how many times a stage opened, a level advanced or a
// building appeared, and that repeats add nothing.
struct CountingListener : TownRoadListener {
    int groups = 0, levels = 0, items = 0;
    void OnRoadGroupCompleted() override { ++groups; }
    void OnRoadLevelAdvanced() override { ++levels; }
    void OnTownItemAppeared() override { ++items; }
};

class TownTest : public ::testing::Test {
protected:
    AppTest::TestApp app;
    TestSupport::TempDir data;
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");

    TownTest()
    {
        app.mWidth = 800;
        app.mHeight = 600;
        app.mRegistryKey = "Talvenor Studio\\TownTest";
        data.WriteFile("road.xml", kRoad);
        data.WriteFile("items.xml", kItems);
    }
    // Town is deleted before ProfileManager because deleting the town writes its scroll offset
    // into the current profile (see ScrollOffsetIsKeptInTheProfile), so the profile manager must
    // still exist at that moment.
    ~TownTest() override
    {
        Town::DeleteInstance();
        FlowerLevels::DeleteInstance();
        ProfileManager::DeleteInstance();
    }
    // Creates slot 0 and selects it, so that SetProfileInt and GetProfileInt have a current
    // profile to work on.
    void UseProfile()
    {
        ProfileManager* manager = ProfileManager::GetInstance();
        ASSERT_TRUE(manager->CreateSlot(0));
        manager->SelectSlot(0);
        ASSERT_TRUE(manager->HasCurrentProfile());
    }
    // Steps the road through frames and ticks until its scheduled effects have run.
    static void Run(TownRoad& road, int ticks)
    {
        // Each tick gives a whole frame fraction before the logic update, as the running app would
        // in one step.
        for (int i = 0; i < ticks; ++i) {
            road.UpdateFraction(1.0f);
            road.Update();
        }
    }
    // One letter per point in road order: 'B' visible and completed, 'o' visible only, '.' hidden.
    // For example, "BBoo......" means the first two levels are won and the rest of the first stage
    // is shown.
    static std::string Shown(const TownRoad& road)
    {
        std::string text;
        for (const auto& point : road.mPoints)
            text += point->IsVisibleAndCompleted() ? 'B' : point->IsVisible() ? 'o' : '.';
        return text;
    }
};

} // namespace

TEST_F(TownTest, RoadReadsItsPointsAndPublishesTheBigOnes)
{
    TownRoad road(data.File("road.xml"));
    ASSERT_EQ(road.GetPointCount(), 10);
    int x = 0, y = 0;
    road.mPoints[5]->GetPosition(x, y);
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 300);
    for (int i = 0; i < 10; ++i) {
        // Only the points with type="2" are big, here indices 3 and 9. Each point's group is the
        // index of the <group> it sits in.
        const bool big = dynamic_cast<TownRoadPointBig*>(road.mPoints[size_t(i)].get()) != nullptr;
        EXPECT_EQ(big, i == 3 || i == 9) << i;
        EXPECT_EQ(road.mPoints[size_t(i)]->GetGroup(), i < 4 ? 0 : 1) << i;
    }
    // The index of each stage's big point is published as an app integer. There is no third stage,
    // so its key returns the default of -1.
    EXPECT_EQ(app.GetInteger("set_level_base_0", -1), 3);
    EXPECT_EQ(app.GetInteger("set_level_base_1", -1), 9);
    EXPECT_EQ(app.GetInteger("set_level_base_2", -1), -1);
}

TEST_F(TownTest, NewPlayerSeesNoPointUntilTheFirstStageAppearsOneByOne)
{
    TownRoad road(data.File("road.xml"));
    // Before any level is set, mCurrent is -1. The animated SetCurrentLevel then shows nothing
    // until ticks run: two points after 14 ticks, and the whole first stage, four points, after
    // 54. The second stage stays hidden.
    EXPECT_EQ(road.mCurrent, -1);
    EXPECT_EQ(Shown(road), "..........");
    road.SetCurrentLevel(true, 0);
    EXPECT_EQ(Shown(road), "..........");
    Run(road, 14); // the second point appears 0.12 seconds after the first
    EXPECT_EQ(Shown(road), "oo........");
    Run(road, 40);
    EXPECT_EQ(Shown(road), "oooo......");
    EXPECT_EQ(road.GetCurrentGroup(), 0);
}

TEST_F(TownTest, AdvancingTellsTheListenerAndMarksWonLevels)
{
    TownRoad road(data.File("road.xml"));
    CountingListener listener;
    road.mListener = &listener;
    // Without animation, the levels before 2 show completed and the rest of the stage shows
    // visible, and the listener is not told.
    road.SetCurrentLevel(false, 2);
    EXPECT_EQ(Shown(road), "BBoo......");
    EXPECT_EQ(listener.levels, 0);

    road.SetCurrentLevel(true, 3); // within the stage
    EXPECT_EQ(listener.groups, 0);
    EXPECT_EQ(listener.levels, 1);
    EXPECT_EQ(Shown(road), "BBBo......");

    road.SetCurrentLevel(true, 4); // past the big point: the next stage opens
    EXPECT_EQ(listener.groups, 1);
    EXPECT_EQ(listener.levels, 2);
    Run(road, 100);
    EXPECT_EQ(Shown(road), "BBBBoooooo");

    road.SetCurrentLevel(true, 4); // the same level again: nothing new
    EXPECT_EQ(listener.groups, 1);
    EXPECT_EQ(listener.levels, 2);

    // mCurrent is limited to the point count, 10, one past the last point. So every point shows
    // completed, while the current group stays the last one, 1.
    road.SetCurrentLevel(true, 99); // beyond the road: every level won
    EXPECT_EQ(road.mCurrent, 10);
    EXPECT_EQ(Shown(road), "BBBBBBBBBB");
    EXPECT_EQ(road.GetCurrentGroup(), 1);
}

TEST_F(TownTest, AnEmptyOrMissingRoadIsSafe)
{
    // An empty group and a missing file both give zero points and group -1. The position call
    // overwrites the 7s with 0, and 800 ticks let every timer run out with nothing to act on.
    data.WriteFile("empty.xml", "<road><group/></road>");
    for (const std::string& file : {data.File("empty.xml"), data.File("missing.xml")}) {
        TownRoad road(file);
        EXPECT_EQ(road.GetPointCount(), 0);
        EXPECT_EQ(road.GetCurrentGroup(), -1);
        road.SetCurrentLevel(true, 3);
        int x = 7, y = 7;
        road.GetCurrentPointPosition(x, y);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_FALSE(road.HitTestArrow(0, 0));
        Run(road, 800); // the smoke and flick timers pass
    }
}

TEST_F(TownTest, ScrollingStopsAtBothEndsAndSlowsDown)
{
    Town* town = Town::GetInstance();
    // Without a profile the offset starts at 800, the right end, so ScrollRight is refused and no
    // velocity is added.
    EXPECT_EQ(town->GetScrollOffset(), 800); // no profile: the right half
    EXPECT_FALSE(town->ScrollRight());
    EXPECT_EQ(town->mVelocity, 0);

    town->mOffset = 0;
    EXPECT_FALSE(town->ScrollLeft());
    EXPECT_TRUE(town->ScrollRight());
    EXPECT_TRUE(town->ScrollRight());
    // Two presses give 0.4 and one Update takes 0.1 off. The ten further updates bring it to 0 and
    // not below.
    EXPECT_FLOAT_EQ(town->mVelocity, 0.4f);
    town->Update();
    EXPECT_FLOAT_EQ(town->mVelocity, 0.3f);
    for (int i = 0; i < 10; ++i)
        town->Update();
    EXPECT_EQ(town->mVelocity, 0);

    // The target is limited to 800. While mAutoScroll is set, manual scrolling is refused, and
    // UpdateFraction moves the offset until the scroll ends within a pixel of the target.
    town->ScrollTo(5000);
    EXPECT_FLOAT_EQ(town->mTarget, 800);
    EXPECT_FALSE(town->ScrollRight()); // refused during an automatic scroll
    for (int i = 0; i < 400 && town->mAutoScroll; ++i)
        town->UpdateFraction(1.0f);
    EXPECT_FALSE(town->mAutoScroll);
    EXPECT_NEAR(town->mOffset, 800, 1.0f);
}

TEST_F(TownTest, AnimatedLevelScrollsToAFarPoint)
{
    Town* town = Town::GetInstance();
    town->mRoad->Load(data.File("road.xml"));
    town->mOffset = 200;
    // The expected target, 600, equals the point's x of 1000 less 400, half the 800-pixel screen.
    town->SetLevel(true, 9); // point 9 at x 1000: beyond the view
    EXPECT_TRUE(town->mAutoScroll);
    EXPECT_FLOAT_EQ(town->mTarget, 600);

    town->mAutoScroll = false;
    town->mOffset = 200;
    // Putting the road back at level 0 without animation makes level 6 a forward step again. Point
    // 6 at x 700 lies inside the 200 to 1000 view, so no automatic scroll starts.
    town->mRoad->SetCurrentLevel(false, 0);
    town->SetLevel(true, 6); // point 6 at x 700: in view
    EXPECT_FALSE(town->mAutoScroll);
}

TEST_F(TownTest, BuildingsShowFromTheirLevelOnceEach)
{
    Town* town = Town::GetInstance();
    ASSERT_TRUE(town->LoadItems(data.File("items.xml")));
    ASSERT_EQ(town->mItems.size(), 3u);
    CountingListener listener;
    town->SetRoadListener(&listener);

    // Item 0 appears at level 2 and item 1 at level 5. An animated SetLevel tells the listener
    // once per newly shown building, and repeating level 2 adds nothing.
    town->SetLevel(false, 0);
    EXPECT_FALSE(town->mItems[0]->IsVisible());
    EXPECT_FALSE(town->mItems[1]->IsVisible());
    EXPECT_TRUE(town->mItems[2]->IsVisible()); // no level: always there

    town->SetLevel(true, 2);
    EXPECT_TRUE(town->mItems[0]->IsVisible());
    EXPECT_FALSE(town->mItems[1]->IsVisible());
    EXPECT_EQ(listener.items, 1);
    town->SetLevel(true, 2);
    EXPECT_EQ(listener.items, 1);
    town->SetLevel(true, 7);
    EXPECT_EQ(listener.items, 2);

    // An unanimated SetLevel to an earlier level hides item 0 at once and sends no callback.
    town->SetLevel(false, 1); // another profile: hidden at once, nobody told
    EXPECT_FALSE(town->mItems[0]->IsVisible());
    EXPECT_EQ(listener.items, 2);

    int x = -1, y = -1;
    // The gfx point is the building position plus its Gfx offset. An out-of-range index leaves the
    // outputs as they were.
    town->GetTownBuildingGfxPoint(0, x, y);
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 26);
    town->GetTownBuildingGfxPoint(7, x, y); // out of range: unchanged
    EXPECT_EQ(x, 15);
    // A picture without an id leaves the building without an image.
    EXPECT_EQ(town->mItems[1]->mImage, nullptr);
    town->SetRoadListener(nullptr);
}

TEST_F(TownTest, ScrollOffsetIsKeptInTheProfile)
{
    // The offset is read from the profile when the Town is created. Deleting the town stores the
    // truncated 123 from 123.7. A stored -1 falls back to the default of 800.
    UseProfile();
    SetProfileInt("town_offset", 345);
    Town* town = Town::GetInstance();
    EXPECT_EQ(town->GetScrollOffset(), 345);
    town->mOffset = 123.7f;
    Town::DeleteInstance();
    EXPECT_EQ(GetProfileInt("town_offset"), 123);

    SetProfileInt("town_offset", -1);
    EXPECT_EQ(Town::GetInstance()->GetScrollOffset(), 800);
}

TEST_F(TownTest, FlowerLevelsFollowTheListAndThePetalsOpened)
{
    // The explode levels are 3, 7 and 12. Each row pairs the number of levels won and petals
    // opened with whether a flower is due. Once all three are opened, or with -1 opened, none is
    // due.
    data.WriteFile("flower.xml", R"(<flower><explode><level id="3"/><level id="7"/><level id="12"/></explode></flower>)");
    FlowerLevels* levels = FlowerLevels::GetInstance();
    ASSERT_TRUE(levels->Load(data.File("flower.xml")));
    const struct {
        int won, opened;
        bool due;
    } kCases[] = {
        {1, 0, false}, {2, 0, true},  {3, 1, false}, {6, 1, true},  {9, 1, true}, // a skipped one still counts
        {10, 2, false}, {11, 2, true}, {30, 3, false}, {30, -1, false},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(levels->IsDue(c.won, c.opened), c.due) << c.won << " " << c.opened;

    UseProfile();
    // These profile values give the same answer as the (6, 1) row of the table.
    SetProfileInt("game_current_level", 6);
    SetProfileInt("flower", 1);
    EXPECT_TRUE(levels->IsFlowerLevelDue());
}

TEST_F(TownTest, FlowerItemsAndMissingIds)
{
    data.WriteFile("flower.xml", R"(<flower>
      <item id="1"><image_stone id="ROOM_X" x="10" y="20"/><center x="4" y="5"/><meshsize size="7"/></item>
      <item><image_stone x="1" y="1"/></item>
      <item id="2"><image_stone x="30" y="40"/></item>
    </flower>)");
    Flower flower;
    ASSERT_TRUE(flower.Load(data.File("flower.xml")));
    ASSERT_EQ(flower.mItems.size(), 2u); // the item without an id is left out

    Image* stone = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0, mesh = 0;
    EXPECT_TRUE(flower.GetItem(1, &stone, &x, &y, &cx, &cy, &mesh));
    EXPECT_EQ(x, 10);
    EXPECT_EQ(cy, 5);
    EXPECT_EQ(mesh, 7);
    // A null image pointer is accepted. An item whose stone has no id gets centre (0, 0) and a
    // mesh size of 10.
    EXPECT_TRUE(flower.GetItem(2, nullptr, &x, &y, &cx, &cy, &mesh));
    EXPECT_EQ(cx, 0); // no stone image: centred on (0, 0)
    EXPECT_EQ(mesh, 10);

    // Any non-null pointer serves as a marker here. The test never uses it as an image, only
    // checks that a failed lookup resets it to null and zeroes every other output.
    stone = reinterpret_cast<Image*>(&flower);
    x = y = cx = cy = mesh = 99;
    EXPECT_FALSE(flower.GetItem(5, &stone, &x, &y, &cx, &cy, &mesh));
    EXPECT_EQ(stone, nullptr);
    EXPECT_EQ(x + y + cx + cy + mesh, 0);
    EXPECT_FALSE(flower.Load(data.File("missing.xml")));
    EXPECT_TRUE(flower.mItems.empty());
}

// The town's files nested deep enough to overflow the XML library's stack: each reader
// refuses its file unread, as it does a broken one, and a debug line names the file.
TEST_F(TownTest, DeeplyNestedFilesAreRefusedLikeBrokenOnes)
{
    // Each loader is given 60000 nested elements under its own root. The captured debug text must
    // name the file, the 256 limit and row 257. The road case builds a TownRoad from the file and
    // then calls Load on it again.
    const struct {
        const char* name;
        const char* root;
        std::function<bool(const std::string&)> load;
    } cases[] = {
        {"items.xml", "<Town>", [](const std::string& file) { return Town::GetInstance()->LoadItems(file); }},
        {"road.xml", "<road>", [](const std::string& file) { return TownRoad(file).Load(file); }},
        {"flower.xml", "<flower>", [](const std::string& file) { return Flower().Load(file); }},
        {"levels.xml", "<flower>", [](const std::string& file) { return FlowerLevels::GetInstance()->Load(file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data.WriteFile(c.name, TestSupport::NestedXml(60000, c.root));
        std::string debug;
        // The debug sink is swapped only for this case, so each case's text is checked on its own.
        auto sink = TestSupport::ScopedSetting::Swap(Platform::SetDebugSink, [&](const std::string& t) { debug += t; });
        EXPECT_FALSE(c.load(data.File(c.name)));
        EXPECT_NE(debug.find(data.File(c.name) + ": elements nested deeper than 256 (row 257)\r\n"), std::string::npos)
            << debug;
    }
}
