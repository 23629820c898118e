/*
 * Exercises the application's debug tools through a test application: the frame-rate or
 * mouse-position overlay and its keys, the replay clock, the video-stats and mode-switch boxes,
 * the profiler and the leak report. Message boxes are caught by a scope that records each request
 * instead of showing it, and time comes from a fake clock each test advances by hand. Several
 * tests check that a box or a profiler toggle clears the pending update time, so the time spent
 * there is not owed to the game.
 */
#include "tests/framework/app/TestApp.h"

#include "framework/app/DebugOverlay.h"
#include "framework/app/MemoryLeakTracker.h"
#include "framework/app/Profiler.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"

#include <gtest/gtest.h>

#include <regex>

using namespace AppTest;
using namespace Zorva;

namespace {

// Function keys are taken as consecutive codes after VK_F1, so F2 is VK_F1 + 1 and F8 is VK_F1 +
// 7.
constexpr int kF2 = Platform::VK_F1 + 1;
constexpr int kF3 = Platform::VK_F1 + 2;
constexpr int kF8 = Platform::VK_F1 + 7;

// Records the message boxes instead of showing them.
struct MessageBoxScope {
    // Every request in the order shown; each box is answered Ok.
    std::vector<Platform::MessageBoxRequest> shown;
    // The recording handler is installed as the scope is made, and the handler it replaced is kept
    // so the destructor can put it back.
    Platform::MessageBoxHandler previous = Platform::SetMessageBoxHandler([this](const Platform::MessageBoxRequest& r) {
        shown.push_back(r);
        return Platform::MessageBoxResult::Ok;
    });
    ~MessageBoxScope() { Platform::SetMessageBoxHandler(previous); }
};

} // namespace

// F3 switches the overlay; Shift+F3 steps through what it shows and switches it on.
TEST(DebugToolsTest, OverlayKeys)
{
    struct Step {
        bool shift;
        bool showFPS;
        int mode;
    };
    // Traced from off with mode 0: plain F3 toggles the overlay and keeps the mode; Shift+F3
    // switches it on and flips the mode between 0 and 1, even from off, so steps six and seven
    // keep mode 1.
    const Step steps[] = {
        {false, true, 0}, {false, false, 0}, {true, true, 1}, {true, true, 0},
        {true, true, 1},  {false, false, 1}, {false, true, 1}, {true, true, 0},
    };
    TestApp app;
    for (const Step& step : steps) {
        // Shift is read from the widget manager's key table, so setting the entry stands for
        // holding the key.
        app.mWidgetManager->mKeyDown[Platform::VK_SHIFT] = step.shift;
        EXPECT_FALSE(app.OnDebugKey(kF3)); // the widgets see the key too
        EXPECT_EQ(app.mShowFPS, step.showFPS);
        EXPECT_EQ(app.mFpsOverlayMode, step.mode);
    }
}

// The debug keys reach the handler only after Ctrl+Alt+D.
TEST(DebugToolsTest, DebugKeysNeedSwitchingOn)
{
    TestApp app;
    // The focused probe records every key that reaches the widgets.
    ProbeWidget* probe = app.AddFocusedProbe();
    auto press = [&](int key) {
        // Each key goes through the message queue and the deferred processing, the same path as a
        // real key press.
        app.Send(Platform::WM_KEYDOWN, uintptr_t(key));
        app.ProcessDeferredMessages(false);
    };
    press(kF3);
    EXPECT_FALSE(app.mShowFPS);
    // Ctrl and Alt (VK_MENU) are held only around the D press.
    app.mWidgetManager->mKeyDown[Platform::VK_CONTROL] = true;
    app.mWidgetManager->mKeyDown[Platform::VK_MENU] = true;
    press('D');
    app.mWidgetManager->mKeyDown[Platform::VK_CONTROL] = false;
    app.mWidgetManager->mKeyDown[Platform::VK_MENU] = false;
    EXPECT_TRUE(app.mDebugKeys);
    press(kF3);
    EXPECT_TRUE(app.mShowFPS);
    press(Platform::VK_F10); // taken by the handler
    // F10 is taken once the debug keys are on, while F3 reached the widget both before and after
    // switching on.
    EXPECT_EQ(std::count(probe->keysDown.begin(), probe->keysDown.end(), Platform::VK_F10), 0);
    EXPECT_EQ(std::count(probe->keysDown.begin(), probe->keysDown.end(), kF3), 2);
    app.RemoveProbe(probe);
}

// The first figure after switching on is 0; then frames counted over the interval.
TEST(DebugToolsTest, FrameRateFigure)
{
    FakeClockScope time;
    TestApp app;
    app.SetShowFPS(true);
    // The first draw after switching on only starts the count.
    app.DrawFPS();
    EXPECT_EQ(app.mDebugOverlay->mOverlayText, "FPS: 0");

    struct Case {
        int frames;
        uint32_t ms;
        std::string shown;
    };
    // Each case draws frames − 1 times in the interval and once after the clock moves, so the
    // figure is frames × 1000 / ms cut to a whole number: 120 × 1000 / 1500 = 80, and 61 × 1000 /
    // 1016 ≈ 60.04 shows as 60.
    const Case cases[] = {{120, 1000, "FPS: 120"}, {120, 1500, "FPS: 80"}, {61, 1016, "FPS: 60"}};
    for (const Case& c : cases) {
        for (int i = 1; i < c.frames; ++i)
            app.DrawFPS();
        EXPECT_NE(app.mDebugOverlay->mOverlayText, c.shown); // not yet a second
        time.clock.Advance(c.ms);
        app.DrawFPS();
        EXPECT_EQ(app.mDebugOverlay->mOverlayText, c.shown);
    }
    // Below a second the image keeps its text.
    time.clock.Advance(999);
    app.DrawFPS();
    EXPECT_EQ(app.mDebugOverlay->mOverlayText, "FPS: 60");

    // Switching on again starts over at 0.
    app.SetShowFPS(true);
    // Two full seconds pass, yet the first draw after switching on again still shows 0.
    time.clock.Advance(2000);
    app.DrawFPS();
    EXPECT_EQ(app.mDebugOverlay->mOverlayText, "FPS: 0");
}

TEST(DebugToolsTest, OverlayImagesShowWhiteTextOnBlack)
{
    FakeClockScope time;
    TestApp app;
    app.mShowFPS = true;
    // Mode 1 shows the last mouse position as "x,y" instead of the frame rate.
    app.mFpsOverlayMode = 1;
    app.mWidgetManager->mLastMouseX = 12;
    app.mWidgetManager->mLastMouseY = 345;
    app.PrepareDebugOverlays();
    DebugOverlay& overlay = *app.mDebugOverlay;
    EXPECT_EQ(overlay.mOverlayText, "12,345");
    MemoryImage* image = overlay.mOverlayImage.get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, DebugOverlay::kImageWidth);
    EXPECT_GT(image->mHeight, 4);
    int white = 0, black = 0;
    const uint32_t* bits = image->GetBits();
    // Text pixels are opaque white and the background opaque black, so black should fill more than
    // half the image.
    for (int i = 0; i < image->mWidth * image->mHeight; ++i) {
        white += bits[i] == 0xFFFFFFFFu;
        black += bits[i] == 0xFF000000u;
    }
    EXPECT_GT(white, 5);
    EXPECT_GT(black, image->mWidth * image->mHeight / 2);

    // The overlay lands 10 pixels from the right and bottom edges.
    MemoryImage screen;
    screen.Create(200, 100);
    // With false the replay clock is left out and only the overlay image is placed.
    overlay.Place(&screen, 200, 100, false);
    const uint32_t* pixels = screen.GetBits();
    const int left = 200 - DebugOverlay::kImageWidth - 10;
    const int top = 100 - image->mHeight - 10;
    EXPECT_EQ(pixels[top * 200 + left], 0xFF000000u);
    EXPECT_EQ(pixels[(top - 1) * 200 + left], 0u);
    // The overlay's last pixel is at (189, 89), that is 200 − 10 − 1 and 100 − 10 − 1; the row
    // below and the column to its right stay 0.
    EXPECT_EQ(pixels[89 * 200 + 189], 0xFF000000u);
    EXPECT_EQ(pixels[90 * 200 + 189], 0u);
    EXPECT_EQ(pixels[89 * 200 + 190], 0u);
}

// The replay clock counts down the ticks left, once per second of replayed time.
TEST(DebugToolsTest, DemoTimeOverlay)
{
    FakeClockScope time;
    TestApp app;
    app.mShowFPS = true;
    app.mDemoPlaying = true;
    app.mDemoLength = 100;
    app.PrepareDebugOverlays();
    // At 100 ticks a second of replay, 100 ticks left with none played is one second.
    EXPECT_EQ(app.mDebugOverlay->mDemoTimeText, "00:00:01");

    // 100 × 3723 + 50 ticks are 3723.5 seconds, which reads 01:02:03 once the text is refreshed.
    app.mDemoLength = 100 * 3723 + 50;
    app.DrawDemoTime();
    EXPECT_EQ(app.mDebugOverlay->mDemoTimeText, "00:00:01"); // within the second
    time.clock.Advance(1000);
    app.DrawDemoTime();
    EXPECT_EQ(app.mDebugOverlay->mDemoTimeText, "01:02:03");
    // At double speed the text changes every 500 ms of real time.
    app.mUpdateSpeed = 2.0;
    // 100 ticks played leave 3722.5 seconds; at speed 2 the 500 ms advanced is a full second of
    // replay, so the text refreshes.
    app.mUpdateCount = 100;
    time.clock.Advance(500);
    app.DrawDemoTime();
    EXPECT_EQ(app.mDebugOverlay->mDemoTimeText, "01:02:02");

    MemoryImage screen;
    screen.Create(300, 200);
    app.mDebugOverlay->Place(&screen, 300, 200, true);
    const int overlayHeight = app.mDebugOverlay->mOverlayImage->mHeight;
    const int clockHeight = app.mDebugOverlay->mDemoTimeImage->mHeight;
    const uint32_t* pixels = screen.GetBits();
    // The clock sits above the overlay: 10 pixels of margin plus a 5-pixel gap put its top row at
    // 200 − overlay height − clock height − 15, and column 240 lies inside both images.
    EXPECT_EQ(pixels[(200 - overlayHeight - clockHeight - 15) * 300 + 240], 0xFF000000u);
    EXPECT_EQ(pixels[(200 - overlayHeight - 15) * 300 + 240], 0u); // the gap between them
}

TEST(DebugToolsTest, VideoStatsWithoutSoundsOrTextures)
{
    MessageBoxScope boxes;
    TestApp app;
    // F8 is taken by the handler and opens one box.
    EXPECT_TRUE(app.OnDebugKey(kF8));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Video Stats");
    MemoryImage one, two;
    const std::string text = app.GetVideoStatsText();
    const std::string expectedTail = "Num Sounds: 0\r\n"
                                     "Video Memory: 0/0 KB\r\n"
                                     "Texture Memory: 0 KB\r\n"
                                     "A8R8G8B8: 0 - 0 KB\r\n"
                                     "A4R4G4B4: 0 - 0 KB\r\n"
                                     "R5G6B5: 0 - 0 KB\r\n"
                                     "Palette8: 0 - 0 KB\r\n";
    // rfind with position 0 matches only at the start, so this checks the text begins with the 3D
    // line and the image count.
    EXPECT_EQ(text.rfind("3D-Mode is Off (3D is Unsupported on this system)\r\n\r\nNum Images: ", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - expectedTail.size()), expectedTail);
    // The image count is taken from the application's own list rather than assumed to be zero.
    const std::string images = FormatString("Num Images: %d\r\n", int(app.mMemoryImages.size()));
    EXPECT_NE(text.find(images), std::string::npos);
}

// The time the box stays open is not owed to the game afterwards.
TEST(DebugToolsTest, ModeSwitchKeyReportsTheMode)
{
    MessageBoxScope boxes;
    FakeClockScope time;
    TestApp app;
    // With Shift held, F8 reports the 3D mode instead of the stats.
    app.mWidgetManager->mKeyDown[Platform::VK_SHIFT] = true;
    app.mPendingTime = 50.0;
    EXPECT_TRUE(app.OnDebugKey(kF8));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Mode Switch");
    EXPECT_EQ(boxes.shown[0].text, "3D-Mode: OFF");
    EXPECT_EQ(app.mPendingTime, 0.0);
}

// Two F2 presses with nothing profiled between them report the run's length alone.
TEST(DebugToolsTest, ProfilerReportWithOnlyATotal)
{
    MessageBoxScope boxes;
    FakeClockScope time;
    TestApp app;
    app.mPendingTime = 50.0;
    // F2 lets the key pass on; the first press starts the profiler and shows nothing, the second
    // stops it and shows the report.
    EXPECT_FALSE(app.OnDebugKey(kF2));
    EXPECT_TRUE(GetProfiler().IsRunning());
    EXPECT_EQ(app.mPendingTime, 0.0);
    EXPECT_TRUE(boxes.shown.empty());
    app.mPendingTime = 50.0;
    EXPECT_FALSE(app.OnDebugKey(kF2));
    EXPECT_FALSE(GetProfiler().IsRunning());
    EXPECT_EQ(app.mPendingTime, 0.0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Perf Results");
    EXPECT_TRUE(std::regex_match(boxes.shown[0].text, std::regex("Total Time: [0-9]+\\.[0-9]{2}\n")))
        << boxes.shown[0].text;
}

TEST(DebugToolsTest, ProfilerSections)
{
    uint64_t cycles = 0;
    Profiler profiler;
    // The cycle counter is replaced by a local the test sets, so every sample's time is exact.
    profiler.mReadCycles = [&] { return cycles; };
    profiler.mCpuRate = 1000000; // a thousand cycles a millisecond
    // Sections are ordered by the address of their name: one array fixes that order.
    static const char kNames[][8] = {"Draw", "Update"};
    const char* const kDraw = kNames[0];
    const char* const kUpdate = kNames[1];
    profiler.Start(false);
    // Draw entered twice, nested once; only the outermost stay counts.
    const ProfilerSample samples[] = {
        {kDraw, 1000, true},   {kDraw, 1500, true},   {kDraw, 2000, false}, {kDraw, 5000, false},
        {kUpdate, 6000, true}, {kUpdate, 7000, false}, {kDraw, 8000, true},  {kDraw, 9000, false},
        {"Unknown", 9500, false},
    };
    for (const ProfilerSample& sample : samples)
        profiler.ProcessSample(sample);
    // Stop reads 10000 cycles, 10 ms after the start at 0.
    cycles = 10000;
    profiler.Stop();
    EXPECT_DOUBLE_EQ(profiler.mTotalTime, 10.0);
    // Draw counts all three entries, the nested one included, but only the outer stays of 4 ms and
    // 1 ms: 5 ms over 3 calls is 1.67 average and 50% of 10 ms; the exit of Unknown without an
    // entry makes no section.
    EXPECT_EQ(profiler.mSections.size(), 2u);
    EXPECT_EQ(profiler.GetReport(), "Total Time: 10.00\n"
                                    "Draw (3 calls, %50.00 time): 5.00 (1.67 avg, 4.00 longest)\n"
                                    "Update (1 calls, %10.00 time): 1.00 (1.00 avg, 1.00 longest)\n");

    // Queued samples are processed at the stop, and their processing is not counted.
    profiler.Start(false);
    EXPECT_TRUE(profiler.mSections.empty());
    cycles = 20000;
    profiler.QueueSample(kUpdate, true);
    cycles = 22000;
    profiler.QueueSample(kUpdate, false);
    // Queued samples wait until the stop, which processes and clears them.
    EXPECT_EQ(profiler.mSampleCount, 2);
    profiler.Stop();
    EXPECT_EQ(profiler.mSampleCount, 0);
    // 22000 − 20000 cycles are 2 ms, and the run from the restart at 10000 to the stop at 22000 is
    // 12 ms.
    EXPECT_DOUBLE_EQ(profiler.mSections[kUpdate].mTotalMs, 2.0);
    EXPECT_DOUBLE_EQ(profiler.mTotalTime, 12.0);

    // Started but kept stopped: results reset, not running.
    profiler.Start(true);
    EXPECT_FALSE(profiler.IsRunning());
    EXPECT_TRUE(profiler.mSections.empty());
}

TEST(DebugToolsTest, LeakReport)
{
    TestSupport::TempDir folder;
    MemoryLeakTracker tracker;
    int a = 0, b = 0, c = 0;
    tracker.AddBlock(&a, 1, "one.cpp", 10);
    tracker.AddBlock(&b, 2048, "two.cpp", 20);
    tracker.AddBlock(&c, 5, "three.cpp", 30);
    // A removed block is not reported.
    tracker.RemoveBlock(&c);
    tracker.DumpReport(folder.File("mem_leaks.txt"));
    const std::string report = folder.ReadFile("mem_leaks.txt");
    EXPECT_EQ(report.rfind("Memory Leak Report for ", 0), 0u);
    // Blocks are listed by address, and the stack decides which of a and b comes first.
    const bool aFirst = reinterpret_cast<uintptr_t>(&a) < reinterpret_cast<uintptr_t>(&b);
    const std::string first = aFirst ? "one.cpp(10) : Leak 1 byte\n" : "two.cpp(20) : Leak 2048 bytes\n";
    const std::string second = aFirst ? "two.cpp(20) : Leak 2048 bytes\n" : "one.cpp(10) : Leak 1 byte\n";
    // The total 1 + 2048 = 2049 bytes shows as 2KB, 2049 / 1024 cut to a whole number; a single
    // byte is written "byte".
    const std::string tail = first + second + std::string(59, '-') + "\nTotal Unfreed: 2049 bytes (2KB)\n\n";
    EXPECT_EQ(report.substr(report.size() - tail.size()), tail);
    EXPECT_EQ(report.find("three.cpp"), std::string::npos);
}
