/*
 * Checks how a Slider maps its value to a thumb position, how mouse input changes the value, and
 * how it draws. SliderScene adds the slider to an application's widget manager, so mouse events
 * arrive in screen coordinates and cursor requests show up in app.mCursorKind. The listener
 * records each value report as "slider <id> <value>". Clicks on the track report when the button
 * is released, while drags report every change.
 */
#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/Slider.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/graphics/RecordingImage.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace Zorva;
using WidgetTesting::ListenerLog;
using WidgetTesting::SizedImage;

namespace {

// A slider at (10, 10) on the screen of an application, whose cursor requests are seen.
struct SliderScene {
    ZorvaAppBase app;
    ListenerLog listener;
    SizedImage track{30, 10};
    SizedImage thumb{20, 16};
    // The id 3 passed here is the one that appears in every listener entry.
    Slider slider{&track, &thumb, 3, &listener};

    explicit SliderScene(int width = 200)
    {
        app.mWidgetManager->SetScreenRects(Rect(0, 0, 400, 400), Rect(0, 0, 400, 400));
        // The slider sits at x = 10, so screen x 60 becomes local x 50.
        slider.Resize(10, 10, width, 16);
        app.mWidgetManager->AddWidget(&slider);
    }
    ~SliderScene() { app.mWidgetManager->RemoveWidget(&slider); }
    WidgetManager& Manager() { return *app.mWidgetManager; }
};

} // namespace

TEST(SliderTest, ThumbPosition)
{
    struct Case {
        int length, thumb;
        bool horizontal;
        double value;
        int expected;
    };
    // Expected positions are the free length times the value, truncated: (200 - 20) * 0.333 =
    // 59.94 gives 59. A track no longer than the thumb gives 0.
    const Case cases[] = {
        {200, 20, true, 0.5, 90},  {200, 20, true, 0.0, 0},   {200, 20, true, 1.0, 180},
        {200, 20, true, 0.333, 59}, {100, 10, false, 0.5, 45}, {100, 10, false, 1.0, 90},
        {20, 20, true, 0.7, 0},    {10, 20, true, 1.0, 0},
    };
    for (const Case& c : cases) {
        SizedImage thumb{c.thumb, c.thumb};
        Slider slider(nullptr, &thumb, 1, nullptr);
        slider.mHorizontal = c.horizontal;
        slider.Resize(0, 0, c.horizontal ? c.length : 30, c.horizontal ? 30 : c.length);
        slider.SetValue(c.value);
        EXPECT_EQ(slider.ThumbPosition(), c.expected) << c.length << " " << c.value;
    }
    // SetValue clamps into [0, 1].
    Slider slider(nullptr, nullptr, 1, nullptr);
    slider.SetValue(2.0);
    EXPECT_EQ(slider.mVal, 1.0);
    slider.SetValue(-1.0);
    EXPECT_EQ(slider.mVal, 0.0);
}

TEST(SliderTest, ClickOnTheTrackSetsTheValueAndReportsItOnRelease)
{
    SliderScene scene;
    scene.slider.SetValue(0.5); // thumb at 90 to 110
    scene.Manager().MouseMove(60, 15);
    // Local x 50 is left of the thumb at 90 to 110. The expected 0.25 equals 50 / 200, and the
    // right-button case gives 150 / 200 = 0.75.
    scene.Manager().MouseDown(60, 15, 1);
    EXPECT_EQ(scene.slider.mVal, 0.25);
    EXPECT_FALSE(scene.slider.mDragging);
    EXPECT_TRUE(scene.listener.mEvents.empty());
    scene.Manager().MouseUp(60, 15, 1);
    EXPECT_EQ(scene.listener.Take(), (std::vector<std::string>{"slider 3 0.25"}));
    // The right button acts too.
    scene.Manager().MouseDown(160, 15, -1);
    EXPECT_EQ(scene.slider.mVal, 0.75);
    scene.Manager().MouseUp(160, 15, -1);
    EXPECT_EQ(scene.listener.Take(), (std::vector<std::string>{"slider 3 0.75"}));
}

TEST(SliderTest, DragsAreClampedAndReportOnlyChanges)
{
    SliderScene scene;
    scene.slider.SetValue(0.5);
    // Grab the thumb 5 pixels into it.
    scene.Manager().MouseMove(105, 15);
    // Kind 2 is requested while the pointer is over the thumb and for the whole drag. Release
    // resets it to 0.
    EXPECT_EQ(scene.app.mCursorKind, 2);
    scene.Manager().MouseDown(105, 15, 1);
    EXPECT_TRUE(scene.slider.mDragging);
    // The thumb follows the pointer minus the 5-pixel grab offset, over a free length of 180. At x
    // = 24 this is local 14, so the thumb is at 9 and the value is 9 / 180 = 0.05. At x = 150 the
    // thumb is at 135, giving 0.75.
    const struct {
        int x;
        double value;
    } steps[] = {{105, 0.5}, {150, 0.75}, {-50, 0.0}, {-80, 0.0}, {15, 0.0}, {24, 0.05}, {400, 1.0}, {500, 1.0}};
    for (const auto& step : steps) {
        scene.Manager().MouseMove(step.x, 15);
        EXPECT_EQ(scene.slider.mVal, step.value) << step.x;
    }
    EXPECT_EQ(scene.app.mCursorKind, 2);
    scene.Manager().MouseUp(500, 15, 1);
    EXPECT_FALSE(scene.slider.mDragging);
    EXPECT_EQ(scene.app.mCursorKind, 0);
    // Moves that leave the value unchanged report nothing. The final "1" comes from the release.
    EXPECT_EQ(scene.listener.Take(), (std::vector<std::string>{"slider 3 0.75", "slider 3 0", "slider 3 0.05",
                                                                "slider 3 1", "slider 3 1"}));
}

TEST(SliderTest, TrackNoWiderThanItsThumbStaysAtZero)
{
    for (int width : {20, 10, 0}) {
        ListenerLog listener;
        SizedImage thumb(20, 16);
        Slider slider(nullptr, &thumb, 3, &listener);
        slider.Resize(0, 0, width, 16);
        // With no free length, both the click beside the thumb and the drag leave the value at 0.
        slider.MouseDown(width + 5, 5, 1); // beside the thumb
        EXPECT_EQ(slider.mVal, 0.0) << width;
        slider.MouseDown(3, 5, 1); // on it
        EXPECT_TRUE(slider.mDragging);
        slider.MouseDrag(60, 5);
        EXPECT_EQ(slider.mVal, 0.0) << width;
        slider.MouseUp(60, 5);
        // There is only one report, because only one release happens.
        EXPECT_EQ(listener.Take(), (std::vector<std::string>{"slider 3 0"})) << width;
    }
}

TEST(SliderTest, TrackCelsAndThumb)
{
    SizedImage track{30, 10};
    SizedImage thumb{20, 16};
    Slider slider(&track, &thumb, 1, nullptr);
    slider.Resize(0, 0, 45, 20);
    slider.SetValue(0.5);
    GraphicsTesting::RecordingImage target(100, 100);
    Graphics g(&target);
    // The track is cut into thirds of its image: 30 / 3 = 10-pixel cels, centred vertically at (20
    // - 10) / 2 = 5. The thumb is drawn at (45 - 20) * 0.5 = 12.5, truncated to 12, and y = (20 -
    // 16) / 2 = 2.
    slider.Draw(&g);
    // Cels 10 wide; (45 - 10 - 1) / 10 = 3 middle cels, the last clipped at 35.
    EXPECT_EQ(target.Take(), (std::vector<std::string>{
                                 "Blit 0,5 (0,0,10,10) ffffffff m0",
                                 "Blit 10,5 (10,0,10,10) ffffffff m0",
                                 "Blit 20,5 (10,0,10,10) ffffffff m0",
                                 "Blit 30,5 (10,0,5,10) ffffffff m0",
                                 "Blit 35,5 (20,0,10,10) ffffffff m0",
                                 "Blit 12,2 (0,0,20,16) ffffffff m0",
                             }));

    // Vertical: cels stacked.
    SizedImage column(10, 30);
    slider.mTrackImage = &column;
    slider.mHorizontal = false;
    slider.Resize(0, 0, 20, 30);
    // When vertical, the thumb uses its height: (30 - 16) * 0.5 = 7.
    slider.Draw(&g);
    EXPECT_EQ(target.Take(), (std::vector<std::string>{
                                 "Blit 0,0 (0,0,10,10) ffffffff m0",
                                 "Blit 0,10 (0,10,10,10) ffffffff m0",
                                 "Blit 0,20 (0,20,10,10) ffffffff m0",
                                 "Blit 0,7 (0,0,20,16) ffffffff m0",
                             }));

    // A track image narrower than three pixels has empty cels and no middle part.
    SizedImage narrow(2, 10);
    slider.mTrackImage = &narrow;
    slider.mHorizontal = true;
    slider.mThumbImage = nullptr;
    slider.Resize(0, 0, 45, 20);
    slider.Draw(&g);
    // A 2-pixel image gives 2 / 3 = 0-pixel cels, and with no thumb image nothing is blitted.
    EXPECT_TRUE(target.Take().empty());
}
