/*
 * Tests for the widget tree: sorted insertion and reordering by z-order bands, an update walk that
 * holds up when the tree changes during it, dirty marking that spreads to overlapping and
 * underlying widgets, draw-order comparison, click codes, the colour table, digit strips and
 * clipped drawing. Most tests build the tree from stack widgets and detach them with
 * RemoveAllWidgets before those widgets are destroyed. Dirty tests share DirtyScene, which clears
 * every flag before the call under test so that the marks show only what that call caused.
 */
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/graphics/RecordingImage.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Zorva;
using WidgetTesting::LogWidget;

namespace {

using Probe = WidgetTesting::UpdateProbe;

// Returns the children's z-orders in list order, so sortedness can be checked directly.
std::vector<int> ZOrders(WidgetContainer& container)
{
    std::vector<int> orders;
    for (Widget* w : container.mWidgets)
        orders.push_back(w->mZOrder);
    return orders;
}

struct InsertCase {
    std::vector<int> existing; // z-orders already in the list
    int zOrder;                // of the widget inserted
    // Index into the list that is turned into the iterator passed to InsertChildSorted.
    int hint;                  // index of the hint; the list size means the end
    int expectedIndex;
};

} // namespace

TEST(WidgetTreeTest, ZOrderInsertionLandsNearestTheHint)
{
    // Example: z 0 into {0,0,5} with the hint at index 1 lands at index 1, directly before the
    // equal sibling. z 3 with the hint at index 0 walks forward past both 0s and stops before the
    // 5, at index 2.
    const InsertCase cases[] = {
        {{}, 3, 0, 0},
        {{0, 0, 5}, 0, 3, 2},  // end hint: top of its band
        {{0, 0, 5}, 0, 0, 0},  // first child: bottom of its band
        {{0, 0, 5}, 0, 1, 1},  // sibling of equal z-order: directly before it
        {{0, 0, 5}, 5, 0, 2},  // walks forward to its band
        {{0, 0, 5}, 3, 0, 2},  // between bands
        {{0, 0, 5}, -1, 3, 0}, // below everything
        {{0, 0, 5}, 7, 0, 3},  // above everything, walking forward off the end
        {{2, 4}, 3, 1, 1},     // hint in a higher band walks back
        {{4, 6}, 5, 0, 1},
        {{6}, 5, 0, 0},        // first child higher: at the front
        {{0, 0, 5, 5}, 5, 0, 2},
        {{0, 0, 5, 5}, 5, 4, 4},
    };
    for (const InsertCase& c : cases) {
        WidgetContainer container;
        std::vector<std::unique_ptr<Widget>> widgets;
        for (int z : c.existing) {
            widgets.push_back(std::make_unique<Widget>());
            widgets.back()->mZOrder = z;
            container.mWidgets.push_back(widgets.back().get());
        }
        Widget inserted;
        inserted.mZOrder = c.zOrder;
        // Advancing by the list size yields end(), which is how the end hint is expressed.
        auto hint = container.mWidgets.begin();
        std::advance(hint, c.hint);
        container.InsertChildSorted(hint, &inserted);
        auto at = std::find(container.mWidgets.begin(), container.mWidgets.end(), &inserted);
        EXPECT_EQ(std::distance(container.mWidgets.begin(), at), c.expectedIndex)
            << "z " << c.zOrder << " hint " << c.hint << " into " << c.existing.size() << " children";
        const std::vector<int> orders = ZOrders(container);
        // Whatever the hint, the list must stay sorted by z-order after the insertion.
        EXPECT_TRUE(std::is_sorted(orders.begin(), orders.end()));
    }
}

TEST(WidgetTreeTest, ReorderingKeepsEachWidgetInItsBand)
{
    WidgetContainer container;
    Probe first, high, second;
    high.mZOrder = 5;
    container.AddWidget(&first);
    container.AddWidget(&high);
    container.AddWidget(&second);
    // high went in second but sits last because its z-order of 5 puts it in a higher band.
    EXPECT_EQ(container.mWidgets, (std::list<Widget*>{&first, &second, &high}));

    container.SendToBack(&second);
    EXPECT_EQ(container.mWidgets, (std::list<Widget*>{&second, &first, &high}));
    EXPECT_EQ(second.reordered, 1);
    container.BringToFront(&high);
    // high is already at the top of its band, so bringing it to the front changes nothing.
    EXPECT_EQ(container.mWidgets, (std::list<Widget*>{&second, &first, &high}));
    container.BringToFront(&second);
    EXPECT_EQ(container.mWidgets, (std::list<Widget*>{&first, &second, &high}));
    // A reference in a higher band: the widget goes to the top of its own band.
    container.PlaceBelow(&first, &high);
    EXPECT_EQ(container.mWidgets, (std::list<Widget*>{&second, &first, &high}));
    container.PlaceBelow(&first, &second);
    EXPECT_EQ(container.mWidgets, (std::list<Widget*>{&first, &second, &high}));
    container.PlaceAbove(&first, &second);
    EXPECT_EQ(container.mWidgets, (std::list<Widget*>{&second, &first, &high}));

    // The operations ignore a widget that is not a child: the list keeps its 3 entries and
    // OnReordered is never called.
    Probe stranger;
    container.BringToFront(&stranger);
    container.PlaceAbove(&stranger, &first);
    EXPECT_EQ(container.mWidgets.size(), 3u);
    EXPECT_EQ(stranger.reordered, 0);
    container.RemoveAllWidgets(false, false);
}

// Each script runs once, from inside b's first update, and then the expected update counts and
// final order are checked. Example: sending c to the back puts it before a, which the walk has
// already passed, so c gets no update on that tick: {1,1,0}.
TEST(WidgetTreeTest, UpdateWalkNeitherSkipsNorRepeatsWhenTheTreeChanges)
{
    struct Script {
        const char* what;
        std::function<void(WidgetManager&, Probe*)> onSecondUpdate; // probes a, b, c
        std::vector<int> updates;
        std::vector<Probe*> (*order)(Probe*);
    };
    const Script scripts[] = {
        {"removes itself", [](WidgetManager& m, Probe* p) { m.RemoveWidget(&p[1]); }, {1, 1, 1},
         [](Probe* p) { return std::vector<Probe*>{&p[0], &p[2]}; }},
        {"removes the next sibling", [](WidgetManager& m, Probe* p) { m.RemoveWidget(&p[2]); }, {1, 1, 0},
         [](Probe* p) { return std::vector<Probe*>{&p[0], &p[1]}; }},
        {"brought to the front", [](WidgetManager& m, Probe* p) { m.BringToFront(&p[1]); }, {1, 1, 1},
         [](Probe* p) { return std::vector<Probe*>{&p[0], &p[2], &p[1]}; }},
        {"sends the next to the back", [](WidgetManager& m, Probe* p) { m.SendToBack(&p[2]); }, {1, 1, 0},
         [](Probe* p) { return std::vector<Probe*>{&p[2], &p[0], &p[1]}; }},
    };
    for (const Script& script : scripts) {
        WidgetManager manager(nullptr);
        Probe probes[3];
        for (Probe& p : probes)
            manager.AddWidget(&p);
        // Guards the script so the second UpdateFrame does not run it again.
        bool once = true;
        probes[1].onUpdate = [&] {
            if (once) {
                once = false;
                script.onSecondUpdate(manager, probes);
            }
        };
        manager.UpdateFrame();
        EXPECT_EQ((std::vector<int>{probes[0].updates, probes[1].updates, probes[2].updates}), script.updates)
            << script.what;
        std::vector<Probe*> expected = script.order(probes);
        std::vector<Probe*> actual;
        for (Widget* w : manager.mWidgets)
            actual.push_back(static_cast<Probe*>(w));
        EXPECT_EQ(actual, expected) << script.what;
        // The next tick visits what is left exactly once each.
        manager.UpdateFrame();
        for (Probe* p : expected)
            EXPECT_EQ(p->updates, script.updates[size_t(p - probes)] + 1) << script.what;
        manager.RemoveAllWidgets(false, false);
    }
}

// The child gets the manager when its parent is added. An invisible child is still updated, so
// visibility does not stop the update walk.
TEST(WidgetTreeTest, ChildrenAreUpdatedThroughTheirParentOncePerTick)
{
    WidgetManager manager(nullptr);
    Probe parent, child, hidden;
    hidden.mVisible = false;
    parent.AddWidget(&child);
    parent.AddWidget(&hidden);
    manager.AddWidget(&parent);
    EXPECT_EQ(child.mWidgetManager, &manager);
    manager.UpdateFrame();
    EXPECT_EQ(parent.updates, 1);
    EXPECT_EQ(child.updates, 1);
    EXPECT_EQ(hidden.updates, 1);
    // Without the update bit the widget rests, but its children are walked.
    parent.mFlagsMod.mRemoveFlags = WIDGETFLAGS_UPDATE;
    child.mFlagsMod.mAddFlags = WIDGETFLAGS_UPDATE;
    manager.UpdateFrame();
    EXPECT_EQ(parent.updates, 1);
    EXPECT_EQ(child.updates, 2);
    manager.RemoveWidget(&parent);
    // Removing the parent also clears the manager pointer of its child.
    EXPECT_EQ(child.mWidgetManager, nullptr);
    parent.RemoveAllWidgets(false, false);
}

namespace {

// Top-level widgets on a 100 x 100 manager, all clean.
struct DirtyScene {
    WidgetManager manager{nullptr};
    std::vector<std::unique_ptr<Widget>> widgets;

    DirtyScene() { manager.SetScreenRects(Rect(0, 0, 100, 100), Rect(0, 0, 100, 100)); }
    ~DirtyScene() { manager.RemoveAllWidgets(false, false); }

    Widget* Add(const Rect& rect, bool transparent = false, bool alpha = false)
    {
        widgets.push_back(std::make_unique<Widget>());
        Widget* w = widgets.back().get();
        w->ResizeToRect(rect);
        w->mHasTransparencies = transparent;
        w->mHasAlpha = alpha;
        manager.AddWidget(w);
        return w;
    }
    void Clean()
    {
        manager.mDirty = false;
        for (auto& w : widgets)
            w->mDirty = false;
    }
    std::string Dirty() const
    {
        std::string marks;
        for (const auto& w : widgets)
            marks += w->mDirty ? 'D' : '.';
        return marks;
    }
};

} // namespace

// Only the second widget is marked with a: the far widget does not overlap, the widget at x 50
// only touches a's edge (a covers x 0 to 49), and e is invisible.
TEST(WidgetTreeTest, DirtyMarkingSpreadsToOverlappingWidgetsAbove)
{
    DirtyScene scene;
    Widget* a = scene.Add(Rect(0, 0, 50, 50));
    scene.Add(Rect(25, 25, 50, 50));   // overlaps a
    scene.Add(Rect(80, 80, 10, 10));   // apart
    scene.Add(Rect(50, 0, 10, 10));    // touches a's edge only
    Widget* e = scene.Add(Rect(60, 60, 30, 30)); // overlaps the second, not a
    e->mVisible = false;
    scene.Clean();
    a->MarkDirty();
    EXPECT_EQ(scene.Dirty(), "DD...");
    EXPECT_TRUE(scene.manager.mDirty);

    // Marking a child marks its top-level ancestor.
    Widget child;
    child.Resize(1, 1, 5, 5);
    scene.widgets[2]->AddWidget(&child);
    scene.Clean();
    // child is not in the scene's widgets, so Clean does not reset its flag.
    child.mDirty = false; // until the draw walk clears it
    child.MarkDirty();
    // The mark reaches only widget 2, the child's top-level ancestor, because nothing overlaps it
    // at (80,80).
    EXPECT_EQ(scene.Dirty(), "..D..");
    scene.widgets[2]->RemoveWidget(&child);
}

// t is transparent, so marking it also marks what lies below it, walking down until a widget fully
// covers it. The opaque middle at (5,5,30,30) contains t's (10,10,20,20) and stops the walk before
// the bottom widget. A middle with alpha, or one at (15,15), which does not contain t, lets the
// walk reach the bottom. The widget above t overlaps it and is marked every time.
TEST(WidgetTreeTest, TransparentWidgetsRedrawBelowDownToTheFirstOpaqueCover)
{
    struct Case {
        const char* what;
        bool middleAlpha;
        Rect middle;
        const char* expected; // bottom, middle, apart, transparent, above
    };
    const Case cases[] = {
        {"opaque cover stops the walk", false, Rect(5, 5, 30, 30), ".D.DD"},
        {"alpha is no cover", true, Rect(5, 5, 30, 30), "DD.DD"},
        {"partial overlap is no cover", false, Rect(15, 15, 30, 30), "DD.DD"},
    };
    for (const Case& c : cases) {
        DirtyScene scene;
        scene.Add(Rect(0, 0, 60, 60));
        scene.Add(c.middle, false, c.middleAlpha);
        scene.Add(Rect(70, 70, 10, 10));
        Widget* t = scene.Add(Rect(10, 10, 20, 20), true);
        scene.Add(Rect(25, 25, 10, 10));
        scene.Clean();
        t->MarkDirty();
        EXPECT_EQ(scene.Dirty(), c.expected) << c.what;
    }
}

TEST(WidgetTreeTest, ResizeMarksTheOldAreaAndIgnoresNegativeSizes)
{
    DirtyScene scene;
    Widget* below = scene.Add(Rect(0, 0, 20, 20));
    Widget* moving = scene.Add(Rect(5, 5, 10, 10));
    Widget* above = scene.Add(Rect(60, 60, 20, 20));
    scene.Clean();
    // Resizing to the same rect marks nothing, not even the manager.
    moving->Resize(5, 5, 10, 10);
    EXPECT_EQ(scene.Dirty(), "...");
    EXPECT_FALSE(scene.manager.mDirty);

    // The widget that covered the old area is redrawn.
    moving->Resize(62, 62, -1, -1);
    EXPECT_EQ(moving->GetRect(), Rect(62, 62, 10, 10));
    EXPECT_TRUE(below->mDirty);
    EXPECT_TRUE(moving->mDirty);

    // So is a widget above the old area.
    scene.Clean();
    // The old area at (62,62,10,10) overlaps above at (60,60,20,20), so above is marked even
    // though the new place does not touch it.
    moving->Move(2, 2);
    EXPECT_TRUE(above->mDirty);
    EXPECT_TRUE(moving->mDirty);
}

TEST(WidgetTreeTest, IsDrawnBelowFollowsDrawOrderDepthFirst)
{
    WidgetManager manager(nullptr);
    Widget a, aChild, b;
    a.AddWidget(&aChild);
    manager.AddWidget(&a);
    manager.AddWidget(&b);
    Widget outside;
    // The asserts pin down the draw order: a widget counts as below itself, a parent as below its
    // child, and an earlier subtree as below a later one. An attached widget is below a widget
    // outside the tree, but an outside widget is not below itself.
    EXPECT_TRUE(manager.IsDrawnBelow(&a, &a));
    EXPECT_TRUE(manager.IsDrawnBelow(&aChild, &b));
    EXPECT_TRUE(manager.IsDrawnBelow(&a, &aChild));
    EXPECT_FALSE(manager.IsDrawnBelow(&b, &aChild));
    EXPECT_TRUE(manager.IsDrawnBelow(&b, &outside));
    EXPECT_FALSE(manager.IsDrawnBelow(&outside, &outside));
    manager.RemoveAllWidgets(false, true);
}

TEST(WidgetTreeTest, ClickCodesTranslateToButtonAndCount)
{
    const struct {
        int code, button, count;
    } cases[] = {{1, 0, 1}, {2, 0, 2}, {-1, 1, 1}, {-2, 1, 2}, {3, 2, 1}};
    for (const auto& c : cases) {
        std::vector<std::string> log;
        LogWidget w(log, "w");
        w.MouseDown(4, 5, c.code);
        w.MouseUp(6, 7, c.code);
        const std::string tail = " b" + std::to_string(c.button) + " c" + std::to_string(c.count);
        EXPECT_EQ(log, (std::vector<std::string>{"w:down 4,5" + tail, "w:up 6,7" + tail})) << c.code;
    }
}

TEST(WidgetTreeTest, ColourTable)
{
    Widget w;
    const int rgb[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // RGB rows become opaque colours, and looking up a missing index gives opaque black.
    w.SetColorsRGB(rgb, 3);
    EXPECT_EQ(w.mColors.size(), 3u);
    EXPECT_EQ(w.GetColor(1), Color(4, 5, 6, 255));
    EXPECT_EQ(w.GetColor(5), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColorOr(5, Color(9, 9, 9, 9)), Color(9, 9, 9, 9));
    // Setting index 5 grows the table to 6 entries and fills the gap with opaque black, as index 4
    // shows.
    w.SetColor(5, Color(10, 20, 30, 40));
    EXPECT_EQ(w.mColors.size(), 6u);
    EXPECT_EQ(w.GetColor(4), Color(0, 0, 0, 255));
    EXPECT_EQ(w.GetColor(5), Color(10, 20, 30, 40));
    const int rgba[1][4] = {{1, 2, 3, 4}};
    // RGBA rows replace the whole table instead of merging into it.
    w.SetColorsRGBA(rgba, 1);
    EXPECT_EQ(w.mColors, (std::vector<Color>{Color(1, 2, 3, 4)}));
}

TEST(WidgetTreeTest, CountDigitsHandlesTenDigitNumbers)
{
    Widget w;
    // 0 counts as one digit, and the largest int, 2147483647, has ten.
    const std::pair<int, int> cases[] = {{0, 1},          {9, 1},          {10, 2},        {99, 2},
                                         {100, 3},        {999999999, 9},  {1000000000, 10},
                                         {2147483647, 10}};
    for (const auto& [number, digits] : cases)
        EXPECT_EQ(w.CountDigits(number), digits) << number;
}

TEST(WidgetTreeTest, DrawNumberFromStripShowsOneCellPerDigit)
{
    Widget w;
    Image strip;
    // A 100-wide strip gives 10 cells of 10 pixels each; with a spacing of 2, each digit advances
    // 12. Example: 407 blits at x 5, 17 and 29, from source x 40, 0 and 70.
    strip.mWidth = 100; // cells 10 wide
    strip.mHeight = 12;
    const std::pair<int, std::string> cases[] = {{0, "0"}, {407, "407"}, {2147483647, "2147483647"}};
    for (const auto& [number, digits] : cases) {
        GraphicsTesting::RecordingImage target(400, 50);
        Graphics g(&target);
        w.DrawNumberFromStrip(&g, number, 5, 7, &strip, 2);
        const std::vector<std::string> calls = target.Take();
        ASSERT_EQ(calls.size(), digits.size()) << number;
        for (size_t i = 0; i < digits.size(); ++i) {
            const int digit = digits[i] - '0';
            const std::string expected = "Blit " + std::to_string(5 + 12 * int(i)) + ",7 ("
                                         + std::to_string(10 * digit) + ",0,10,12)";
            // Only the prefix is compared, so whatever else the recorder adds after the source
            // rect is ignored.
            EXPECT_EQ(calls[i].substr(0, expected.size()), expected) << number;
        }
    }
}

TEST(WidgetTreeTest, DrawTreeClipsTranslatesAndSkipsHiddenChildren)
{
    // The fill starts 5 pixels up and left of the origin and runs far past the edges, so each
    // recorded rect is exactly the clip in force.
    struct Boxed : Widget {
        Color color;
        void Draw(Graphics* g) override
        {
            g->SetColor(color);
            g->FillRect(-5, -5, 1000, 1000);
        }
    };
    GraphicsTesting::RecordingImage target(200, 200);
    Graphics g(&target);
    WidgetManager manager(nullptr);
    Boxed parent, clipped, unclipped, hidden;
    parent.Resize(10, 10, 100, 100);
    parent.color = Color(1, 0, 0);
    clipped.Resize(5, 5, 20, 20);
    clipped.color = Color(2, 0, 0);
    unclipped.Resize(30, 30, 20, 20);
    unclipped.mClips = false;
    unclipped.color = Color(3, 0, 0);
    hidden.mVisible = false;
    parent.AddWidget(&clipped);
    parent.AddWidget(&unclipped);
    parent.AddWidget(&hidden);
    manager.AddWidget(&parent);
    ModalFlags flags;
    manager.GetModalFlags(flags);
    g.Translate(10, 10);
    parent.DrawTree(flags, &g);
    // The clipped child is cut to its own 20 x 20. The unclipped child's fill starts at 35 and is
    // cut only by the parent's far edge at 110, giving 75. The hidden child draws nothing.
    EXPECT_EQ(target.Take(), (std::vector<std::string>{
                                 "FillRect (10,10,100,100) ff010000 m0",
                                 "FillRect (15,15,20,20) ff020000 m0",
                                 "FillRect (35,35,75,75) ff030000 m0", // only the parent's clip
                             }));
    manager.RemoveAllWidgets(false, true);
}
