/*
 * Runs a display device for one window and gets frames onto it. Init decides between 3D and
 * software drawing, sizes the draw buffer against the window's or desktop's aspect, sets the mode
 * for full screen, and creates the primary, secondary, draw and cursor-area surfaces plus
 * pixel-format tables. Each Redraw copies the draw or secondary surface onto the primary by one of
 * several paths (direct present, cursor overlay with an optional beam-split copy, secondary copy,
 * plain copy or flip), then presents it. Platform surface results become DDERR codes, so every
 * step reports through CheckResult into mErrorText. Most methods hold mCritSect, and Cleanup must
 * run before a new Init.
 */
#include "framework/graphics/DDInterface.h"

#include "framework/files/StringFunctions.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DirectXResultNames.h"
#include "platform/system/Clock.h"

#include <algorithm>
#include <climits>

namespace Zorva {

namespace {

using Platform::ScreenArea;
using Platform::SurfaceResult;

// Gives each platform surface result its DDERR counterpart so one Failed test and one error-string
// lookup serve every step; NoDisplay is reported as a lost surface, and a value outside the switch
// falls through to DDERR_GENERIC.
uint32_t ToDirectXResult(SurfaceResult result)
{
    switch (result) {
    case SurfaceResult::Ok: return DD_OK;
    case SurfaceResult::InvalidParams: return DDERR_INVALIDPARAMS;
    case SurfaceResult::InvalidRect: return DDERR_INVALIDRECT;
    case SurfaceResult::SurfaceBusy: return DDERR_SURFACEBUSY;
    case SurfaceResult::NotLocked: return DDERR_NOTLOCKED;
    case SurfaceResult::OutOfMemory: return DDERR_OUTOFMEMORY;
    case SurfaceResult::InvalidPixelFormat: return DDERR_INVALIDPIXELFORMAT;
    case SurfaceResult::Unsupported: return DDERR_UNSUPPORTED;
    case SurfaceResult::NotFlippable: return DDERR_NOTFLIPPABLE;
    case SurfaceResult::NoDisplay: return DDERR_SURFACELOST;
    case SurfaceResult::VerticalBlankInProgress: return DDERR_VERTICALBLANKINPROGRESS;
    }
    return DDERR_GENERIC;
}

// aspect is narrower than a:b (integer divisions, as the aspect checks have always been made).
bool IsNarrower(const Ratio& aspect, const Ratio& other)
{
    // Example: aspect 4:3 against 16:9 gives 4*9/3 = 12 < 16, so it is narrower; 16:9 against 4:3
    // gives 16*3/9 = 5, not below 4, and 16 is not below 4*9/3 = 12, so it is not.
    const int a = other.mNumerator, b = other.mDenominator;
    // A zero denominator on either side counts as not narrower, so no correction is made and
    // nothing divides by zero.
    if (b == 0 || aspect.mDenominator == 0)
        return false;
    return aspect.mNumerator * b / aspect.mDenominator < a || aspect.mNumerator < a * aspect.mDenominator / b;
}

// The longest the split present waits for a usable beam position, in each half.
constexpr uint32_t kScanLineWaitMs = 200;

} // namespace

// The 3D interface exists from construction on, so Cleanup and Init can call into it without a
// null check; mApp may be null, and then defaults are used and host callbacks are skipped.
DDInterface::DDInterface(DisplayHost* app) : mApp(app), mD3DInterface(std::make_unique<D3DInterface>()) {}

DDInterface::~DDInterface()
{
    // Cleanup runs before the 3D objects are reset because it calls mD3DInterface->Cleanup().
    Cleanup();
    mD3DTester.reset();
    mD3DInterface.reset();
    // Images that outlive the display keep their pixels in memory and draw in software.
    ScopedLock lock(mCritSect);
    // The loop walks a copy, so any change made to mImages while an image detaches does not
    // disturb the iteration.
    const std::set<DDImage*> images = mImages;
    for (DDImage* image : images)
        image->DetachFromDisplay();
    mImages.clear();
}

// Turns an Init result code into its name for logs; any code not listed here gives
// "RESULT_UNKNOWN".
std::string DDInterface::ResultName(int result)
{
    switch (result) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";
    }
}

// Returns true only on failure, and only then overwrites mErrorText with the step name and error
// text, so the text always describes the latest failed step; callers treat true as "stop here".
bool DDInterface::CheckResult(uint32_t result, const char* step)
{
    if (!Failed(result))
        return false;
    mErrorText = FormatString("%s: %s", step, GetDirectXErrorString(result).c_str());
    return true;
}

// A full refresh replaces every setting from the host; otherwise the host updates only its live
// fields in place, and the rest keep what the last full refresh read. With no host, defaults are
// used every time.
void DDInterface::RefreshSettings(bool all)
{
    if (mApp == nullptr)
        mSettings = DisplaySettings();
    else if (all)
        mSettings = mApp->GetDisplaySettings();
    else
        mApp->RefreshLiveSettings(mSettings);
}

void DDInterface::Cleanup()
{
    // Init calls this while already holding mCritSect, so the lock must allow the same thread to
    // take it again.
    ScopedLock lock(mCritSect);
    mInitialized = false;
    mD3DInterface->Cleanup();
    // Images go before the surfaces they wrap, and every surface goes before the device that made
    // it.
    mOldCursorAreaImage.reset();
    mNewCursorAreaImage.reset();
    mOldCursorArea.reset();
    mNewCursorArea.reset();
    mScreenImage.reset();
    mDrawSurface.reset();
    mSecondarySurface.reset();
    mPrimarySurface.reset();
    mDevice.reset();
    // -1 equals neither int(false) nor int(true), so the vsync setting counts as not yet applied.
    mVSyncApplied = -1;
    mPresentsWaitForVBlank = false;
    mCursorDrawn = false;
    mFrontChanged = false;
    mPrimaryBehind = false;
}

// Returns a RESULT code. Each failure returns early with mInitialized still false, and whatever
// was created stays until the next Cleanup. Steps are ordered: settings, device, the 3D decision,
// sizes, surfaces, pixel format, screen image, 3D init, then vsync.
int DDInterface::Init(Platform::Window* window, bool windowed)
{
    ScopedLock lock(mCritSect);
    mInitialized = false;
    Cleanup();
    RefreshSettings(true);

    // The display device of the window stands where the display driver's object stood.
    std::string reason;
    // A device factory, when set, replaces the window's default device creation.
    mDevice = mDeviceFactory ? mDeviceFactory(window, reason) : Platform::DisplayDevice::CreateForWindow(window, reason);
    if (mDevice == nullptr) {
        mErrorText = "DirectDrawCreateEx: " + GetDirectXErrorString(DDERR_NODIRECTDRAWHW);
        return RESULT_DD_CREATE_FAIL;
    }

    // Decide3D returns true only when it ran a test during this call; the host is told only when
    // the tester's result is fresh.
    if (Decide3D(window) && mD3DTester->mFreshResult && mApp != nullptr)
        mApp->On3DTestDone();

    // The 3D device draws through the window's renderer: the screen is shown through it too.
    mDevice->SetPresentThrough3D(mIs3D);

    mHwnd = window;
    mWidth = mSettings.mWidth;
    mHeight = mSettings.mHeight;
    mAspect.Set(mWidth, mHeight);
    const Platform::DisplayMode desktop = mDevice->DesktopMode();
    mDesktopWidth = desktop.width;
    mDesktopHeight = desktop.height;
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    // Display size and presentation rect start equal to the requested buffer; the windowed or
    // full-screen setup may widen the display and move the rect when it corrects the aspect.
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mAspectCorrected = false;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    if (mApp != nullptr)
        mApp->SetScreenRect(Rect(0, 0, mWidth, mHeight));
    mColorDepth = mSettings.mColorDepth;
    mCursorDrawn = false;
    mIsWindowed = windowed;
    DebugPrintf("Application requests %4u x %4u [%2d:%2d]\n", unsigned(mWidth), unsigned(mHeight),
                mAspect.mNumerator, mAspect.mDenominator);

    const int result = windowed ? InitWindowed() : InitFullScreen();
    if (result != RESULT_OK)
        return result;
    DebugPrintf("Draw buffer is       %4u x %4u [%2d:%2d]\n", unsigned(mWidth), unsigned(mHeight),
                mAspect.mNumerator, mAspect.mDenominator);

    // Monitors outside 60 to 100 Hz (or that do not tell) make frame pacing unreliable.
    const int rate = mDevice->RefreshRate();
    // Example: a reported 0 (unknown) becomes 60 and marks vsync unreliable, 144 becomes 100, and
    // 75 is kept, giving mMsPerFrame = 1000/75 = 13.
    if (rate < 60 || rate > 100) {
        mRefreshRate = rate > 100 ? 100 : 60;
        if (mApp != nullptr)
            mApp->SetVsyncUnreliable();
    } else {
        mRefreshRate = uint32_t(rate);
    }
    // mRefreshRate is always between 60 and 100 here, so this never divides by zero.
    mMsPerFrame = int32_t(1000 / mRefreshRate);
    // Frames beyond what the monitor shows are never presented (60 a second where it does not tell).
    mDevice->SetPresentRateLimit(rate > 0 ? rate : 60);

    SurfaceDesc cursorDesc;
    cursorDesc.caps = SurfaceDesc::kOffscreen | SurfaceDesc::kSystemMemory;
    cursorDesc.width = mCursorAreaWidth;
    cursorDesc.height = mCursorAreaHeight;
    // Cursor-area surfaces come after the primary because every non-primary surface takes the
    // primary's pixel layout.
    if (CheckResult(CreateSurface(cursorDesc, mOldCursorArea), "CreateSurface OldCursorArea")
        || CheckResult(CreateSurface(cursorDesc, mNewCursorArea), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    mOldCursorAreaImage = std::make_unique<DDImage>(this);
    mOldCursorAreaImage->SetSurface(mOldCursorArea);
    mOldCursorAreaImage->SetImageMode(false, false);
    mNewCursorAreaImage = std::make_unique<DDImage>(this);
    mNewCursorAreaImage->SetSurface(mNewCursorArea);
    mNewCursorAreaImage->SetImageMode(false, false);

    // FillPixelFormat runs only after the primary's depth is one of the two accepted ones.
    const int bits = mPrimarySurface->BitsPerPixel();
    if (bits != 16 && bits != 32)
        return RESULT_INVALID_COLORDEPTH;
    FillPixelFormat();

    // Rebuilds the screen image over the new surfaces using the stored preference, which is
    // switched off if no secondary can be made.
    SetSeparateDrawSurface(mSeparateDrawSurface);

    // 3D starts from this display, so it comes after the surfaces and pixel format exist.
    if (mIs3D && !mD3DInterface->InitFromDisplay(this)) {
        mErrorText = "3D init error: " + D3DInterface::ErrorText();
        return RESULT_3D_FAIL;
    }

    // The cursor image's derived data is built here, not on the cursor thread.
    if (mCursorImage != nullptr) {
        mCursorImage->GetNativeColorData(this);
        mCursorImage->GetAlphaRunData();
    }
    // mWindowArea is where the display picture lands in the window; WindowPresentationRect and
    // WindowToClient map through it.
    mWindowArea = mDevice->PresentationArea(mDisplayWidth, mDisplayHeight);
    ApplyVSyncSetting();
    mInitialized = true;
    return RESULT_OK;
}

// Example: 640x480 with a windowed aspect of 16:9 and correction on is narrower, so the window
// becomes 480*16/9 = 853 by 480. With stretching the buffer grows to 853x480; without it the
// 640-wide buffer is centred at x = (853-640)/2 = 106.
int DDInterface::InitWindowed()
{
    DebugPrintf("Hack aspect is                   [%2d:%2d]\n", mSettings.mWindowedAspect.mNumerator,
                mSettings.mWindowedAspect.mDenominator);
    if (mSettings.mWindowedAspectCorrection && IsNarrower(mAspect, mSettings.mWindowedAspect)) {
        const Ratio& wanted = mSettings.mWindowedAspect;
        mAspectCorrected = true;
        mDisplayHeight = mHeight;
        mDisplayWidth = mHeight * wanted.mNumerator / wanted.mDenominator;
        mDisplayAspect = wanted;
        mDevice->ResizeClientAboutCentre(mDisplayWidth, mDisplayHeight);
        if (mSettings.mStretchToDisplay) {
            mWidth = mDisplayWidth;
            mHeight = mDisplayHeight;
            mAspect = mDisplayAspect;
            mPresentationRect = Rect(0, 0, mDisplayWidth, mDisplayHeight);
        } else {
            mPresentationRect = Rect((mDisplayWidth - mWidth) / 2, 0, mWidth, mHeight);
        }
    }
    DebugPrintf("Window is            %4u x %4u [%2d:%2d]\n", unsigned(mDisplayWidth), unsigned(mDisplayHeight),
                mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);

    SurfaceDesc primary;
    primary.caps = SurfaceDesc::kPrimary | (mIs3D ? SurfaceDesc::k3DDevice : 0);
    primary.width = mDisplayWidth;
    primary.height = mDisplayHeight;
    const uint32_t created = CreateSurface(primary, mPrimarySurface);
    // A pixel-format failure is reported as a colour-depth problem, not as a general surface
    // failure.
    if (created == DDERR_INVALIDPIXELFORMAT) {
        CheckResult(created, "CreateSurface Windowed Primary");
        return RESULT_INVALID_COLORDEPTH;
    }
    if (CheckResult(created, "CreateSurface Windowed Primary"))
        return RESULT_SURFACE_FAIL;

    // The draw surface is created after the primary, since it copies the primary's layout.
    if (CheckResult(CreateDrawSurface(), "CreateSurface Windowed DrawSurface"))
        return RESULT_SURFACE_FAIL;
    // The window's clipper: copies onto the primary are cut to the window.
    mPrimarySurface->SetClipToBounds(true);
    return RESULT_OK;
}

// Aspect correction is made here only in 3D and only when screen stretching is off. Example:
// 640x480 on a 1920x1080 desktop without display stretch gives w = 640*1080/480 = 1440, drawn at x
// = (1920-1440)/2 = 240 across the full 1080 rows.
int DDInterface::InitFullScreen()
{
    DebugPrintf("Desktop is           %4u x %4u [%2d:%2d]\n", unsigned(mDesktopWidth), unsigned(mDesktopHeight),
                mDesktopAspect.mNumerator, mDesktopAspect.mDenominator);
    const bool altVideoInit = mSettings.mAltVideoInit;
    if (mIs3D && IsNarrower(mAspect, mDesktopAspect) && !mSettings.mScreenStretch) {
        mAspectCorrected = true;
        mDisplayWidth = mDesktopWidth;
        mDisplayHeight = mDesktopHeight;
        mDisplayAspect = mDesktopAspect;
        if (mSettings.mStretchToDisplay) {
            mAspect = mDesktopAspect;
            mWidth = mDesktopAspect.mDenominator != 0
                         ? mDesktopAspect.mNumerator * mHeight / mDesktopAspect.mDenominator
                         : mWidth;
            // With alternate video init the display and buffer width return to the requested size,
            // while mAspect keeps the desktop ratio.
            if (altVideoInit) {
                mDisplayWidth = mSettings.mWidth;
                mDisplayHeight = mSettings.mHeight;
                mWidth = mSettings.mWidth;
            }
            mPresentationRect = Rect(0, 0, mDisplayWidth, mDisplayHeight);
        } else {
            const int w = mHeight != 0 ? mWidth * mDesktopHeight / mHeight : 0;
            mPresentationRect = Rect((mDesktopWidth - w) / 2, 0, w, mDesktopHeight);
        }
    }
    DebugPrintf("Display is           %4u x %4u [%2d:%2d]\n", unsigned(mDisplayWidth), unsigned(mDisplayHeight),
                mDisplayAspect.mNumerator, mDisplayAspect.mDenominator);

    // The window covers the desktop whatever the mode; the mode is the picture's size and
    // depth, shown scaled into the window.
    const int modeWidth = altVideoInit ? mSettings.mWidth : mDisplayWidth;
    const int modeHeight = altVideoInit ? mSettings.mHeight : mDisplayHeight;
    if (CheckResult(ToDirectXResult(mDevice->SetDisplayMode(modeWidth, modeHeight, mColorDepth)),
                    "SetDisplayMode FullScreen"))
        return RESULT_DISPCHANGE_FAIL;

    SurfaceDesc primary;
    // A flipping primary; its attached back buffer becomes the secondary surface.
    primary.caps = SurfaceDesc::kPrimary | SurfaceDesc::kFlip | (mIs3D ? SurfaceDesc::k3DDevice : 0);
    if (CheckResult(CreateSurface(primary, mPrimarySurface), "CreateSurface FullScreen Primary"))
        return RESULT_SURFACE_FAIL;
    mSecondarySurface = mPrimarySurface->GetAttachedBackBuffer();
    // A primary without a back buffer cannot flip, so this is reported as not flippable.
    if (mSecondarySurface == nullptr) {
        CheckResult(DDERR_NOTFLIPPABLE, "GetAttachedSurface");
        return RESULT_SURFACE_FAIL;
    }
    // With correction the picture covers only part of the screen, so both buffers are zeroed first
    // and the area outside the picture starts blank.
    if (mAspectCorrected) {
        ClearSurface(mPrimarySurface.get());
        ClearSurface(mSecondarySurface.get());
    }

    if (CheckResult(CreateDrawSurface(), "CreateSurface FullScreen DrawSurface"))
        return RESULT_SURFACE_FAIL;
    mPrimarySurface->SetClipToBounds(true);
    mSecondarySurface->SetClipToBounds(true);
    return RESULT_OK;
}

// Windowed software drawing first tries a surface the window system reads directly and falls back
// to an offscreen one when that gives null. 3D uses video memory with the 3D flag; otherwise the
// offscreen surface is in system memory.
uint32_t DDInterface::CreateDrawSurface()
{
    if (mIsWindowed && !mIs3D && mDevice != nullptr && mPrimarySurface != nullptr) {
        // Drawn where the window system reads it: the present copies nothing.
        ScopedLock lock(mCritSect);
        mDrawSurface = mDevice->CreateShownSurface(mWidth, mHeight, mPrimarySurface->Layout());
        if (mDrawSurface != nullptr)
            return DD_OK;
    }
    SurfaceDesc draw;
    draw.caps = SurfaceDesc::kOffscreen
                | (mIs3D ? SurfaceDesc::k3DDevice | SurfaceDesc::kVideoMemory : SurfaceDesc::kSystemMemory);
    draw.width = mWidth;
    draw.height = mHeight;
    return CreateSurface(draw, mDrawSurface);
}

// Each add table maps a sum of two channel values to a saturated value: with 5 bits, top is 31,
// the table has 63 entries and entry 40 holds 31. Each conv table scales an 8-bit value into the
// channel mask: for green 0x7E0, 128 gives 128*2016/255 = 1011, and masking that leaves 0x3E0.
void DDInterface::FillPixelFormat()
{
    const Platform::PixelLayoutInfo info = Platform::LayoutInfo(mPrimarySurface->Layout());
    SetPixelFormat(info.bitsPerPixel, info.redMask, info.greenMask, info.blueMask);
    auto makeAddTable = [](std::vector<int32_t>& table, int bits) {
        const int32_t top = (int32_t(1) << bits) - 1;
        table.assign(size_t(2 * top + 1), 0);
        for (int32_t i = 0; i <= 2 * top; ++i)
            table[size_t(i)] = std::min(i, top);
    };
    makeAddTable(mRedAddTable, mRedBits);
    makeAddTable(mGreenAddTable, mGreenBits);
    makeAddTable(mBlueAddTable, mBlueBits);
    for (uint32_t v = 0; v < 256; ++v) {
        mRedConvTable[v] = mRedMask & (v * mRedMask / 255);
        mGreenConvTable[v] = mGreenMask & (v * mGreenMask / 255);
        mBlueConvTable[v] = mBlueMask & (v * mBlueMask / 255);
    }
}

// out is reset first, so any failure leaves it empty. Primaries come from the device; any other
// surface uses the primary's layout, so the primary must already exist.
uint32_t DDInterface::CreateSurface(const SurfaceDesc& desc, SurfacePtr& out)
{
    ScopedLock lock(mCritSect);
    out.reset();
    if (mDevice == nullptr)
        return DDERR_NODIRECTDRAWHW;
    SurfaceResult result;
    if ((desc.caps & SurfaceDesc::kPrimary) != 0) {
        result = mDevice->CreatePrimary(desc.width, desc.height, (desc.caps & SurfaceDesc::kFlip) != 0, out);
    } else {
        const Platform::Surface* primary = mPrimarySurface.get();
        // Without a primary there is no layout to copy, and this is reported as an invalid pixel
        // format.
        if (primary == nullptr)
            return DDERR_INVALIDPIXELFORMAT;
        out = Platform::Surface::Create(desc.width, desc.height, primary->Layout(),
                                        (desc.caps & SurfaceDesc::kVideoMemory) != 0, &result);
    }
    if (result != SurfaceResult::Ok)
        return ToDirectXResult(result);
    const Platform::Surface& primary = (desc.caps & SurfaceDesc::kPrimary) != 0 ? *out : *mPrimarySurface;
    const Platform::PixelLayoutInfo info = Platform::LayoutInfo(primary.Layout());
    // Red-over-green-over-blue masks, such as 0xF800, 0x7E0 and 0x1F, set RGB order; any other
    // arrangement clears it.
    mColorOrderRGB = info.blueMask < info.greenMask && info.greenMask < info.redMask;
    // Depths other than 16 or 32 release the new surface and fail.
    if (info.bitsPerPixel != 16 && info.bitsPerPixel != 32) {
        out.reset();
        return DDERR_INVALIDPIXELFORMAT;
    }
    return DD_OK;
}

void DDInterface::ClearSurface(Platform::Surface* surface)
{
    if (surface == nullptr)
        return;
    Platform::SurfaceLock locked;
    if (surface->Lock(locked) != SurfaceResult::Ok)
        return;
    // Only width times bytes per pixel is zeroed in each row: 800 pixels at 32 bits clear 3200
    // bytes, and any padding up to the pitch is left as it was. A failed lock skips the clear
    // without reporting it.
    const size_t rowBytes = size_t(locked.bitsPerPixel / 8) * size_t(locked.width);
    for (int y = 0; y < locked.height; ++y)
        std::fill_n(locked.pixels + size_t(y) * size_t(locked.pitch), rowBytes, uint8_t(0));
    surface->Unlock();
}

void DDInterface::SetSeparateDrawSurface(bool separate)
{
    ScopedLock lock(mCritSect);
    mSeparateDrawSurface = separate;
    // Full screen already has the back buffer as its secondary. Otherwise a video-memory one of
    // buffer size is made even when separate is false, and if that fails, separate drawing is
    // switched off.
    if (mSecondarySurface == nullptr) {
        SurfaceDesc desc;
        desc.caps = SurfaceDesc::kVideoMemory;
        desc.width = mWidth;
        desc.height = mHeight;
        if (Failed(CreateSurface(desc, mSecondarySurface)))
            mSeparateDrawSurface = false;
    }
    mScreenImage.reset();
    mScreenImage = std::make_unique<DDImage>(this);
    // A separate screen image draws on the secondary and is flagged as unlocked video memory;
    // otherwise it wraps the draw surface.
    mScreenImage->SetSurface(mSeparateDrawSurface ? mSecondarySurface : mDrawSurface);
    mScreenImage->mNoLock = mSeparateDrawSurface;
    mScreenImage->mVideoMemory = mSeparateDrawSurface;
    mScreenImage->SetImageMode(false, false);
}

uint32_t DDInterface::PresentPrimary()
{
    return PresentSurface(*mPrimarySurface);
}

uint32_t DDInterface::PresentSurface(const Platform::Surface& shown, const ScreenArea* changed)
{
    // With a changed area only that part is shown; mWindowArea is recomputed after every present
    // from the primary's size, and the front is no longer marked as changed.
    const uint32_t result =
        ToDirectXResult(changed != nullptr ? mDevice->PresentArea(shown, *changed) : mDevice->Present(shown));
    mWindowArea = mDevice->PresentationArea(mPrimarySurface->Width(), mPrimarySurface->Height());
    mFrontChanged = false;
    return result;
}

// After direct presents the primary lags behind the draw surface; this copies the whole draw
// surface once and does nothing unless that lag is flagged.
void DDInterface::CatchUpPrimary()
{
    ScopedLock lock(mCritSect);
    if (!mPrimaryBehind || mPrimarySurface == nullptr || mDrawSurface == nullptr)
        return;
    mPrimarySurface->Blt(nullptr, *mDrawSurface, nullptr, 0);
    mPrimaryBehind = false;
}

// Returns false if not initialised, if a 3D error is pending, or if the copy or present fails,
// with the failed step named in mErrorText.
bool DDInterface::Redraw(const Rect* region)
{
    ScopedLock lock(mCritSect);
    if (!mInitialized)
        return false;
    mInRedraw = true;
    RefreshSettings(false);
    // Runs only when the live setting differs from the one last applied.
    if (int(mSettings.mWaitForVSync) != mVSyncApplied) {
        const bool waited = mPresentsWaitForVBlank;
        ApplyVSyncSetting();
        // The frame timer took the old answer when the display started; presents that no
        // longer wait must not pace it. One that starts waiting is used from the next start.
        mPresentsWaitForVBlank = mPresentsWaitForVBlank && waited;
        if (waited && !mPresentsWaitForVBlank && mApp != nullptr)
            mApp->SetVsyncUnreliable();
    }
    if (mIs3D) {
        // A stored 3D error clears mIs3D and shows nothing on this call; mInRedraw is cleared
        // before the early return.
        if (!D3DInterface::ErrorText().empty()) {
            mInRedraw = false;
            mIs3D = false;
            return false;
        }
        // The frame's 3D drawing comes back into the draw surface, which the present
        // shows (the cursor is drawn after this and taken away again).
        mD3DInterface->Flush();
        mD3DInterface->BeginSurfaceDrawing();
    }

    ScreenArea src, dest;
    // A region is used only without aspect correction, clipped to the buffer and used for both
    // source and destination; otherwise the whole buffer is scaled into the presentation rect.
    if (region != nullptr && !mAspectCorrected) {
        src = dest = ToScreenArea(region->Intersection(Rect(0, 0, mWidth, mHeight)));
    } else {
        dest = ToScreenArea(mPresentationRect);
        src = {0, 0, mWidth, mHeight};
    }

    const char* step;
    uint32_t result = DD_OK;
    // With sleep pacing, the frame is not held for the vertical blank here.
    const bool vsyncWait = mSettings.mWaitForVSync && !mSettings.mSleepPacedVSync;
    bool shownDirectly = false;
    // The direct path needs a windowed, same-sized draw surface with no cursor, no separate
    // drawing, no vsync wait and no correction.
    if (mIsWindowed && !mSeparateDrawSurface && !vsyncWait && mCursorImage == nullptr && !mAspectCorrected
        && mPrimarySurface->Width() == mDrawSurface->Width() && mPrimarySurface->Height() == mDrawSurface->Height()) {
        // Nothing is drawn over the frame and it covers the window's picture: the draw surface
        // is shown as it stands, in the present's one copy (a region: the window keeps the last
        // frame around it). The primary is brought up to date only when the cursor thread
        // needs it (see CatchUpPrimary).
        step = "Redraw Windowed";
        result = PresentSurface(*mDrawSurface, region != nullptr ? &src : nullptr);
        mPrimaryBehind = true;
        mCursorDrawn = false;
        shownDirectly = true;
    } else if (mIsWindowed && !mSeparateDrawSurface) {
        step = "Redraw Windowed";
        CatchUpPrimary();
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        // The cursor is drawn on the draw surface so that it is copied with the frame.
        DrawCursor(mDrawSurface.get(), false);
        bool presented = false;
        if (vsyncWait) {
            // The split copy is tried only while fewer than three misses in a row have occurred,
            // and only a successful split resets that count.
            if (mVsyncMisses < 3)
                presented = SplitBlit(dest, src, result);
            if (!presented)
                mDevice->WaitForVerticalBlank();
        }
        if (!presented)
            result = ToDirectXResult(mPrimarySurface->Blt(&dest, *mDrawSurface, &src, 0));
        if (mCursorDrawn) {
            // Only the draw surface is cleaned: the cursor stays on the visible surface.
            RestoreCursorArea(mDrawSurface.get(), false);
            // Set again after the restore, since the primary still shows the cursor.
            mCursorDrawn = true;
        }
    } else if (mIsWindowed) {
        step = "Redraw Windowed";
        if (vsyncWait)
            mDevice->WaitForVerticalBlank();
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        DrawCursor(mSecondarySurface.get(), true);
        result = ToDirectXResult(mPrimarySurface->Blt(&dest, *mSecondarySurface, &src, 0));
    } else if (mSettings.mInSystemPopup || !mSettings.mAllowPageFlip) {
        step = "Redraw FullScreen Blt";
        result = ToDirectXResult(mPrimarySurface->Blt(&dest, *mDrawSurface, &src, 0));
    } else {
        step = "Redraw FullScreen Flip";
        // With separate drawing the frame is already on the secondary, so no copy is needed before
        // the flip.
        if (!mSeparateDrawSurface)
            mSecondarySurface->Blt(&dest, *mDrawSurface, &src, 0);
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        DrawCursor(mSecondarySurface.get(), true);
        result = ToDirectXResult(mPrimarySurface->Flip());
    }
    // Every successful path except the direct one ends with a present of the primary, the flip
    // path included.
    if (!Failed(result) && !shownDirectly)
        result = PresentPrimary();
    mInRedraw = false;
    return !CheckResult(result, step);
}

void DDInterface::ApplyVSyncSetting()
{
    // Where the renderer presents in step with the monitor, the setting ties presents to
    // it (in software and 3D alike: both present through the same renderer). Only presents
    // that truly wait may pace the frames.
    const bool on = mSettings.mWaitForVSync;
    const bool taken = mDevice->SetVSync(on);
    mVSyncApplied = int(on);
    // Presents count as waiting only when the setting is on, the device accepted it, and the
    // device reports that its presents wait.
    mPresentsWaitForVBlank = on && taken && mDevice->PresentsWaitForVBlank();
}

// Copies the frame in two halves timed by the beam: once the beam is seen above mid and then
// passes it, the top half goes; then, once the beam reaches bottom or wraps, the bottom half goes.
// Example: y 0 and height 600 give mid 300; the beam seen at 100 and then at 310 copies rows
// 0-299, then rows 300-599 follow once the beam is at 600 or past the top again.
bool DDInterface::SplitBlit(const ScreenArea& dest, const ScreenArea& src, uint32_t& result)
{
    const int h = mSettings.mHeight / 2;
    const int64_t mid = int64_t(dest.y) + h;
    const int64_t bottom = int64_t(dest.y) + mHeight;
    const int64_t screenHeight = mPrimarySurface->Height();
    uint32_t scanLine = uint32_t(INT32_MAX);
    bool startedWaiting = false;
    const uint32_t start = Platform::TickCount();

    auto presentHalves = [&](bool fromRead) {
        if (fromRead)
            mTopHalfWait = int32_t(Platform::TickCount() - start);
        mVsyncMisses = 0;
        const ScreenArea topDest = {dest.x, dest.y, dest.width, int(mid - dest.y)};
        const ScreenArea topSrc = {src.x, src.y, src.width, h};
        mPrimarySurface->Blt(&topDest, *mDrawSurface, &topSrc, 0);
        const uint32_t last = scanLine;
        const uint32_t bottomStart = Platform::TickCount();
        // Sleeps half of the last measured wait to cut down polling; the top half does the same at
        // its start.
        if (mBottomHalfWait > 0)
            Platform::Sleep(uint32_t(mBottomHalfWait / 2));
        // Wait for the beam to pass the window's bottom or to wrap, but not for ever.
        for (;;) {
            uint32_t line = 0;
            if (mDevice->GetScanLine(line) == SurfaceResult::Ok && (line < last || int64_t(line) >= bottom))
                break;
            if (uint32_t(Platform::TickCount() - bottomStart) >= kScanLineWaitMs)
                break;
        }
        mBottomHalfWait = int32_t(Platform::TickCount() - bottomStart);
        const ScreenArea bottomDest = {dest.x, int(mid), dest.width, int(bottom - mid)};
        const ScreenArea bottomSrc = {src.x, src.y + h, src.width, src.height - h};
        result = ToDirectXResult(mPrimarySurface->Blt(&bottomDest, *mDrawSurface, &bottomSrc, 0));
        return true;
    };

    // A timeout or failed scan-line read adds a miss and returns false, and the caller then waits
    // for the vertical blank and copies plainly.
    while (uint32_t(Platform::TickCount() - start) < kScanLineWaitMs) {
        uint32_t line = 0;
        const SurfaceResult read = mDevice->GetScanLine(line);
        if (read == SurfaceResult::VerticalBlankInProgress) {
            // A vertical blank before the beam has been seen in the top area keeps polling; after
            // it has been seen, the halves go at once.
            if (startedWaiting)
                return presentHalves(false);
            continue;
        }
        if (read != SurfaceResult::Ok)
            break;
        scanLine = line;
        if (mid - int64_t(line) > 0 && int64_t(line) < screenHeight) {
            if (!startedWaiting) {
                if (mTopHalfWait > 0)
                    Platform::Sleep(uint32_t(mTopHalfWait / 2));
                startedWaiting = true;
            }
        } else if (startedWaiting) {
            return presentHalves(true);
        }
    }
    ++mVsyncMisses;
    return false;
}

// Runs a 3D test at most once while the tester exists, and only when testing or auto-enabling is
// on; it returns true when a test ran. A clean result with auto-enable turns 3D on, a failure
// turns it off, a fresh result with a warning turns it off, and otherwise mIs3D keeps its value.
bool DDInterface::Decide3D(Platform::Window* window)
{
    RefreshSettings(false);
    if (mD3DTester != nullptr || (!mSettings.mTest3D && !mSettings.mAutoEnable3D))
        return false;
    mD3DTester = std::make_unique<D3DTester>(mApp, [this] { return mD3DInterface->MakeDevice(); });
    // Negative video-memory settings are raised to 0 before becoming unsigned.
    mD3DTester->mMinVidMemory = uint32_t(std::max(mSettings.mMinVideoMemory3D, 0));
    mD3DTester->mRecVidMemory = uint32_t(std::max(mSettings.mRecVideoMemory3D, 0));
    mD3DTester->TestD3D(window);
    const bool failed = !mD3DTester->mFailureReason.empty();
    const bool warned = !mD3DTester->mWarning.empty();
    if (mSettings.mAutoEnable3D && !failed && !warned)
        mIs3D = true;
    if (failed)
        mIs3D = false;
    // A fresh result with a doubt ends a stored wish for 3D too.
    if (mD3DTester->mFreshResult && (failed || warned))
        mIs3D = false;
    return true;
}

// Registered images are detached by the destructor if they are still in the set then.
void DDInterface::AddImage(DDImage* image)
{
    ScopedLock lock(mCritSect);
    mImages.insert(image);
}

void DDInterface::RemoveImage(DDImage* image)
{
    ScopedLock lock(mCritSect);
    mImages.erase(image);
}

void DDInterface::RemoveImageTextures(MemoryImage* image)
{
    ScopedLock lock(mCritSect);
    mD3DInterface->RemoveImageTextures(image);
}

// Maps the presentation rect from display to window coordinates. Example: display 853x480, window
// area 1706x960 at 0,0, and rect x 106 width 640 give left 212 and right 746*2 = 1492, so width
// 1280. The right edge is mapped and then subtracted so adjacent edges round alike; 64-bit math
// keeps the products from overflowing.
Rect DDInterface::WindowPresentationRect() const
{
    if (mDisplayWidth <= 0 || mDisplayHeight <= 0)
        return mPresentationRect;
    const ScreenArea& a = mWindowArea;
    auto mapX = [&](int64_t x) { return int(a.x + x * a.width / mDisplayWidth); };
    auto mapY = [&](int64_t y) { return int(a.y + y * a.height / mDisplayHeight); };
    const Rect& p = mPresentationRect;
    const int left = mapX(p.mX), top = mapY(p.mY);
    return Rect(left, top, mapX(int64_t(p.mX) + p.mWidth) - left, mapY(int64_t(p.mY) + p.mHeight) - top);
}

// The inverse scaling: a window pixel becomes display coordinates, so with the area above x 1000
// becomes 1000*853/1706 = 500. The presentation rect's offset is not subtracted, and an empty area
// leaves x and y unchanged.
void DDInterface::WindowToClient(int& x, int& y) const
{
    const ScreenArea& a = mWindowArea;
    if (a.width <= 0 || a.height <= 0)
        return;
    x = int((int64_t(x) - a.x) * mDisplayWidth / a.width);
    y = int((int64_t(y) - a.y) * mDisplayHeight / a.height);
}

} // namespace Zorva
