/*
 * Drives the play-mode arrow from two values: a spring point that MoveTo aims and a vertical drop
 * that SlideIn and SlideOut aim. UpdateFraction advances both values and a pulse phase. Draw puts
 * the image at their sum and then draws a second, tinted pass whose alpha follows that phase.
 */
#include "game/ui/ModeArrow.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/FastMath.h"

using namespace Zorva;

ModeArrow::ModeArrow()
{
    mMover.Init(1.2f, 1.4f, 0.5f);
    mImage = GetImageById("IMAGE_GAME_UI_MODE_ARROW");
}

void ModeArrow::MoveTo(int x, int y, bool animated)
{
    mMover.mTargetX = float(x);
    mMover.mTargetY = float(y);
    if (!animated)
        mMover.SnapToTarget();
}

void ModeArrow::DropTo(float target, bool animated)
{
    mDrop.mTarget = target;
    if (!animated) {
        // Setting the previous value along with the current one leaves the drop at rest, with no
        // step between frames.
        mDrop.mCurrent = target;
        mDrop.mPrevious = target;
    }
}

void ModeArrow::SlideOut(bool animated)
{
    DropTo(kDropDistance, animated);
}

void ModeArrow::SlideIn(bool animated)
{
    DropTo(0.0f, animated);
}

void ModeArrow::UpdateFraction(float step)
{
    mMover.Update(step);
    mPhase += step * 0.03f;
    mDrop.Update(step);
}

void ModeArrow::Draw(Graphics* g)
{
    if (mImage == nullptr)
        return;
    // The alpha is |sin| × 50, so it swings from 0 to 50; at 0.03 per step a full pulse of π takes
    // about 105 steps.
    const float a = FastAbs(FastSin(mPhase));
    const float x = mMover.GetX() - float(mImage->mWidth / 2);
    const float y = mMover.GetY() - float(mImage->mHeight / 2) + mDrop.mCurrent;
    g->DrawImageF(mImage, x, y);
    g->PushState();
    g->SetColorizeImages(true);
    g->SetDrawMode(1);
    g->SetColor(Color(255, 255, 255, int(a * 50.0f)));
    g->DrawImageF(mImage, x, y);
    g->PopState();
}
