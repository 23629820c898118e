#include "platform/window/Cursors.h"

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

TEST(CursorsTest, ApplyingWithoutADisplayDoesNothing)
{
    CursorSet cursors;
    for (int shape = 0; shape < int(CursorShape::Count); ++shape)
        cursors.Apply(CursorShape(shape));
}
