/*
 * Routes input, update ticks and drawing from the application into the widget tree. A mouse point
 * goes to a widget through FindWidgetAt, which walks children from last to first under the flags
 * in force and the below-modal modifier. The widget that took the first press keeps every later
 * press, drag and release until all its buttons are up. The focus, hover, pressed and modal
 * pointers and the modal stack are shared state: ForgetWidget and SetModalWidget clear them before
 * telling the widget, so nothing still points at it while it reacts. DrawScreen draws the dirty
 * top-level widgets, leaves out pixels that a later opaque widget covers when drawing in software,
 * and then draws the queued overlays in priority order.
 */
#include "framework/widgets/WidgetManager.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetHost.h"
#include "platform/window/VirtualKeys.h"

namespace Zorva {

WidgetManager::WidgetManager(WidgetHost* app) : mApp(app)
{
    // The root records itself as its own manager, which is the value SetFocus compares a widget's
    // mWidgetManager against.
    mWidgetManager = this;
}

// Negative codes map to the right button and 3 to the middle one; every other code is the left
// button, so 1 and 2 both give kLeftButton.
int WidgetManager::ButtonBit(int clickCode)
{
    if (clickCode < 0)
        return kRightButton;
    if (clickCode == 3)
        return kMiddleButton;
    return kLeftButton;
}

// Every tree walk starts from these flags; while the application is inactive, the lost-focus
// modifier is applied to the defaults.
int32_t WidgetManager::RootFlags() const
{
    return mHasFocus ? mDefaultFlags : GetModifiedFlags(mDefaultFlags, mLostFocusFlagsMod);
}

void WidgetManager::SetScreenRects(const Rect& screenRect, const Rect& windowRect)
{
    mScreenRect = screenRect;
    mWindowRect = windowRect;
    // The manager's size is the logical screen with its offset repeated on both sides: a 640x480
    // screen rect at (80, 0) gives 800x480.
    mWidth = screenRect.mWidth + 2 * screenRect.mX;
    mHeight = screenRect.mHeight + 2 * screenRect.mY;
}

void WidgetManager::MapMouseToScreen(int& x, int& y) const
{
    // Before the display has told where the picture lands there is nothing to scale by.
    if (mWindowRect.mWidth == 0 || mWindowRect.mHeight == 0)
        return;
    // The offset into the window rect is scaled by screen size over window size in 64 bits so the
    // product can't overflow. With a 1280-wide window showing a 640-wide screen at 0, x = 641
    // gives 641 * 640 / 1280 = 320.
    x = int((int64_t(x) - mWindowRect.mX) * mScreenRect.mWidth / mWindowRect.mWidth + mScreenRect.mX);
    y = int((int64_t(y) - mWindowRect.mY) * mScreenRect.mHeight / mWindowRect.mHeight + mScreenRect.mY);
}

void WidgetManager::MapScreenToWindow(int& x, int& y) const
{
    // Any empty rectangle would mean dividing by zero, so the point is left as it is.
    if (mScreenRect.mWidth == 0 || mScreenRect.mHeight == 0 || mWindowRect.mWidth == 0 || mWindowRect.mHeight == 0)
        return;
    // Rounded up, so that on a picture shown larger every screen point maps back to itself.
    auto scale = [](int64_t value, int64_t to, int64_t from) {
        const int64_t product = value * to;
        // Only a positive product with a remainder rounds up; others keep C++ division toward
        // zero. For a 640-wide screen shown 1000 wide, x = 1 gives 1000 / 640 = 1, rounded up to
        // 2; 2 maps back to 2 * 640 / 1000 = 1, whereas 1 would have mapped back to 0.
        return product / from + (product > 0 && product % from != 0 ? 1 : 0);
    };
    x = int(scale(int64_t(x) - mScreenRect.mX, mWindowRect.mWidth, mScreenRect.mWidth) + mWindowRect.mX);
    y = int(scale(int64_t(y) - mScreenRect.mY, mWindowRect.mHeight, mScreenRect.mHeight) + mWindowRect.mY);
}

void WidgetManager::GetModalFlags(ModalFlags& flags) const
{
    // True only without a modal widget. The top-level walks in DrawScreen and FindCoverer set it
    // once they reach the modal widget, so widgets before it use the under flags.
    flags.mIsOver = mModalWidget == nullptr;
    flags.mOverFlags = RootFlags();
    flags.mUnderFlags = GetModifiedFlags(flags.mOverFlags, mBelowModalFlagsMod);
}

bool WidgetManager::UpdateFrame()
{
    ModalFlags flags;
    GetModalFlags(flags);
    // Only full ticks advance the count; UpdateFrameFraction leaves it alone.
    ++mUpdateCount;
    mLastUpdateCount = mUpdateCount;
    UpdateTree(flags);
    return mDirty;
}

bool WidgetManager::UpdateFrameFraction(float fraction)
{
    ModalFlags flags;
    GetModalFlags(flags);
    UpdateTreeFraction(flags, fraction);
    return mDirty;
}

bool WidgetManager::DrawScreen()
{
    ModalFlags flags;
    GetModalFlags(flags);
    // A dirty widget that is hidden still counts here, so the pass can start and end with nothing
    // drawn.
    int dirtyCount = 0;
    for (Widget* widget : mWidgets)
        if (widget->mDirty)
            ++dirtyCount;
    // Overlays still queued from an earlier pass are dropped, so only those queued by this pass's
    // DrawTree calls get drawn.
    mLowestPriority = kNoPriority;
    mDeferredDraws.clear();
    if (dirtyCount == 0)
        return false; // nothing to draw and no deferred draw queued: no context is made

    Graphics g(mImage);
    mCurrentG = &g;
    bool drew = false;
    if (dirtyCount > 0) {
        Graphics screenG(g);
        screenG.Translate(-mScreenRect.mX, -mScreenRect.mY);
        const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
        // Until the last widget to cover part of the screen draws, drawing there is left out.
        Rect covered;
        // Covered pixels are left out only in software drawing and only while mLeaveOutCovered is
        // set.
        Widget* coverer = mLeaveOutCovered && !is3D ? FindCoverer(flags, covered) : nullptr;
        // Clears the hidden area when the scope ends, including by exception, so it does not
        // outlast the pass.
        struct Uncover {
            Image* image;
            ~Uncover()
            {
                if (image != nullptr)
                    image->mHiddenArea = Rect();
            }
        } uncover{coverer != nullptr ? mImage : nullptr};
        if (coverer != nullptr)
            mImage->mHiddenArea = covered;
        for (Widget* widget : mWidgets) {
            // Top-level widgets from the modal one onward draw with the over flags.
            if (widget == mModalWidget)
                flags.mIsOver = true;
            if (widget == coverer) {
                // Overlays that go below it are drawn first, as its DrawTree would, still
                // left out where it covers them.
                if (mLowestPriority < widget->mPriority)
                    DrawDeferredWidgets(widget->mPriority);
                // The coverer is the last widget with an opaque area, so it and every widget after
                // it draw in full.
                mImage->mHiddenArea = Rect();
            }
            // A clean or hidden widget keeps the pixels it already has, and its dirty flag is left
            // as it is.
            if (!widget->mDirty || !widget->mVisible)
                continue;
            Graphics widgetG = TopLevelContext(screenG, widget, is3D);
            widget->DrawTree(flags, &widgetG);
            drew = true;
            widget->mDirty = false;
        }
    }
    // With kNoPriority as the limit, the loop runs until every queued overlay, including any
    // queued while drawing, has been drawn.
    DrawDeferredWidgets(kNoPriority);
    // With the context gone, a DrawDeferredWidgets call made outside a pass does nothing.
    mCurrentG = nullptr;
    return drew;
}

Graphics WidgetManager::TopLevelContext(const Graphics& screenG, const Widget* widget, bool is3D) const
{
    Graphics g(screenG);
    // Software drawing uses fast stretching and the 3D device uses linear blending. FindCoverer
    // asks with the same context, so its opaque answer matches what is really drawn.
    g.SetFastStretch(!is3D);
    g.SetLinearBlend(is3D);
    g.Translate(widget->mX, widget->mY);
    return g;
}

// The flags come by value, so setting mIsOver during the walk does not reach the caller's copy.
Widget* WidgetManager::FindCoverer(ModalFlags flags, Rect& covered)
{
    if (mImage == nullptr)
        return nullptr;
    Widget* coverer = nullptr;
    const Rect screen(0, 0, mImage->mWidth, mImage->mHeight);
    // Covered pixels come out the same only where what the widget draws over them replaces
    // them: the widget answers for the context it will draw with.
    Graphics screenG(mImage);
    screenG.Translate(-mScreenRect.mX, -mScreenRect.mY);
    const bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
    for (Widget* widget : mWidgets) {
        if (widget == mModalWidget)
            flags.mIsOver = true;
        if (!widget->mDirty || !widget->mVisible)
            continue;
        // These are the flags in force for the widget: the over or under set, chosen by its place
        // relative to the modal widget, with its own modifier applied.
        const int32_t inForce = GetModifiedFlags(flags.GetFlags(), widget->mFlagsMod);
        Rect area;
        if ((inForce & WIDGETFLAGS_DRAW) == 0 || !widget->GetOpaqueArea(TopLevelContext(screenG, widget, is3D), area))
            continue;
        // A clipping widget can't paint outside its own bounds, so its area is cut down to them.
        if (widget->mClips && (inForce & WIDGETFLAGS_CLIP) != 0)
            area = area.Intersection(Rect(0, 0, widget->mWidth, widget->mHeight));
        // Moves the area from widget to image pixels: an area at (0, 0) of a widget at (200, 100),
        // with the screen rect at (80, 0), lands at (120, 100), and is then cut to the image.
        area = Rect(area.mX + widget->mX - mScreenRect.mX, area.mY + widget->mY - mScreenRect.mY, area.mWidth,
                    area.mHeight)
                   .Intersection(screen);
        if (area.mWidth > 0 && area.mHeight > 0) {
            // A later widget replaces an earlier result, so the last one with a non-empty area is
            // returned.
            coverer = widget;
            covered = area;
        }
    }
    return coverer;
}

void WidgetManager::QueueDeferredDraw(Widget* widget, int32_t priority)
{
    // mLowestPriority tracks the smallest queued priority, which is the one DrawDeferredWidgets
    // draws first.
    mDeferredDraws.push_back({widget, priority});
    if (priority < mLowestPriority)
        mLowestPriority = priority;
}

void WidgetManager::DrawDeferredWidgets(int32_t limit)
{
    if (mCurrentG == nullptr)
        return; // overlays are drawn only within a screen pass
    // Each round draws every entry at mLowestPriority in queue order and collects the next lowest
    // priority from the rest.
    for (;;) {
        int32_t newLowest = kNoPriority;
        // Drawing may queue more: the count is read afresh at every step.
        for (size_t i = 0; i < mDeferredDraws.size(); ++i) {
            Widget* widget = mDeferredDraws[i].mWidget;
            if (widget == nullptr)
                continue;
            const int32_t priority = mDeferredDraws[i].mPriority;
            if (priority == mLowestPriority) {
                // Overlays draw in the same frame as top-level widgets: moved to the logical
                // screen and then to the widget's position, with stretching and blending set by
                // the target's mode.
                Graphics g(*mCurrentG);
                g.Translate(-mScreenRect.mX, -mScreenRect.mY);
                g.Translate(widget->mX, widget->mY);
                g.SetFastStretch(!g.mTargetIs3D);
                g.SetLinearBlend(g.mTargetIs3D);
                // The entry is cleared before the draw, so it is not drawn twice if the draw
                // queues more entries and the round goes on.
                mDeferredDraws[i].mWidget = nullptr;
                widget->DrawDeferredWithPriority(&g, priority);
            } else if (priority < newLowest) {
                newLowest = priority;
            }
        }
        mLowestPriority = newLowest;
        if (newLowest == kNoPriority) {
            // Every entry is now drawn or dropped, so the emptied slots are removed.
            mDeferredDraws.clear();
            return;
        }
        // Drawing stops once the next priority reaches the limit. With 1, 5 and 9 queued and a
        // limit of 5, only 1 is drawn; 5 and 9 stay queued, with mLowestPriority at 5.
        if (newLowest >= limit)
            return;
    }
}

void WidgetManager::ForgetWidget(Widget* widget)
{
    if (widget == mOverWidget) {
        // Each pointer is cleared before its call, so a widget that reacts by calling back into
        // the manager no longer finds itself there.
        mOverWidget = nullptr;
        SendMouseLeave(widget);
    }
    if (widget == mPressedWidget) {
        mPressedWidget = nullptr;
        // The widget gets a MouseUp for each button it held, at the last mouse position.
        ReleaseButtons(widget, mPressedButtons);
        mPressedButtons = 0;
    }
    if (widget == mFocusWidget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (widget == mModalWidget)
        mModalWidget = nullptr;
    // A queued overlay of a widget that left the tree is dropped.
    for (DeferredDraw& draw : mDeferredDraws)
        if (draw.mWidget == widget)
            draw.mWidget = nullptr;
}

void WidgetManager::ForgetModalReferences(Widget* widget)
{
    for (ModalStackEntry& entry : mModalStack) {
        if (entry.mPreviousModal == widget)
            entry.mPreviousModal = nullptr;
        if (entry.mPreviousFocus == widget)
            entry.mPreviousFocus = nullptr;
    }
}

void WidgetManager::PushModal(Widget* widget, const FlagsMod& belowModalFlagsMod)
{
    // Records the modal widget, focus and below-modal modifier that the push replaces, for
    // PopModal to restore.
    mModalStack.push_back({widget, mModalWidget, mFocusWidget, mBelowModalFlagsMod});
    SetModalWidget(widget, belowModalFlagsMod);
}

void WidgetManager::PushModalDefault(Widget* widget)
{
    PushModal(widget, mDefaultBelowModalFlagsMod);
}

void WidgetManager::PopModal(Widget* widget)
{
    if (mModalStack.empty() || mModalStack.back().mWidget != widget)
        return;
    for (;;) {
        const ModalStackEntry entry = mModalStack.back();
        // An entry whose previous modal widget was forgotten (null) unwinds the entry below it as
        // well, unless it is the bottom one. For a stack A, B where A has left the tree, popping B
        // clears the modal widget, and the loop then pops A's entry too.
        const bool done = entry.mPreviousModal != nullptr || mModalStack.size() == 1;
        SetModalWidget(entry.mPreviousModal, entry.mPreviousBelowModalFlagsMod);
        // Saved focus is given back only when nothing else holds the focus by then.
        if (mFocusWidget == nullptr) {
            mFocusWidget = entry.mPreviousFocus;
            if (mFocusWidget != nullptr)
                mFocusWidget->GotFocus();
        }
        mModalStack.pop_back();
        if (done || mModalStack.empty())
            return;
    }
}

void WidgetManager::SetModalWidget(Widget* widget, const FlagsMod& belowModalFlagsMod)
{
    mModalWidget = widget;
    mBelowModalFlagsMod = belowModalFlagsMod;
    // Only when the modifier takes mouse access away are the hovered and pressed widgets that
    // IsDrawnBelow places under the new modal widget let go, each pointer cleared before its call.
    if ((belowModalFlagsMod.mRemoveFlags & WIDGETFLAGS_ALLOW_MOUSE) != 0) {
        if (mOverWidget != nullptr && IsDrawnBelow(mOverWidget, widget)) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            SendMouseLeave(old);
        }
        if (mPressedWidget != nullptr && IsDrawnBelow(mPressedWidget, widget)) {
            Widget* old = mPressedWidget;
            const int buttons = mPressedButtons;
            mPressedWidget = nullptr;
            mPressedButtons = 0;
            ReleaseButtons(old, buttons);
        }
    }
    // Focus below the modal widget is dropped only when the modifier takes focus away.
    if ((belowModalFlagsMod.mRemoveFlags & WIDGETFLAGS_ALLOW_FOCUS) != 0 && mFocusWidget != nullptr
        && IsDrawnBelow(mFocusWidget, widget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::SetFocus(Widget* widget)
{
    // Asking again for the current focus sends no calls.
    if (widget == mFocusWidget)
        return;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
    // A widget of another manager, or null, leaves nothing focused, but the old focus still gets
    // LostFocus. While the application is inactive GotFocus waits for AppActivated.
    if (widget != nullptr && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        if (mHasFocus)
            widget->GotFocus();
    } else {
        mFocusWidget = nullptr;
    }
}

void WidgetManager::SendMouseEnter(Widget* widget)
{
    widget->mIsOver = true;
    widget->MouseEnter();
    // Only widgets that ask for the hand cursor switch it, on both enter and leave.
    if (widget->mWantsHandCursor)
        widget->SetHandCursor(true);
}

void WidgetManager::SendMouseLeave(Widget* widget)
{
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mWantsHandCursor)
        widget->SetHandCursor(false);
}

void WidgetManager::ReleaseButtons(Widget* widget, int buttonMask)
{
    // Maps each button bit back to a click code that ButtonBit turns into that same bit, so each
    // held button gets one MouseUp with its own code.
    static const struct { int bit; int code; } buttons[] = {{kLeftButton, 1}, {kRightButton, -1}, {kMiddleButton, 3}};
    for (const auto& b : buttons) {
        if ((buttonMask & b.bit) == 0)
            continue;
        widget->mIsDown = false;
        // The position is the last mouse point less the widget's mX and mY.
        widget->MouseUp(mLastMouseX - widget->mX, mLastMouseY - widget->mY, b.code);
    }
}

Widget* WidgetManager::FindWidgetAtRecursive(WidgetContainer* container, int x, int y, int32_t flags,
                                             int& localX, int& localY)
{
    flags = GetModifiedFlags(flags, container->mFlagsMod);
    bool belowModal = false;
    // Children are tried from last to first, so where two overlap the later child gets the point.
    for (auto it = container->mWidgets.rbegin(); it != container->mWidgets.rend(); ++it) {
        Widget* child = *it;
        int32_t childFlags = GetModifiedFlags(flags, child->mFlagsMod);
        // Once the walk has passed the modal widget, every earlier child gets the below-modal
        // modifier; with the default modifier they lose mouse access and are skipped.
        if (belowModal)
            childFlags = GetModifiedFlags(childFlags, mBelowModalFlagsMod);
        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) != 0 && child->mVisible) {
            // A child's descendants are searched first, in the child's coordinates, so the deepest
            // widget hit wins over its parent.
            Widget* found = FindWidgetAtRecursive(child, x - child->mX, y - child->mY, childFlags, localX, localY);
            if (found != nullptr)
                return found;
            if (child->mMouseVisible && child->GetInnerRect().Contains(x, y)
                && child->HitTestPoint(x - child->mX, y - child->mY)) {
                localX = x - child->mX;
                localY = y - child->mY;
                return child;
            }
        }
        if (child == mModalWidget)
            belowModal = true;
    }
    return nullptr;
}

Widget* WidgetManager::FindWidgetAt(int x, int y, int& localX, int& localY)
{
    localX = x;
    localY = y;
    Widget* found = FindWidgetAtRecursive(this, x, y, RootFlags(), localX, localY);
    // A disabled widget that is hit takes the point with it: null comes back, the widgets under it
    // are not searched, and the local point is reset to the given one.
    if (found != nullptr && found->mDisabled) {
        localX = x;
        localY = y;
        return nullptr;
    }
    return found;
}

void WidgetManager::MouseMoveTo(int x, int y)
{
    const int lastX = mLastMouseX;
    const int lastY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int localX, localY;
    Widget* widget = FindWidgetAt(x, y, localX, localY);
    if (widget != mOverWidget) {
        Widget* old = mOverWidget;
        // mOverWidget is null during the leave call and already holds the new widget during the
        // enter call.
        mOverWidget = nullptr;
        if (old != nullptr)
            SendMouseLeave(old);
        mOverWidget = widget;
        if (widget != nullptr) {
            SendMouseEnter(widget);
            widget->MouseMove(localX, localY);
        }
    } else if ((x != lastX || y != lastY) && widget != nullptr) {
        widget->MouseMove(localX, localY);
    }
}

void WidgetManager::RecheckMouse()
{
    // While buttons are held, the hover can only be dropped, never moved to another widget, so the
    // capture holds; otherwise the last point is replayed as a move.
    if (mPressedWidget != nullptr) {
        int localX, localY;
        if (mOverWidget != nullptr && FindWidgetAt(mLastMouseX, mLastMouseY, localX, localY) != mPressedWidget) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            SendMouseLeave(old);
        }
    } else if (mMouseIn) {
        MouseMoveTo(mLastMouseX, mLastMouseY);
    }
}

bool WidgetManager::MouseMove(int x, int y)
{
    // Movement with buttons pressed on a widget is a drag.
    if (mPressedButtons != 0)
        return MouseDrag(x, y);
    mMouseIn = true;
    MouseMoveTo(x, y);
    return true;
}

bool WidgetManager::MouseDrag(int x, int y)
{
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    if (mOverWidget != nullptr && mOverWidget != mPressedWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        SendMouseLeave(old);
    }
    if (mPressedWidget != nullptr) {
        int absX, absY;
        // A dragged widget gets the point relative to its absolute position, so it keeps tracking
        // even outside its own bounds.
        mPressedWidget->GetAbsolutePosition(absX, absY);
        mPressedWidget->MouseDrag(x - absX, y - absY);
        int localX, localY;
        Widget* hit = FindWidgetAt(x, y, localX, localY);
        // The pressed widget alone shows hover during a drag: it regains it when the point comes
        // back over it and loses it when the point leaves.
        if (hit == mPressedWidget) {
            if (mOverWidget == nullptr) {
                mOverWidget = mPressedWidget;
                SendMouseEnter(mPressedWidget);
            }
        } else if (mOverWidget != nullptr) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            SendMouseLeave(old);
        }
    }
    return true;
}

bool WidgetManager::MouseDown(int x, int y, int clickCode)
{
    const int bit = ButtonBit(clickCode);
    mAllButtons |= bit;
    // Hover is brought up to date before the press, so the receiver has had MouseEnter first.
    MouseMoveTo(x, y);
    int localX, localY;
    Widget* receiver = FindWidgetAt(x, y, localX, localY);
    if (mPressedWidget != nullptr)
        receiver = mPressedWidget; // the buttons held already captured the mouse
    mPressedButtons |= bit;
    mPressedWidget = receiver;
    if (receiver != nullptr) {
        // Pressing a widget that accepts focus moves the focus to it before its MouseDown.
        if (receiver->AcceptsFocus())
            SetFocus(receiver);
        receiver->mIsDown = true;
        receiver->MouseDown(localX, localY, clickCode);
    }
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int clickCode)
{
    MouseMoveTo(x, y);
    const int bit = ButtonBit(clickCode);
    mAllButtons &= ~bit;
    // Only a button pressed on the captured widget reaches it, and the capture lasts until its
    // last button is up. With left and right held, releasing left takes mPressedButtons from 3 to
    // 2 and the capture stays.
    if (mPressedWidget != nullptr && (mPressedButtons & bit) != 0) {
        mPressedButtons &= ~bit;
        Widget* widget = mPressedWidget;
        if (mPressedButtons == 0)
            mPressedWidget = nullptr;
        widget->mIsDown = false;
        widget->MouseUp(x - widget->mX, y - widget->mY, clickCode);
    } else {
        mPressedButtons &= ~bit;
    }
    return true;
}

bool WidgetManager::MouseWheel(int steps)
{
    // Wheel steps go to the focused widget, not to the one under the mouse.
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(steps);
    return true;
}

bool WidgetManager::MouseLeftWindow()
{
    mMouseIn = false;
    if (mOverWidget != nullptr) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        SendMouseLeave(old);
    }
    return true;
}

bool WidgetManager::KeyDown(int key)
{
    // Codes outside 0 to 254 are not tracked but still reach the focused widget.
    if (key >= 0 && key < kKeyCount)
        mKeyDown[key] = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key)
{
    if (key >= 0 && key < kKeyCount)
        mKeyDown[key] = false;
    // Releasing Tab while Control is held is swallowed; mKeyDown is still updated first.
    if (key == Platform::VK_TAB && mKeyDown[Platform::VK_CONTROL])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(key);
    return true;
}

bool WidgetManager::KeyChar(char character)
{
    // Tab typed with Control held never reaches the focused widget.
    if (character == Platform::VK_TAB && mKeyDown[Platform::VK_CONTROL])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyChar(character);
    return true;
}

void WidgetManager::AppActivated()
{
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::AppDeactivated()
{
    if (!mHasFocus)
        return;
    // mAllButtons is cleared, but the pressed widget keeps its capture until ReleasePressedWidget.
    // Held keys go through KeyUp while mHasFocus is still true, so the focused widget gets their
    // releases before LostFocus.
    mAllButtons = 0;
    for (int key = 0; key < kKeyCount; ++key) {
        if (!mKeyDown[key])
            continue;
        mKeyDown[key] = false;
        KeyUp(key);
    }
    mHasFocus = false;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

void WidgetManager::ReleasePressedWidget()
{
    // Sends a MouseUp for each held button, then ends the capture.
    if (mPressedWidget != nullptr && mPressedButtons != 0) {
        ReleaseButtons(mPressedWidget, mPressedButtons);
        mPressedButtons = 0;
        mPressedWidget = nullptr;
    }
}

} // namespace Zorva
