#pragma once

#include "framework/files/CriticalSection.h"
#include "framework/files/Rect.h"
#include "framework/graphics/NativeDisplay.h"
#include "platform/ScreenPresenter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Platform {
class Window;
}

namespace Zorva {

class Image;
class MemoryImage;
class ZorvaAppBase;

// The display: the screen image everything is drawn into (32-bit pixels in memory) and
// its presentation in the main window. The picture keeps the application's logical size;
// in a full-screen window it is scaled to the desktop with bars beside it. The lock
// guards the screen and the image registry against the cursor and loading threads.
// Init and Redraw run on the main thread only.
class DDInterface : public NativeDisplay {
public:
    // Init results.
    enum {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };

    ZorvaAppBase* mApp;
    bool mIs3D = false;
    CriticalSection mCritSect;
    std::atomic<bool> mInRedraw{false};
    bool mInitialized = false;
    int32_t mWidth = 0; // size of the screen picture
    int32_t mHeight = 0;
    int32_t mDisplayWidth = 0; // size of the window's drawable area
    int32_t mDisplayHeight = 0;
    Rect mPresentationRect; // where the picture lands in the drawable area
    int32_t mRefreshRate = 60;
    int32_t mMsPerFrame = 16;
    std::atomic<int32_t> mCursorX{0}; // last requested cursor position, client coordinates
    std::atomic<int32_t> mCursorY{0};
    std::string mErrorText;
    bool mIsWindowed = true;

    explicit DDInterface(ZorvaAppBase* app);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // (Re)binds to the window; 0 on success, else one of the results above.
    int Init(Platform::Window* window, bool windowed);
    void Cleanup();
    // Presents the screen; the rectangle is a hint (the whole picture is shown). False on
    // failure, with errorText set.
    bool Redraw(const Rect* rect);
    static std::string ResultName(int result);

    // The image the widget tree draws into, mWidth x mHeight; null before the first Init.
    MemoryImage* GetScreenImage() { return mScreenImage.get(); }

    // No software cursor image is drawn: the system draws the cursor. True when that changed.
    bool SetCursorImage(Image* image);
    // Stores where the cursor is; called by the cursor thread.
    void SetCursorPos(int x, int y);

private:
    void UpdatePresentation();

    Platform::ScreenPresenter mPresenter;
    std::unique_ptr<MemoryImage> mScreenImage;
};

} // namespace Zorva
