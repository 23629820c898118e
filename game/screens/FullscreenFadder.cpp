#include "game/screens/FullscreenFadder.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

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
    gZorvaApp->mWidgetManager->AddWidget(this);
    gZorvaApp->mWidgetManager->BringToFront(this);
}

void FullscreenFadder::Finish()
{
    WidgetManager* manager = gZorvaApp->mWidgetManager;
    if (manager->HasWidget(this))
        manager->RemoveWidget(this);
    gZorvaApp->SafeDeleteWidget(this);
    if (baseCallback* callback = mCallback) {
        mCallback = nullptr;
        callback->Invoke();
        delete callback;
    }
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
    g->SetColor(0, 0, 0, int(mFade.mCurrent * 255));
    g->FillRect(0, 0, mWidth, mHeight);
}
