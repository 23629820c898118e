#include "platform/window/Cursors.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace Platform;

// Both hand cursors: 32 x 32 of black, white and clear; the hot spot on the hand;
// every white pixel enclosed by the outline, so the hand shows on any background.
TEST(CursorsTest, HandPicturesAreOutlinedShapes)
{
    for (const CursorPicture* picture : {&HandCursorPicture(), &DragCursorPicture()}) {
        for (int y = 0; y < 32; ++y) {
            ASSERT_EQ(std::strlen(picture->rows[y]), 32u);
            for (int x = 0; x < 32; ++x) {
                const char c = picture->rows[y][x];
                ASSERT_TRUE(c == '.' || c == 'X' || c == 'o');
                if (c != 'o')
                    continue;
                ASSERT_TRUE(x > 0 && x < 31 && y > 0 && y < 31);
                EXPECT_NE(picture->rows[y][x - 1], '.') << x << "," << y;
                EXPECT_NE(picture->rows[y][x + 1], '.') << x << "," << y;
                EXPECT_NE(picture->rows[y - 1][x], '.') << x << "," << y;
                EXPECT_NE(picture->rows[y + 1][x], '.') << x << "," << y;
            }
        }
        EXPECT_NE(picture->rows[picture->hotY][picture->hotX], '.');
    }
    EXPECT_EQ(HandCursorPicture().hotX, 11);
    EXPECT_EQ(HandCursorPicture().hotY, 4);
    EXPECT_EQ(DragCursorPicture().hotX, 15);
    EXPECT_EQ(DragCursorPicture().hotY, 10);
    // The hand's hot spot is the top of the raised finger: nothing above it.
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(std::strspn(HandCursorPicture().rows[y], "."), 32u);
}

// Without a display nothing is started, made or hidden.
TEST(CursorsTest, ApplyingWithoutADisplayDoesNothing)
{
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    {
        CursorSet cursors;
        for (int shape = 0; shape < int(CursorShape::Count); ++shape)
            cursors.Apply(CursorShape(shape));
        cursors.Apply(CursorShape::None);
    }
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(SDL_GetCursor(), nullptr);
    // The cursor was never hidden: on a display started afterwards it shows.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// With a display "None" hides the cursor and any other shape shows it again.
TEST(CursorsTest, NoneHidesAndAnyShapeShowsAgain)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    {
        CursorSet cursors;
        cursors.Apply(CursorShape::Arrow);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
        cursors.Apply(CursorShape::None);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        cursors.Apply(CursorShape::None);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
        cursors.Apply(CursorShape::Hand);
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
