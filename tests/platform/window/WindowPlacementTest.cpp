#include "platform/window/WindowPlacement.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(WindowPlacementTest, FramedWindowPosition)
{
    struct Case { ScreenArea work; int w, h, preferredX, preferredY, x, y; };
    const Case cases[] = {
        // Centred across, at 38.2 % of the free height (106 x 0.382 = 40.49).
        {{0, 0, 1024, 738}, 806, 632, -1, -1, 109, 40},
        // A remembered corner past the right and bottom edges is pulled back inside.
        {{0, 0, 1024, 738}, 806, 632, 2000, 500, 214, 102},
        {{0, 0, 1024, 738}, 806, 632, -50, -50, 4, 4},
        {{0, 0, 1024, 738}, 806, 632, 100, 50, 100, 50},
        // Work areas that do not start at the origin (a panel on the left or top).
        {{60, 30, 1000, 700}, 800, 600, -1, -1, 160, 68},
        {{60, 30, 1000, 700}, 800, 600, 0, 0, 64, 34},
        // A window larger than the work area: the right and bottom limits win.
        {{0, 0, 800, 600}, 806, 632, 10, 10, -10, -36},
        {{0, 0, 800, 600}, 806, 632, -1, -1, -3, -12},
    };
    for (const Case& c : cases) {
        int x = 0, y = 0;
        PlaceFramedWindow(c.work, c.w, c.h, c.preferredX, c.preferredY, x, y);
        EXPECT_EQ(x, c.x) << c.preferredX << "," << c.preferredY;
        EXPECT_EQ(y, c.y) << c.preferredX << "," << c.preferredY;
    }
}

TEST(WindowPlacementTest, LetterboxKeepsTheAspect)
{
    EXPECT_EQ(LetterboxArea(800, 600, 800, 600), (ScreenArea{0, 0, 800, 600}));
    EXPECT_EQ(LetterboxArea(1920, 1080, 800, 600), (ScreenArea{240, 0, 1440, 1080}));
    EXPECT_EQ(LetterboxArea(1280, 800, 800, 600), (ScreenArea{107, 0, 1066, 800}));
    EXPECT_EQ(LetterboxArea(1024, 1280, 800, 600), (ScreenArea{0, 256, 1024, 768}));
    EXPECT_EQ(LetterboxArea(0, 0, 800, 600), ScreenArea{});
}
