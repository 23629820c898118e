/*
 * Builds and rebuilds the main window and the display behind it, and carries out switches of
 * screen mode and of 3D drawing, working directly on the application's own members.
 * CreateMainWindow tears down any old window and makes a framed or full-screen one. On first use
 * it also creates the display. It then calls InitDisplay and routes each failure result to a
 * fallback: full screen, a window, software drawing or a fatal exit. Several of these paths call
 * back into the application, which calls this class again. After each successful initialisation
 * the images are rebuilt, and the widget manager gets the new screen image and redraws everything.
 */
#include "framework/app/ScreenModes.h"

#include "framework/app/OwnedView.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/audio/SoundManager.h"
#include "framework/graphics/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/EventSource.h"
#include "platform/window/Window.h"
#include "platform/window/WindowPlacement.h"

namespace Zorva {

using Platform::PlaceFramedWindow;
using Platform::Window;

ScreenModes::ScreenModes(ZorvaAppBase& app, Platform::EventSource& events, std::unique_ptr<DDInterface>& displayOwner)
    : mApp(app), mEvents(events), mDisplayOwner(displayOwner)
{
}

void ScreenModes::CreateMainWindow()
{
    // Remaking the window: the old one is released in an order where the display lets go first,
    // then the event source, then the window object.
    if (mApp.mMainWindow != nullptr) {
        // The display lets go of the old window before it goes.
        if (mApp.mDisplay != nullptr)
            mApp.mDisplay->Cleanup();
        // The event source forgets the old id before the window object is destroyed, so no later
        // message names a window that no longer exists.
        mEvents.ForgetWindow(mApp.mMainWindow->Id());
        mApp.mMainWindow.reset();
        // The widget manager has no screen image until a display initialisation below succeeds and
        // hands it a new one.
        mApp.mWidgetManager->mImage = nullptr;
    }

    std::string error;
    if (mApp.mWindowed || mApp.mDemoPlaying) {
        // The frame's size is known once the window exists: place it without a frame
        // first, then again with the frame the window manager added.
        int x, y;
        // Example: an 800×600 client area with borders of 4, 30, 4 and 4 is placed first as
        // 800×600, then again as 808×634, so the whole frame fits the work area.
        PlaceFramedWindow(Window::WorkArea(), mApp.mWidth, mApp.mHeight, mApp.mPreferredX, mApp.mPreferredY, x, y);
        mApp.mMainWindow = Window::CreateFramed(mApp.mTitle, x, y, mApp.mWidth, mApp.mHeight, mApp.mAllowMaximize, error);
        if (mApp.mMainWindow != nullptr) {
            int left, top, right, bottom;
            mApp.mMainWindow->FrameBorders(left, top, right, bottom);
            if (left != 0 || top != 0 || right != 0 || bottom != 0) {
                PlaceFramedWindow(Window::WorkArea(), mApp.mWidth + left + right, mApp.mHeight + top + bottom, mApp.mPreferredX,
                                  mApp.mPreferredY, x, y);
                mApp.mMainWindow->MoveFrameTo(x, y);
            }
            // Remembered so that IsProgramPlacement can tell this position from one the user
            // dragged the window to.
            mPlacedFrameX = x;
            mPlacedFrameY = y;
        }
        mApp.mWindowedNow = true;
    } else {
        mApp.mMainWindow = Window::CreateFullScreen(mApp.mTitle, mApp.mWidth, mApp.mHeight, error);
        mApp.mWindowedNow = false;
    }
    // Either creation path leaves a null window on failure; the platform's error text is added to
    // the message and the process ends.
    if (mApp.mMainWindow == nullptr) {
        mApp.ShowFatalError(mApp.GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ") + error);
        ZorvaAppBase::ExitProcess(ZorvaAppBase::kFatalExitStatus);
    }
    mEvents.Translator().SetMainWindow(mApp.mMainWindow->Id());

    // The member is null here, so AdoptView lets go of whatever the owner still held without
    // deleting it; the new display is then both owned and designated.
    if (mApp.mDisplay == nullptr) {
        AdoptView(mDisplayOwner, mApp.mDisplay);
        mDisplayOwner = std::make_unique<DDInterface>(&mApp);
        mApp.mDisplay = mDisplayOwner.get();
        bool stored3D = false;
        if (mApp.RegistryReadBoolean("Is3D", stored3D)) {
            // A stored choice replaces the automatic decision; the 3D test still runs.
            if (mApp.mAutoEnable3D) {
                mApp.mAutoEnable3D = false;
                mApp.mTest3D = true;
            }
            // Net effect: with a stored value the 3D test runs when automatic enabling was on or
            // 3D is stored as on; a stored off with automatic enabling off leaves mTest3D as it
            // was.
            if (stored3D)
                mApp.mTest3D = true;
            mApp.mDisplay->mIs3D = stored3D;
        }
    }

    // Results are checked in order: a windowed colour-depth failure, then full-screen failures
    // that may fall back to a window, then any failure while 3D was wanted, then everything else,
    // which is fatal.
    const int result = InitDisplay();
    if (mApp.mWindowed && result == ZorvaAppBase::kResultInvalidColorDepth) {
        // A window was already the fallback from full screen, so there is no mode left to try.
        if (mApp.mFellBackToWindowed) {
            mApp.ShowFatalError(mApp.GetString("PLEASE_SET_COLOR_DEPTH", "Please set your desktop color depth to 16 bit."));
            ZorvaAppBase::ExitProcess(ZorvaAppBase::kFatalExitStatus);
        }
        mApp.mForcedFullScreen = true;
        mApp.SwitchScreenModeWindowed(false);
        // The switch makes the window again through this same method, which finishes the set-up,
        // so nothing below runs here.
        return;
    }
    // A failed 3D start falls back to software drawing, which redoes the display and its
    // images itself; the window timer is still needed either way.
    bool fellBackFrom3D = false;
    // mFellBackToWindowed also keeps the colour-depth case above from switching back to full
    // screen.
    if (!mApp.mWindowed && (result == ZorvaAppBase::kResultExclusiveFail || result == ZorvaAppBase::kResultDisplayChangeFail)) {
        mApp.mFellBackToWindowed = true;
        mApp.SwitchScreenModeWindowed(true);
    } else if (result == ZorvaAppBase::kResult3DFail || (result != ZorvaAppBase::kResultOk && mApp.mDisplay->mIs3D)) {
        Set3DAcceleration(false, true);
        fellBackFrom3D = true;
    } else if (result != ZorvaAppBase::kResultOk) {
        mApp.ShowFatalError(mApp.GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ")
                       + DDInterface::ResultName(result) + " " + mApp.mDisplay->mErrorText);
        ZorvaAppBase::ExitProcess(ZorvaAppBase::kFatalExitStatus);
    }

    // Set3DAcceleration has already rebuilt the images and the widget screen, so only the other
    // paths do it here, together with bringing the active and minimised state in line with the new
    // window.
    if (!fellBackFrom3D) {
        const bool wasActive = mApp.mActive;
        mApp.mActive = mApp.mMainWindow->IsActive();
        mApp.mMinimizedNow = false;
        // A window made while minimised comes up restored: the automatic mute from losing focus is
        // undone and focus handling runs again.
        if (mApp.mMinimized) {
            if (mApp.mMuteOnLostFocus)
                mApp.Unmute(true);
            mApp.mMinimized = false;
            mApp.SetActive();
        } else if (mApp.mActive != wasActive) {
            mApp.SetActive();
        }
        mApp.ReInitImages();
        mApp.mWidgetManager->mImage = mApp.mDisplay->GetScreenImage();
        mApp.mWidgetManager->MarkAllDirty();
    }
    // The timer is set on each new window id, with the frame time in ms as its period.
    mEvents.SetTimer(mApp.mMainWindow->Id(), ZorvaAppBase::kTimerId, uint32_t(mApp.mFrameTime));
}

// Returns the display's result unchanged; on failure the screen rect and widget rects keep their
// old values, while the images' native data has already been deleted.
int ScreenModes::InitDisplay()
{
    mApp.OnBeforeDisplayInit();
    mApp.DeleteImagesNativeData();
    const bool wanted3D = mApp.mDisplay->mIs3D;
    const int result = mApp.mDisplay->Init(mApp.mMainWindow.get(), mApp.mWindowedNow);
    // The 3D test may refuse a stored wish for 3D; the stored choice follows at exit.
    if (wanted3D && !mApp.mDisplay->mIs3D)
        mApp.mSwitched3DThisRun = true;
    mApp.DemoWriteVideoData(); // the refresh rate, kept by a recording
    mApp.mPresentsWaitForVBlank = mApp.mDisplay->mPresentsWaitForVBlank;
    if (result != ZorvaAppBase::kResultOk)
        return result;
    // Centres the display's picture in the application's size: an 800×600 application with a
    // 640×480 display gives Rect(80, 60, 640, 480).
    mApp.mScreenRect = Rect((mApp.mWidth - mApp.mDisplay->mWidth) / 2, (mApp.mHeight - mApp.mDisplay->mHeight) / 2, mApp.mDisplay->mWidth,
                       mApp.mDisplay->mHeight);
    // Mouse positions arrive in window pixels; the display knows where the picture lands.
    mApp.mWidgetManager->SetScreenRects(mApp.mScreenRect, mApp.mDisplay->WindowPresentationRect());
    mApp.OnAfterDisplayInit();
    return ZorvaAppBase::kResultOk;
}

void ScreenModes::Set3DAcceleration(bool on, bool reinit)
{
    // Nothing happens without a display or when the wish is already in effect.
    if (mApp.mDisplay == nullptr || on == mApp.mDisplay->mIs3D)
        return;
    // Marked even when reinit is false, so a switch that sets the wish before remaking the window
    // still reaches the choice saved at exit.
    mApp.mSwitched3DThisRun = true;
    mApp.mDisplay->mIs3D = on;
    if (!reinit)
        return;
    const int result = InitDisplay();
    // A failed switch to 3D goes back to software through this same method, whose own failure is
    // fatal.
    if (on && result != ZorvaAppBase::kResultOk) {
        Set3DAcceleration(false, reinit);
        return;
    }
    if (!on && result != ZorvaAppBase::kResultOk) {
        mApp.ShowFatalError(mApp.GetString("FAILED_INIT_DIRECTDRAW", "Failed to initialize DirectDraw: ")
                       + DDInterface::ResultName(result) + " " + mApp.mDisplay->mErrorText);
        ZorvaAppBase::ExitProcess(ZorvaAppBase::kFatalExitStatus);
    }
    mApp.ReInitImages();
    mApp.mWidgetManager->mImage = mApp.mDisplay->GetScreenImage();
    mApp.mWidgetManager->MarkAllDirty();
}

void ScreenModes::SwitchScreenMode(bool wantWindowed, bool want3D, bool force)
{
    // A forced full screen (a window too large, or the wrong colour depth) overrides a windowed
    // wish.
    if (mApp.mForcedFullScreen)
        wantWindowed = false;
    // The same mode without force only changes 3D and reinitialises at once; a mode change sets
    // the 3D wish without reinitialising, since CreateMainWindow initialises the display anyway.
    if (wantWindowed == mApp.mWindowed && !force) {
        Set3DAcceleration(want3D, true);
        return;
    }
    Set3DAcceleration(want3D, false);
    mApp.mWindowed = wantWindowed;
    mApp.CreateMainWindow();
    if (mApp.mMainWindow != nullptr)
        mApp.mMainWindow->Show(!mApp.mUrlPending);
    // The sound manager is pointed at the new window and told which mode it is in.
    if (mApp.mSoundManager != nullptr && mApp.mMainWindow != nullptr)
        mApp.mSoundManager->SetCooperativeWindow(mApp.mMainWindow.get(), mApp.mWindowed);
}

void ScreenModes::SetSeparateDrawSurface(bool on)
{
    // Changing the draw surface changes the screen image, so the widget manager takes the new one;
    // without a display only the flag is kept and a full redraw is marked.
    if (on == mApp.mSeparateDrawSurface)
        return;
    mApp.mSeparateDrawSurface = on;
    if (mApp.mDisplay != nullptr) {
        mApp.mDisplay->SetSeparateDrawSurface(on);
        mApp.mWidgetManager->mImage = mApp.mDisplay->GetScreenImage();
    }
    mApp.mWidgetManager->MarkAllDirty();
}

} // namespace Zorva
