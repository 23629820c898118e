/*
 * Drives button and checkbox widgets through a widget manager with scripted mouse moves, presses
 * and frame updates, and draws them into a recording image so the exact fill, line, blit and text
 * calls can be compared. ButtonScene puts the button beside a second widget, so a move to x 120
 * leaves the button and lands on something else. DrawCalls renders one widget alone into a fresh
 * target. Listener events come back as strings from ListenerLog::Take, and each Take returns only
 * what happened since the last one, so tests drain it between phases.
 */
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/graphics/RecordingImage.h"
#include "tests/framework/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace Zorva;
using WidgetTesting::FixedFont;
using WidgetTesting::ListenerLog;
using WidgetTesting::SizedImage;

namespace {

// A button of 50 x 20 at (10, 10) on a 200 x 200 screen, with a second widget beside it.
struct ButtonScene {
    WidgetManager manager{nullptr};
    ListenerLog listener;
    // Id 7 is echoed in every listener event, e.g. "press 7 1" for a press with click count 1.
    ButtonWidget button{7, &listener};
    // Spans x 100 to 150, so dragging to (120, 15) moves the mouse from the button onto this
    // widget.
    Widget other;

    ButtonScene()
    {
        // Both rects cover the whole 200 x 200 screen, so every point the tests use lies on it.
        manager.SetScreenRects(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        button.Resize(10, 10, 50, 20);
        other.Resize(100, 10, 50, 20);
        manager.AddWidget(&button);
        manager.AddWidget(&other);
    }
    // The destructor body runs before any member is destroyed, so the manager drops its pointers
    // to both widgets while they are still alive.
    ~ButtonScene() { manager.RemoveAllWidgets(false, false); }
};

// Draws the widget alone into a recording image and returns the calls.
std::vector<std::string> DrawCalls(Widget& widget)
{
    // A new target for each call, so the returned list holds only this one draw.
    GraphicsTesting::RecordingImage target(200, 200);
    Graphics g(&target);
    widget.Draw(&g);
    return target.Take();
}

} // namespace

// A press followed by a drag off the button and a release elsewhere must not report a release,
// while returning over the button before letting go must.
TEST(ButtonWidgetTest, ReleaseOutsideIsNoClick)
{
    ButtonScene scene;
    // The move reports "enter 7" and "move 7 10,5": the move position is local to the button at
    // (10, 10).
    scene.manager.MouseMove(20, 15);
    scene.manager.MouseDown(20, 15, 1);
    EXPECT_TRUE(scene.button.IsPressed());
    EXPECT_TRUE(scene.button.mDirty);
    // Cleared by hand so the check after the release proves that leaving or releasing marks the
    // button dirty again.
    scene.button.mDirty = false;
    scene.manager.MouseMove(120, 15); // dragged off
    EXPECT_FALSE(scene.button.IsPressed());
    // A second move to the same point adds no event: the log below holds a single "leave 7".
    scene.manager.MouseMove(120, 15);
    scene.manager.MouseUp(120, 15, 1);
    EXPECT_TRUE(scene.button.mDirty);
    // No "release 7": the release happened off the button.
    EXPECT_EQ(scene.listener.Take(),
              (std::vector<std::string>{"enter 7", "move 7 10,5", "press 7 1", "leave 7"}));

    // Back over it before the release: a click.
    scene.manager.MouseMove(20, 15);
    // The click count is passed through, giving "press 7 2".
    scene.manager.MouseDown(20, 15, 2);
    scene.manager.MouseMove(125, 15);
    scene.manager.MouseMove(21, 15);
    // The button was re-entered while still held, so this release over it is reported as "release
    // 7".
    scene.manager.MouseUp(21, 15, 1);
    EXPECT_EQ(scene.listener.Take(), (std::vector<std::string>{"enter 7", "move 7 10,5", "press 7 2", "leave 7",
                                                                "enter 7", "release 7"}));
}

TEST(ButtonWidgetTest, ReleaseWhileTheApplicationIsInactiveIsNoClick)
{
    ButtonScene scene;
    scene.manager.MouseMove(20, 15);
    scene.manager.MouseDown(20, 15, 1);
    // With the manager's focus flag cleared between press and release, the release produces no
    // event.
    scene.manager.mHasFocus = false;
    scene.manager.MouseUp(20, 15, 1);
    EXPECT_EQ(scene.listener.Take(), (std::vector<std::string>{"enter 7", "move 7 10,5", "press 7 1"}));
}

TEST(ButtonWidgetTest, HeldEveryTickWhileDownAndOver)
{
    ButtonScene scene;
    scene.manager.MouseMove(20, 15);
    scene.manager.MouseDown(20, 15, 1);
    // Drains the enter, move and press events so only the ticks' events remain.
    scene.listener.Take();
    scene.manager.UpdateFrame();
    scene.manager.UpdateFrame();
    scene.manager.MouseMove(120, 15);
    // Off the button, this tick adds no "held": the log ends with the leave from the move.
    scene.manager.UpdateFrame();
    EXPECT_EQ(scene.listener.Take(), (std::vector<std::string>{"held 7", "held 7", "leave 7"}));
    // Lets go off the button so the scene ends with the mouse up.
    scene.manager.MouseUp(120, 15, 1);
}

// The over image's alpha rises by the fade-in speed each tick while hovered and falls by the
// fade-out speed each tick after leaving; a zero speed means no fade in that direction.
TEST(ButtonWidgetTest, HoverFadeTimings)
{
    struct Case {
        double fadeIn, fadeOut;
        int ticksToFull;    // after entering; 0: alpha stays 0 while hovered
        double alphaOnLeave;
        int ticksToNone;    // after leaving
    };
    // With fade-out 0 the alpha drops to 0 at the moment of leaving; with fade-in 0 it stays 0
    // while hovered, yet jumps to 1.0 on leaving when a fade-out speed is set, then falls over 16
    // ticks.
    const Case cases[] = {
        {0.125, 0.0625, 8, 1.0, 16},
        {0.125, 0.0, 8, 0.0, 0},
        {0.0, 0.0625, 0, 1.0, 16},
        {0.0, 0.0, 0, 0.0, 0},
    };
    for (const Case& c : cases) {
        ButtonScene scene;
        // The button gets an over image of its own size before the alpha is watched.
        SizedImage over(50, 20);
        scene.button.mOverImage = &over;
        scene.button.mFadeInSpeed = c.fadeIn;
        scene.button.mFadeOutSpeed = c.fadeOut;
        scene.manager.MouseMove(20, 15);
        for (int tick = 1; tick <= 20; ++tick) {
            scene.manager.UpdateFrame();
            // E.g. at 0.125 tick 3 expects 0.375, and from tick 8 on 1.0. Exact equality holds
            // because these speeds are powers of two.
            const double expected = c.ticksToFull == 0 ? 0.0 : std::min(1.0, tick * c.fadeIn);
            ASSERT_EQ(scene.button.mOverAlpha, expected) << "in " << c.fadeIn << " tick " << tick;
        }
        scene.manager.MouseMove(120, 15);
        EXPECT_EQ(scene.button.mOverAlpha, c.alphaOnLeave);
        for (int tick = 1; tick <= 20; ++tick) {
            scene.manager.UpdateFrame();
            // At 0.0625 the alpha reaches 0 at tick 16 and is held there by the max.
            const double expected = c.ticksToNone == 0 ? 0.0 : std::max(0.0, 1.0 - tick * c.fadeOut);
            ASSERT_EQ(scene.button.mOverAlpha, expected) << "out " << c.fadeOut << " tick " << tick;
        }
    }
}

// Checks the drawn bevel: light top and left edges when released, dark ones when pressed, and the
// inverted flag swapping the two looks.
TEST(ButtonWidgetTest, BevelLooksAndInversion)
{
    std::vector<FixedFont::DrawnText> texts;
    ListenerLog listener;
    ButtonWidget button(1, &listener);
    button.Resize(0, 0, 100, 30);
    button.mLabel = "OK";
    button.SetFont(std::make_unique<FixedFont>(&texts).get());
    // Colour 0 is the label's colour at rest (0xFF010101 below) and colour 1 its colour while held
    // over the button (0xFF020202).
    button.SetColor(0, Color(1, 1, 1));
    button.SetColor(1, Color(2, 2, 2));

    // Face fill, white top and left lines, black bottom and right lines, then a grey inner shadow
    // along the bottom and right.
    const std::vector<std::string> released = {
        "FillRect (0,0,100,30) ffd4d4d4 m0", "FillRect (0,0,99,1) ffffffff m0", "FillRect (0,0,1,29) ffffffff m0",
        "FillRect (0,29,100,1) ff000000 m0", "FillRect (99,0,1,30) ff000000 m0",
        "FillRect (1,28,98,1) ff848484 m0",  "FillRect (98,1,1,28) ff848484 m0",
    };
    // The same face with black and white swapped and the grey inner line moved to the top and
    // left.
    const std::vector<std::string> pressed = {
        "FillRect (0,0,100,30) ffd4d4d4 m0", "FillRect (0,0,99,1) ff000000 m0", "FillRect (0,0,1,29) ff000000 m0",
        "FillRect (0,29,100,1) ffffffff m0", "FillRect (99,0,1,30) ffffffff m0",
        "FillRect (1,1,97,1) ff848484 m0",   "FillRect (1,1,1,27) ff848484 m0",
    };
    EXPECT_EQ(DrawCalls(button), released);
    // Label: (100 - 16) / 2 = 42; baseline (10 + 30 - 10 / 6 - 1) / 2 = 19.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].x, 42);
    EXPECT_EQ(texts[0].y, 19);
    EXPECT_EQ(texts[0].color, 0xFF010101u);

    button.mInverted = true;
    EXPECT_EQ(DrawCalls(button), pressed);
    // The label moves by one pixel right and down in the pressed look, 42 to 43 and 19 to 20.
    EXPECT_EQ(texts[1].x, 43); // the pressed offset
    EXPECT_EQ(texts[1].y, 20);

    // Really pressed while inverted: the released look.
    button.mIsDown = button.mIsOver = true;
    // Inverted and really held: the two inversions cancel into the released look.
    EXPECT_EQ(DrawCalls(button), released);
    EXPECT_EQ(texts[2].color, 0xFF020202u);
    button.mInverted = false;
    EXPECT_EQ(DrawCalls(button), pressed);

    button.mNoFrame = true;
    // Without the frame no rectangles are drawn, but the label still is: this is the fifth text.
    EXPECT_TRUE(DrawCalls(button).empty());
    EXPECT_EQ(texts.size(), 5u);
    button.mNoDraw = true;
    DrawCalls(button);
    // With mNoDraw nothing is drawn at all, not even the label, so the count stays 5.
    EXPECT_EQ(texts.size(), 5u);
}

// One whole image is blitted at (0, 0) at rest and at (1, 1) when pressed or inverted; with cel
// rects set, the normal, over and down cels are cut from one strip.
TEST(ButtonWidgetTest, ImageStates)
{
    ListenerLog listener;
    ButtonWidget button(1, &listener);
    button.Resize(0, 0, 40, 20);
    SizedImage normal(40, 20);
    button.mButtonImage = &normal;
    const std::string whole = "(0,0,40,20) ffffffff m0";
    EXPECT_EQ(DrawCalls(button), (std::vector<std::string>{"Blit 0,0 " + whole}));
    button.mIsDown = button.mIsOver = true;
    EXPECT_EQ(DrawCalls(button), (std::vector<std::string>{"Blit 1,1 " + whole}));
    button.mIsDown = button.mIsOver = false;
    button.mInverted = true;
    EXPECT_EQ(DrawCalls(button), (std::vector<std::string>{"Blit 1,1 " + whole}));
    button.mInverted = false;

    // Cels of one image: the over cel fades in over the normal cel.
    SizedImage strip(120, 20);
    // The strip holds three 40 x 20 cels side by side, named by the three rects below.
    button.mButtonImage = &strip;
    button.mNormalRect = Rect(0, 0, 40, 20);
    button.mOverRect = Rect(40, 0, 40, 20);
    button.mDownRect = Rect(80, 0, 40, 20);
    button.mOverAlpha = 0.5;
    // At alpha 0.5 the normal cel is drawn first and the over cel on top with alpha 0x7f.
    EXPECT_EQ(DrawCalls(button), (std::vector<std::string>{"Blit 0,0 (0,0,40,20) ffffffff m0",
                                                            "Blit 0,0 (40,0,40,20) 7fffffff m0"}));
    button.mOverAlpha = 1.0;
    // At full alpha the over cel alone is drawn, since it would hide the normal cel.
    EXPECT_EQ(DrawCalls(button), (std::vector<std::string>{"Blit 0,0 (40,0,40,20) ffffffff m0"}));
    button.mOverAlpha = 0.0;
    button.mIsOver = true;
    // Hovered with alpha 0 still shows the over cel at full strength: hovering overrides the fade.
    EXPECT_EQ(DrawCalls(button), (std::vector<std::string>{"Blit 0,0 (40,0,40,20) ffffffff m0"}));
    button.mIsDown = true;
    // Held and hovered switches to the down cel, without the one-pixel shift of the single image.
    EXPECT_EQ(DrawCalls(button), (std::vector<std::string>{"Blit 0,0 (80,0,40,20) ffffffff m0"}));
    button.mIsDown = button.mIsOver = false;
    SizedImage disabled(40, 20);
    button.mDisabledImage = &disabled;
    button.mDisabled = true;
    EXPECT_EQ(DrawCalls(button), (std::vector<std::string>{"Blit 0,0 (0,0,40,20) ffffffff m0"}));
}

// No font is asked for until a label has to be drawn; the plain button and the framed dialog
// button each ask once, with their own size and character set.
TEST(ButtonWidgetTest, DefaultFontsAreMadeOnFirstDrawWithALabel)
{
    WidgetTesting::FixedFontFactoryScope fonts;
    ListenerLog listener;
    ButtonWidget plain(1, &listener);
    DrawCalls(plain);
    EXPECT_TRUE(fonts.mRequests.empty()); // no label, no font
    plain.mLabel = "Go";
    DrawCalls(plain);
    // Two draws with the label make one request: the font is kept after the first.
    DrawCalls(plain);
    SizedImage frame(30, 30);
    // A DialogButton asks separately, for 12 points and character set 1.
    DialogButton framed(&frame, 2, &listener);
    framed.mLabel = "Go";
    DrawCalls(framed);
    ASSERT_EQ(fonts.mRequests.size(), 2u);
    EXPECT_EQ(fonts.mRequests[0].face, "Arial Unicode MS");
    EXPECT_EQ(fonts.mRequests[0].points, 10);
    EXPECT_EQ(fonts.mRequests[0].charSet, 0);
    EXPECT_EQ(fonts.mRequests[1].points, 12);
    EXPECT_EQ(fonts.mRequests[1].charSet, 1);
}

// The framed dialog button draws its frame and label one pixel further right and down while held,
// through the graphics translation, and wants the hand cursor.
TEST(ButtonWidgetTest, FrameButtonShiftsEverythingWhilePressed)
{
    std::vector<FixedFont::DrawnText> texts;
    ListenerLog listener;
    SizedImage frame(30, 30);
    DialogButton button(&frame, 1000, &listener);
    EXPECT_TRUE(button.mWantsHandCursor);
    button.Resize(0, 0, 100, 30);
    button.mLabel = "OK";
    button.SetFont(std::make_unique<FixedFont>(&texts).get());
    GraphicsTesting::RecordingImage target(200, 200);
    Graphics g(&target);
    button.Draw(&g);
    button.mIsDown = button.mIsOver = true;
    button.Draw(&g);
    EXPECT_EQ(g.mTranslateX, 0.0f); // shifted back afterwards
    ASSERT_EQ(texts.size(), 2u);
    // (100 - 16) / 2 = 42; (30 - 10 / 6 - 2 + 10 - 1) / 2 = 18.
    EXPECT_EQ(texts[0].x, 42);
    EXPECT_EQ(texts[0].y, 18);
    // With no colour set the framed button's label is white.
    EXPECT_EQ(texts[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(texts[1].x, 43);
    EXPECT_EQ(texts[1].y, 19);
}

// Any button number, even -1, toggles the box on the press, with or without a listener; SetChecked
// as called here adds no event.
TEST(CheckboxTest, AnyButtonToggles)
{
    WidgetManager manager(nullptr);
    ListenerLog listener;
    Checkbox box(nullptr, nullptr, 4, &listener);
    box.Resize(0, 0, 16, 16);
    manager.AddWidget(&box);
    manager.MouseDown(5, 5, 1);
    manager.MouseUp(5, 5, 1);
    manager.MouseDown(5, 5, -1);
    manager.MouseUp(5, 5, -1);
    manager.MouseDown(5, 5, 3);
    manager.MouseUp(5, 5, 3);
    // Three toggles from unchecked leave it checked.
    EXPECT_TRUE(box.IsChecked());
    // The event list below still has three entries, so this call reported nothing.
    box.SetChecked(false, false);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"checkbox 4 on", "checkbox 4 off", "checkbox 4 on"}));
    box.mListener = nullptr;
    manager.MouseDown(5, 5, 1);
    // A press alone toggles the box from unchecked to checked, and a null listener does not stop
    // it.
    EXPECT_TRUE(box.IsChecked());
    manager.RemoveWidget(&box);
}

// Without images the box is a white frame with a dark fill and, when checked, a yellow cross; with
// images both looks are needed before any image is drawn.
TEST(CheckboxTest, Looks)
{
    ListenerLog listener;
    Checkbox box(nullptr, nullptr, 4, &listener);
    box.Resize(0, 0, 16, 12);
    EXPECT_EQ(DrawCalls(box), (std::vector<std::string>{"FillRect (0,0,16,12) ffffffff m0",
                                                         "FillRect (1,1,14,10) ff505050 m0"}));
    box.mChecked = true;
    EXPECT_EQ(DrawCalls(box), (std::vector<std::string>{"FillRect (0,0,16,12) ffffffff m0",
                                                         "FillRect (1,1,14,10) ff505050 m0",
                                                         "DrawLine 1,1 14,10 ffffff00 m0",
                                                         "DrawLine 15,1 1,10 ffffff00 m0"}));
    SizedImage off(16, 12), on(16, 12);
    box.mUncheckedImage = &off;
    // Only the unchecked image is set, so nothing is drawn at all.
    EXPECT_TRUE(DrawCalls(box).empty()); // one image only: nothing
    box.mCheckedImage = &on;
    EXPECT_EQ(DrawCalls(box), (std::vector<std::string>{"Blit 0,0 (0,0,16,12) ffffffff m0"}));
    SizedImage strip(32, 12);
    box.mUncheckedImage = &strip;
    box.mUncheckedRect = Rect(0, 0, 16, 12);
    box.mCheckedRect = Rect(16, 0, 16, 12);
    // With cel rects set, the blit uses the checked rect.
    EXPECT_EQ(DrawCalls(box), (std::vector<std::string>{"Blit 0,0 (16,0,16,12) ffffffff m0"}));
}
