/*
 * Serves as the base for full-screen effects that remove themselves. A subclass sets mDone; the
 * next Update leaves the manager, queues deletion, runs OnFinished and then the owned callback,
 * and mFinished keeps this from happening twice.
 */
#include "game/ui/WidgetEffectBase.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/common/Callbacks.h"

using namespace Zorva;

WidgetEffectBase::WidgetEffectBase()
{
    Resize(0, 0, gZorvaApp->mWidth, gZorvaApp->mHeight);
    mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
}

WidgetEffectBase::~WidgetEffectBase()
{
    delete mCallback;
}

void WidgetEffectBase::SetCallback(baseCallback* callback)
{
    // Passing in the pointer already held must not delete the callback being kept.
    if (callback == mCallback)
        return;
    delete mCallback;
    mCallback = callback;
}

void WidgetEffectBase::Disarm()
{
    SetCallback(nullptr);
    mDone = true;
}

void WidgetEffectBase::Update()
{
    Widget::Update();
    if (!mDone || mFinished)
        return;
    mFinished = true;
    if (mWidgetManager != nullptr)
        mWidgetManager->RemoveWidget(this);
    // Deletion is queued rather than done here, because members are still used below.
    gZorvaApp->SafeDeleteWidget(this);
    OnFinished();
    if (mCallback != nullptr)
        mCallback->Invoke();
}
