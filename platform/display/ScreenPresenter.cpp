#include "platform/display/ScreenPresenter.h"

#include "platform/system/Clock.h"
#include "platform/window/Window.h"

#include <SDL.h>

namespace Platform {

ScreenPresenter::~ScreenPresenter()
{
    Release();
}

void ScreenPresenter::Release()
{
    if (mTexture != nullptr)
        SDL_DestroyTexture(mTexture);
    if (mRenderer != nullptr)
        SDL_DestroyRenderer(mRenderer);
    mTexture = nullptr;
    mRenderer = nullptr;
}

bool ScreenPresenter::Init(Window& window, int width, int height, PixelLayout layout, std::string& error)
{
    Release();
    if (window.Handle() == nullptr || width <= 0 || height <= 0) {
        error = "no window to present in";
        return false;
    }
    // Smooth scaling when the picture is stretched to a full-screen desktop.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    mRenderer = SDL_CreateRenderer(window.Handle(), -1, 0);
    if (mRenderer == nullptr)
        mRenderer = SDL_CreateRenderer(window.Handle(), -1, SDL_RENDERER_SOFTWARE);
    if (mRenderer == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // The top byte of 32-bit pixels is not shown: the screen is opaque.
    const uint32_t format = layout == PixelLayout::Rgb565   ? SDL_PIXELFORMAT_RGB565
                            : layout == PixelLayout::Rgb555 ? SDL_PIXELFORMAT_RGB555
                                                            : SDL_PIXELFORMAT_RGB888;
    mTexture = SDL_CreateTexture(mRenderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (mTexture == nullptr) {
        error = SDL_GetError();
        Release();
        return false;
    }
    mWidth = width;
    mHeight = height;
    mLayout = layout;
    return true;
}

void ScreenPresenter::OutputSize(int& width, int& height) const
{
    width = height = 0;
    if (mRenderer != nullptr && SDL_GetRendererOutputSize(mRenderer, &width, &height) != 0)
        width = height = 0;
}

ScreenArea ScreenPresenter::PresentationArea() const
{
    int w, h;
    OutputSize(w, h);
    return LetterboxArea(w, h, mWidth, mHeight);
}

bool ScreenPresenter::SetVSync(bool on)
{
    return mRenderer != nullptr && SDL_RenderSetVSync(mRenderer, on ? 1 : 0) == 0;
}

double ScreenPresenter::MeasurePresentMs(int count)
{
    if (mRenderer == nullptr || count <= 2)
        return -1;
    Clock& clock = GetClock();
    uint64_t start = 0;
    for (int i = 0; i < count; ++i) {
        if (i == 2)
            start = clock.HighResCounter();
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        SDL_RenderClear(mRenderer);
        SDL_RenderPresent(mRenderer);
    }
    const double seconds = double(clock.HighResCounter() - start) / double(clock.HighResFrequency());
    return seconds * 1000.0 / double(count - 2);
}

bool ScreenPresenter::Present(const void* pixels, int pitchBytes, std::string& error)
{
    if (mTexture == nullptr || pixels == nullptr) {
        error = "nothing to present";
        return false;
    }
    if (SDL_UpdateTexture(mTexture, nullptr, pixels, pitchBytes) != 0) {
        error = SDL_GetError();
        return false;
    }
    int outputWidth, outputHeight;
    OutputSize(outputWidth, outputHeight);
    const ScreenArea area = LetterboxArea(outputWidth, outputHeight, mWidth, mHeight);
    const SDL_Rect target = {area.x, area.y, area.width, area.height};
    // The bars are cleared only where the picture leaves some of the output uncovered.
    const bool covered = area.x <= 0 && area.y <= 0 && area.width >= outputWidth && area.height >= outputHeight;
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    if ((!covered && SDL_RenderClear(mRenderer) != 0) || SDL_RenderCopy(mRenderer, mTexture, nullptr, &target) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_RenderPresent(mRenderer);
    return true;
}

} // namespace Platform
