/*
 * Fills the whole window with black whose opacity runs from 0 to 1 (fade out) or from 1 to 0 (fade
 * in) at kSpeed per tick. On the tick it arrives, it leaves the tree through FinishFadeOverlay and
 * runs its callback once.
 */
#include "game/screens/FullscreenFadder.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "game/screens/FadeOverlay.h"

using namespace Zorva;

FullscreenFadder::FullscreenFadder(bool fadeIn, baseCallback* callback)
{
    Setup(fadeIn);
    mCallback = callback;
}

FullscreenFadder::~FullscreenFadder()
{
    delete mCallback;
}

void FullscreenFadder::Setup(bool fadeIn)
{
    Resize(0, 0, gZorvaApp->mWidth, gZorvaApp->mHeight);
    mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    mFade.mSpeed = kSpeed;
    mFade.mCurrent = fadeIn ? 1.0f : 0.0f;
    mFade.mPrevious = mFade.mCurrent;
    mFade.mTarget = fadeIn ? 0.0f : 1.0f;
    ShowFadeOverlay(this);
}

void FullscreenFadder::Finish()
{
    FinishFadeOverlay(this, mCallback);
}

void FullscreenFadder::UpdateFraction(float fraction)
{
    mFade.Update(fraction);
    if (mFade.JustArrived())
        Finish();
}

void FullscreenFadder::Draw(Graphics*)
{
    DeferDraw(kDrawPriority);
}

void FullscreenFadder::DrawDeferred(Graphics* g)
{
    // Opacity becomes an alpha byte by truncation; 0.5 gives 127.
    g->SetColor(0, 0, 0, int(mFade.mCurrent * 255));
    g->FillRect(0, 0, mWidth, mHeight);
}
