#include "game/ui/WindowBase.h"
#include "game/ui/WindowConfirmBase.h"
#include "game/ui/WindowEffects.h"
#include "tests/game/GameDataSet.h"
#include "tests/game/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <random>

using namespace Zorva;
using namespace UiTesting;

namespace {

// A window whose result the test sets; counts its show and hide calls.
class TestWindow : public WindowBase {
public:
    int shows = 0;
    int hides = 0;
    bool* deleted = nullptr;
    explicit TestWindow(Image* background, int id = 50) : WindowBase(background, "Caption", false, id) {}
    ~TestWindow() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    void OnShow() override
    {
        ++shows;
        WindowBase::OnShow();
    }
    void OnHide() override
    {
        ++hides;
        WindowBase::OnHide();
    }
};

class WindowBaseTest : public UiTest {
protected:
    template <class W>
    int CountTop()
    {
        int count = 0;
        for (Widget* widget : Manager().mWidgets)
            count += dynamic_cast<W*>(widget) != nullptr;
        return count;
    }
    // Sets the window's result on the given step of the nested loop.
    void AnswerOnStep(WindowBase* window, int step, int result)
    {
        app.onStep = [this, window, step, result] {
            if (app.steps == step)
                window->mResult = result;
        };
    }
    void TearDown() override
    {
        app.onStep = nullptr;
        // Effects still running leave the tree on their next ticks.
        for (int i = 0; i < 60 && CountTop<WidgetEffectBase>() > 0; ++i)
            app.Tick();
        EXPECT_EQ(CountTop<WidgetEffectBase>(), 0);
        UiTest::TearDown();
    }
};

} // namespace

TEST_F(WindowBaseTest, ConstructionSizesAndCentresOnTheBackground)
{
    TestWindow window(res.Image("IMAGE_UI_WINDOW_SMALL"));
    EXPECT_EQ(window.mX, 200);
    EXPECT_EQ(window.mY, 160);
    EXPECT_EQ(window.mWidth, 400);
    EXPECT_EQ(window.mHeight, 280);
    EXPECT_FALSE(window.mIsModal);
    EXPECT_EQ(window.mResult, WindowBase::kNoResult);
    EXPECT_EQ(window.mFinalResult, WindowBase::kNoResult);
    EXPECT_NE(window.mHeaderFont, nullptr);

    TestWindow empty(nullptr);
    EXPECT_EQ(empty.mX, 400);
    EXPECT_EQ(empty.mY, 300);
    EXPECT_EQ(empty.mWidth, 0);
}

// A result set before a tick (by a click or a key) ends the wait after that tick.
TEST_F(WindowBaseTest, NestedLoopReturnsTheAnswerAfterTheNextTick)
{
    bool deleted = false;
    auto* window = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"));
    window->deleted = &deleted;
    bool focusedInLoop = false;
    app.onStep = [&] {
        focusedInLoop = Manager().mFocusWidget == window;
        EXPECT_EQ(Manager().mModalWidget, window);
        if (app.steps == 3)
            window->mResult = 4;
    };
    EXPECT_EQ(ShowWindow(window, false), 4);
    EXPECT_EQ(app.steps, 3);
    EXPECT_TRUE(focusedInLoop);
    EXPECT_FALSE(Manager().HasWidget(window));
    EXPECT_EQ(Manager().mModalWidget, nullptr);
    EXPECT_EQ(app.GetDialog(50), nullptr);
    EXPECT_EQ(window->shows, 1);
    EXPECT_EQ(window->hides, 0) << "without a disappear effect the window closes silently";
    EXPECT_EQ(app.played, std::vector<int>({UiResources::Sound("SOUND_WINDOW_SHOW")}));
    // Deleted once the loop level that killed it is left.
    EXPECT_FALSE(deleted);
    app.ProcessSafeDeletes();
    EXPECT_TRUE(deleted);
}

TEST_F(WindowBaseTest, ShowingAWindowThatIsShownGivesMinusOne)
{
    auto* window = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"));
    int inner = 0;
    app.onStep = [&] {
        if (app.steps == 2) {
            inner = window->DoModal();
            window->mResult = 1;
        }
    };
    EXPECT_EQ(window->DoModal(), 1);
    EXPECT_EQ(inner, -1);
    EXPECT_EQ(window->shows, 1);
    app.ProcessSafeDeletes();
}

TEST_F(WindowBaseTest, AWindowShownTwiceStartsClean)
{
    auto* window = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"));
    AnswerOnStep(window, 2, 5);
    EXPECT_EQ(window->DoModal(), 5);
    // Kept from its queued deletion to be shown once more.
    ASSERT_EQ(app.mSafeDeletes.size(), 1u);
    app.mSafeDeletes.clear();
    window->mDisappearEffectType = 2;
    app.threeD = true;
    app.steps = 0;
    AnswerOnStep(window, 4, 7);
    EXPECT_EQ(window->DoModal(), 7);
    EXPECT_GT(app.steps, 20) << "the second showing waited for its own answer and its effect";
    EXPECT_EQ(window->hides, 1);
    app.ProcessSafeDeletes();
}

TEST_F(WindowBaseTest, EffectsOpenAndCloseTheWindow)
{
    app.threeD = true;
    auto* window = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"));
    int visibleFrom = -1;
    int resultAt = -1;
    bool focusedWhileHidden = false;
    app.onStep = [&] {
        if (app.steps == 1) {
            EXPECT_FALSE(window->mVisible);
            EXPECT_EQ(CountTop<EffectWindowAppear>(), 1);
            focusedWhileHidden = Manager().mFocusWidget == window;
            // A click during the effect lands on the effect and is lost.
            Manager().MouseMove(400, 300);
            Manager().MouseDown(400, 300, 1);
            Manager().MouseUp(400, 300, 1);
        }
        DrawAll();
        if (visibleFrom < 0 && window->mVisible)
            visibleFrom = app.steps;
        if (app.steps == 30) {
            window->mResult = 2;
            resultAt = app.steps;
        }
        if (app.steps == 31) {
            EXPECT_FALSE(window->mVisible);
            EXPECT_EQ(CountTop<EffectWindowDisappear>(), 1);
            EXPECT_EQ(window->hides, 1);
        }
    };
    EXPECT_EQ(ShowWindowWithEffects(window, 1, 2), 2);
    EXPECT_TRUE(focusedWhileHidden);
    EXPECT_EQ(window->mResult, 2);
    // 20 frames of 0.05 bring both values to rest; the next tick removes the effect.
    EXPECT_GE(visibleFrom, 22);
    EXPECT_LE(visibleFrom, 23);
    EXPECT_GE(app.steps - resultAt, 20);
    EXPECT_LE(app.steps - resultAt, 21);
    EXPECT_EQ(app.played, std::vector<int>({UiResources::Sound("SOUND_WINDOW_SHOW"),
                                            UiResources::Sound("SOUND_WINDOW_HIDE")}));
    app.ProcessSafeDeletes();
}

TEST_F(WindowBaseTest, WithoutTheThreeDDeviceTheShowRoadUsesNoEffects)
{
    auto* window = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"));
    app.onStep = [&] {
        EXPECT_TRUE(window->mVisible);
        EXPECT_EQ(CountTop<WidgetEffectBase>(), 0);
        if (app.steps == 2)
            window->mResult = 0;
    };
    EXPECT_EQ(ShowWindow(window, true), 0);
    EXPECT_EQ(window->mAppearEffectType, 0);
    EXPECT_EQ(app.steps, 2);
    app.ProcessSafeDeletes();
}

TEST_F(WindowBaseTest, AWindowDeletedWhileItsEffectRunsIsNeverTouchedAgain)
{
    app.threeD = true;
    bool deleted = false;
    auto* window = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"));
    window->deleted = &deleted;
    app.onStep = [&] {
        DrawAll();
        if (app.steps == 5) {
            // Killed from outside while the appear effect draws it; deleted in this step.
            window->mResult = 9;
            app.KillDialogById(50);
        }
    };
    EXPECT_EQ(ShowWindowWithEffects(window, 1, 2), 9);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(app.steps, 5);
    // The effect lives on without its window: it draws nothing and leaves on its next tick.
    EXPECT_EQ(CountTop<EffectWindowAppear>(), 1);
    DrawAll();
    app.Tick();
    EXPECT_EQ(CountTop<WidgetEffectBase>(), 0);

    // The same for an effect made directly and a window deleted at once.
    auto* other = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"), 51);
    for (int type : {1, 2, 3}) {
        WidgetEffectBase* effect = CreateWindowEffect(other, type);
        ASSERT_NE(effect, nullptr);
        other->mLiveEffect = effect;
        Manager().AddWidget(effect);
        app.Tick();
        DrawAll();
        if (type == 3) {
            delete other;
            other = nullptr;
        } else {
            effect->Disarm();
            other->mLiveEffect = nullptr;
        }
        DrawAll();
        app.Tick();
        EXPECT_EQ(CountTop<WidgetEffectBase>(), 0);
    }
    EXPECT_EQ(CreateWindowEffect(nullptr, 4), nullptr);
    EXPECT_EQ(CreateWindowEffect(nullptr, 0), nullptr);
}

// Effects a window's owner starts itself (the profile list fades itself out and in around
// the new-profile window) are disarmed by the window's destructor too.
TEST_F(WindowBaseTest, EveryEffectDrawingAWindowIsDisarmedWhenItGoes)
{
    auto* window = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"), 52);
    std::vector<EffectWindowBase*> effects;
    for (int type : {2, 1, 3}) {
        auto* effect = static_cast<EffectWindowBase*>(CreateWindowEffect(window, type));
        Manager().AddWidget(effect);
        effects.push_back(effect);
    }
    app.Tick();
    DrawAll();
    delete window;
    for (EffectWindowBase* effect : effects)
        EXPECT_EQ(effect->mWindow, nullptr);
    DrawAll();
    app.Tick();
    EXPECT_EQ(CountTop<WidgetEffectBase>(), 0);
    app.ProcessSafeDeletes();

    // An effect that has finished and left the tree no longer reaches its window, which may
    // go before the effect is deleted.
    auto* kept = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"), 53);
    auto* finished = static_cast<EffectWindowBase*>(CreateWindowEffect(kept, 1));
    Manager().AddWidget(finished);
    for (int i = 0; i < 30 && CountTop<WidgetEffectBase>() > 0; ++i)
        app.Tick();
    EXPECT_EQ(CountTop<WidgetEffectBase>(), 0);
    delete kept;
    app.ProcessSafeDeletes();
}

TEST_F(WindowBaseTest, DelayWindowWaitsCountPlusOneTicksSilently)
{
    struct Case {
        int count;
        int steps;
    };
    for (const Case& c : {Case{15, 16}, Case{1, 2}, Case{0, 2}, Case{-3, 2}}) {
        SCOPED_TRACE(c.count);
        app.steps = 0;
        app.played.clear();
        app.onStep = [this] {
            // The full-screen window takes every click.
            Manager().MouseMove(10, 10);
            EXPECT_NE(dynamic_cast<DelayWidget*>(Manager().mOverWidget), nullptr);
        };
        EXPECT_EQ(ShowDelayWindow(c.count), 0);
        EXPECT_EQ(app.steps, c.steps);
        EXPECT_TRUE(app.played.empty());
        app.ProcessSafeDeletes();
    }
}

TEST_F(WindowBaseTest, ShutdownEndsTheWaitWithTheCurrentResult)
{
    app.threeD = true;
    auto* window = new TestWindow(res.Image("IMAGE_UI_WINDOW_SMALL"));
    app.onStep = [&] {
        if (app.steps == 3)
            app.mShutdown = true;
    };
    EXPECT_EQ(ShowWindowWithEffects(window, 1, 2), WindowBase::kNoResult);
    EXPECT_EQ(app.steps, 3);
    app.mShutdown = false;
    app.ProcessSafeDeletes();
}

TEST_F(WindowBaseTest, ShadeCoversTheScreenAndTheCaptionIsCentred)
{
    TestWindow window(res.Image("IMAGE_UI_WINDOW_SMALL"));
    window.Resize(0, 0, 400, 280); // in a corner
    window.mContentInsetLeft = 40;
    window.mContentInsetRight = 20;
    window.mContentInsetTop = 20;
    RecordingTarget target;
    Graphics g(&target);
    DrawModalShade(&g);
    window.Draw(&g);
    ASSERT_EQ(target.fills.size(), 1u);
    EXPECT_EQ(target.fills[0].first, Rect(0, 0, 800, 600));
    EXPECT_EQ(target.fills[0].second, Color(0, 0, 0, 80));
    EXPECT_EQ(target.drawn.size(), 1u); // the background
    // Caption: (400 - 56) / 2 + 40 - 20 across; 20 + ascent 10 - padding 2 down.
    ASSERT_EQ(res.texts.size(), 1u);
    EXPECT_EQ(res.texts[0].text, "Caption");
    EXPECT_EQ(res.texts[0].x, 192);
    EXPECT_EQ(res.texts[0].y, 28);
    res.texts.clear();
    window.mDialogHeader.clear();
    window.Draw(&g);
    EXPECT_TRUE(res.texts.empty());
}

TEST_F(WindowBaseTest, AppearEffectScalesAboutTheScreenCentre)
{
    TestWindow window(res.Image("IMAGE_UI_WINDOW_SMALL"));
    window.Move(0, 0); // not centred: still scaled about the screen's centre
    EffectWindowAppear effect(&window);
    window.mLiveEffect = &effect;
    for (int i = 0; i < 10; ++i)
        effect.UpdateFraction(1.0f);
    RecordingTarget target;
    Graphics g(&target);
    effect.Draw(&g);
    const std::vector<Recording::Drawn> drawn = target.Of(res.Image("IMAGE_UI_WINDOW_SMALL"));
    ASSERT_EQ(drawn.size(), 1u);
    // Scale 0.85 about (400, 300): the window's corner (0, 0) moves to (60, 45).
    EXPECT_EQ(drawn[0].dest, Rect(60, 45, 340, 238));
    EXPECT_NEAR(drawn[0].color.mAlpha, 127, 1);
    for (int i = 0; i < 10; ++i)
        effect.UpdateFraction(1.0f);
    EXPECT_TRUE(effect.mDone);
    EXPECT_EQ(effect.mAlphaValue.mCurrent, 1.0f);
    window.mLiveEffect = nullptr;
}

namespace {
struct RubberProbe : EffectWindowAppearRubber {
    using EffectWindowAppearRubber::EffectWindowAppearRubber;
    using EffectWindowAppearRubber::ScaleX;
    using EffectWindowAppearRubber::ScaleY;
};
} // namespace

TEST_F(WindowBaseTest, RubberEffectOvershootsAndSettlesOnFullSize)
{
    TestWindow window(res.Image("IMAGE_UI_WINDOW_SMALL"));
    RubberProbe rubber(&window);
    EXPECT_EQ(rubber.ScaleX(), 0.0f);
    float widest = 0, widestAt = 0, tallest = 0, tallestAt = 0;
    for (int i = 1; i < 1000; ++i) {
        rubber.mScaleValue.mCurrent = float(i) / 1000.0f;
        if (rubber.ScaleX() > widest) {
            widest = rubber.ScaleX();
            widestAt = rubber.mScaleValue.mCurrent;
        }
        if (rubber.ScaleY() > tallest) {
            tallest = rubber.ScaleY();
            tallestAt = rubber.mScaleValue.mCurrent;
        }
    }
    EXPECT_NEAR(widest, 1.05f, 1e-4f);
    EXPECT_NEAR(widestAt, 0.835f, 0.002f);
    EXPECT_NEAR(tallest, 1.1f, 1e-4f);
    EXPECT_NEAR(tallestAt, 0.785f, 0.002f);
    // Just short of the end it meets full size; at rest it is exactly 1.
    rubber.mScaleValue.mCurrent = 0.9999999f;
    EXPECT_NEAR(rubber.ScaleX(), 1.0f, 1e-5f);
    EXPECT_NEAR(rubber.ScaleY(), 1.0f, 1e-5f);
    int frames = 0;
    while (!rubber.mDone && frames < 60) {
        rubber.UpdateFraction(1.0f);
        ++frames;
    }
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 51);
    EXPECT_EQ(rubber.ScaleX(), 1.0f);
    EXPECT_EQ(rubber.ScaleY(), 1.0f);
}

namespace {

// A window with the modal shade: cut around what the window covers, or drawn whole.
class ShadedWindow : public TestWindow {
public:
    bool wholeShade = false;
    using TestWindow::TestWindow;
    void Draw(Graphics* g) override
    {
        DrawModalShade(g, wholeShade ? nullptr : this);
        WindowBase::Draw(g);
    }
};

// A widget that draws a picture at its corner.
class PictureWidget : public Widget {
public:
    Image* picture = nullptr;
    void Draw(Graphics* g) override { g->DrawImage(picture, 0, 0); }
};

// An opaque picture of random colours.
std::unique_ptr<MemoryImage> RandomPicture(int width, int height, std::mt19937& random)
{
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> bits(size_t(width) * size_t(height));
    for (uint32_t& bit : bits)
        bit = 0xFF000000u | (random() & 0xFFFFFF);
    image->SetBits(bits.data(), width, height, true);
    return image;
}

} // namespace

// On the screen of a display, a window's picture covers what lies below it (the widget
// manager leaves that out, the modal shade is cut around it) only where drawing the picture
// replaces those pixels: drawn with the palette blend, it covers nothing. Either way the
// screen comes out as with everything drawn whole.
TEST_F(WindowBaseTest, APictureDrawnWithThePaletteBlendCoversNothing)
{
    DDImage* screenImage = GameDataSet::OpenScreen(app);
    ASSERT_NE(screenImage, nullptr);
    DDImage& screen = *screenImage;
    Manager().mImage = &screen;
    std::mt19937 random(60);
    auto scenery = RandomPicture(800, 600, random);
    auto paper = RandomPicture(300, 200, random);
    auto* below = Add(new PictureWidget());
    below->Resize(0, 0, 800, 600);
    below->picture = scenery.get();
    auto* window = Add(new ShadedWindow(paper.get()));

    for (const bool paletteBlend : {false, true}) {
        SCOPED_TRACE(paletteBlend ? "palette blend" : "copied");
        paper->SetPaletteBlend(paletteBlend);
        ModalFlags flags;
        Manager().GetModalFlags(flags);
        Manager().MarkAllDirty();
        Rect covered;
        EXPECT_EQ(Manager().FindCoverer(flags, covered), paletteBlend ? nullptr : window);
        std::vector<uint32_t> frames[2];
        for (const bool leaveOut : {false, true}) {
            Graphics g(&screen);
            g.SetColor(leaveOut ? Color(255, 0, 255) : Color(0, 0, 0));
            g.FillRect(0, 0, 800, 600);
            Manager().mLeaveOutCovered = leaveOut;
            window->wholeShade = !leaveOut;
            Manager().MarkAllDirty();
            EXPECT_TRUE(Manager().DrawScreen());
            int width = 0, height = 0;
            ASSERT_TRUE(app.CopyScreenPixels(frames[leaveOut], width, height));
        }
        Manager().mLeaveOutCovered = true;
        EXPECT_EQ(frames[0], frames[1]);
    }
    Manager().mImage = nullptr;
}
