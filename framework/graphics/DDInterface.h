#pragma once

#include "framework/files/CriticalSection.h"
#include "framework/files/Ratio.h"
#include "framework/files/Rect.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DisplayHost.h"
#include "framework/graphics/NativeDisplay.h"
#include "platform/display/DisplayDevice.h"
#include "platform/display/Surface.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Platform {
class Window;
}

namespace Zorva {

// A rectangle as the display device takes it.
inline Platform::ScreenArea ToScreenArea(const Rect& r) { return {r.mX, r.mY, r.mWidth, r.mHeight}; }

class D3DInterface;
class D3DTester;
class MemoryImage;

using SurfacePtr = std::shared_ptr<Platform::Surface>;

// What the display asks of a new surface.
struct SurfaceDesc {
    static constexpr uint32_t kPrimary = 1;      // the visible surface
    static constexpr uint32_t kFlip = 2;         // with one back buffer
    static constexpr uint32_t kOffscreen = 4;
    static constexpr uint32_t kVideoMemory = 8;
    static constexpr uint32_t kSystemMemory = 16;
    static constexpr uint32_t k3DDevice = 32;    // a target of the 3D device
    uint32_t caps = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// The display: the visible (primary) surface, the draw surface everything is drawn into
// (the screen image), in full screen a back buffer to flip with, the pixel-format tables the
// surface blitters use, the software cursor and the display lock. Surfaces live in memory;
// the primary is shown in the main window through the platform's display device.
//
// Coordinates called "client" or "screen" here are both those of the primary, which is
// the window's picture (the window may show it scaled, see WindowToClient).
//
// Threads: Init, Cleanup, Redraw and PresentIfFrontChanged run on the main thread; the
// cursor thread calls SetCursorPos, which draws into the primary under the lock and only
// asks the main thread to show it; the loading thread creates and deletes surface images.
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

    // Makes the display device for the window (the SDL one unless a test installs another).
    using DeviceFactory =
        std::function<std::unique_ptr<Platform::DisplayDevice>(Platform::Window* window, std::string& error)>;

    DisplayHost* mApp; // the application: settings in, screen rectangle and vsync reports out
    std::unique_ptr<D3DInterface> mD3DInterface;
    std::unique_ptr<D3DTester> mD3DTester; // made by the first 3D decision, kept for the display's life
    bool mIs3D = false;
    CriticalSection mCritSect;
    std::atomic<bool> mInRedraw{false};
    std::unique_ptr<Platform::DisplayDevice> mDevice;
    SurfacePtr mPrimarySurface;
    SurfacePtr mSecondarySurface; // full screen: the back buffer; windowed: the separate draw surface
    SurfacePtr mDrawSurface;
    int32_t mWidth = 0; // draw surface
    int32_t mHeight = 0;
    Ratio mAspect;
    int32_t mDesktopWidth = 0;
    int32_t mDesktopHeight = 0;
    Ratio mDesktopAspect;
    bool mAspectCorrected = false;
    int32_t mDisplayWidth = 0; // the primary
    int32_t mDisplayHeight = 0;
    Ratio mDisplayAspect;
    Rect mPresentationRect; // where the draw surface lands on the primary
    int32_t mColorDepth = 0;
    uint32_t mRefreshRate = 60;
    std::atomic<int32_t> mMsPerFrame{16}; // read by the cursor thread
    // Each present returns only after the monitor's vertical blank, so presents keep the
    // main loop to the refresh rate: set by Init where the wait-for-vsync setting is on,
    // the device took it and its presents were found to keep to the refresh.
    bool mPresentsWaitForVBlank = false;
    int32_t mVsyncMisses = 0;
    int32_t mTopHalfWait = 0; // ms, measured by the split present
    int32_t mBottomHalfWait = 0;
    // Saturating add per channel: entry i is min(i, 2^bits - 1), for i up to twice that.
    std::vector<int32_t> mRedAddTable;
    std::vector<int32_t> mGreenAddTable;
    std::vector<int32_t> mBlueAddTable;
    // 8-bit channel value to native channel bits.
    uint32_t mRedConvTable[256] = {};
    uint32_t mGreenConvTable[256] = {};
    uint32_t mBlueConvTable[256] = {};
    // The primary keeps red above green above blue; the blitters' direct paths need it.
    bool mColorOrderRGB = false;
    bool mInitialized = false;
    Platform::Window* mHwnd = nullptr;
    bool mIsWindowed = true;
    std::unique_ptr<DDImage> mScreenImage;
    std::set<DDImage*> mImages; // every live surface image; guarded by the lock
    bool mSeparateDrawSurface = false;

    // Software cursor.
    int32_t mCursorAreaWidth = 64;
    int32_t mCursorAreaHeight = 64;
    std::atomic<int32_t> mCursorX{0}; // last requested position
    std::atomic<int32_t> mCursorY{0};
    std::atomic<int32_t> mCursorDrawnX{0}; // where it was last drawn; read by the cursor thread
    std::atomic<int32_t> mCursorDrawnY{0};
    MemoryImage* mCursorImage = nullptr;
    bool mCursorDrawn = false;
    SurfacePtr mOldCursorArea; // what lies under the drawn cursor
    SurfacePtr mNewCursorArea; // work area
    std::unique_ptr<DDImage> mOldCursorAreaImage;
    std::unique_ptr<DDImage> mNewCursorAreaImage;

    std::string mErrorText;

    explicit DDInterface(DisplayHost* app);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    void SetDeviceFactory(DeviceFactory factory) { mDeviceFactory = std::move(factory); }

    // (Re)builds everything for the window; 0 on success, else one of the results above.
    int Init(Platform::Window* window, bool windowed);
    void Cleanup();
    // Presents the draw surface with the software cursor; region (draw-surface pixels) may
    // narrow what is copied. False on failure, with mErrorText set.
    bool Redraw(const Rect* region);
    static std::string ResultName(int result);

    // The image the widget tree draws into, mWidth x mHeight; null before the first Init.
    DDImage* GetScreenImage() { return mScreenImage.get(); }
    void SetSeparateDrawSurface(bool separate);

    // Creates a surface in the primary's layout; a DirectX-style result (DD_OK or a failure).
    uint32_t CreateSurface(const SurfaceDesc& desc, SurfacePtr& out);
    void ClearSurface(Platform::Surface* surface);
    // True for a failure, which sets mErrorText to "step: NAME".
    bool CheckResult(uint32_t result, const char* step);

    // Software cursor.
    bool SetCursorImage(MemoryImage* image);
    void SetCursorPos(int x, int y);
    void DrawCursor(Platform::Surface* target, bool screenCoordinates);
    void MoveCursor(Platform::Surface* target, bool screenCoordinates, int x, int y);
    void RestoreCursorArea(Platform::Surface* target, bool screenCoordinates);
    // Shows the primary when the cursor thread changed it since the last present. Main
    // thread.
    void PresentIfFrontChanged();

    void AddImage(DDImage* image);
    void RemoveImage(DDImage* image);
    void RemoveImageTextures(MemoryImage* image);
    // Runs the 3D decision once per display; true when it ran now.
    bool Decide3D(Platform::Window* window);

    // Where the draw surface appears in the window's pixels, for mapping the mouse.
    Rect WindowPresentationRect() const;
    // Window pixels to primary (client) coordinates. Main thread.
    void WindowToClient(int& x, int& y) const;

private:
    int InitWindowed();
    int InitFullScreen();
    uint32_t CreateDrawSurface();
    void FillPixelFormat();
    // Gives the wait-for-vsync setting to the device and learns whether presents now wait.
    void ApplyVSyncSetting();
    // Presents the primary (or a surface of its size and layout standing in for it) through
    // the device; the device's failure as a DirectX-style result.
    uint32_t PresentPrimary();
    uint32_t PresentSurface(const Platform::Surface& shown, const Platform::ScreenArea* changed = nullptr);
    // Copies the draw surface onto the primary when the last presents showed the draw
    // surface directly. Main thread.
    void CatchUpPrimary();
    // The split present of the windowed vertical sync; false when it gave up.
    bool SplitBlit(const Platform::ScreenArea& dest, const Platform::ScreenArea& src, uint32_t& result);
    // The cursor area at a position, cut to a rectangle, with its offset inside the area.
    bool CursorAreaAt(int x, int y, const Rect& bounds, Rect& area, int& offsetX, int& offsetY) const;
    bool SaveUnderCursor(Platform::Surface* target, Platform::Surface* into, Rect& place, int& offsetX,
                         int& offsetY);
    void DrawCursorImage(DDImage* target, int x, int y);
    // Takes the application's settings as they stand now: all of them, or only those that
    // change while the display lives.
    void RefreshSettings(bool all);

    DeviceFactory mDeviceFactory;
    DisplaySettings mSettings; // as the application gave them at the last Init, Redraw or Decide3D
    Platform::ScreenArea mWindowArea; // where the primary lands in the window
    std::atomic<bool> mFrontChanged{false};
    int mVSyncApplied = -1; // the wait-for-vsync setting last given to the device; -1 none yet
    bool mPrimaryBehind = false; // the draw surface was shown directly; the primary holds an older frame
};

} // namespace Zorva
