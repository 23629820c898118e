/*
 * Draws the developer overlay's texts into small off-screen images and copies them to the
 * bottom-right corner of the screen. DrawFPS, DrawMouseCoords and DrawDemoTime each make their
 * image on the first call through MakeImage, change the text only when it is due, and repaint it
 * through DrawText. Place then copies the finished images onto the screen image. The frame-rate
 * text and the mouse text share one image, so Place shows whichever of the two was drawn last. One
 * font, made on first use, serves both images.
 */
#include "framework/app/DebugOverlay.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "platform/system/Clock.h"

namespace Zorva {

namespace {
constexpr int kAnsiCharSet = 0;
}

DebugOverlay::DebugOverlay(ZorvaAppBase* app) : mApp(app) {}

DebugOverlay::~DebugOverlay() = default;

Font* DebugOverlay::GetFont()
{
    if (mFont == nullptr)
        mFont = std::make_unique<SysFont>(mApp, "Tahoma", 8, kAnsiCharSet, false, false, false);
    return mFont.get();
}

bool DebugOverlay::MakeImage(std::unique_ptr<MemoryImage>& image)
{
    // An existing image is left as it is, so the size set below holds for as long as the overlay
    // lives.
    if (image != nullptr)
        return false;
    image.reset(mApp->CreateDisplayImage());
    // Two pixels of space above and below the font's height; DrawText starts the text at x 2.
    image->Create(kImageWidth, GetFont()->GetHeight() + 4);
    image->SetImageMode(false, false);
    image->SetPaletteBlend(true);
    image->mPurgeRequested = false;
    return true;
}

void DebugOverlay::DrawText(MemoryImage* image, const std::string& text)
{
    Font* font = GetFont();
    Graphics g(image);
    g.SetFont(font);
    g.SetColor(0, 0, 0);
    g.FillRect(0, 0, image->mWidth, image->mHeight);
    g.SetColor(255, 255, 255);
    g.DrawString(text, 2, font->GetAscent());
    ++image->mChangeCount;
}

void DebugOverlay::RestartFrameRate()
{
    mFpsTimer.Start();
    mFpsFrameCount = 0;
    mFpsValue = 0;
    mFpsRestart = true;
}

void DebugOverlay::DrawFPS()
{
    MakeImage(mOverlayImage);
    ++mFpsFrameCount;
    if (!mFpsRestart && mFpsTimer.GetDuration() < 1000.0)
        return; // the image keeps its last text
    mFpsTimer.Stop();
    // Right after RestartFrameRate the interval has not run a full second, so 0 is shown and a
    // fresh interval starts.
    if (mFpsRestart) {
        mFpsRestart = false;
        mFpsValue = 0;
    } else {
        // The frame that ends the interval is counted in it. Example: 45 frames over 1500 ms give
        // 45 * 1000 / 1500 + 0.5 = 30.5, shown as 30.
        mFpsValue = int32_t(double(mFpsFrameCount) * 1000.0 / mFpsTimer.GetDuration() + 0.5);
    }
    mFpsTimer.Start();
    mFpsFrameCount = 0;
    mOverlayText = FormatString("FPS: %d", mFpsValue);
    DrawText(mOverlayImage.get(), mOverlayText);
}

void DebugOverlay::DrawMouseCoords(int x, int y)
{
    MakeImage(mOverlayImage);
    mOverlayText = FormatString("%d,%d", x, y);
    DrawText(mOverlayImage.get(), mOverlayText);
}

void DebugOverlay::DrawDemoTime(int64_t remainingMs, uint32_t refreshMs)
{
    const bool made = MakeImage(mDemoTimeImage);
    // The unsigned difference taken below stays correct when the tick count wraps past its largest
    // value.
    const uint32_t now = Platform::TickCount();
    // A new image is drawn at once; after that the text changes once per refresh.
    if (!made && uint32_t(now - mDemoTimeLastRefresh) < refreshMs)
        return;
    mDemoTimeLastRefresh = now;
    const int64_t t = remainingMs > 0 ? remainingMs : 0;
    // Negative remaining time shows as 00:00:00. Example: 3725000 ms gives 1 hour, 3725000 / 60000
    // % 60 = 2 minutes and 3725 % 60 = 5 seconds, so "01:02:05".
    mDemoTimeText = FormatString("%02d:%02d:%02d", int(t / 3600000), int(t / 60000 % 60), int(t / 1000 % 60));
    DrawText(mDemoTimeImage.get(), mDemoTimeText);
}

void DebugOverlay::Place(Image* screen, int screenWidth, int screenHeight, bool withDemoTime)
{
    // Nothing is drawn before the first DrawFPS or DrawMouseCoords, even when a replay time image
    // exists.
    if (screen == nullptr || mOverlayImage == nullptr)
        return;
    Graphics g(screen);
    const int overlayHeight = mOverlayImage->mHeight;
    g.DrawImage(mOverlayImage.get(), screenWidth - mOverlayImage->mWidth - kMargin,
                screenHeight - overlayHeight - kMargin);
    // The replay time image sits above the overlay image. Its bottom is 15 pixels above the
    // overlay's own height, while the overlay has a 10-pixel margin, which leaves 5 pixels between
    // the two.
    if (withDemoTime && mDemoTimeImage != nullptr)
        g.DrawImage(mDemoTimeImage.get(), screenWidth - mDemoTimeImage->mWidth - kMargin,
                    screenHeight - overlayHeight - mDemoTimeImage->mHeight - 15);
}

} // namespace Zorva
