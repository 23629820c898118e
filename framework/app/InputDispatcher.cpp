/*
 * Routes the window messages the main loop takes from its queue to member handlers through one
 * static table. The handlers change the application's state (saved window position, minimised,
 * active, time of last input, mouse inside the window) and pass keys, characters, mouse buttons
 * and the wheel on to the widget manager. IsQueuedMessage decides what the window procedure
 * queues. HasHandler and Dispatch search the same table, so a message that is queued but not in
 * the table, such as WM_CLOSE, is dispatched to nothing.
 */
#include "framework/app/InputDispatcher.h"

#include "framework/app/DemoRecorder.h"
#include "framework/app/ScreenModes.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

#include <iterator>

namespace Zorva {

using namespace Platform;

InputDispatcher::InputDispatcher(ZorvaAppBase& app, const ScreenModes& screenModes)
    : mApp(app), mScreenModes(screenModes)
{
}

bool InputDispatcher::IsQueuedMessage(uint32_t message)
{
    // Changing this list changes what reaches the main loop at all. Each queued kind needs a table
    // entry below, or it is silently dropped.
    switch (message) {
    case WM_MOVE: case WM_SIZE: case WM_CLOSE: case WM_SYSCOLORCHANGE: case WM_ACTIVATEAPP:
    case WM_DISPLAYCHANGE: case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: case WM_TIMER: case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MOUSEWHEEL:
        return true;
    default:
        return false;
    }
}

const InputDispatcher::Entry* InputDispatcher::FindEntry(uint32_t message)
{
    // Several messages share one handler. The handlers tell them apart by m.message when it
    // matters, as OnKeyDown does for WM_SYSKEYDOWN and OnMouse does for buttons.
    static const Entry kHandlers[] = {
        {WM_MOVE, &InputDispatcher::OnMove},
        {WM_SIZE, &InputDispatcher::OnSize},
        {WM_SYSCOLORCHANGE, &InputDispatcher::OnSystemChange},
        {WM_DISPLAYCHANGE, &InputDispatcher::OnSystemChange},
        {WM_ACTIVATEAPP, &InputDispatcher::OnActivateApp},
        {WM_KEYDOWN, &InputDispatcher::OnKeyDown},
        {WM_SYSKEYDOWN, &InputDispatcher::OnKeyDown},
        {WM_KEYUP, &InputDispatcher::OnKeyUp},
        {WM_SYSKEYUP, &InputDispatcher::OnKeyUp},
        {WM_CHAR, &InputDispatcher::OnChar},
        {WM_TIMER, &InputDispatcher::OnTimer},
        {WM_MOUSEMOVE, &InputDispatcher::OnMouse},
        {WM_LBUTTONDOWN, &InputDispatcher::OnMouse},
        {WM_LBUTTONDBLCLK, &InputDispatcher::OnMouse},
        {WM_RBUTTONDOWN, &InputDispatcher::OnMouse},
        {WM_RBUTTONDBLCLK, &InputDispatcher::OnMouse},
        {WM_MBUTTONDOWN, &InputDispatcher::OnMouse},
        {WM_LBUTTONUP, &InputDispatcher::OnMouse},
        {WM_RBUTTONUP, &InputDispatcher::OnMouse},
        {WM_MBUTTONUP, &InputDispatcher::OnMouse},
        {WM_MOUSEWHEEL, &InputDispatcher::OnMouseWheel},
    };
    // A linear search where the first match wins, so a duplicate entry for a message would never
    // run.
    for (const Entry& entry : kHandlers)
        if (entry.message == message)
            return &entry;
    return nullptr;
}

bool InputDispatcher::HasHandler(uint32_t message)
{
    return FindEntry(message) != nullptr;
}

void InputDispatcher::Dispatch(const QueuedMessage& message, bool isMain)
{
    if (const Entry* entry = FindEntry(message.message))
        (this->*(entry->handler))(message, isMain);
}

void InputDispatcher::OnMove(const QueuedMessage&, bool isMain)
{
    // Only where the user put the window is remembered: the window system also reports
    // the program's own placement once the window shows.
    if (isMain && mApp.mWindowed && mApp.mMainWindow->IsShownNormally()) {
        const ScreenArea frame = mApp.mMainWindow->FrameArea();
        // Positions the program set itself are skipped, so the saved position stays the user's
        // own.
        if (!mScreenModes.IsProgramPlacement(frame.x, frame.y)) {
            mApp.mPreferredX = frame.x;
            mApp.mPreferredY = frame.y;
        }
    }
}

void InputDispatcher::OnSize(const QueuedMessage& m, bool isMain)
{
    const bool minimizing = m.wParam == SIZE_MINIMIZED;
    // Comparing with mMinimized means mute and unmute run only when the state changes. A second
    // SIZE_MINIMIZED in a row does nothing here.
    if (isMain && !mApp.mShutdown && minimizing != mApp.mMinimized) {
        mApp.mMinimized = minimizing;
        if (minimizing) {
            if (mApp.mMuteOnLostFocus)
                mApp.Mute(true);
        } else {
            if (mApp.mMuteOnLostFocus)
                mApp.Unmute(true);
            // After a restore from minimised, every widget is marked to be drawn again.
            mApp.mWidgetManager->MarkAllDirty();
        }
    }
    // Runs for every size message, whether from the main window or not and even during shutdown.
    mApp.SetActive();
    if (m.wParam == SIZE_MAXIMIZED)
        mApp.SwitchScreenModeWindowed(false); // maximising the frame means full screen
}

void InputDispatcher::OnSystemChange(const QueuedMessage&, bool)
{
    mApp.mWidgetManager->SystemColorsChangedTree();
    mApp.mWidgetManager->MarkAllDirty();
}

void InputDispatcher::OnActivateApp(const QueuedMessage&, bool isMain)
{
    if (isMain && !mApp.mHidden && !mApp.mShutdown) {
        mApp.SetActive();
        // Only full screen needs a full redraw on activation.
        if (mApp.mActive && !mApp.mWindowed)
            mApp.mWidgetManager->MarkAllDirty();
        if (mApp.mUrlPending && !mApp.mActive)
            mApp.OnUrlOpened(mApp.mPendingUrl); // the browser came to the front
    }
}

void InputDispatcher::OnKeyDown(const QueuedMessage& m, bool)
{
    // The time of the last timer tick is used rather than a fresh clock reading, so input times
    // have the resolution of the timer.
    mApp.mLastInputTime = mApp.mLastTimerTick;
    const int key = int(m.wParam);
    // Alt+Enter switches between windowed and full screen unless full screen is forced or windowed
    // mode was a fallback. The key is then consumed and the held keys are cleared instead of being
    // passed to the widgets.
    if (m.message == WM_SYSKEYDOWN && key == VK_RETURN && !mApp.mForcedFullScreen && !mApp.mFellBackToWindowed) {
        mApp.SwitchScreenModeWindowed(!mApp.mWindowed);
        mApp.ClearKeysDown();
        return;
    }
    WidgetManager* widgets = mApp.mWidgetManager;
    // Ctrl+Alt+D toggles the debug keys, using the widgets' record of keys already down. If the
    // debug keys come on, OnDebugKey may then consume this same D.
    if (key == 'D' && widgets->mKeyDown[VK_CONTROL] && widgets->mKeyDown[VK_MENU])
        mApp.mDebugKeys = !mApp.mDebugKeys;
    if (mApp.mDebugKeys && mApp.OnDebugKey(key))
        return;
    widgets->KeyDown(key);
}

void InputDispatcher::OnKeyUp(const QueuedMessage& m, bool)
{
    mApp.mLastInputTime = mApp.mLastTimerTick;
    mApp.mWidgetManager->KeyUp(int(m.wParam));
}

void InputDispatcher::OnChar(const QueuedMessage& m, bool)
{
    mApp.mLastInputTime = mApp.mLastTimerTick;
    // Only the low byte of wParam is kept, so 0x00E9 arrives as the char 0xE9 and any higher bits
    // are lost.
    mApp.mWidgetManager->KeyChar(char(uint8_t(m.wParam)));
}

void InputDispatcher::OnTimer(const QueuedMessage&, bool)
{
    if (mApp.mHidden || !mApp.mRunning)
        return;
    const uint32_t t = TickCount();
    // Unsigned subtraction keeps the gap right when the tick count wraps. A last tick of 1000 and
    // a t of 1700 give a gap of 700, which is over 500, so 1700 becomes the resume time.
    if (uint32_t(t - mApp.mLastTimerTick) > 500)
        mApp.mTimerResumeTime = t;
    mApp.mLastTimerTick = t;
    mApp.CheckPendingUrl(t);
    bool inside = false;
    Window* window = mApp.mMainWindow.get();
    // Without a window, a display or the mouse, the pointer counts as outside.
    if (window != nullptr && mApp.mDisplay != nullptr && window->HasMouse()) {
        int x, y;
        window->MousePosition(x, y);
        int width, height;
        window->ClientSize(width, height);
        // Client coordinates, half open: x equal to width is already outside.
        inside = x >= 0 && y >= 0 && x < width && y < height;
    }
    // Acts only on a change, recording it to a demo being recorded before mMouseInWindow is
    // updated.
    if (inside != mApp.mMouseInWindow) {
        if (mApp.mDemoRecording)
            mApp.mDemo->RecordMouseInWindow(inside);
        if (!inside)
            mApp.mWidgetManager->MouseLeftWindow();
        mApp.mMouseInWindow = inside;
        mApp.ApplyCursor();
    }
}

void InputDispatcher::OnMouse(const QueuedMessage& m, bool)
{
    if (mApp.mHidden)
        return;
    WidgetManager* widgets = mApp.mWidgetManager;
    // Signed halves, so a captured pointer left of or above the window gives negative coordinates.
    int x = LowWordSigned(m.lParam);
    int y = HighWordSigned(m.lParam);
    widgets->MapMouseToScreen(x, y);
    mApp.mLastInputTime = mApp.mLastTimerTick;
    // Every mouse message, button ones included, first moves the widgets' pointer to the mapped
    // position.
    widgets->MouseMove(x, y);
    // Entry is reported here at once rather than waiting for the next timer check.
    if (!mApp.mMouseInWindow) {
        if (mApp.mDemoRecording)
            mApp.mDemo->RecordMouseInWindow(true);
        mApp.mMouseInWindow = true;
        mApp.ApplyCursor();
    }
    // The button code of the widgets: 1 left, -1 right, 3 middle; 2 and -2 double clicks.
    int code = 0;
    bool down = true;
    switch (m.message) {
    case WM_LBUTTONDOWN: code = 1; break;
    case WM_LBUTTONDBLCLK: code = 2; break;
    case WM_RBUTTONDOWN: code = -1; break;
    case WM_RBUTTONDBLCLK: code = -2; break;
    case WM_MBUTTONDOWN: code = 3; break;
    case WM_LBUTTONUP: code = 1; down = false; break;
    case WM_RBUTTONUP: code = -1; down = false; break;
    case WM_MBUTTONUP: code = 3; down = false; break;
    default: break;
    }
    // WM_MOUSEMOVE ends here after the move.
    if (code == 0)
        return;
    Window* window = mApp.mMainWindow.get();
    if (down) {
        // The mouse is captured on a press so the release still arrives when it happens outside
        // the window.
        if (window != nullptr)
            window->CaptureMouse(true);
        widgets->MouseDown(x, y, code);
    } else {
        // Capture is released only when no other button remains down once this button's bit is
        // removed from mAllButtons.
        const int others = widgets->mAllButtons & ~WidgetManager::ButtonBit(code);
        if (others == 0 && window != nullptr)
            window->CaptureMouse(false);
        widgets->MouseUp(x, y, code);
    }
}

void InputDispatcher::OnMouseWheel(const QueuedMessage& m, bool)
{
    // The wheel amount is in the signed high word of wParam. 240 divided by WHEEL_DELTA (120)
    // gives 2 and -120 gives -1, while a partial step below 120 truncates to 0.
    const int delta = HighWordSigned(intptr_t(m.wParam));
    mApp.mWidgetManager->MouseWheel(int(int8_t(delta / WHEEL_DELTA)));
}

} // namespace Zorva
