#include "framework/widgets/Widget.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/WidgetManager.h"

namespace Zorva {

namespace {
constexpr int kTabKey = 9;
constexpr int kShiftKey = 16;
} // namespace

void Widget::ClickCodeToButton(int clickCode, int& button, int& clickCount)
{
    if (clickCode == 3) {
        button = 2;
        clickCount = 1;
    } else if (clickCode < 0) {
        button = 1;
        clickCount = -clickCode;
    } else {
        button = 0;
        clickCount = clickCode;
    }
}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    if (visible)
        MarkDirty();
    else
        MarkDirtyWithOverlaps();
    if (mWidgetManager != nullptr)
        mWidgetManager->RecheckMouse();
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    if (disabled && mWidgetManager != nullptr)
        mWidgetManager->ForgetWidget(this);
    MarkDirty();
    if (!disabled && mWidgetManager != nullptr && Contains(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY))
        mWidgetManager->MouseMoveTo(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
}

void Widget::SetHandCursor(bool hand)
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(hand ? 1 : 0);
}

void Widget::ResizeToRect(const Rect& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    MarkDirtyWithOverlaps();
    mX = x;
    mY = y;
    if (width >= 0)
        mWidth = width;
    if (height >= 0)
        mHeight = height;
    MarkDirty();
    if (mWidgetManager != nullptr)
        mWidgetManager->RecheckMouse();
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::AcceptsFocus()
{
    return mAcceptsFocus;
}

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(char) {}

void Widget::KeyDown(int key)
{
    if (key != kTabKey || mWidgetManager == nullptr)
        return;
    Widget* target = mWidgetManager->mKeyDown[kShiftKey] ? mTabPrev : mTabNext;
    if (target != nullptr)
        mWidgetManager->SetFocus(target);
}

void Widget::KeyUp(int) {}
void Widget::MouseEnter() {}
void Widget::MouseLeave() {}
void Widget::MouseMove(int, int) {}
void Widget::MouseDown(int, int, int, int) {}

void Widget::MouseDown(int x, int y, int clickCode)
{
    int button, count;
    ClickCodeToButton(clickCode, button, count);
    MouseDown(x, y, button, count);
}

void Widget::MouseUp(int, int, int, int) {}

void Widget::MouseUp(int x, int y, int clickCode)
{
    int button, count;
    ClickCodeToButton(clickCode, button, count);
    MouseUp(x, y);
    MouseUp(x, y, button, count);
}

void Widget::MouseUp(int, int) {}
void Widget::MouseDrag(int, int) {}
void Widget::MouseWheel(int) {}

bool Widget::HitTestPoint(int, int)
{
    return true;
}

bool Widget::Contains(int x, int y)
{
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInnerRect()
{
    return Rect(mX + mInsetLeft, mY + mInsetTop, mWidth - mInsetLeft - mInsetRight,
                mHeight - mInsetTop - mInsetBottom);
}

} // namespace Zorva
