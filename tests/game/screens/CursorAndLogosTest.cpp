#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/CustomCursor.h"
#include "game/screens/LogoSequence.h"
#include "tests/framework/app/TestApp.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Zorva;

namespace {

// A sheet of cels with its animation record, as the resource manager makes one.
std::unique_ptr<MemoryImage> CelSheet(int cels, AnimType type, int delay, std::vector<int> delays = {})
{
    auto image = std::make_unique<MemoryImage>();
    image->Create(8 * cels, 8);
    image->mCelCols = cels;
    image->mCelCount = cels;
    image->mAnimInfo = std::make_unique<AnimInfo>();
    image->mAnimInfo->mType = type;
    image->mAnimInfo->mFrameDelay = delay;
    image->mAnimInfo->mPerFrameDelays = std::move(delays);
    image->mAnimInfo->Compute(cels, 0, 0);
    return image;
}

std::vector<int> CelsOver(BaseCursor& cursor, int ticks)
{
    std::vector<int> cels;
    for (int i = 0; i < ticks; ++i) {
        cursor.Update();
        cels.push_back(cursor.mAnimator->GetCurrentCel());
    }
    return cels;
}

} // namespace

TEST(CursorTest, CelsAdvanceByTheFrameDelayAndLoop)
{
    auto sheet = CelSheet(3, AnimType_Loop, 2);
    BaseCursor cursor(sheet.get());
    EXPECT_EQ(cursor.mAnimator->GetCurrentCel(), 0);
    EXPECT_EQ(CelsOver(cursor, 8), std::vector<int>({0, 1, 1, 2, 2, 0, 0, 1}));
    cursor.Start();
    EXPECT_EQ(cursor.mAnimator->GetCurrentCel(), 0);
}

TEST(CursorTest, PerFrameDelaysAndPingPong)
{
    auto sheet = CelSheet(3, AnimType_Loop, 1, {1, 3, 1});
    BaseCursor cursor(sheet.get());
    // The tick count must be a multiple of the current frame's delay to move on.
    EXPECT_EQ(CelsOver(cursor, 7), std::vector<int>({1, 1, 2, 0, 1, 2, 0}));

    auto pingPong = CelSheet(3, AnimType_PingPong, 1);
    BaseCursor bouncing(pingPong.get());
    // Compute maps the cels 0 1 2 1, and the frames play back and forth over that map.
    EXPECT_EQ(CelsOver(bouncing, 6), std::vector<int>({1, 2, 1, 2, 1, 0}));
}

TEST(CursorTest, SingleCelNeverReportsAChange)
{
    auto sheet = CelSheet(1, AnimType_None, 1);
    BaseCursor cursor(sheet.get());
    cursor.Update();
    EXPECT_FALSE(cursor.mAnimator->TakeFrameChanged());
    EXPECT_EQ(cursor.mAnimator->GetCurrentCel(), 0);
}

TEST(CursorTest, SelectCursorKindsAndDrawingOnlyInsideTheWindow)
{
    AppTest::TestApp app;
    CustomCursor* widget = CustomCursor::GetInstance();
    app.mWidgetManager->AddWidget(widget);
    SelectCursor(0);
    ASSERT_EQ(widget->mCursor, CursorPointer::PeekInstance());
    SelectCursor(3); // unknown kinds change nothing
    EXPECT_EQ(widget->mCursor, CursorPointer::PeekInstance());

    // A widget added later is still drawn below the cursor after a tick.
    auto* later = new Widget();
    later->Resize(0, 0, 10, 10);
    app.mWidgetManager->AddWidget(later);
    EXPECT_EQ(app.mWidgetManager->mWidgets.back(), later);
    app.mWidgetManager->UpdateFrame();
    EXPECT_EQ(app.mWidgetManager->mWidgets.back(), widget);

    // No picture is loaded here; drawing outside the window must not reach the cursor.
    auto* screen = new MemoryImage();
    screen->Create(800, 600);
    Graphics g(screen);
    app.mMouseInWindow = false;
    widget->DrawDeferred(&g);
    app.mMouseInWindow = true;
    widget->DrawDeferred(&g);

    SelectCursor(-1);
    EXPECT_EQ(widget->mCursor, nullptr);
    app.mWidgetManager->RemoveWidget(widget);
    app.mWidgetManager->RemoveWidget(later);
    delete later;
    delete screen;
    DeleteCursorPointer();
    EXPECT_EQ(CursorPointer::PeekInstance(), nullptr);
    delete widget;
    EXPECT_EQ(CustomCursor::PeekInstance(), nullptr);
}

TEST(LogoSequenceTest, EmptySequenceIsNotRunning)
{
    LogoSequence logos;
    EXPECT_FALSE(logos.IsRunning());
    logos.Update();
    EXPECT_EQ(logos.mIndex, 0);
}

// The first logo: 125 ticks of fade plus 250 held at the midpoint; later ones hold 200.
TEST(LogoSequenceTest, TimingOfTheFirstAndLaterLogos)
{
    LogoSequence logos;
    logos.AddImage(nullptr, false); // a null picture is not drawn but still takes its time
    logos.AddImage(nullptr, false);
    int ticks = 0;
    while (logos.mIndex == 0 && ticks < 1000) {
        logos.UpdateFraction(1.0f);
        logos.Update();
        ++ticks;
    }
    EXPECT_NEAR(ticks, 375, 2);
    EXPECT_FLOAT_EQ(logos.mHold, 200.0f);
    EXPECT_FLOAT_EQ(logos.mZoom, 1.0f);
    ticks = 0;
    while (logos.IsRunning() && ticks < 1000) {
        logos.UpdateFraction(1.0f);
        logos.Update();
        ++ticks;
    }
    EXPECT_NEAR(ticks, 325, 2);
}

TEST(LogoSequenceTest, SkipJumpsToTheMirrorPointAndEndsTheHold)
{
    LogoSequence logos;
    logos.AddImage(nullptr, false);
    logos.mFade.mCurrent = 0.3f;
    logos.Skip();
    EXPECT_FLOAT_EQ(logos.mFade.mCurrent, 0.7f);
    EXPECT_FLOAT_EQ(logos.mHold, 0.0f);
    logos.mFade.mCurrent = 0.8f; // already fading out: goes on from there
    logos.Skip();
    EXPECT_FLOAT_EQ(logos.mFade.mCurrent, 0.8f);
}

TEST(LogoSequenceTest, DeletesExactlyTheOwnedImages)
{
    struct Tracked : MemoryImage {
        bool* gone;
        explicit Tracked(bool* g) : gone(g) {}
        ~Tracked() override { *gone = true; }
    };
    bool firstGone = false, secondGone = false, thirdGone = false;
    Tracked second(&secondGone);
    {
        LogoSequence logos;
        logos.AddImage(new Tracked(&firstGone), true);
        logos.AddImage(&second, false);
        logos.AddImage(new Tracked(&thirdGone), true);
    }
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    EXPECT_TRUE(thirdGone);
}
