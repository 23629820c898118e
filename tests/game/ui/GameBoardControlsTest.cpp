/*
 * Tests the controls a Board places around itself: two rotate buttons, three game mode buttons,
 * and a score and a level plate, all reached through the GameBoardControls that GetControls
 * returns. SetUp installs the board services before building the board. TearDown puts back a
 * default BoardServices only after the base teardown. Turns, fades and charge animations run by
 * calling app.Tick. Clicks sent through Manager() reach the RecordingButtonListener handed to the
 * board.
 */
#include "game/board/Board.h"
#include "game/board/Grid.h"
#include "game/ui/BoardTopPanel.h"
#include "game/ui/ButtonGameMode.h"
#include "game/ui/ButtonRotate.h"
#include "game/ui/GameBoardControls.h"
#include "tests/game/ui/UiTestSupport.h"

#include <gtest/gtest.h>

using namespace Zorva;
using namespace UiTesting;

namespace {

class GameBoardControlsTest : public UiTest {
protected:
    RecordingButtonListener buttons;
    Board* board = nullptr;
    GameBoardControls* controls = nullptr;

    void SetUp() override
    {
        InstallGameBoardServices();
        board = Add(new Board(&buttons));
        // The cast is checked by the assertion, so a test stops at once instead of using a null
        // pointer.
        controls = static_cast<GameBoardControls*>(board->GetControls());
        ASSERT_NE(controls, nullptr);
    }
    void TearDown() override
    {
        UiTest::TearDown();
        SetBoardServices(BoardServices());
    }
};

// Without the frame picture the frame counts as the board's own size.
TEST_F(GameBoardControlsTest, ControlsSitAroundTheBoard)
{
    EXPECT_EQ(board->mX, 175);
    EXPECT_EQ(board->mY, 70);
    // 7 = 2 rotate buttons + 3 mode buttons + the score plate + the level plate.
    EXPECT_EQ(board->mWidgets.size(), 7u);
    EXPECT_EQ(controls->mRotateLeft->mX, -50);
    EXPECT_EQ(controls->mRotateLeft->mId, 2);
    EXPECT_EQ(controls->mRotateRight->mX, 450);
    EXPECT_EQ(controls->mRotateRight->mId, 1);
    const int ids[3] = {ButtonGameMode::kSwapId, ButtonGameMode::kGroupId, ButtonGameMode::kChainId};
    const Color tints[3] = {Color(0, 50, 0, 150), Color(50, 0, 0, 150), Color(0, 0, 50, 150)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(controls->mModes[i]->mId, ids[i]);
        // The mode buttons stand 155 apart, at 0, 155 and 310, in a row at y 450.
        EXPECT_EQ(controls->mModes[i]->mX, 155 * i);
        EXPECT_EQ(controls->mModes[i]->mY, 450);
        EXPECT_EQ(controls->mModes[i]->mPressedOffsetX, 0);
        EXPECT_EQ(controls->mModes[i]->mPressedOffsetY, -1);
        EXPECT_EQ(controls->mModes[i]->mUnchargedColor, tints[i]);
        EXPECT_EQ(controls->mModes[i]->mSelected, i == 0);
    }
    // The expression gives an x of 245.
    EXPECT_EQ(controls->mScore->mX, 450 - 190 - 15);
    EXPECT_EQ(controls->mScore->mY, -59);
    EXPECT_EQ(controls->mLevel->mX, 15);
    EXPECT_EQ(controls->mLevel->mY, -59);
}

TEST_F(GameBoardControlsTest, ModeButtonClicksGoToTheScreenByIdAndTheArrowMarksOne)
{
    // The group button's middle on the screen.
    const int x = 175 + 155 + 75;
    const int y = 70 + 450 + 32;
    Manager().MouseMove(x, y);
    Manager().MouseDown(x, y, 1);
    Manager().MouseUp(x, y, 1);
    EXPECT_EQ(buttons.calls.back(), "release 6");

    board->SetModeArrow(1, false);
    EXPECT_FALSE(controls->mModes[0]->mSelected);
    EXPECT_TRUE(controls->mModes[1]->mSelected);
    // Index 7 matches none of the three buttons, so no button is left selected.
    board->SetModeArrow(7, false);
    for (ButtonGameMode* button : controls->mModes)
        EXPECT_FALSE(button->mSelected);
}

TEST_F(GameBoardControlsTest, ControlsRetractDuringATurnAndComeBack)
{
    EXPECT_TRUE(board->CanRotate());
    board->RotateTo(1, true);
    app.Tick();
    // One tick after RotateTo is enough to move the buttons off their places, so the retract
    // starts at once.
    EXPECT_NE(controls->mRotateLeft->mX, -50);
    for (int i = 0; i < 200; ++i)
        app.Tick();
    // 200 ticks finish the quarter turn and bring every control back to its starting place.
    EXPECT_EQ(board->GetRotationQuarters(), 1);
    EXPECT_EQ(controls->mRotateLeft->mX, -50);
    EXPECT_EQ(controls->mModes[2]->mY, 450);
    EXPECT_EQ(controls->mScore->mY, -59);
    EXPECT_TRUE(board->CanRotate());
}

TEST_F(GameBoardControlsTest, FadeCarriesTheButtonsAndPlates)
{
    board->Show(false, true);
    for (int i = 0; i < 10; ++i)
        app.Tick();
    EXPECT_GT(controls->mRotateLeft->mOpacity, 0.0f);
    EXPECT_LT(controls->mRotateLeft->mOpacity, 1.0f);
    // The score plate's alpha follows the mode buttons' opacity during the fade.
    EXPECT_EQ(controls->mScore->mAlpha, controls->mModes[0]->mOpacity);
    for (int i = 0; i < 30; ++i)
        app.Tick();
    EXPECT_EQ(controls->mLevel->mAlpha, 0.0f);
    // Sets full alpha at once, without waiting for ticks.
    board->SetFullAlpha();
    EXPECT_EQ(controls->mLevel->mAlpha, 1.0f);
    EXPECT_EQ(controls->mRotateRight->mOpacity, 1.0f);
    // Shown: the level plate counts levels from 1.
    board->Show(true, false);
    EXPECT_EQ(controls->mLevel->mNumber, 1);
}

TEST_F(GameBoardControlsTest, ChargedSwapButtonTellsTheListener)
{
    struct ModesDone : BoardListener {
        int count = 0;
        void OnGameModesDone() override { ++count; }
    } listener;
    board->mListener = &listener;
    board->AnimateModeButtons(0.0f, false);
    // Going from 0 to 1 with the flag set, then running 120 ticks, gives exactly one
    // OnGameModesDone.
    board->AnimateModeButtons(1.0f, true);
    for (int i = 0; i < 120; ++i)
        app.Tick();
    EXPECT_EQ(listener.count, 1);
    // The listener is a local, so the board's pointer to it is cleared before it goes out of
    // scope.
    board->mListener = nullptr;
}

} // namespace
