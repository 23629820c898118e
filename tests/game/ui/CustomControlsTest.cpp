/*
 * Tests the checkbox, edit field and slider by adding each to the fixture's widget manager,
 * driving them with mouse and key events through Manager(), and checking their fields and what one
 * shared Listeners object records. That one object serves all three listener interfaces. Each
 * control gets it with an id, so the recorded ids show which control made the call. Drawing is
 * checked through a RecordingTarget behind a Graphics.
 */
#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/SliderListener.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/EditCustom.h"
#include "game/ui/SliderCustom.h"
#include "tests/game/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace Zorva;
using namespace UiTesting;

namespace {

// Checkbox and slider calls are stored in order as (id, value) pairs, so a test can compare the
// whole call sequence at once. AcceptChar turns down only the character held in refused.
struct Listeners : CheckboxListener, SliderListener, EditListener {
    std::vector<std::pair<int, bool>> checks;
    std::vector<std::pair<int, double>> slides;
    char refused = 0; // a character the listener does not take
    void OnCheckboxChanged(int id, bool checked) override { checks.push_back({id, checked}); }
    void OnSliderChanged(int id, double value) override { slides.push_back({id, value}); }
    bool AcceptChar(int, char character) override { return character != refused; }
};

class CustomControlsTest : public UiTest {
protected:
    // gtest builds a fresh fixture for each test, so recorded calls never carry over from one test
    // to the next.
    Listeners listeners;
};

} // namespace

TEST_F(CustomControlsTest, CheckboxIsOneCelOfItsCheckedPictureAndToggles)
{
    auto* box = Add(new CheckboxCustom(3, &listeners));
    EXPECT_EQ(box->mUncheckedImage, res.Image("IMAGE_UI_CHECKBOX"));
    EXPECT_EQ(box->mCheckedImage, res.Image("IMAGE_UI_CHECKBOX_CHECKED"));
    EXPECT_EQ(box->mWidth, 32); // one of two cels of 64 x 32
    EXPECT_EQ(box->mHeight, 32);
    EXPECT_FALSE(box->mClips);
    EXPECT_FALSE(box->mWantsHandCursor);
    // The box moved to (10, 10) spans 10 to 41 both ways, so the click at (20, 20) lands inside
    // it.
    box->Move(10, 10);
    Manager().MouseMove(20, 20);
    Manager().MouseDown(20, 20, 1);
    Manager().MouseUp(20, 20, 1);
    EXPECT_TRUE(box->mChecked);
    // One click toggles the box once and gives exactly one call, carrying the constructor's id 3
    // and the new state.
    EXPECT_EQ(listeners.checks, (std::vector<std::pair<int, bool>>{{3, true}}));
}

TEST_F(CustomControlsTest, EditFieldTypesCapitalsUpToTwentyFiveCharacters)
{
    auto* edit = Add(new EditCustom(4, &listeners));
    EXPECT_EQ(edit->mBackgroundImage, res.Image("IMAGE_UI_PROFILE_SLOT"));
    EXPECT_EQ(edit->mWidth, 300);
    EXPECT_EQ(edit->mHeight, 40);
    EXPECT_EQ(edit->mMaxChars, 25);
    EXPECT_EQ(edit->GetColor(2), Color(242, 255, 133, 255));
    EXPECT_EQ(edit->GetColor(0).mAlpha, 0);
    Manager().SetFocus(edit);

    for (char c : std::string("abc"))
        Manager().KeyChar(c);
    // Lower-case input is stored upper-cased.
    EXPECT_EQ(edit->mText, "ABC");

    // Outside the font (no glyph for "~") or refused by the listener (after upper-casing).
    listeners.refused = 'Q';
    Manager().KeyChar('~');
    Manager().KeyChar('q');
    Manager().KeyChar('1');
    Manager().KeyChar(' ');
    Manager().KeyChar('z');
    // Traced: '~' is dropped and 'q' becomes 'Q', which the listener refuses; '1', ' ' and 'z' (as
    // 'Z') are kept, and the cursor ends after the sixth character.
    EXPECT_EQ(edit->mText, "ABC1 Z");
    EXPECT_EQ(edit->mCursor, 6);

    for (int i = 0; i < 30; ++i)
        Manager().KeyChar('x');
    // 25 - 6 = 19 of the 30 'x' fit; the rest are dropped and the earlier text is left unchanged.
    EXPECT_EQ(edit->mText.size(), 25u);
    EXPECT_EQ(edit->mText, "ABC1 Z" + std::string(19, 'X'));
}

TEST_F(CustomControlsTest, EditFieldDrawsItsTextTwelvePixelsIn)
{
    auto* edit = Add(new EditCustom(4, &listeners));
    edit->SetText("ANNA");
    RecordingTarget target;
    Graphics g(&target);
    // Cleared just before Draw, so texts[0] is the edit's own text and not one left from earlier
    // drawing.
    res.texts.clear();
    edit->Draw(&g);
    ASSERT_FALSE(target.drawn.empty());
    EXPECT_EQ(target.drawn[0].image, res.Image("IMAGE_UI_PROFILE_SLOT"));
    EXPECT_EQ(target.drawn[0].dest.mX, 0);
    ASSERT_FALSE(res.texts.empty());
    EXPECT_EQ(res.texts[0].text, "ANNA");
    EXPECT_EQ(res.texts[0].x, 12);
}

TEST_F(CustomControlsTest, SliderJumpsOnThePressAndReportsOnTheRelease)
{
    auto* slider = Add(new SliderCustom(5, &listeners));
    EXPECT_EQ(slider->mWidth, 200);
    EXPECT_EQ(slider->mHeight, 20);
    EXPECT_FALSE(slider->mClips);
    slider->Move(100, 100);
    slider->SetValue(0.5); // thumb from 90 to 110

    // The thumb is drawn at (200 - 20) x 0.5 across, centred down.
    RecordingTarget target;
    Graphics g(&target);
    g.Translate(100, 100);
    slider->Draw(&g);
    ASSERT_EQ(target.Of(res.Image("IMAGE_UI_SLIDER_THUMB")).size(), 1u);
    // (200 - 20) x 0.5 = 90 across, plus the translation of 100, gives 190; 95 is 5 above the
    // slider's top at 100.
    EXPECT_EQ(target.Of(res.Image("IMAGE_UI_SLIDER_THUMB"))[0].dest.mX, 190);
    EXPECT_EQ(target.Of(res.Image("IMAGE_UI_SLIDER_THUMB"))[0].dest.mY, 95);

    // A press on the track at x 0: the value jumps, the listener hears it on the release.
    Manager().MouseMove(100, 110);
    // x 100 is the slider's left edge, which is off the thumb at 190 to 210, so the press moves
    // the value instead of starting a drag.
    Manager().MouseDown(100, 110, 1);
    EXPECT_EQ(slider->mVal, 0.0);
    EXPECT_TRUE(listeners.slides.empty());
    Manager().MouseUp(100, 110, 1);
    EXPECT_EQ(listeners.slides, (std::vector<std::pair<int, double>>{{5, 0.0}}));

    // A press on the thumb starts a drag without moving it; past the end it stops at 1.
    listeners.slides.clear();
    slider->SetValue(0.5);
    Manager().MouseMove(195, 110);
    // 195 is 95 into the slider and inside the thumb at 90 to 110, so mRelX = 95 - 90 = 5.
    Manager().MouseDown(195, 110, 1);
    EXPECT_TRUE(slider->mDragging);
    EXPECT_EQ(slider->mVal, 0.5);
    EXPECT_EQ(slider->mRelX, 5);
    // 500 into a track of 180 is far past the end, and the value is clamped to 1.
    Manager().MouseMove(600, 110);
    EXPECT_EQ(slider->mVal, 1.0);
    Manager().MouseMove(700, 110);
    Manager().MouseUp(700, 110, 1);
    EXPECT_FALSE(slider->mDragging);
    ASSERT_EQ(listeners.slides.size(), 2u);
    EXPECT_EQ(listeners.slides[0].second, 1.0);
    // Only one report came from the two moves, although both were past the end.
    EXPECT_EQ(listeners.slides[1].second, 1.0); // the release reports it once more

    // The mouse cursor never changes over the slider.
    app.mCursorKind = 7;
    Manager().MouseMove(190, 110);
    Manager().MouseMove(50, 50);
    EXPECT_EQ(app.mCursorKind, 7);
}
