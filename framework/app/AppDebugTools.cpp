// The developer's tools reached through the application: the debug keys, the overlay of
// frame rate, mouse position and replay time, the "Video Stats" report and the profiler.
#include "framework/app/ZorvaAppBase.h"

#include "framework/app/DebugOverlay.h"
#include "framework/app/Profiler.h"
#include "framework/audio/SoundManager.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/system/Clock.h"
#include "platform/window/VirtualKeys.h"

namespace Zorva {

namespace {
// These values assume the function keys are numbered consecutively from VK_F1, so F2 is F1+1 and
// F8 is F1+7.
constexpr int kKeyF2 = Platform::VK_F1 + 1;
constexpr int kKeyF3 = Platform::VK_F1 + 2;
constexpr int kKeyF8 = Platform::VK_F1 + 7;
constexpr int kKeyF10 = Platform::VK_F10;
} // namespace

bool ZorvaAppBase::OnDebugKey(int key)
{
    const bool shift = mWidgetManager->mKeyDown[Platform::VK_SHIFT];
    switch (key) {
    case kKeyF2: {
        Profiler& profiler = GetProfiler();
        if (!profiler.IsRunning()) {
            mFrameTimer->ForgetPendingTime();
            profiler.Start(false);
        } else {
            profiler.Stop();
            ShowMessageBox(profiler.GetReport(), "Perf Results", 0);
            // The time spent reading the report is not owed to the game.
            mFrameTimer->ForgetPendingTime();
        }
        return false;
    }
    case kKeyF3:
        if (shift) {
            // Shift+F3 alternates the mode between 0 (frame rate) and 1 (mouse position) and
            // always turns the overlay on.
            mFpsOverlayMode = (mFpsOverlayMode + 1) % 2;
            SetShowFPS(true);
        } else {
            SetShowFPS(!mShowFPS);
        }
        return false;
    case kKeyF8:
        if (shift) {
            Set3DAcceleration(!Is3DAccelerated(), true);
            ShowMessageBox(FormatString("3D-Mode: %s", Is3DAccelerated() ? "ON" : "OFF"), "Mode Switch", 0);
            // The time the message box stayed open is dropped here, as it is for F2.
            mFrameTimer->ForgetPendingTime();
        } else {
            ShowVideoStats();
        }
        return true;
    case kKeyF10:
        return true;
    default:
        return false;
    }
}

void ZorvaAppBase::SetShowFPS(bool on)
{
    mShowFPS = on;
    // Everything is repainted on either change, whether the overlay is being shown or hidden.
    mWidgetManager->MarkAllDirty();
    if (on)
        GetDebugOverlay().RestartFrameRate();
}

DebugOverlay& ZorvaAppBase::GetDebugOverlay()
{
    // The overlay is created on first use. PlaceDebugOverlays tests for null instead of calling
    // this, so placing never creates it.
    if (mDebugOverlay == nullptr)
        mDebugOverlay = std::make_unique<DebugOverlay>(this);
    return *mDebugOverlay;
}

void ZorvaAppBase::DrawFPS()
{
    GetDebugOverlay().DrawFPS();
}

void ZorvaAppBase::DrawMouseCoords(int x, int y)
{
    GetDebugOverlay().DrawMouseCoords(x, y);
}

void ZorvaAppBase::DrawDemoTime()
{
    // The text changes once per second of replayed time.
    const uint32_t refresh = mUpdateSpeed > 0.0 ? uint32_t(1000.0 / mUpdateSpeed) : 1000;
    // With mUpdateSpeed 2 the refresh is 500, and a speed of 0 or less falls back to 1000. 600
    // updates left at a frame time of 10 gives 6000 remaining.
    const int64_t remaining = int64_t(mDemoLength - mUpdateCount) * mFrameTime;
    GetDebugOverlay().DrawDemoTime(remaining, refresh);
}

void ZorvaAppBase::PrepareDebugOverlays()
{
    if (!mShowFPS)
        return;
    // Mode 0 draws the frame rate and any other mode the mouse position. The demo time is drawn on
    // top of either while a replay runs.
    if (mFpsOverlayMode == 0)
        DrawFPS();
    else
        DrawMouseCoords(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
    if (mDemoPlaying)
        DrawDemoTime();
}

void ZorvaAppBase::PlaceDebugOverlays()
{
    // Nothing is placed before PrepareDebugOverlays has created the overlay or while there is no
    // display.
    if (!mShowFPS || mDebugOverlay == nullptr || mDisplay == nullptr)
        return;
    mDebugOverlay->Place(mDisplay->GetScreenImage(), mWidth, mHeight, mDemoPlaying);
}

std::string ZorvaAppBase::GetVideoStatsText()
{
    // This display keeps no video memory of its own and images carry no texture data, so
    // those figures are 0.
    const int64_t videoTotal = 0, videoFree = 0;
    const int64_t textureTotal = 0;
    // The four format rows are printed with zero counts and sizes.
    static const char* const kFormats[] = {"A8R8G8B8", "A4R4G4B4", "R5G6B5", "Palette8"};
    const int formatCount[4] = {0, 0, 0, 0};
    const int64_t formatBytes[4] = {0, 0, 0, 0};

    size_t imageCount = 0;
    {
        // The lock is held only while the size of the shared image list is read.
        ScopedLock lock(GetDisplayLock());
        imageCount = mMemoryImages.size();
    }
    const int sounds = mSoundManager != nullptr ? mSoundManager->GetLoadedSoundCount() : 0;
    // Integer division, so 1536 bytes show as 1 KB.
    auto kilobytes = [](int64_t bytes) { return FormatThousands(int(bytes / 1024)); };

    // No 3D tester runs on this display, so 3D counts as unsupported.
    std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                                     Is3DAccelerated() ? "On" : "Off", "Unsupported");
    text += FormatString("Num Images: %d\r\n", int(imageCount));
    text += FormatString("Num Sounds: %d\r\n", sounds);
    text += FormatString("Video Memory: %s/%s KB\r\n", kilobytes(videoTotal - videoFree).c_str(),
                         kilobytes(videoTotal).c_str());
    text += FormatString("Texture Memory: %s KB\r\n", kilobytes(textureTotal).c_str());
    for (int i = 0; i < 4; ++i)
        text += FormatString("%s: %d - %s KB\r\n", kFormats[i], formatCount[i], kilobytes(formatBytes[i]).c_str());
    return text;
}

void ZorvaAppBase::ShowVideoStats()
{
    ShowMessageBox(GetVideoStatsText(), "Video Stats", 0);
}

} // namespace Zorva
