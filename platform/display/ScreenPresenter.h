#pragma once

#include "platform/display/Surface.h"
#include "platform/window/WindowPlacement.h"

#include <cstdint>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace Platform {

class Window;

// Shows a picture held in memory in a window: the picture is copied into a streaming
// texture of the same size and pixel layout and scaled into the largest area of the window that keeps
// its aspect, with black bars beside it. Main thread only.
class ScreenPresenter {
public:
    ScreenPresenter() = default;
    ~ScreenPresenter();
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    // Binds to the window for pictures of width x height in the layout. False with the
    // reason when the window cannot show pictures.
    bool Init(Window& window, int width, int height, PixelLayout layout, std::string& error);
    void Release();
    bool IsReady() const { return mTexture != nullptr; }

    // Size of the window's drawable area in pixels.
    void OutputSize(int& width, int& height) const;
    // Where the picture lands in the window for the current output size.
    ScreenArea PresentationArea() const;

    // Copies the rows of the picture (pitch in bytes) and shows the frame.
    bool Present(const void* pixels, int pitchBytes, std::string& error);
    // Presents in step with the monitor's refresh; false where the renderer cannot.
    bool SetVSync(bool on);
    // Shows count black frames and returns the average milliseconds a present took
    // (the first two, which a driver may queue, are not counted); -1 without a renderer.
    double MeasurePresentMs(int count);

private:
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    PixelLayout mLayout = PixelLayout::Xrgb8888;
};

} // namespace Platform
