// The display's software cursor: drawn with each present, moved between presents on the
// visible surface by the cursor thread, never leaving a trace.
#include "framework/graphics/DDInterface.h"

#include "tests/framework/graphics/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace Zorva;
using DisplayTest::Pixel;
using DisplayTest::TestDisplay;
using Platform::PixelLayout;

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

class SoftwareCursorTest : public ::testing::TestWithParam<PixelLayout> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mDisplay.Init(), DDInterface::RESULT_OK);
        std::mt19937 random(5);
        DisplayTest::Randomize(*mDisplay.display->mDrawSurface, random);
        // A 20 x 16 cursor with transparent, translucent and opaque pixels.
        std::vector<uint32_t> pixels;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                const uint32_t alpha = x < 2 ? 0 : (x + y) % 3 == 0 ? 128 : 255;
                pixels.push_back((alpha << 24) | uint32_t(x * 12) << 16 | uint32_t(y * 15) << 8 | 0x40);
            }
        mCursor.SetBits(pixels.data(), 20, 16, true);
    }

    DDInterface& D() { return *mDisplay.display; }

    // The frame a present shows with the cursor at (x, y), or without a cursor.
    std::vector<uint8_t> FrameAt(int x, int y, bool withCursor)
    {
        D().SetCursorImage(withCursor ? &mCursor : nullptr);
        D().mCursorX = x;
        D().mCursorY = y;
        EXPECT_TRUE(D().Redraw(nullptr));
        return mDisplay.device->lastFrame;
    }

    // Presents with the cursor at `from`, moves it to `to` as the cursor thread does and
    // returns what the screen shows then.
    std::vector<uint8_t> Moved(int fromX, int fromY, int toX, int toY)
    {
        FrameAt(fromX, fromY, true);
        EXPECT_TRUE(D().mCursorDrawn);
        const int presents = mDisplay.device->presents;
        D().SetCursorPos(toX, toY);
        D().PresentIfFrontChanged();
        EXPECT_EQ(mDisplay.device->presents, presents + 1);
        EXPECT_EQ(D().mCursorDrawnX, toX);
        EXPECT_EQ(D().mCursorDrawnY, toY);
        return mDisplay.device->lastFrame;
    }

    // The saved background of the cursor area at (x, y) holds what a frame without a cursor
    // shows there.
    void ExpectSavedBackground(int x, int y, const std::vector<uint8_t>& clean)
    {
        const int bytes = mDisplay.device->lastFrameBitsPerPixel / 8;
        for (int dy = 0; dy < 64; ++dy) {
            for (int dx = 0; dx < 64; ++dx) {
                const int sx = x - 32 + dx, sy = y - 32 + dy;
                if (sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight)
                    continue;
                uint32_t want = 0;
                std::memcpy(&want, clean.data() + (size_t(sy) * kWidth + size_t(sx)) * size_t(bytes), size_t(bytes));
                ASSERT_EQ(Pixel(*D().mOldCursorArea, dx, dy), want) << dx << "," << dy;
            }
        }
    }

    TestDisplay mDisplay{GetParam(), kWidth, kHeight};
    MemoryImage mCursor;
};

// A move by fewer than 64 pixels: the areas overlap, and the screen is exactly the frame a
// present with the cursor at the new place shows.
TEST_P(SoftwareCursorTest, ShortMoveLeavesNoTrace)
{
    const std::vector<uint8_t> clean = FrameAt(0, 0, false);
    const std::vector<uint8_t> reference = FrameAt(110, 70, true);
    EXPECT_NE(reference, clean);
    EXPECT_EQ(Moved(100, 60, 110, 70), reference);
    ExpectSavedBackground(110, 70, clean);
    // The draw surface never keeps the cursor.
    EXPECT_EQ(FrameAt(0, 0, false), clean);
}

// A move by more than 64 pixels: the old place restored, the new place saved and drawn.
TEST_P(SoftwareCursorTest, LongMove)
{
    const std::vector<uint8_t> clean = FrameAt(0, 0, false);
    const std::vector<uint8_t> reference = FrameAt(150, 40, true);
    EXPECT_EQ(Moved(40, 100, 150, 40), reference);
    ExpectSavedBackground(150, 40, clean);
}

// Near the edges only the part of the area inside the picture is saved and restored, and a
// cursor that leaves the picture leaves nothing behind.
TEST_P(SoftwareCursorTest, EdgesOfThePicture)
{
    const std::vector<uint8_t> clean = FrameAt(0, 0, false);
    const struct {
        int fromX, fromY, toX, toY;
    } moves[] = {{5, 5, 12, 3}, {2, 140, 190, 148}, {195, 5, 199, 0}, {190, 140, 30, 20}, {20, 20, 0, 149}};
    for (const auto& m : moves) {
        SCOPED_TRACE(testing::Message() << m.fromX << "," << m.fromY << " to " << m.toX << "," << m.toY);
        const std::vector<uint8_t> reference = FrameAt(m.toX, m.toY, true);
        EXPECT_EQ(Moved(m.fromX, m.fromY, m.toX, m.toY), reference);
        ExpectSavedBackground(m.toX, m.toY, clean);
    }
    // Out of the picture and back in.
    EXPECT_EQ(Moved(100, 100, -200, -200), clean);
    const std::vector<uint8_t> reference = FrameAt(60, 60, true);
    FrameAt(-200, -200, true);
    D().SetCursorPos(60, 60);
    D().PresentIfFrontChanged();
    EXPECT_EQ(mDisplay.device->lastFrame, reference);
}

// Full screen: the cursor is drawn into the back buffer before the flip and moved on the
// visible surface afterwards.
TEST_P(SoftwareCursorTest, FullScreen)
{
    TestDisplay full(GetParam(), kWidth, kHeight);
    ASSERT_EQ(full.Init(false), DDInterface::RESULT_OK);
    std::mt19937 random(9);
    DisplayTest::Randomize(*full.display->mDrawSurface, random);
    full.display->SetCursorImage(&mCursor);
    full.display->mCursorX = 120;
    full.display->mCursorY = 80;
    ASSERT_TRUE(full.display->Redraw(nullptr));
    const std::vector<uint8_t> reference = full.device->lastFrame;
    full.display->mCursorX = 90;
    full.display->mCursorY = 70;
    ASSERT_TRUE(full.display->Redraw(nullptr));
    full.display->SetCursorPos(120, 80);
    full.display->PresentIfFrontChanged();
    EXPECT_EQ(full.device->lastFrame, reference);
}

TEST_P(SoftwareCursorTest, ImageChangesAndNoImage)
{
    EXPECT_TRUE(D().SetCursorImage(&mCursor));
    EXPECT_FALSE(D().SetCursorImage(&mCursor));
    EXPECT_TRUE(D().SetCursorImage(nullptr));
    // Without an image nothing is drawn or moved.
    const std::vector<uint8_t> clean = FrameAt(50, 50, false);
    EXPECT_FALSE(D().mCursorDrawn);
    const int presents = mDisplay.device->presents;
    D().SetCursorPos(60, 60);
    D().PresentIfFrontChanged();
    EXPECT_FALSE(D().mCursorDrawn);
    EXPECT_EQ(mDisplay.device->presents, presents);
    D().MoveCursor(D().mPrimarySurface.get(), true, 70, 70);
    EXPECT_FALSE(D().mCursorDrawn);
    EXPECT_EQ(mDisplay.device->lastFrame, clean);
}

// Frames without a cursor are shown straight from the draw surface; a cursor set after
// them and moved by the cursor thread shows over the last of those frames, never an older one.
TEST_P(SoftwareCursorTest, CursorSetAfterFramesWithoutOneShowsOverTheLastFrame)
{
    const std::vector<uint8_t> older = FrameAt(50, 50, false);
    std::mt19937 random(9);
    DisplayTest::Randomize(*D().mDrawSurface, random);
    const std::vector<uint8_t> last = FrameAt(50, 50, false);
    ASSERT_NE(last, older);
    EXPECT_TRUE(D().SetCursorImage(&mCursor));
    const int presents = mDisplay.device->presents;
    D().SetCursorPos(100, 80);
    D().PresentIfFrontChanged();
    EXPECT_EQ(mDisplay.device->presents, presents + 1);
    const std::vector<uint8_t> shown = mDisplay.device->lastFrame;
    EXPECT_EQ(shown, FrameAt(100, 80, true));
    // Far from the cursor the frame is the last one.
    const size_t bytes = size_t(mDisplay.device->lastFrameBitsPerPixel / 8);
    for (const size_t offset : {size_t(0), (size_t(kHeight - 1) * kWidth + kWidth - 1) * bytes})
        EXPECT_EQ(std::memcmp(shown.data() + offset, last.data() + offset, bytes), 0) << offset;
}

// While a present runs the cursor thread only leaves the position for it.
TEST_P(SoftwareCursorTest, DuringAPresentOnlyThePositionIsStored)
{
    const std::vector<uint8_t> first = FrameAt(100, 60, true);
    D().mInRedraw = true;
    D().SetCursorPos(120, 90);
    D().mInRedraw = false;
    EXPECT_EQ(D().mCursorX, 120);
    EXPECT_EQ(D().mCursorY, 90);
    EXPECT_EQ(D().mCursorDrawnX, 100);
    D().PresentIfFrontChanged();
    EXPECT_EQ(mDisplay.device->lastFrame, first);
    ASSERT_TRUE(D().Redraw(nullptr));
    EXPECT_EQ(D().mCursorDrawnX, 120);
    EXPECT_EQ(D().mCursorDrawnY, 90);
}

INSTANTIATE_TEST_SUITE_P(Layouts, SoftwareCursorTest, ::testing::Values(PixelLayout::Rgb565, PixelLayout::Xrgb8888),
                         [](const ::testing::TestParamInfo<PixelLayout>& info) {
                             return std::string(DisplayTest::LayoutName(info.param));
                         });

} // namespace
