#include "framework/graphics/DDInterface.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Window.h"

namespace Zorva {

DDInterface::DDInterface(ZorvaAppBase* app) : mApp(app)
{
    SetPixelFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
}

DDInterface::~DDInterface()
{
    Cleanup();
}

void DDInterface::Cleanup()
{
    ScopedLock lock(mCritSect);
    mInitialized = false;
    mPresenter.Release();
    mScreenImage.reset();
}

int DDInterface::Init(Platform::Window* window, bool windowed)
{
    ScopedLock lock(mCritSect);
    mInitialized = false;
    Cleanup();
    mWidth = mApp->mWidth;
    mHeight = mApp->mHeight;
    mIsWindowed = windowed;
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    mApp->mScreenRect = Rect(0, 0, mWidth, mHeight);
    if (mWidth <= 0 || mHeight <= 0 || window == nullptr) {
        mErrorText = "CreateSurface: no screen size or window";
        return RESULT_SURFACE_FAIL;
    }

    // Monitors outside 60 to 100 Hz (or that do not tell) make frame pacing unreliable.
    int rate = window->RefreshRate();
    if (rate < 60 || rate > 100) {
        mApp->mVsyncUnreliable = true;
        rate = rate > 100 ? 100 : 60;
    }
    mRefreshRate = rate;
    mMsPerFrame = 1000 / rate;

    mScreenImage = std::make_unique<MemoryImage>(mApp);
    if (!mScreenImage->Create(mWidth, mHeight)) {
        mErrorText = "CreateSurface: screen size refused";
        return RESULT_SURFACE_FAIL;
    }
    mScreenImage->SetImageMode(false, false);
    std::string error;
    if (!mPresenter.Init(*window, mWidth, mHeight, error)) {
        mErrorText = "CreateSurface: " + error;
        return RESULT_SURFACE_FAIL;
    }
    UpdatePresentation();
    if (mIs3D) {
        // There is no 3D device behind this display: the caller falls back to 2D.
        mErrorText = "3D init error: no 3D device";
        return RESULT_3D_FAIL;
    }
    mInitialized = true;
    return RESULT_OK;
}

void DDInterface::UpdatePresentation()
{
    int w, h;
    mPresenter.OutputSize(w, h);
    if (w <= 0 || h <= 0)
        return;
    mDisplayWidth = w;
    mDisplayHeight = h;
    const Platform::ScreenArea area = mPresenter.PresentationArea();
    mPresentationRect = Rect(area.x, area.y, area.width, area.height);
}

bool DDInterface::Redraw(const Rect*)
{
    ScopedLock lock(mCritSect);
    if (!mInitialized)
        return false;
    mInRedraw = true;
    UpdatePresentation();
    std::string error;
    const bool ok = mPresenter.Present(mScreenImage->GetBits(), mWidth * 4, error);
    if (!ok)
        mErrorText = "Redraw: " + error;
    mInRedraw = false;
    return ok;
}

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

bool DDInterface::SetCursorImage(Image*)
{
    return false;
}

void DDInterface::SetCursorPos(int x, int y)
{
    mCursorX = x;
    mCursorY = y;
}

} // namespace Zorva
