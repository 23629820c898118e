/*
 * Implements the board widget. It follows the grid's origin and shake, draws the board frame at
 * the current angle, scale and alpha, and turns mouse input into cell events for its listener. A
 * quarter turn runs in two stages driven by UpdateFraction: a short delay value climbs first while
 * the controls slide out, then the rotation value moves to its target. When the rotation arrives,
 * the angle snaps, the controls return and the hover is reported again. Fades move an alpha value
 * the same way. Controls and profile values come from the installed BoardServices, so a board
 * works without either.
 */
#include "game/board/Board.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/board/GamePlayDraw.h"
#include "game/board/Grid.h"
#include "game/effects/FastMath.h"

#include <cmath>

using namespace Zorva;

namespace {

constexpr float kBoardHalfPi = 1.5707963f;
constexpr float kBoardTwoPi = 6.2831853f;

// A function-local static, so services installed before any board exists are seen by every board
// made afterwards.
BoardServices& InstalledBoardServices()
{
    static BoardServices services;
    return services;
}

// Rests a value on v: no movement and no arrival to report.
void RestBoardValue(LiveValue& value, float v)
{
    value.mTarget = v;
    value.mCurrent = v;
    value.mPrevious = v;
}

// Whole quarter turns in an angle, toward zero; an angle a hair short of a multiple of a
// quarter (float rounding of q times pi / 2) still counts as that multiple.
int BoardQuartersIn(float angle)
{
    // Three quarters computed as 4.7123885 divides to about 2.99999 and rounds to 3. An angle of
    // 1.0 gives 0.64, which truncates to 0, and -1.0 also truncates toward zero, to 0.
    const float quarters = angle / kBoardHalfPi;
    const float nearest = std::round(quarters);
    if (std::fabs(quarters - nearest) < 1e-3f)
        return int(nearest);
    return int(quarters);
}

} // namespace

void SetBoardServices(const BoardServices& services) { InstalledBoardServices() = services; }
const BoardServices& GetBoardServices() { return InstalledBoardServices(); }

Board::Board(ButtonListener* buttonListener)
{
    const Grid* grid = GetGrid();
    // The widget is square, extent by extent, at the grid's origin; Update keeps it there.
    const int extent = grid->GetBoardExtent();
    Resize(grid->GetOriginX(), grid->GetOriginY(), extent, extent);
    mClips = false;
    mAlpha.mCurrent = 1.0f;
    mAlpha.mPrevious = 1.0f;

    const BoardServices& services = GetBoardServices();
    if (services.mMakeControls) {
        // The callback reads mListener when it runs, so a listener set after construction still
        // gets OnGameModesDone.
        mControls = services.mMakeControls(buttonListener, [this] {
            if (mListener != nullptr)
                mListener->OnGameModesDone();
        });
    }
    if (mControls != nullptr)
        mControls->AddTo(this);
    // Puts the arrow under the swap button without animation.
    SetModeArrow(0, false);
}

Board::~Board()
{
    // The children leave the widget before the controls object is deleted.
    if (mControls != nullptr)
        mControls->RemoveFrom(this);
    mControls.reset();
}

int Board::ProfileInt(const std::string& key) const
{
    const BoardServices& services = GetBoardServices();
    return services.mProfileInt ? services.mProfileInt(key) : 0;
}

void Board::Show(bool visible, bool animated)
{
    // Without animation, alpha and visibility change at once. An animated hide leaves the widget
    // visible so the fade can be drawn, and the listener hears the alpha at the fade's start.
    mAlpha.mTarget = visible ? 1.0f : 0.0f;
    if (!animated) {
        SetVisible(visible);
        mAlpha.mCurrent = mAlpha.mTarget;
        mAlpha.mPrevious = mAlpha.mTarget;
    } else if (visible) {
        // A fade-in of a board hidden at once must be seen.
        SetVisible(true);
    }
    if (mListener != nullptr)
        mListener->OnBoardAlpha(mAlpha.mCurrent);
    // The level plate shows the profile's stored level plus one.
    if (visible && mControls != nullptr)
        mControls->SetLevel(ProfileInt("game_current_level") + 1);
}

void Board::RotateTo(int quarters, bool animated)
{
    const float target = float(quarters) * kBoardHalfPi;
    // While a turn runs, a target more than a full turn from the present angle is ignored: a
    // current angle of 1.57 with quarters 6 gives 9.42, which is 7.85 away and above 6.28.
    if (mRotation.IsMoving() && std::fabs(target - mRotation.mCurrent) > kBoardTwoPi)
        return;
    // Taken before the target changes, so a turn already under way keeps going toward the new
    // target without a second delay.
    const bool wasTurning = mRotation.IsMoving() || mRotationDelay.IsMoving();
    if (!animated && mListener != nullptr)
        mListener->OnBoardRotateStart(false);
    mRotation.mTarget = target;
    if (!animated) {
        // A jump: start, transform and done are all reported at once with animated false, and the
        // controls are not touched.
        mAngle = target;
        RestBoardValue(mRotation, target);
        mScale = 1.0f;
        if (mListener != nullptr) {
            mListener->OnBoardTransform(target, 1.0f);
            mListener->OnBoardRotateDone(false);
        }
        return;
    }
    if (!wasTurning) {
        // The delay climbs from 0 to 0.12 at 0.01 per tick before UpdateFraction lets the rotation
        // move, and the controls slide out meanwhile.
        mRotationDelay.mCurrent = 0.0f;
        mRotationDelay.mPrevious = 0.0f;
        mRotationDelay.mTarget = kRotationDelay;
        HideControls(true);
    }
}

int Board::GetRotationQuarters() const
{
    // During the delay the turn has not begun, so the angle reached so far counts; otherwise the
    // target counts, even mid-turn.
    if (mRotationDelay.IsMoving() || mRotationDelay.JustArrived())
        return BoardQuartersIn(mRotation.mCurrent);
    return BoardQuartersIn(mRotation.mTarget);
}

bool Board::IsTransforming() const { return mRotation.IsMoving() || mRotationDelay.IsMoving(); }

bool Board::CanRotate() const
{
    const bool leftDisabled = mControls != nullptr && mControls->IsLeftRotateDisabled();
    // Faded out counts as not visible.
    if (leftDisabled || !mVisible || mAlpha.mCurrent == 0.0f || mAlpha.IsMoving() || mRotationDelay.IsMoving())
        return false;
    // Once the turn itself is moving, a further turn is allowed; at rest, the left rotate button
    // must also be at rest.
    if (mRotation.IsMoving())
        return true;
    return mControls == nullptr || mControls->IsLeftRotateAtRest();
}

void Board::ResetTransform()
{
    // Resets silently: no listener call and no change to the controls.
    mAngle = 0.0f;
    mScale = 1.0f;
    RestBoardValue(mRotation, 0.0f);
    RestBoardValue(mRotationDelay, 0.0f);
}

void Board::SetFullAlpha()
{
    RestBoardValue(mAlpha, 1.0f);
    if (mControls != nullptr)
        mControls->SetAlpha(1.0f);
}

void Board::SetModeArrow(int modeIndex, bool animated)
{
    if (mControls == nullptr)
        return;
    // Cleared first, so an index outside 0 to 2 leaves no button selected and the arrow where it
    // was.
    mControls->SelectMode(-1);
    if (modeIndex < 0 || modeIndex > 2)
        return;
    // Screen positions become board coordinates: mode 1 puts the arrow at 398 - mX, 590 - mY.
    mControls->MoveArrow(kModeArrowX[modeIndex] - mX, kModeArrowY - mY, animated);
    mControls->SelectMode(modeIndex);
}

void Board::AnimateModeButtons(float charge, bool animated)
{
    if (mControls != nullptr)
        mControls->SetModeCharge(charge, animated);
}

void Board::ResetModeButtons()
{
    if (mControls != nullptr)
        mControls->FlashModeButtons();
}

void Board::HideControls(bool animated)
{
    if (mControls != nullptr)
        mControls->SlideOut(animated);
}

void Board::ShowControls(bool animated)
{
    if (mControls != nullptr)
        mControls->SlideIn(animated);
}

void Board::SetButtonsDisabled(bool disabled)
{
    if (mControls != nullptr)
        mControls->SetButtonsDisabled(disabled);
}

void Board::Update()
{
    Widget::Update();
    const Grid* grid = GetGrid();
    // Follows the grid every tick, shake offset included, so the frame shakes with the field.
    Move(grid->GetOriginX() + grid->mShakeOffsetX, grid->GetOriginY() + grid->mShakeOffsetY);
    // On every 20th tick the plate shows the total plus the level's bricks, bonus and combo
    // scores.
    if (++mTicks % kScoreRefreshTicks == 0 && mControls != nullptr) {
        mControls->SetScore(ProfileInt("score_total") + ProfileInt("score_level_bricks") +
                            ProfileInt("score_level_bonus") + ProfileInt("score_level_combo"));
    }
    MarkDirty();
}

void Board::UpdateFraction(float frames)
{
    Widget::UpdateFraction(frames);

    mAlpha.Update(frames);
    // Tested after the update, so the arrival tick also counts as a change.
    const bool alphaChanged = mAlpha.IsMoving() || mAlpha.JustArrived();
    if (alphaChanged && mControls != nullptr)
        mControls->SetAlpha(mAlpha.mCurrent);

    mRotationDelay.Update(frames);
    // When the delay ends, the hovered cell and the board are left before the turn starts, since
    // cell input is refused while it runs.
    if (mRotationDelay.JustArrived()) {
        HandleLeave();
        if (mListener != nullptr)
            mListener->OnBoardRotateStart(true);
    }

    // The rotation value is not advanced until the delay is over.
    if (!mRotationDelay.IsMoving()) {
        mRotation.Update(frames);
        if (mRotation.IsMoving()) {
            mAngle = mRotation.mCurrent;
            // The scale dips as the board turns: at 45 degrees |sin 90°| is 1 and the scale is
            // 0.6; at each quarter it is back to 1.
            mScale = 1.0f - FastAbs(FastSin(2.0f * mAngle)) * 0.4f;
            if (mListener != nullptr)
                mListener->OnBoardTransform(mAngle, mScale);
        } else if (mRotation.JustArrived()) {
            // The angle is folded into one turn: a target of 5 quarters rests at 1 quarter, pi/2.
            // The C++ remainder keeps the sign of a negative count.
            const int quarters = GetRotationQuarters() % 4;
            mAngle = float(quarters) * kBoardHalfPi;
            RestBoardValue(mRotation, mAngle);
            mScale = 1.0f;
            ShowControls(true);
            if (mListener != nullptr) {
                mListener->OnBoardTransform(mAngle, 1.0f);
                mListener->OnBoardRotateDone(true);
            }
            // The mouse is re-entered and re-hovered so the cell under it gets events again after
            // the turn.
            HandleEnter();
            HandleMove();
        }
    }

    // The arrival is reported too, so that the last step of a fade reaches the field.
    if (alphaChanged && mListener != nullptr)
        mListener->OnBoardAlpha(mAlpha.mCurrent);

    if (mControls != nullptr) {
        // The arrow is lifted while anything moves, while the board is faded out, or whenever no
        // turn could start.
        const bool busy = mRotation.IsMoving() || mRotationDelay.IsMoving() || mAlpha.IsMoving() ||
                          mAlpha.mCurrent == 0.0f || !CanRotate();
        mControls->LiftArrow(busy);
        mControls->UpdateArrow(frames);
    }
}

void Board::Draw(Graphics* g)
{
    // At rest the frame is drawn opaque; the alpha is used only during a fade or when fully faded
    // out.
    const float alpha = mAlpha.IsMoving() || mAlpha.mCurrent == 0.0f ? mAlpha.mCurrent : 1.0f;
    DrawBoardBackground(g, 0.0f, 0.0f, mAngle, mScale, alpha);
    // The arrow is left to DrawDeferredWithPriority, which ignores the priority.
    DeferDraw(1);
}

void Board::DrawDeferredWithPriority(Graphics* g, int)
{
    if (mControls != nullptr)
        mControls->DrawArrow(g);
}

bool Board::IgnoresCellInput() const
{
    return mRotation.IsMoving() || mRotationDelay.IsMoving() || IgnoresEnterLeave();
}

// Enter and leave are refused only during a fade or when faded out; a turn handles them itself
// through HandleLeave and HandleEnter.
bool Board::IgnoresEnterLeave() const { return mAlpha.IsMoving() || mAlpha.mCurrent == 0.0f; }

bool Board::MouseCell(int* column, int* row) const
{
    if (mWidgetManager == nullptr)
        return false;
    // Uses the manager's last mouse position, not the coordinates the event carried.
    return GetGrid()->PointToCell(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY, column, row);
}

void Board::HandleEnter()
{
    if (mListener != nullptr)
        mListener->OnMouseEnterBoard();
}

void Board::HandleLeave()
{
    if (mHoverColumn >= 0 && mListener != nullptr)
        mListener->OnMouseLeaveCell(mHoverColumn, mHoverRow);
    mHoverColumn = -1;
    mHoverRow = -1;
    if (mListener != nullptr)
        mListener->OnMouseLeaveBoard();
}

void Board::HandleMove()
{
    int column = -1;
    int row = -1;
    if (MouseCell(&column, &row)) {
        // Moving within one cell reports nothing; a change reports leaving the old cell before
        // entering the new one.
        if (column == mHoverColumn && row == mHoverRow)
            return;
        if (mHoverColumn >= 0 && mListener != nullptr)
            mListener->OnMouseLeaveCell(mHoverColumn, mHoverRow);
        mHoverColumn = column;
        mHoverRow = row;
        if (mListener != nullptr)
            mListener->OnMouseEnterCell(column, row);
        return;
    }
    // Off the board, the old cell is left and the hover is cleared.
    if (mHoverColumn >= 0 && mListener != nullptr)
        mListener->OnMouseLeaveCell(mHoverColumn, mHoverRow);
    mHoverColumn = -1;
    mHoverRow = -1;
}

void Board::MouseEnter()
{
    Widget::MouseEnter();
    if (!IgnoresEnterLeave())
        HandleEnter();
}

void Board::MouseLeave()
{
    Widget::MouseLeave();
    if (!IgnoresEnterLeave())
        HandleLeave();
}

void Board::MouseMove(int x, int y)
{
    Widget::MouseMove(x, y);
    if (!IgnoresCellInput())
        HandleMove();
}

void Board::MouseDown(int x, int y, int button, int clickCount)
{
    Widget::MouseDown(x, y, button, clickCount);
    int column = -1;
    int row = -1;
    if (!IgnoresCellInput() && MouseCell(&column, &row) && mListener != nullptr)
        mListener->OnMouseDownCell(column, row, button);
}

void Board::MouseDrag(int x, int y)
{
    Widget::MouseDrag(x, y);
    int column = -1;
    int row = -1;
    if (IgnoresCellInput() || !MouseCell(&column, &row))
        return;
    if (column == mHoverColumn && row == mHoverRow)
        return;
    // Reports from the previous hover cell, which is (-1, -1) if there was none, to the new one,
    // and moves the hover without enter or leave events.
    if (mListener != nullptr)
        mListener->OnMouseDragCell(mHoverColumn, mHoverRow, column, row);
    mHoverColumn = column;
    mHoverRow = row;
}

void Board::MouseUp(int x, int y, int button, int clickCount)
{
    Widget::MouseUp(x, y, button, clickCount);
    // Releases during a turn or fade are dropped entirely, not reported as off the board.
    if (IgnoresCellInput())
        return;
    int column = -1;
    int row = -1;
    if (!MouseCell(&column, &row)) {
        column = -1;
        row = -1;
    }
    if (mListener != nullptr)
        mListener->OnMouseUpCell(column, row);
}
