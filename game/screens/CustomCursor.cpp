/*
 * Draws the game's own mouse cursor. A full-window widget keeps itself on top, ticks the chosen
 * cursor's animator and paints it in the deferred pass at the last mouse position plus the
 * cursor's hot spot. SelectCursor switches between no cursor and the shared pointer instance; the
 * widget only holds that pointer and does not own it.
 */
#include "game/screens/CustomCursor.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"

using namespace Zorva;

BaseCursor::BaseCursor(Image* image) : mImage(image), mAnimator(std::make_unique<Animator>())
{
    // The animator plays the whole image; Reset puts it on its first cel before the first tick.
    mAnimator->SetImage(image);
    mAnimator->Reset();
}

void BaseCursor::Start()
{
    mAnimator->Reset();
}

void BaseCursor::Update()
{
    mAnimator->Update();
}

void BaseCursor::Draw(Graphics* g)
{
    const WidgetManager* manager = gZorvaApp->mWidgetManager;
    mAnimator->Draw(g, manager->mLastMouseX + mHotSpotX, manager->mLastMouseY + mHotSpotY);
}

CursorPointer::CursorPointer() : BaseCursor(GetImageById("CURSOR_POINTER")) {}

CustomCursor::CustomCursor()
{
    mClips = false;
    mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    // Never in the way of the mouse: hit tests pass through to what lies below.
    mFlagsMod.mRemoveFlags |= WIDGETFLAGS_ALLOW_MOUSE;
    if (gZorvaApp != nullptr)
        Resize(0, 0, gZorvaApp->mWidth, gZorvaApp->mHeight);
}

void CustomCursor::SetCursor(BaseCursor* cursor)
{
    mCursor = cursor;
    // Start resets the animation, so a newly chosen cursor always plays from its first cel.
    if (mCursor != nullptr)
        mCursor->Start();
}

void CustomCursor::Update()
{
    Widget::Update();
    // Brought to the front on each tick, so widgets added later, such as faders and windows, never
    // stay above the cursor.
    if (mWidgetManager != nullptr)
        mWidgetManager->BringToFront(this);
    if (mCursor != nullptr)
        mCursor->Update();
}

void CustomCursor::Draw(Graphics*)
{
    DeferDraw(kDrawPriority);
}

void CustomCursor::DrawDeferred(Graphics* g)
{
    // Nothing is drawn while no cursor is chosen or while the mouse is outside the window.
    if (mCursor != nullptr && gZorvaApp->mMouseInWindow)
        mCursor->Draw(g);
}

void SelectCursor(int kind)
{
    if (kind == -1)
        CustomCursor::GetInstance()->SetCursor(nullptr);
    else if (kind == 0)
        CustomCursor::GetInstance()->SetCursor(CursorPointer::GetInstance());
}

void DeleteCursorPointer()
{
    CursorPointer::DeleteInstance();
}
