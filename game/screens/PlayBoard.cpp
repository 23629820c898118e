/*
 * Implements the two boards the play screen drives. PlayBoardRecord keeps its own state and
 * reports fades and turns to the screen at once, as finished. PlayBoardWidget owns a Board, passes
 * each request straight to it, and forwards each event the board raises back to the screen.
 */
#include "game/screens/PlayBoard.h"

#include "game/screens/GameScreen.h"

namespace {
// A quarter turn in radians; the record multiplies its quarter count by this to get the angle it
// reports.
constexpr float kPlayBoardQuarterTurn = 1.5707963f;
}

void PlayBoardRecord::Show(bool visible, bool)
{
    // The record has no fade, so the screen's alpha jumps straight to 1 or 0, whatever the
    // animated flag says.
    mVisible = visible;
    mScreen->OnBoardAlpha(visible ? 1.0f : 0.0f);
}

void PlayBoardRecord::RotateTo(int quarters, bool animated)
{
    // The turn starts from the old quarters and ends on the new ones.
    mScreen->OnBoardRotateStart(animated);
    // This keeps a non-negative count in 0..3. For example, 5 becomes 1, and the reported angle is
    // then about 1.5708 at scale 1.
    mQuarters = quarters % 4;
    // The scale is always reported as 1, because the record never zooms.
    mScreen->OnBoardTransform(float(mQuarters) * kPlayBoardQuarterTurn, 1.0f);
    mScreen->OnBoardRotateDone(animated);
}

void PlayBoardRecord::SetModeArrow(int modeIndex, bool)
{
    // An index outside 0..2 is ignored, and the arrow stays on its previous mode.
    if (modeIndex >= 0 && modeIndex <= 2)
        mModeIndex = modeIndex;
}

void PlayBoardRecord::AnimateModeButtons(float charge, bool)
{
    // This fires only when the charge crosses from below 1 to 1 or more. For example, 0.8 then 1.0
    // reports once, and a second 1.0 does not report again.
    const bool completes = mCharge < 1.0f && charge >= 1.0f;
    mCharge = charge;
    if (completes)
        mScreen->OnGameModesDone();
}

// The widget owns mBoard and deletes it in the destructor. The board's buttons report to the given
// listener, not to the widget.
PlayBoardWidget::PlayBoardWidget(GameScreen* screen, Zorva::ButtonListener* buttons)
    : mScreen(screen), mBoard(new Board(buttons))
{
    // Registering as the board's listener is what lets the board events below reach the screen.
    mBoard->mListener = this;
}

PlayBoardWidget::~PlayBoardWidget()
{
    delete mBoard;
}

// Visibility is read straight from the board's own flag.
bool PlayBoardWidget::IsVisible() const { return mBoard->mVisible; }

void PlayBoardWidget::OnBoardRotateStart(bool animated) { mScreen->OnBoardRotateStart(animated); }

void PlayBoardWidget::OnBoardRotateDone(bool animated) { mScreen->OnBoardRotateDone(animated); }

void PlayBoardWidget::OnBoardTransform(float angle, float scale) { mScreen->OnBoardTransform(angle, scale); }

void PlayBoardWidget::OnBoardAlpha(float alpha) { mScreen->OnBoardAlpha(alpha); }

void PlayBoardWidget::OnMouseEnterBoard() { mScreen->OnMouseEnterBoard(); }

void PlayBoardWidget::OnMouseLeaveBoard() { mScreen->OnMouseLeaveBoard(); }

void PlayBoardWidget::OnMouseEnterCell(int column, int row) { mScreen->OnMouseEnterCell(column, row); }

void PlayBoardWidget::OnMouseLeaveCell(int column, int row) { mScreen->OnMouseLeaveCell(column, row); }

void PlayBoardWidget::OnMouseDownCell(int column, int row, int button)
{
    mScreen->OnMouseDownCell(column, row, button);
}

void PlayBoardWidget::OnMouseDragCell(int fromColumn, int fromRow, int column, int row)
{
    mScreen->OnMouseDragCell(fromColumn, fromRow, column, row);
}

void PlayBoardWidget::OnMouseUpCell(int column, int row) { mScreen->OnMouseUpCell(column, row); }

void PlayBoardWidget::OnGameModesDone() { mScreen->OnGameModesDone(); }
