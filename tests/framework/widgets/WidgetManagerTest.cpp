#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Zorva;

namespace {

class Counter : public Widget {
public:
    int updates = 0;
    std::function<void()> onUpdate;
    void Update() override
    {
        Widget::Update();
        ++updates;
        if (onUpdate)
            onUpdate();
    }
};

} // namespace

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
