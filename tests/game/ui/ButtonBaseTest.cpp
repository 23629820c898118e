/*
 * Checks ButtonBase, WindowButton and ButtonWithNail by driving mouse and frame events through the
 * UiTest manager and drawing each button into a recording target. AddButton gives a 160 x 50
 * button at (100, 100) with up and down images. Draw translates to the button's own position, so
 * the recorded images, alphas, angles, draw modes and destinations are in screen coordinates.
 * Played counts how often one sound id reached the app. Loops remove their button and move the
 * mouse away, so each case starts with the mouse outside every button.
 */
#include "game/ui/ButtonBase.h"
#include "game/ui/ButtonWithNail.h"
#include "game/ui/WindowButton.h"
#include "tests/game/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace Zorva;
using namespace UiTesting;

namespace {

class ButtonBaseTest : public UiTest {
protected:
    RecordingButtonListener listener;

    // SizeToImage must run before Move: it takes the size, 160 x 50 here, from the normal image
    // and leaves the position alone.
    ButtonBase* AddButton(int id = 7)
    {
        auto* button = Add(new ButtonBase(id, &listener));
        button->mButtonImage = res.Image("IMAGE_UI_BUTTON");
        button->mDownImage = res.Image("IMAGE_UI_BUTTON_DOWN");
        button->SizeToImage();
        button->Move(100, 100);
        return button;
    }
    // Draws the button alone and returns what reached the target.
    Recording Draw(ButtonBase* button)
    {
        RecordingTarget target;
        Graphics g(&target);
        g.Translate(button->mX, button->mY);
        button->Draw(&g);
        return target;
    }
    // Counts matches against the numeric id the resources give the named sound, so repeated plays
    // show up as a count.
    int Played(const std::string& id)
    {
        int count = 0;
        for (int number : app.played)
            count += number == UiResources::Sound(id);
        return count;
    }
};

} // namespace

TEST_F(ButtonBaseTest, ConstructionChangesTheFrameworkDefaults)
{
    ButtonBase* button = AddButton();
    EXPECT_EQ(button->mPressedOffsetX, 0);
    EXPECT_EQ(button->mPressedOffsetY, 1);
    EXPECT_EQ(button->mLabelOffsetY, -3);
    EXPECT_FALSE(button->mClips);
    EXPECT_NE(button->mFlagsMod.mAddFlags & WIDGETFLAGS_MARK_DIRTY, 0);
    EXPECT_EQ(button->mWidth, 160);
    EXPECT_EQ(button->mHeight, 50);

    // One cel of a sheet; without a normal image the size stays.
    res.Image("IMAGE_UI_BUTTON")->mCelCols = 4;
    // With four cel columns, the 160-pixel sheet gives a width of 40. With no normal image,
    // SizeToImage keeps both the size and the position.
    button->SizeToImage();
    EXPECT_EQ(button->mWidth, 40);
    res.Image("IMAGE_UI_BUTTON")->mCelCols = 1;
    button->mButtonImage = nullptr;
    button->SizeToImage();
    EXPECT_EQ(button->mWidth, 40);
    EXPECT_EQ(button->mX, 100);
}

TEST_F(ButtonBaseTest, HoverGlowFollowsTheMouseOnTheFrameClock)
{
    struct Case {
        int mode;
        bool glowImage;
        int alphaAway;  // -1: no glow drawn at all
        int alphaOver;
    };
    const Case cases[] = {
        {0, true, 50, 0},   // a dark veil that fades out under the mouse
        {1, true, 0, 50},   // an additive light that comes up under the mouse
        {2, true, -1, -1},  // other modes draw no glow
        {1, false, -1, -1}, // no glow picture, no glow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " glow image " << c.glowImage);
        ButtonBase* button = AddButton();
        Image* glow = res.Image("IMAGE_UI_BUTTON_MASK");
        button->mGlowImage = c.glowImage ? glow : nullptr;
        button->mGlowMode = c.mode;
        button->mGlowColor = Color(100, 100, 20, 255);

        // Returns -1 when the glow image is not drawn at all. Otherwise it checks that exactly one
        // glow was drawn, additively only in mode 1, and in the glow colour.
        auto glowAlpha = [&]() {
            const std::vector<Recording::Drawn> drawn = Draw(button).Of(glow);
            if (drawn.empty())
                return -1;
            EXPECT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].drawMode, c.mode == 1 ? 1 : 0);
            EXPECT_EQ(drawn[0].color.mRed, 100);
            return drawn[0].color.mAlpha;
        };
        // Nothing draws at alpha 0, which the target may or may not be asked for.
        auto expectAlpha = [&](int expected) {
            const int alpha = glowAlpha();
            // Any expected value of 0 or less accepts both a skipped draw (-1) and a draw at alpha
            // 0.
            if (expected <= 0)
                EXPECT_LE(alpha, 0);
            else
                EXPECT_NEAR(alpha, expected, 1);
        };
        expectAlpha(c.alphaAway);

        Manager().MouseMove(150, 120);
        ASSERT_TRUE(button->mIsOver);
        // Hover moves 0.05 a frame, so 10 frames reach 0.5 and 20 reach 1. Mode 0 then fades its
        // veil from 50 to 0, and mode 1 raises its light from 0 to 50.
        Frames(10);
        EXPECT_NEAR(button->mHoverValue.mCurrent, 0.5f, 1e-5f);
        Frames(10);
        EXPECT_EQ(button->mHoverValue.mCurrent, 1.0f) << "20 ticks to full hover";
        expectAlpha(c.alphaOver);

        Manager().MouseMove(700, 500);
        Frames(20);
        EXPECT_EQ(button->mHoverValue.mCurrent, 0.0f);
        expectAlpha(c.alphaAway);
        Manager().RemoveWidget(button);
    }
}

TEST_F(ButtonBaseTest, CrossFadeHoldsAShortPressUntilTheDownLookIsComplete)
{
    for (bool hold : {true, false}) {
        SCOPED_TRACE(hold ? "hold press" : "no hold");
        ButtonBase* button = AddButton();
        button->mCrossFade = true;
        button->mHoldPress = hold;
        Manager().MouseMove(150, 120);
        Manager().MouseDown(150, 120, 1);
        Frames(1); // sees the press: target 1
        Frames(1);
        EXPECT_NEAR(button->mPressValue.mCurrent, 0.05f, 1e-6f);
        Manager().MouseUp(150, 120, 1);
        Frames(1);
        if (hold) {
            EXPECT_EQ(button->mPressValue.mTarget, 1.0f);
            // The count starts at 3 for the three frames already run, the first of which only sets
            // the target. So 21 means 20 ticks of 0.05 from 0 to 1.
            int frames = 3;
            while (button->mPressValue.mCurrent != 1.0f && frames < 30) {
                Frames(1);
                ++frames;
            }
            EXPECT_EQ(frames, 21) << "a press value of 0.05 a tick reaches 1 after 20 ticks";
            // Having arrived, it turns back at once.
            EXPECT_EQ(button->mPressValue.mTarget, 0.0f);
            Frames(20);
            EXPECT_EQ(button->mPressValue.mCurrent, 0.0f);
        } else {
            // Without hold, the release sets the target to 0 at once. The 0.05 reached falls back
            // to 0 within the next three frames.
            EXPECT_EQ(button->mPressValue.mTarget, 0.0f);
            Frames(1);
            EXPECT_LT(button->mPressValue.mCurrent, 0.1f);
            Frames(2);
            EXPECT_EQ(button->mPressValue.mCurrent, 0.0f);
        }
        Manager().RemoveWidget(button);
    }
}

TEST_F(ButtonBaseTest, CrossFadeDrawsBothLooksWhileThePressValueMoves)
{
    ButtonBase* button = AddButton();
    Image* up = res.Image("IMAGE_UI_BUTTON");
    Image* down = res.Image("IMAGE_UI_BUTTON_DOWN");

    // Cross-fade off: the look switches at once.
    Manager().MouseMove(150, 120);
    Manager().MouseDown(150, 120, 1);
    // Without cross-fade, a press swaps the up image for the down one at once, with no frames run.
    Recording pressed = Draw(button);
    EXPECT_TRUE(pressed.Of(up).empty());
    ASSERT_EQ(pressed.Of(down).size(), 1u);
    Manager().MouseUp(150, 120, 1);

    button->mCrossFade = true;
    Manager().MouseDown(150, 120, 1);
    // One frame sees the press and ten more at 0.05 reach 0.5. The down image is drawn first, and
    // the up image over it at 255 × (1 − 0.5) ≈ 127.
    Frames(11); // the press value at 0.5
    Recording fading = Draw(button);
    ASSERT_EQ(fading.Of(down).size(), 1u);
    ASSERT_EQ(fading.Of(up).size(), 1u);
    // The down look below, the up look over it at 1 - press.
    EXPECT_NEAR(fading.Of(up)[0].color.mAlpha, 127, 1);
    EXPECT_EQ(fading.drawn.front().image, down);
    Manager().MouseUp(150, 120, 1);
}

TEST_F(ButtonBaseTest, InvertedFlagSwapsTheLooks)
{
    ButtonBase* button = AddButton();
    button->mInverted = true;
    // With the flag set, the button draws its down image when not pressed and its up image when
    // pressed.
    EXPECT_EQ(Draw(button).Of(res.Image("IMAGE_UI_BUTTON_DOWN")).size(), 1u);
    Manager().MouseMove(150, 120);
    Manager().MouseDown(150, 120, 1);
    Recording pressed = Draw(button);
    EXPECT_TRUE(pressed.Of(res.Image("IMAGE_UI_BUTTON_DOWN")).empty());
    EXPECT_EQ(pressed.Of(res.Image("IMAGE_UI_BUTTON")).size(), 1u);
    Manager().MouseUp(150, 120, 1);
}

TEST_F(ButtonBaseTest, HitMaskCountsOnlyPixelsAboveAlpha20InsideBothRectangles)
{
    ButtonBase* button = AddButton();
    DDImage mask(nullptr);
    mask.Create(100, 40); // smaller than the button (160 x 50)
    uint32_t* bits = mask.GetBits();
    std::fill_n(bits, 100 * 40, 0xFF000000u);
    // Alpha 20 is not enough and 21 is (0x15 is 21, at the far corner). Points are relative to the
    // button, and anything outside either the 100 x 40 mask or the 160 x 50 button misses.
    bits[10 * 100 + 10] = 20u << 24;
    bits[10 * 100 + 11] = 21u << 24;
    bits[39 * 100 + 99] = 0x15000000u;
    mask.BitsChanged();
    button->SetHitMask(&mask);
    ASSERT_EQ(button->mHitMask, &mask);

    struct Case {
        int x, y;
        bool hit;
    };
    const Case cases[] = {
        {10, 10, false}, {11, 10, true}, {0, 0, true},      {-1, 0, false},   {0, -1, false},
        {99, 39, true},  {100, 0, false}, {0, 40, false},   {150, 45, false}, {160, 0, false},
        {0, 50, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(button->HitTestPoint(c.x, c.y), c.hit) << c.x << ", " << c.y;

    // Hit testing through the manager reaches the same answer.
    Manager().MouseMove(100 + 10, 100 + 10);
    EXPECT_FALSE(button->mIsOver);
    Manager().MouseMove(100 + 11, 100 + 10);
    EXPECT_TRUE(button->mIsOver);
    Manager().MouseMove(700, 500);

    // Only a DDImage serves as a mask: without one the whole rectangle is hit.
    MemoryImage plain;
    plain.Create(10, 10);
    // A plain MemoryImage is refused, mHitMask becomes null, and the whole rectangle is hit again,
    // including (150, 45), which the mask missed.
    button->SetHitMask(&plain);
    EXPECT_EQ(button->mHitMask, nullptr);
    EXPECT_TRUE(button->HitTestPoint(150, 45));
}

TEST_F(ButtonBaseTest, EnterAndPressSoundsPlayOnceForEveryMouseButton)
{
    ButtonBase* plain = AddButton(1);
    auto* window = Add(new WindowButton(2, &listener));
    window->Move(100, 300);
    // The WindowButton at y 300 and the nail at x 400 do not overlap the plain button at (100,
    // 100), so each case's mouse reaches only its own button.
    auto* nail = Add(new ButtonWithNail(3, &listener, 10, 0, 0.1f, 70, 0, nullptr));
    nail->mButtonImage = res.Image("IMAGE_UI_BUTTON");
    nail->SizeToImage();
    nail->Move(400, 100);

    struct Case {
        ButtonBase* button;
        const char* enter;
        const char* down;
    };
    const Case cases[] = {
        {plain, "SOUND_BUTTON_ENTER", "SOUND_BUTTON_DOWN"},
        {window, "SOUND_BUTTON_ENTER", "SOUND_BUTTON_DOWN"},
        {nail, "SOUND_BUTTON_WOOD_ENTER", "SOUND_BUTTON_WOOD_DOWN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->mId);
        app.played.clear();
        listener.calls.clear();
        const int x = c.button->mX + 5;
        const int y = c.button->mY + 5;
        Manager().MouseMove(x, y);
        Manager().MouseMove(x + 1, y + 1); // moving within the button enters nothing
        // Entering plays the enter sound once, and the second move inside the button plays nothing
        // more. The left (1) and right (-1) presses each play the down sound, and the nail button
        // uses the wood sounds.
        EXPECT_EQ(app.played, std::vector<int>({UiResources::Sound(c.enter)}));
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
        Manager().MouseDown(x, y, -1); // right button
        Manager().MouseUp(x, y, -1);
        EXPECT_EQ(Played(c.down), 2);
        EXPECT_EQ(Played(c.enter), 1);
        const std::string id = std::to_string(c.button->mId);
        ASSERT_GE(listener.calls.size(), 3u);
        EXPECT_EQ(listener.calls[0], "enter " + id);
        EXPECT_EQ(listener.calls[1], "press " + id + " 1");
        EXPECT_EQ(listener.calls[2], "release " + id);
        // Leaving the button lets the next case's button be entered afresh.
        Manager().MouseMove(790, 590);
    }
}

TEST_F(ButtonBaseTest, LabelWithoutFontGetsTheFallbackFace)
{
    std::vector<FixedFont::DrawnText> drawn;
    // The scope records every font request and every drawn string, so a button without a label
    // must request no font at all.
    WidgetTesting::FixedFontFactoryScope fonts(&drawn);
    ButtonBase* silent = AddButton(1);
    Draw(silent);
    EXPECT_TRUE(fonts.mRequests.empty());

    ButtonBase* labelled = AddButton(2);
    labelled->mLabel = "Go";
    Draw(labelled);
    ASSERT_EQ(fonts.mRequests.size(), 1u);
    EXPECT_EQ(fonts.mRequests[0].face, "Arial Unicode MS");
    EXPECT_EQ(fonts.mRequests[0].points, 10);
    // Centred: (160 - 16) / 2; baseline (50 - 10 / 6 + 10 - 1) / 2 - 3, plus the position.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 100 + 72);
    EXPECT_EQ(drawn[0].y, 100 + 29 - 3);
}

TEST_F(ButtonBaseTest, OpacityFadesTheWholeButton)
{
    ButtonBase* button = AddButton();
    // Half opacity brings both the button image and the overlay to about 127. The overlay is drawn
    // after everything else.
    button->mOpacity = 0.5f;
    button->mOverlayImage = res.Image("IMAGE_UI_ICON_TIMED");
    Recording target = Draw(button);
    ASSERT_EQ(target.Of(res.Image("IMAGE_UI_BUTTON")).size(), 1u);
    EXPECT_NEAR(target.Of(res.Image("IMAGE_UI_BUTTON"))[0].color.mAlpha, 127, 1);
    ASSERT_EQ(target.Of(res.Image("IMAGE_UI_ICON_TIMED")).size(), 1u);
    EXPECT_NEAR(target.Of(res.Image("IMAGE_UI_ICON_TIMED"))[0].color.mAlpha, 127, 1);
    EXPECT_EQ(target.drawn.back().image, res.Image("IMAGE_UI_ICON_TIMED")); // drawn last
}

TEST_F(ButtonBaseTest, NailButtonSwingsItsBoardButNotItsNail)
{
    Image* board = res.Image("IMAGE_UI_BUTTON");
    Image* nailImage = res.Image("IMAGE_UI_ICON_RELAXED");
    Image* label = res.Image("IMAGE_UI_ICON_TIMED");
    // The board, its glow and the label turn by the 0.2 passed in when pressed. The nail stays
    // unturned at the button's (200, 200) plus the 70 and -10 passed in, giving (270, 190), and it
    // is drawn last.
    auto* nail = Add(new ButtonWithNail(3, &listener, 80, 4, 0.2f, 70, -10, nailImage));
    nail->mButtonImage = board;
    nail->mGlowImage = board;
    nail->mGlowMode = 1;
    nail->mOverlayImage = label;
    nail->SizeToImage();
    nail->Move(200, 200);

    Recording up = Draw(nail);
    ASSERT_EQ(up.Of(board).size(), 2u); // the board, and its glow at nothing with the mouse away
    EXPECT_EQ(up.Of(board)[0].angle, 0.0);
    EXPECT_EQ(up.Of(board)[1].color.mAlpha, 0);
    ASSERT_EQ(up.Of(nailImage).size(), 1u);
    EXPECT_EQ(up.Of(nailImage)[0].dest.mX, 270);
    EXPECT_EQ(up.Of(nailImage)[0].dest.mY, 190);

    Manager().MouseMove(250, 220);
    // Twenty frames bring hover to full before the press, so the glow drawn while pressed is the
    // additive mode-1 one.
    Frames(20);
    Manager().MouseDown(250, 220, 1);
    Recording down = Draw(nail);
    ASSERT_EQ(down.Of(board).size(), 2u); // the board and its glow, both turned
    EXPECT_FLOAT_EQ(float(down.Of(board)[0].angle), 0.2f);
    EXPECT_EQ(down.Of(board)[1].drawMode, 1);
    ASSERT_EQ(down.Of(label).size(), 1u);
    EXPECT_FLOAT_EQ(float(down.Of(label)[0].angle), 0.2f);
    EXPECT_EQ(down.Of(label)[0].color.mAlpha, 255); // the label keeps its full strength
    ASSERT_EQ(down.Of(nailImage).size(), 1u);
    EXPECT_EQ(down.Of(nailImage)[0].angle, 0.0);
    EXPECT_EQ(down.Of(nailImage)[0].dest.mX, 270);
    EXPECT_EQ(down.drawn.back().image, nailImage);
    Manager().MouseUp(250, 220, 1);
    // After the release the board is drawn unturned again.
    EXPECT_EQ(Draw(nail).Of(board)[0].angle, 0.0);
}

TEST_F(ButtonBaseTest, WindowButtonHasTheStandardLook)
{
    // The constructor alone, with no SizeToImage call, gives the standard images, the additive
    // glow in its colour, a font, white text colours, the 160 x 50 size and no hit mask.
    auto* button = Add(new WindowButton(4, &listener));
    EXPECT_EQ(button->mButtonImage, res.Image("IMAGE_UI_BUTTON"));
    EXPECT_EQ(button->mDownImage, res.Image("IMAGE_UI_BUTTON_DOWN"));
    EXPECT_EQ(button->mGlowImage, res.Image("IMAGE_UI_BUTTON_MASK"));
    EXPECT_EQ(button->mGlowMode, 1);
    EXPECT_EQ(button->mGlowColor, Color(100, 100, 20, 255));
    EXPECT_NE(button->mFont, nullptr);
    EXPECT_EQ(button->GetColor(0), Color(255, 255, 255, 255));
    EXPECT_EQ(button->GetColor(1), Color(255, 255, 255, 255));
    EXPECT_EQ(button->mWidth, 160);
    EXPECT_EQ(button->mHeight, 50);
    EXPECT_EQ(button->mHitMask, nullptr);
}
