// The town map as built from the data set: no building, and none of the woods drawn over
// the road, hides a stone of the road or the arrow that stands over the current stone.
#include "framework/files/PathFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/screens/MenuDecorations.h"
#include "game/screens/Town.h"
#include "game/screens/TownRoad.h"
#include "tests/framework/app/TestApp.h"
#include "tests/game/GameDataSet.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

// The sky over the town: the two cloud pictures drift round the whole map's width, each
// drawn a second time beside itself, and the map scrolls under the screen. Wherever the
// joint of a picture stands and however far the map is scrolled, the sky shows no seam: no
// column of it steps sharply from the one beside it down a run of rows, as a cut cloud
// does.
TEST_F(TownArtTest, TheSkyHasNoSeamAtAnyScrollOffset)
{
    Town* town = Town::GetInstance();
    DDImage* screen = GameDataSet::OpenScreen(app);
    ASSERT_NE(screen, nullptr);
    std::vector<uint32_t> pixels;
    // The rows of sky above the islands, where only the clouds drift.
    constexpr int kSkyRows = 56;
    auto light = [&](int x, int y) {
        const uint32_t p = pixels[size_t(y) * 800 + size_t(x)];
        return (3 * int(p >> 16 & 0xFF) + 6 * int(p >> 8 & 0xFF) + int(p & 0xFF)) / 10;
    };
    for (int offset = 0; offset <= 800; offset += 200) {
        for (int joint : {30, 260, 510, 770}) {
            town->mOffset = float(offset);
            // The joint of each picture where its first copy begins, on the screen.
            town->mClouds1->mX = float(offset + joint) + 0.5f;
            town->mClouds2->mX = float(offset + (joint + 400) % 800) + 0.25f;
            {
                Graphics g(screen);
                g.SetColor(Color(0, 0, 0));
                g.FillRect(0, 0, 800, 600);
                town->Draw(&g);
            }
            int width = 0, height = 0;
            ASSERT_TRUE(app.CopyScreenPixels(pixels, width, height));
            ASSERT_EQ(width, 800);
            // The screen's last column is left out: a picture drawn at a place between two
            // pixels stops a column short of the screen's right edge, whatever it shows.
            for (int x = 1; x < 799; ++x) {
                int steps = 0;
                for (int y = 0; y < kSkyRows; ++y)
                    steps += std::abs(light(x, y) - light(x - 1, y)) >= 14;
                EXPECT_LT(steps, 12) << "a seam in the sky at x " << x << " with the map at " << offset
                                     << " and the clouds' joints at " << joint << " and " << (joint + 400) % 800;
            }
        }
    }
}

#endif // ZORVA_DATA_FOLDER
