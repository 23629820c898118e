#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/graphics/DisplayTestSupport.h"
#include "tests/framework/graphics/RecordingImage.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <functional>
#include <memory>

using namespace Zorva;

using Counter = WidgetTesting::UpdateProbe;

TEST(WidgetManagerTest, MapMouseToScreenScalesByTheWindowRectangle)
{
    WidgetManager manager(nullptr);
    int x = 300, y = 200;
    manager.MapMouseToScreen(x, y); // no window size yet: left as it is
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);

    manager.SetScreenRects(Rect(0, 0, 800, 600), Rect(0, 0, 1600, 1200));
    x = 300;
    y = 201;
    manager.MapMouseToScreen(x, y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 100);

    // A letterboxed full screen: 800x600 shown at (240, 0) as 1440x1080.
    manager.SetScreenRects(Rect(0, 0, 800, 600), Rect(240, 0, 1440, 1080));
    x = 240 + 720;
    y = 1079;
    manager.MapMouseToScreen(x, y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 599);
    x = 100; // in the bar left of the picture
    y = 0;
    manager.MapMouseToScreen(x, y);
    EXPECT_EQ(x, -77);

    // And back: screen points land where the picture shows them, and map back to themselves.
    for (auto [sx, sy] : {std::pair{0, 0}, std::pair{400, 300}, std::pair{799, 599}}) {
        int wx = sx, wy = sy;
        manager.MapScreenToWindow(wx, wy);
        EXPECT_EQ(wx, 240 + (sx * 1440 + 799) / 800);
        EXPECT_EQ(wy, (sy * 1080 + 599) / 600);
        manager.MapMouseToScreen(wx, wy);
        EXPECT_EQ(wx, sx);
        EXPECT_EQ(wy, sy);
    }
}

TEST(WidgetManagerTest, UpdateWalkSurvivesWidgetsRemovingThemselves)
{
    WidgetManager manager(nullptr);
    Counter a, b, c;
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    manager.AddWidget(&c);
    b.onUpdate = [&] { manager.RemoveWidget(&b); };
    manager.UpdateFrame();
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(c.updates, 1);
    EXPECT_FALSE(manager.HasWidget(&b));
    manager.UpdateFrame();
    EXPECT_EQ(a.updates, 2);
    EXPECT_EQ(b.updates, 1);
    EXPECT_EQ(c.updates, 2);
    manager.RemoveWidget(&a);
    manager.RemoveWidget(&c);
}

TEST(WidgetManagerTest, ZOrderBandsKeepInsertionOrder)
{
    WidgetManager manager(nullptr);
    Counter first, high, second;
    high.mZOrder = 5;
    manager.AddWidget(&first);
    manager.AddWidget(&high);
    manager.AddWidget(&second);
    const std::list<Widget*> expected = {&first, &second, &high};
    EXPECT_EQ(manager.mWidgets, expected);
    manager.RemoveAllWidgets(false, false);
}

namespace {

using WidgetTesting::LogWidget;

// A 200 x 200 screen whose widgets write into one log.
struct Scene {
    WidgetManager manager{nullptr};
    std::vector<std::string> log;
    std::vector<std::unique_ptr<LogWidget>> widgets;

    Scene() { manager.SetScreenRects(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200)); }
    ~Scene() { manager.RemoveAllWidgets(false, true); }

    LogWidget* Add(const std::string& name, const Rect& rect, WidgetContainer* parent = nullptr)
    {
        widgets.push_back(std::make_unique<LogWidget>(log, name));
        LogWidget* w = widgets.back().get();
        w->ResizeToRect(rect);
        (parent != nullptr ? parent : &manager)->AddWidget(w);
        return w;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
};

} // namespace

TEST(WidgetManagerTest, SecondButtonGoesToTheWidgetOfTheFirstUntilBothAreUp)
{
    Scene scene;
    LogWidget* a = scene.Add("a", Rect(0, 0, 50, 50));
    scene.Add("b", Rect(50, 0, 50, 50));
    scene.manager.MouseMove(10, 10);
    scene.manager.MouseDown(10, 10, -1);
    scene.manager.MouseMove(60, 10);
    scene.manager.MouseDown(60, 10, 1);
    EXPECT_EQ(scene.Take(), (std::vector<std::string>{"a:enter", "a:move 10,10", "a:down 10,10 b1 c1",
                                                       "a:drag 60,10", "a:leave", "b:enter", "b:move 10,10",
                                                       "a:down 10,10 b0 c1"}));
    EXPECT_TRUE(scene.manager.IsLeftButtonDown());
    scene.manager.MouseUp(60, 10, 1);
    EXPECT_EQ(scene.manager.mPressedWidget, a);
    EXPECT_TRUE(a->mIsDown == false);
    scene.manager.MouseUp(60, 10, -1);
    EXPECT_EQ(scene.manager.mPressedWidget, nullptr);
    EXPECT_EQ(scene.Take(), (std::vector<std::string>{"a:up 60,10 b0 c1", "a:up 60,10 b1 c1"}));
    EXPECT_FALSE(scene.manager.IsLeftButtonDown());
}

TEST(WidgetManagerTest, PushingAModalWidgetTakesHoverPressAndFocusFromBelow)
{
    Scene scene;
    LogWidget* screen = scene.Add("s", Rect(0, 0, 100, 100));
    scene.manager.SetFocus(screen);
    scene.manager.MouseMove(10, 10);
    scene.manager.MouseDown(10, 10, 1);
    scene.manager.MouseDown(10, 10, -1);
    LogWidget* dialog = scene.Add("d", Rect(50, 50, 20, 20));
    scene.Take();

    scene.manager.PushModalDefault(dialog);
    EXPECT_EQ(scene.Take(), (std::vector<std::string>{"s:leave", "s:up 10,10 b0 c1", "s:up 10,10 b1 c1",
                                                       "s:lostfocus"}));
    EXPECT_EQ(scene.manager.mFocusWidget, nullptr);
    EXPECT_EQ(scene.manager.mPressedWidget, nullptr);

    int lx = 0, ly = 0;
    EXPECT_EQ(scene.manager.FindWidgetAt(10, 10, lx, ly), nullptr);
    EXPECT_EQ(scene.manager.FindWidgetAt(55, 56, lx, ly), dialog);
    EXPECT_EQ(lx, 5);
    EXPECT_EQ(ly, 6);
    // Widgets added above the modal widget are hit as usual.
    LogWidget* above = scene.Add("t", Rect(0, 0, 20, 20));
    EXPECT_EQ(scene.manager.FindWidgetAt(10, 10, lx, ly), above);
    // Keys go nowhere below it.
    scene.manager.KeyDown('Q');
    scene.Take();

    scene.manager.PopModal(above); // not the last pushed: nothing
    EXPECT_EQ(scene.manager.mModalWidget, dialog);
    scene.manager.PopModal(dialog);
    EXPECT_EQ(scene.manager.mModalWidget, nullptr);
    EXPECT_EQ(scene.manager.mFocusWidget, screen);
    EXPECT_TRUE(scene.manager.mModalStack.empty());
    EXPECT_EQ(scene.Take(), (std::vector<std::string>{"s:gotfocus"}));
}

TEST(WidgetManagerTest, PopModalUnwindsEntriesWhosePreviousModalWidgetLeft)
{
    Scene scene;
    LogWidget* focus = scene.Add("f", Rect(0, 0, 10, 10));
    scene.manager.SetFocus(focus);
    LogWidget* first = scene.Add("a", Rect(20, 20, 10, 10));
    scene.manager.PushModalDefault(first);
    LogWidget* second = scene.Add("b", Rect(40, 40, 10, 10));
    scene.manager.PushModalDefault(second);
    scene.manager.RemoveWidget(first);
    EXPECT_EQ(scene.manager.mModalStack.back().mPreviousModal, nullptr);
    scene.manager.PopModal(second);
    EXPECT_TRUE(scene.manager.mModalStack.empty());
    EXPECT_EQ(scene.manager.mModalWidget, nullptr);
    EXPECT_EQ(scene.manager.mFocusWidget, focus);
    EXPECT_EQ(scene.manager.mBelowModalFlagsMod.mRemoveFlags, 0);
}

TEST(WidgetManagerTest, RefusedPointsAndDisabledWidgetsLetTheMouseThrough)
{
    Scene scene;
    LogWidget* below = scene.Add("b", Rect(0, 0, 100, 100));
    LogWidget* top = scene.Add("t", Rect(0, 0, 50, 50));
    top->mRefuse = Rect(0, 0, 10, 10);
    int lx, ly;
    EXPECT_EQ(scene.manager.FindWidgetAt(5, 5, lx, ly), below);
    EXPECT_EQ(scene.manager.FindWidgetAt(20, 5, lx, ly), top);
    top->mInsetLeft = 25; // the inner rectangle limits hits too
    EXPECT_EQ(scene.manager.FindWidgetAt(20, 5, lx, ly), below);
    top->mInsetLeft = 0;

    scene.manager.MouseMove(20, 20);
    scene.Take();
    top->SetDisabled(true);
    EXPECT_EQ(scene.Take(), (std::vector<std::string>{"t:leave"}));
    EXPECT_EQ(scene.manager.mOverWidget, nullptr);
    top->SetDisabled(false);
    EXPECT_EQ(scene.Take(), (std::vector<std::string>{"t:enter", "t:move 20,20"}));
    EXPECT_EQ(scene.manager.mOverWidget, top);

    // A child outside its parent's rectangle is still hit.
    LogWidget* child = scene.Add("c", Rect(120, 120, 10, 10), top);
    EXPECT_EQ(scene.manager.FindWidgetAt(125, 125, lx, ly), child);
    EXPECT_EQ(lx, 5);
}

TEST(WidgetManagerTest, TabKeysAndControl)
{
    Scene scene;
    LogWidget* a = scene.Add("a", Rect(0, 0, 10, 10));
    LogWidget* b = scene.Add("b", Rect(0, 0, 10, 10));
    a->mTabNext = b;
    b->mTabPrev = a;
    scene.manager.SetFocus(a);
    scene.manager.KeyDown(9);
    EXPECT_EQ(scene.manager.mFocusWidget, b);
    scene.manager.KeyUp(9);
    scene.manager.KeyDown(16);
    scene.manager.KeyDown(9);
    EXPECT_EQ(scene.manager.mFocusWidget, a);
    scene.manager.KeyUp(16);
    scene.manager.KeyDown(17);
    scene.manager.KeyChar(9);
    scene.manager.KeyUp(9);
    scene.manager.KeyUp(17);
    EXPECT_EQ(scene.Take(), (std::vector<std::string>{"a:gotfocus", "a:keydown 9", "a:lostfocus", "b:gotfocus",
                                                       "b:keyup 9", "b:keydown 16", "b:keydown 9", "b:lostfocus",
                                                       "a:gotfocus", "a:keyup 16", "a:keydown 17", "a:keyup 17"}));
}

namespace {

// Draws itself into the log and queues the overlays it is given.
class Overlayer : public LogWidget {
public:
    using LogWidget::LogWidget;
    std::vector<int> defer;
    void Draw(Graphics* g) override
    {
        LogWidget::Draw(g);
        for (int priority : defer)
            DeferDraw(priority);
    }
};

} // namespace

TEST(WidgetManagerTest, DeferredDrawsComeOutInPriorityOrder)
{
    GraphicsTesting::RecordingImage screen(200, 200);
    WidgetManager manager(nullptr);
    manager.SetScreenRects(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
    manager.mImage = &screen;
    std::vector<std::string> log;
    Overlayer a(log, "a"), b(log, "b"), c(log, "c"), dialog(log, "d");
    a.defer = {5};
    b.defer = {1, 0};
    c.defer = {5};
    dialog.mPriority = 1;
    for (Overlayer* w : {&a, &b, &dialog, &c}) {
        w->Resize(0, 0, 10, 10);
        manager.AddWidget(w);
    }
    EXPECT_TRUE(manager.DrawScreen());
    // The overlay of priority 0 goes under the dialog (priority 1); the rest come after
    // everything, lowest priority first, equal ones in queue order.
    EXPECT_EQ(log, (std::vector<std::string>{"a:draw", "b:draw", "b:deferred 0", "d:draw", "c:draw",
                                             "b:deferred 1", "a:deferred 5", "c:deferred 5"}));
    log.clear();

    // Nothing dirty: nothing drawn, and overlays queued outside a pass are dropped.
    a.DeferDraw(3);
    EXPECT_FALSE(manager.DrawScreen());
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(manager.mDeferredDraws.empty());

    c.MarkDirty();
    EXPECT_TRUE(manager.DrawScreen());
    EXPECT_EQ(log, (std::vector<std::string>{"c:draw", "c:deferred 5"}));
    manager.RemoveAllWidgets(false, false);
}

namespace {

// A widget that draws what it is given and may claim an opaque area: that of its paper,
// where the paper drawn with the widget's context replaces what lies below.
class Painter : public Widget {
public:
    std::function<void(Graphics*)> draw;
    std::function<void(Graphics*, int)> deferred;
    Rect opaque;
    MemoryImage* paper = nullptr;
    void Draw(Graphics* g) override
    {
        if (draw)
            draw(g);
    }
    void DrawDeferredWithPriority(Graphics* g, int priority) override
    {
        if (deferred)
            deferred(g, priority);
    }
    bool GetOpaqueArea(const Graphics& g, Rect& area) override
    {
        area = opaque;
        return opaque.mWidth > 0 && g.ReplacesBelow(paper);
    }
};

void Fill(Graphics* g, const Rect& rect, uint8_t red, uint8_t green, uint8_t blue)
{
    g->SetColor(red, green, blue);
    g->FillRect(rect);
}

} // namespace

TEST(WidgetManagerTest, WhatATopWidgetCoversIsLeftOutBelowIt)
{
    constexpr int kWidth = 200, kHeight = 150;
    // A screen of a display, whose opaque drawing replaces what lies below.
    DisplayTest::TestDisplay display;
    ASSERT_EQ(display.Init(), DDInterface::RESULT_OK);
    std::unique_ptr<DDImage> screenImage = display.SurfaceImage(kWidth, kHeight);
    DDImage& screen = *screenImage;
    WidgetManager manager(nullptr);
    manager.SetScreenRects(Rect(0, 0, kWidth, kHeight), Rect(0, 0, kWidth, kHeight));
    manager.mImage = &screen;

    Painter below, window;
    below.Resize(0, 0, kWidth, kHeight);
    below.draw = [&](Graphics* g) {
        Fill(g, Rect(0, 0, kWidth, kHeight), 0, 0, 255); // around the window: cut
        Fill(g, Rect(45, 45, 10, 10), 255, 0, 0);       // under it: left out
        Fill(g, Rect(5, 5, 10, 10), 0, 255, 0);         // beside it: drawn
        below.DeferDraw(0);                              // an overlay under the window
        below.DeferDraw(5);                              // an overlay over it
    };
    below.deferred = [](Graphics* g, int priority) {
        if (priority == 0)
            Fill(g, Rect(55, 55, 10, 10), 255, 255, 0);
        else
            Fill(g, Rect(65, 65, 10, 10), 255, 255, 255);
    };
    window.Resize(30, 30, 100, 80);
    window.mPriority = 1;
    window.opaque = Rect(-10, 5, 100, 70); // cut to the window's own rectangle
    MemoryImage paper;
    std::vector<uint32_t> grey(100 * 80, 0xFF5A5A5Au);
    ASSERT_TRUE(paper.SetBits(grey.data(), 100, 80, true));
    window.paper = &paper;
    bool paints = true;
    window.draw = [&](Graphics* g) {
        if (paints)
            g->DrawImage(&paper, 0, 0);
    };
    manager.AddWidget(&below);
    manager.AddWidget(&window);

    auto frame = [&](bool leaveOut) {
        Graphics g(&screen);
        Fill(&g, Rect(0, 0, kWidth, kHeight), 1, 2, 3); // what was there before
        manager.mLeaveOutCovered = leaveOut;
        manager.MarkAllDirty();
        EXPECT_TRUE(manager.DrawScreen());
        EXPECT_EQ(screen.mHiddenArea, Rect());
        std::vector<uint32_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(DisplayTest::Pixel(*screen.mSurface, x, y) & 0xFFFFFF);
        return pixels;
    };
    auto at = [&](int x, int y) { return DisplayTest::Pixel(*screen.mSurface, x, y) & 0xFFFFFF; };
    // A colour as an opaque fill puts it on the screen.
    auto filled = [&](uint8_t red, uint8_t green, uint8_t blue) {
        std::unique_ptr<DDImage> probe = display.SurfaceImage(1, 1);
        Graphics g(probe.get());
        Fill(&g, Rect(0, 0, 1, 1), red, green, blue);
        return DisplayTest::Pixel(*probe->mSurface, 0, 0) & 0xFFFFFF;
    };

    // The window paints all it claims: the same picture either way.
    EXPECT_EQ(frame(true), frame(false));

    // A window that claims without painting shows what was left out: everything below it
    // inside the claimed part, the overlay under it too; not the overlay over it.
    paints = false;
    frame(true);
    EXPECT_EQ(at(45, 45), filled(1, 2, 3));
    EXPECT_EQ(at(57, 57), filled(1, 2, 3));
    EXPECT_EQ(at(31, 36), filled(1, 2, 3));
    EXPECT_EQ(at(67, 67), filled(255, 255, 255));
    EXPECT_EQ(at(10, 10), filled(0, 255, 0));
    EXPECT_EQ(at(31, 34), filled(0, 0, 255)); // above the claimed part
    EXPECT_EQ(at(125, 50), filled(0, 0, 255)); // right of it

    // Into a screen drawn in software, whose opaque pixels need not replace those below,
    // with a paper drawn with the palette blend, or with the window not drawn in the pass,
    // nothing is left out: the window that paints nothing shows all that lies below.
    screen.SetImageMode(true, true);
    EXPECT_EQ(frame(true), frame(false));
    screen.SetImageMode(false, false);
    paper.SetPaletteBlend(true);
    EXPECT_EQ(frame(true), frame(false));
    paper.SetPaletteBlend(false);
    EXPECT_NE(frame(true), frame(false));
    window.SetVisible(false);
    EXPECT_EQ(frame(true), frame(false));
    manager.RemoveAllWidgets(false, false);
}
