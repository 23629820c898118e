#pragma once

#include "platform/display/SharedPicture.h"
#include "platform/display/Surface.h"
#include "platform/window/WindowPlacement.h"

#include <cstdint>
#include <string>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Platform {

class Window;

// The renderer draws on the processor: SDL's software renderer, or OpenGL emulated by
// Mesa's llvmpipe, softpipe or swrast (asked through the renderer's current context).
bool RendererDrawsOnProcessor(SDL_Renderer* renderer);

// How pictures reach the window.
enum class PresentRoute : uint8_t {
    // A streaming texture of the picture's layout, updated straight from the picture's
    // rows and scaled by the renderer (the graphics card where there is one).
    Renderer,
    // The window's own surface, written in one pass (a plain copy when sizes and layouts
    // agree) and handed to the window system. Taken where the renderer would draw on the
    // processor anyway: it costs the least there.
    WindowSurface,
};

// Shows a picture held in memory in a window, scaled into the largest area of the window that
// keeps its aspect, with black bars beside it. Main thread only.
class ScreenPresenter {
public:
    ScreenPresenter() = default;
    ~ScreenPresenter();
    ScreenPresenter(const ScreenPresenter&) = delete;
    ScreenPresenter& operator=(const ScreenPresenter&) = delete;

    // Binds to the window for pictures of width x height in the layout; wantRenderer keeps
    // the renderer route whatever draws (the 3D device shares the window's renderer). False
    // with the reason when the window cannot show pictures.
    bool Init(Window& window, int width, int height, PixelLayout layout, std::string& error,
              bool wantRenderer = false);
    void Release();
    bool IsReady() const { return mWindow != nullptr; }
    PresentRoute Route() const { return mRoute; }

    // Size of the window's drawable area in pixels.
    void OutputSize(int& width, int& height) const;
    // Where the picture lands in the window for the current output size.
    ScreenArea PresentationArea() const;

    // On the window-surface route, a surface of the picture's size and layout that is shown
    // without a copy when the window shows it at its own size (see SharedPicture); null
    // where the window system cannot. One at a time: a new one retires the last.
    std::shared_ptr<Surface> CreateShownSurface(std::string& error);
    // The picture shown without a copy; null once presents copy (also after the window
    // system refused it: the surface stays usable, its frames copied).
    const SharedPicture* Shared() const { return mShared.get(); }

    // Shows the rows of the picture (pitch in bytes) as the new frame. With changed (picture
    // pixels), only that part differs from the last frame shown, which the output still
    // holds where it can tell: then only that part is copied.
    bool Present(const void* pixels, int pitchBytes, std::string& error, const ScreenArea* changed = nullptr);
    // Presents in step with the monitor's refresh; false where the route cannot.
    bool SetVSync(bool on);
    // Shows count black frames and returns the average milliseconds a present took
    // (the first two, which a driver may queue, are not counted); -1 when not ready.
    double MeasurePresentMs(int count);

private:
    bool PresentToRenderer(const void* pixels, int pitchBytes, std::string& error, const ScreenArea* changed);
    bool PresentToWindowSurface(const void* pixels, int pitchBytes, std::string& error, const ScreenArea* changed);
    // The picture as a surface of the output's layout: the picture itself when the layouts
    // agree, else converted into the staging surface. Null with the reason on failure.
    SDL_Surface* SourceSurface(const void* pixels, int pitchBytes, uint32_t outputFormat, std::string& error);

    Window* mWindow = nullptr;
    PresentRoute mRoute = PresentRoute::Renderer;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    SDL_Surface* mStaging = nullptr; // the picture converted to the window surface's layout
    std::unique_ptr<SharedPicture> mShared; // the memory of the surface shown without a copy
    // The window surface the last frame went to, whole and copied one to one; null when
    // the next present must copy all of the picture.
    const SDL_Surface* mLastOutput = nullptr;
    int mLastOutputWidth = 0;
    int mLastOutputHeight = 0;
    bool mTextureFilled = false; // the texture holds a whole frame
    int mWidth = 0;
    int mHeight = 0;
    PixelLayout mLayout = PixelLayout::Xrgb8888;
};

} // namespace Platform
