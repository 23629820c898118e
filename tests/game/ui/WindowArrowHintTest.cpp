#include "game/ui/WindowArrowHint.h"
#include "game/ui/WindowArrowHint2.h"

#include "game/ui/WindowButton.h"
#include "tests/game/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zorva;
using namespace UiTesting;

namespace {

constexpr float kHintTestPi = 3.1415925f;

} // namespace

class WindowArrowHintTest : public UiTest {
protected:
    // Puts a fresh window into the tree; Remove takes it out and deletes it.
    template <class W>
    W* Place()
    {
        W* window = W::GetInstance();
        Manager().AddWidget(window);
        return window;
    }
    void Remove(WindowBase* window)
    {
        Manager().RemoveWidget(window);
        delete window;
    }
    void TearDown() override
    {
        UiTest::TearDown();
        EXPECT_EQ(WindowArrowHint::PeekInstance(), nullptr);
        EXPECT_EQ(WindowArrowHint2::PeekInstance(), nullptr);
    }
    // The lines drawn into the window (measuring the text logs its lines at x 0).
    static std::vector<FixedFont::DrawnText> Placed(const std::vector<FixedFont::DrawnText>& texts)
    {
        std::vector<FixedFont::DrawnText> placed;
        for (const FixedFont::DrawnText& text : texts)
            if (text.x > 0)
                placed.push_back(text);
        return placed;
    }
    int Played(const std::string& id)
    {
        int count = 0;
        for (int number : app.played)
            count += number == UiResources::Sound(id);
        return count;
    }
};


TEST_F(WindowArrowHintTest, TheWindowStandsTowardTheFarthestCorner)
{
    // Window 400 x 180, arrow 64 wide. side: -1 the window's centre lies before the point
    // on that axis, +1 after it.
    const struct {
        int x;
        int y;
        int sideX;
        int sideY;
        float cornerX; // the corner the arrow comes from
        float cornerY;
    } cases[] = {
        {100, 100, 1, 1, 800, 600},  // top-left quadrant: from the bottom-right
        {700, 100, -1, 1, 0, 600},   // top-right: from the bottom-left
        {700, 500, -1, -1, 0, 0},    // bottom-right: from the top-left
        {100, 500, 1, -1, 800, 0},   // bottom-left: from the top-right
        {400, 300, -1, -1, 0, 0},    // the centre: every corner ties, the top-left wins
        {400, 100, 1, 1, 800, 600},  // the two bottom corners tie: the bottom-right wins
        {100, 300, 1, -1, 800, 0},   // the two right corners tie: the top-right wins
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        WindowArrowHint2* hint = Place<WindowArrowHint2>();
        hint->PointAt(c.x, c.y, 5);
        EXPECT_EQ(hint->mTargetX, c.x);
        EXPECT_EQ(hint->mGap, 5);
        const int centreX = hint->mX + hint->mWidth / 2;
        const int centreY = hint->mY + hint->mHeight / 2;
        EXPECT_EQ(centreX > c.x ? 1 : -1, c.sideX);
        EXPECT_EQ(centreY > c.y ? 1 : -1, c.sideY);
        const float expected = kHintTestPi - std::atan2(c.cornerY - float(c.y), c.cornerX - float(c.x));
        EXPECT_NEAR(hint->mArrowAngle, expected, 0.01f);
        // The arrow's own x axis, turned by the angle, points back at the point.
        EXPECT_NEAR(std::cos(hint->mArrowAngle), -(c.cornerX - float(c.x)) / std::hypot(c.cornerX - float(c.x), c.cornerY - float(c.y)), 0.01f);
        // Always whole on the screen.
        EXPECT_GE(hint->mX, 0);
        EXPECT_GE(hint->mY, 0);
        EXPECT_LE(hint->mX + hint->mWidth, 800);
        EXPECT_LE(hint->mY + hint->mHeight, 600);
        Remove(hint);
    }
}

TEST_F(WindowArrowHintTest, AWindowThatWouldLeaveTheScreenIsPushedBack)
{
    WindowArrowHint* hint = Add(WindowArrowHint::GetInstance());
    hint->PointAt(790, 590, 0); // toward the top-left, but the arrow is short
    const float angle = hint->mArrowAngle;
    EXPECT_LE(hint->mX + hint->mWidth, 800);
    EXPECT_LE(hint->mY + hint->mHeight, 600);
    hint->PointAt(-50, 20, 0); // a point off the screen: the same rule
    EXPECT_EQ(hint->mX, 0);
    EXPECT_GE(hint->mY, 0);
    EXPECT_NE(hint->mArrowAngle, angle);
}

TEST_F(WindowArrowHintTest, TheKindsHaveTheirOwnLook)
{
    WindowArrowHint* hint = Add(WindowArrowHint::GetInstance());
    WindowArrowHint2* hint2 = Add(WindowArrowHint2::GetInstance());
    EXPECT_EQ(hint->mId, 112);
    EXPECT_EQ(hint2->mId, 113);
    EXPECT_EQ(hint->mWidth, 400);
    EXPECT_EQ(hint->mHeight, 280);
    EXPECT_EQ(hint2->mHeight, 180);
    EXPECT_EQ(hint->mCloseButton->mY, 215);
    EXPECT_EQ(hint2->mCloseButton->mY, 115);
    EXPECT_EQ(hint->mCloseButton->mX, (400 - hint->mCloseButton->mWidth) / 2);
    EXPECT_EQ(hint->mCloseButton->mLabel, "OK");
    EXPECT_EQ(hint->mContentInsetBottom, 80);
    EXPECT_EQ(hint2->mContentInsetTop, 35);
    EXPECT_TRUE(hint->mDialogHeader.empty());
}

TEST_F(WindowArrowHintTest, ClosingFadesTheArrowOutFirst)
{
    for (int way = 0; way < 3; ++way) { // the button, Enter, Esc
        SCOPED_TRACE(way);
        WindowArrowHint* hint = Place<WindowArrowHint>();
        hint->PointAt(200, 200, 0);
        EXPECT_EQ(hint->mArrowOpacity.mCurrent, 0.0f);
        for (int i = 0; i < 10; ++i)
            app.Tick();
        EXPECT_NEAR(hint->mArrowOpacity.mCurrent, 0.4f, 0.01f);
        EXPECT_EQ(hint->mSwingPhase, 0.0f); // no swing while it fades in
        for (int i = 0; i < 20; ++i)
            app.Tick();
        EXPECT_EQ(hint->mArrowOpacity.mCurrent, 1.0f);
        EXPECT_GT(hint->mSwingPhase, 0.0f);
        for (int i = 0; i < 20; ++i) // shown half a second: it takes input now
            app.Tick();

        if (way == 0)
            hint->OnButtonRelease(WindowArrowHintBase::kCloseId);
        else
            hint->KeyDown(way == 1 ? 13 : 27);
        EXPECT_EQ(hint->mResult, WindowBase::kNoResult);
        app.Tick();
        const float swing = hint->mSwingPhase;
        for (int i = 0; i < 8; ++i)
            app.Tick();
        EXPECT_EQ(hint->mSwingPhase, swing); // the swing stops with the fade
        EXPECT_EQ(hint->mResult, WindowBase::kNoResult);
        for (int i = 0; i < 3; ++i)
            app.Tick();
        EXPECT_EQ(hint->mResult, 0);
        Remove(hint);
    }
}

TEST_F(WindowArrowHintTest, ShowingAndHidingHaveTheirOwnSounds)
{
    WindowArrowHint2* hint = WindowArrowHint2::GetInstance();
    hint->PointAt(100, 100, 0);
    hint->mText = "Click here";
    app.onStep = [&] {
        if (app.steps == 60)
            hint->KeyDown(13);
    };
    EXPECT_EQ(ShowWindow(hint, false), 0);
    app.onStep = nullptr;
    EXPECT_EQ(Played("SOUND_WINDOW_HINT_SHOW"), 1);
    EXPECT_EQ(Played("SOUND_WINDOW_SHOW"), 0);
    app.ProcessSafeDeletes();
}

TEST_F(WindowArrowHintTest, TheTextIsCutToTheRoomBelowAPicture)
{
    WindowArrowHint* hint = Add(WindowArrowHint::GetInstance());
    hint->mText = "Line one|Line two|Line three|Line four|Line five|Line six|Line seven";
    hint->mPicture = res.Image("IMAGE_GAME_UI_BOARD_TOP_PANEL"); // 52 high
    RecordingTarget target;
    Graphics g(&target);
    res.TakeTexts();
    hint->Draw(&g);
    std::vector<FixedFont::DrawnText> texts = Placed(res.texts);
    ASSERT_FALSE(texts.empty());
    // The picture sits 20 above the top inset, centred; the text starts below its share.
    std::vector<Recording::Drawn> picture = target.Of(hint->mPicture);
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0].dest.mX, 40 + (400 - 80 - 190) / 2);
    EXPECT_EQ(picture[0].dest.mY, 20);
    // Cut to the 128 pixels below the picture's share: the block starts right below it.
    int top = 1 << 30;
    for (const auto& text : texts)
        top = std::min(top, text.y);
    EXPECT_EQ(top, 40 + 32 + 8); // the first baseline: the block's top plus the font's ascent

    // Without a picture the text is not cut and is centred in the whole room.
    WindowArrowHint2* hint2 = Add(WindowArrowHint2::GetInstance());
    hint2->mText = "Short";
    res.texts.clear();
    hint2->Draw(&g);
    texts = Placed(res.texts);
    ASSERT_EQ(texts.size(), 2u); // shadow and text
    EXPECT_EQ(texts[0].x, texts[1].x + 1);
}

TEST_F(WindowArrowHintTest, AClickOrKeyInTheFirstHalfSecondIsNotTakenAsAnAnswer)
{
    // The hint opens the game's way while the player plays: a click on its button or a key
    // that comes within half a second of its showing was meant for the board under it.
    WindowArrowHint2* hint = WindowArrowHint2::GetInstance();
    hint->PointAt(100, 100, 0);
    hint->mText = "Click here";
    int shown = 0;
    auto clickClose = [&] {
        const int x = hint->mX + hint->mCloseButton->mX + hint->mCloseButton->mWidth / 2;
        const int y = hint->mY + hint->mCloseButton->mY + hint->mCloseButton->mHeight / 2;
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, 1);
        Manager().MouseUp(x, y, 1);
    };
    app.onStep = [&] {
        if (!hint->mVisible)
            return;
        ++shown;
        if (shown == 1 || shown == 30) {
            clickClose();
            Manager().KeyDown(13);
            Manager().KeyDown(27);
            EXPECT_EQ(hint->mPendingResult, WindowBase::kNoResult) << "shown " << shown;
        }
        if (shown == WindowArrowHintBase::kInputGraceTicks + 5) {
            clickClose();
            EXPECT_EQ(hint->mPendingResult, 0);
        }
    };
    EXPECT_EQ(ShowWindow(hint, true), 0);
    app.onStep = nullptr;
    EXPECT_GT(shown, WindowArrowHintBase::kInputGraceTicks + 5);
    app.ProcessSafeDeletes();
}
