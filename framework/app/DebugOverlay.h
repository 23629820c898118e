#pragma once

#include "framework/app/PerfTimer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zorva {

class Font;
class Image;
class MemoryImage;
class ZorvaAppBase;

// The developer's overlay in the bottom-right corner of the screen: the frame rate or the
// mouse position, and during a demo replay the replay time still to come. Each text is
// drawn white on black into a small image of its own, which the application's draw step
// copies onto the screen. Images and font are made on first use. Main thread only.
class DebugOverlay {
public:
    static constexpr int kImageWidth = 50;
    static constexpr int kMargin = 10; // from the right and bottom edges of the screen

    explicit DebugOverlay(ZorvaAppBase* app);
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    // Starts counting frames anew; the next DrawFPS shows 0.
    void RestartFrameRate();
    // Counts a frame; about once a second shows the frames per second of the last interval.
    void DrawFPS();
    // Shows "x,y" at every call.
    void DrawMouseCoords(int x, int y);
    // Shows the replay time still to come as hours, minutes and seconds, at most once per
    // refresh interval (ms).
    void DrawDemoTime(int64_t remainingMs, uint32_t refreshMs);
    // Copies the overlay (and the replay time above it) onto the screen image.
    void Place(Image* screen, int screenWidth, int screenHeight, bool withDemoTime);

    PerfTimer mFpsTimer;
    int32_t mFpsFrameCount = 0; // frames counted in the current interval
    int32_t mFpsValue = 0;      // the rate shown
    bool mFpsRestart = false;
    uint32_t mDemoTimeLastRefresh = 0;
    std::unique_ptr<MemoryImage> mOverlayImage;
    std::unique_ptr<MemoryImage> mDemoTimeImage;
    std::string mOverlayText; // what each image shows
    std::string mDemoTimeText;

private:
    Font* GetFont();
    // Makes the image when missing; true when it was made now.
    bool MakeImage(std::unique_ptr<MemoryImage>& image);
    void DrawText(MemoryImage* image, const std::string& text);

    ZorvaAppBase* mApp;
    std::unique_ptr<Font> mFont; // "Tahoma" 8 points, the same for every overlay
};

} // namespace Zorva
