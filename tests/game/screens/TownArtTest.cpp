// The town map as built from the data set: no building, and none of the woods drawn over
// the road, hides a stone of the road or the arrow that stands over the current stone.
#include "framework/files/PathFunctions.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/screens/Town.h"
#include "game/screens/TownRoad.h"
#include "tests/framework/app/TestApp.h"
#include "tests/game/GameDataSet.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef ZORVA_DATA_FOLDER

using namespace Zorva;

namespace {

// A picture standing on the map, drawn after the road.
struct Cover {
    std::string name;
    MemoryImage* picture;
    int x, y;
};

// Opaque enough to hide what is under it.
constexpr int kHidingAlpha = 96;

class TownArtTest : public ::testing::Test {
protected:
    AppTest::TestApp app;
    TestSupport::TempDir data;
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");
    GameDataSet::Scope dataSet{ZORVA_DATA_FOLDER};

    void SetUp() override
    {
        app.mWidth = 800;
        app.mHeight = 600;
        dataSet.Load(*app.mResourceManager, {"properties\\resources.xml", "properties\\town.xml"}, {"Common", "Town"});
    }
    void TearDown() override
    {
        Town::DeleteInstance();
        ProfileManager::DeleteInstance();
    }
};

} // namespace

TEST_F(TownArtTest, NoBuildingOrWoodHidesAStoneOrTheArrowOverIt)
{
    Town* town = Town::GetInstance();
    ASSERT_EQ(town->GetLevelCount(), 50);
    ASSERT_FALSE(town->mItems.empty());
    auto* arrow = dynamic_cast<MemoryImage*>(GetImageById("TOWN_UI_ROAD_ARROW"));
    ASSERT_NE(arrow, nullptr);

    // Every building (each cel of an animated one) and the two woods drawn after the road.
    std::vector<Cover> covers;
    for (const auto& item : town->mItems) {
        auto* picture = dynamic_cast<MemoryImage*>(item->mImage);
        ASSERT_NE(picture, nullptr);
        covers.push_back({"the building at (" + std::to_string(item->mX) + ", " + std::to_string(item->mY) + ")",
                          picture, item->mX, item->mY});
    }
    covers.push_back({"the left wood", dynamic_cast<MemoryImage*>(GetImageById("TOWN_FOREST_LEFT")), 97, 304});
    covers.push_back({"the right trees", dynamic_cast<MemoryImage*>(GetImageById("TOWN_TREES_RIGHT")), 1287, 473});
    auto hides = [](const Cover& cover, const Rect& area) {
        const int cels = cover.picture->GetCelCols();
        const int celWidth = cover.picture->mWidth / cels;
        for (int cel = 0; cel < cels; ++cel)
            for (int y = area.mY; y < area.mY + area.mHeight; ++y)
                for (int x = area.mX; x < area.mX + area.mWidth; ++x) {
                    const int px = x - cover.x;
                    if (px >= 0 && px < celWidth &&
                        GameDataSet::AlphaAt(cover.picture, cel * celWidth + px, y - cover.y) > kHidingAlpha)
                        return true;
                }
        return false;
    };

    for (int index = 0; index < town->GetLevelCount(); ++index) {
        auto* point = dynamic_cast<TownRoadPointSmall*>(town->mRoad->mPoints[size_t(index)].get());
        ASSERT_TRUE(point != nullptr && point->mImage != nullptr);
        const int x = point->mX;
        const int y = point->mY;
        const Rect stoneArea(x - point->mImage->mWidth / 2, y - point->mImage->mHeight / 2, point->mImage->mWidth,
                             point->mImage->mHeight);
        // The arrow bobs 4 pixels up and down over the stone of the level to play.
        const Rect arrowArea(x - arrow->mWidth / 2 - 1, y - arrow->mHeight - 15 - 4, arrow->mWidth,
                             arrow->mHeight + 8);
        for (const Cover& cover : covers) {
            EXPECT_FALSE(hides(cover, stoneArea)) << cover.name << " hides the stone of level " << index + 1;
            EXPECT_FALSE(hides(cover, arrowArea)) << cover.name << " hides the arrow over level " << index + 1;
        }
    }
}

#endif // ZORVA_DATA_FOLDER
