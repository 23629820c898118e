#include "game/screens/BaseScreen.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/FullscreenFadder.h"

using namespace Zorva;

BaseScreen::BaseScreen()
{
    Resize(0, 0, gZorvaApp->mWidth, gZorvaApp->mHeight);
    mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
}

BaseScreen::~BaseScreen()
{
    delete mPendingCallback;
    // A screen can still be shown without being on the state stack (the town beneath
    // the sliding trophy room); it leaves the widget tree before it goes.
    if (gZorvaApp != nullptr && gZorvaApp->mWidgetManager != nullptr && gZorvaApp->mWidgetManager->HasWidget(this))
        gZorvaApp->mWidgetManager->RemoveWidget(this);
}

void BaseScreen::Enter()
{
    WidgetManager* manager = gZorvaApp->mWidgetManager;
    manager->AddWidget(this);
    manager->SetFocus(this);
    FadeIn();
    OnEnter();
}

void BaseScreen::Exit()
{
    if (mFading && mPendingCallback != nullptr) {
        mFading = false;
        baseCallback* callback = mPendingCallback;
        mPendingCallback = nullptr;
        callback->Invoke();
        delete callback;
        // The callback changed the state, which ran this exit again and left the screen.
        if (mLeft)
            return;
    }
    mFading = false;
    mLeft = true;
    OnLeave();
    if (gZorvaApp->mWidgetManager->HasWidget(this))
        gZorvaApp->mWidgetManager->RemoveWidget(this);
}

void BaseScreen::FadeOutThen(baseCallback* callback)
{
    if (mFading || gZorvaApp->mShutdown) {
        delete callback;
        return;
    }
    mFading = true;
    mPendingCallback = callback;
    FadeOut(new CB_Callback<GameState>(this, &GameState::Exit));
}

void BaseScreen::FadeIn()
{
    new FullscreenFadder(true);
}

void BaseScreen::FadeOut(baseCallback* callback)
{
    new FullscreenFadder(false, callback);
}

void BaseScreen::GoToMenuScreen()
{
    if (mListener != nullptr)
        mListener->ChangeState(FindState("MenuScreen"));
}
