/*
 * Checks that GameBackground picks its picture from the level against the settings
 * "set_level_base_N", and how it draws. At rest the picture is drawn unscaled from the screen's
 * corner. StartZoom begins a zoom that Update steps toward rest and that scales about the screen
 * centre. Settings come through an IntegerSetting callback that takes a key and a fallback, so
 * tests can supply them from a map.
 */
#include "tests/game/board/BoardArtFixture.h"

#include "game/board/GameBackground.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <map>

using namespace BoardArtFixture;

namespace {

// Captures the map by value, so the returned lookup outlives the argument. A missing key returns
// the caller's fallback.
GameBackground::IntegerSetting Thresholds(std::map<std::string, int> values)
{
    return [values](const std::string& key, int fallback) {
        auto found = values.find(key);
        return found == values.end() ? fallback : found->second;
    };
}

} // namespace

TEST(GameBackground, ImageByLevelThresholds)
{
    // With thresholds 10 and 20, each threshold the level exceeds moves one picture on: level 10
    // or below gives 01 (negative levels too), 11 to 20 gives 02, and above 20 gives 03.
    auto two = Thresholds({{"set_level_base_0", 10}, {"set_level_base_1", 20}});
    struct Case {
        int level;
        const char* id;
    };
    const Case cases[] = {
        {-3, "IMAGE_GAME_BACKGROUND_01"}, {0, "IMAGE_GAME_BACKGROUND_01"},  {1, "IMAGE_GAME_BACKGROUND_01"},
        {10, "IMAGE_GAME_BACKGROUND_01"}, {11, "IMAGE_GAME_BACKGROUND_02"}, {20, "IMAGE_GAME_BACKGROUND_02"},
        {21, "IMAGE_GAME_BACKGROUND_03"}, {500, "IMAGE_GAME_BACKGROUND_03"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameBackground::ImageIdForLevel(c.level, two), c.id) << c.level;

    // More thresholds below the level than there are pictures: the last picture.
    std::map<std::string, int> many;
    // Thresholds 1 through 9 all lie below level 40, which would be the tenth picture, but the
    // choice stops at 06.
    for (int k = 0; k < 9; ++k)
        many["set_level_base_" + std::to_string(k)] = k + 1;
    EXPECT_EQ(GameBackground::ImageIdForLevel(40, Thresholds(many)), "IMAGE_GAME_BACKGROUND_06");
    // No settings at all: the first.
    EXPECT_EQ(GameBackground::ImageIdForLevel(40, Thresholds({})), "IMAGE_GAME_BACKGROUND_01");
}

TEST(GameBackground, RestingDrawsUnscaledAtTheCornerZoomingScalesAboutTheCentre)
{
    Art art;
    // A picture with a red left half and a blue right half.
    auto picture = Solid(800, 600, 0xFF0000FF);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 400; ++x)
            picture->GetBits()[y * 800 + x] = 0xFFFF0000;
    picture->BitsChanged();
    // Slot 1 serves IMAGE_GAME_BACKGROUND_02, the picture chosen for level 15 against the single
    // threshold of 10.
    art.mArt.mGameBackgrounds[1] = picture.get();
    art.Install();

    GameBackground background;
    background.ChooseForLevel(15, Thresholds({{"set_level_base_0", 10}}));
    EXPECT_EQ(background.GetImageId(), "IMAGE_GAME_BACKGROUND_02");
    ASSERT_EQ(background.GetImage(), picture.get());

    auto screen = Solid(800, 600, 0xFF000000);
    Zorva::Graphics g(screen.get());
    background.Draw(&g);
    // At rest the red/blue border stays at x = 400 (398 is red, 401 is blue), and the top-left
    // pixel is the picture's own, so there is no offset or scale.
    EXPECT_EQ(screen->GetBits()[300 * 800 + 398], 0xFFFF0000u);
    EXPECT_EQ(screen->GetBits()[300 * 800 + 401], 0xFF0000FFu);
    EXPECT_EQ(screen->GetBits()[0], 0xFFFF0000u);

    // Zooming in: the picture starts 1.1 times its size about the screen centre, so the
    // border between the halves stays in the middle, and settles in 50 ticks.
    background.StartZoom();
    background.Update(1);
    EXPECT_TRUE(background.GetZoom().IsMoving());
    auto zoomed = Solid(800, 600, 0xFF000000);
    Zorva::Graphics gz(zoomed.get());
    background.Draw(&gz);
    // Scaled about the centre, the border still falls between 390 and 410 on the middle row.
    EXPECT_EQ(zoomed->GetBits()[300 * 800 + 390], 0xFFFF0000u);
    EXPECT_EQ(zoomed->GetBits()[300 * 800 + 410], 0xFF0000FFu);
    // Together with the first Update, the zoom is still moving after 48 ticks and has stopped by
    // 51.
    for (int tick = 0; tick < 47; ++tick)
        background.Update(1);
    EXPECT_TRUE(background.GetZoom().IsMoving());
    background.Update(1);
    background.Update(1);
    background.Update(1);
    EXPECT_FALSE(background.GetZoom().IsMoving());
}
