/*
 * Shows a picture drawn on the processor in an SDL window by one of two routes chosen at Init: a
 * streaming texture on an SDL renderer, or the window's own surface when a renderer would draw on
 * the processor anyway. Present clips the changed rectangle and passes it to the route, and both
 * routes letterbox the picture into the output with black bars. On the window-surface route,
 * CreateShownSurface can hand out a Surface over shared memory so frames go out without a copy; if
 * the shared put is refused, the route falls back to copying. State kept across presents
 * (mTextureFilled, mLastOutput and its size, mStaging) lets later frames send only their changed
 * part, and Release resets it all.
 */
#include "platform/display/ScreenPresenter.h"

#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

// Rgb565 and Rgb555 map directly; every other layout maps to RGB888.
uint32_t PictureFormat(PixelLayout layout)
{
    // The top byte of 32-bit pixels is not shown: the screen is opaque.
    return layout == PixelLayout::Rgb565   ? SDL_PIXELFORMAT_RGB565
           : layout == PixelLayout::Rgb555 ? SDL_PIXELFORMAT_RGB555
                                           : SDL_PIXELFORMAT_RGB888;
}

// This is true only for an OpenGL renderer with a current context whose GL_RENDERER string names
// one of the listed software rasterizers.
bool IsEmulatedOpenGL(const char* rendererName)
{
    if (std::strncmp(rendererName, "opengl", 6) != 0 || SDL_GL_GetCurrentContext() == nullptr)
        return false;
    using GetString = const unsigned char* (*)(unsigned int);
    // glGetString is looked up at run time through SDL rather than called directly.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr)
        return false;
    constexpr unsigned int kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    if (name == nullptr)
        return false;
    const char* text = reinterpret_cast<const char*>(name);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (std::strstr(text, software) != nullptr)
            return true;
    return false;
}

// The black bars of a picture placed at area in an output of width x height.
int BarsAround(const ScreenArea& area, int width, int height, SDL_Rect bars[4])
{
    // The bars are a full-width top strip, a full-width bottom strip, and left and right strips
    // beside the picture rows only; empty strips are skipped, so 0 to 4 are returned. For example,
    // output 800x600 with area {100,0,600,600} gives only the left {0,0,100,600} and right
    // {700,0,100,600} strips.
    int count = 0;
    auto add = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0)
            bars[count++] = {x, y, w, h};
    };
    add(0, 0, width, area.y);
    add(0, area.y + area.height, width, height - area.y - area.height);
    add(0, area.y, area.x, area.height);
    add(area.x + area.width, area.y, width - area.x - area.width, area.height);
    return count;
}

} // namespace

bool RendererDrawsOnProcessor(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    // A null renderer or a failed info query counts as not drawing on the processor.
    if (renderer == nullptr || SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr)
        return false;
    return (info.flags & SDL_RENDERER_SOFTWARE) != 0 || std::strcmp(info.name, "software") == 0
           || IsEmulatedOpenGL(info.name);
}

ScreenPresenter::~ScreenPresenter()
{
    Release();
}

// The texture is destroyed before the renderer that owns it. Every pointer is nulled, so a second
// call finds nothing to free.
void ScreenPresenter::Release()
{
    if (mTexture != nullptr)
        SDL_DestroyTexture(mTexture);
    if (mRenderer != nullptr)
        SDL_DestroyRenderer(mRenderer);
    if (mStaging != nullptr)
        SDL_FreeSurface(mStaging);
    mShared.reset();
    mTexture = nullptr;
    mRenderer = nullptr;
    mStaging = nullptr;
    mWindow = nullptr;
    mLastOutput = nullptr;
    mTextureFilled = false;
}

bool ScreenPresenter::Init(Window& window, int width, int height, PixelLayout layout, std::string& error,
                           bool wantRenderer)
{
    // Releasing first means that calling Init again drops the previous renderer, texture and
    // shared picture.
    Release();
    if (window.Handle() == nullptr || width <= 0 || height <= 0) {
        error = "no window to present in";
        return false;
    }
    mWidth = width;
    mHeight = height;
    mLayout = layout;
    // Smooth scaling when the picture is stretched to a full-screen desktop; the window
    // surface goes to the window system itself (X11: shared memory), never through OpenGL.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Both hints are set before the renderer and the window surface are created.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The default renderer is tried first, then the software one.
    mRenderer = SDL_CreateRenderer(window.Handle(), -1, 0);
    if (mRenderer == nullptr)
        mRenderer = SDL_CreateRenderer(window.Handle(), -1, SDL_RENDERER_SOFTWARE);
    // When no renderer is wanted and it is missing or runs on the processor, the window surface is
    // preferred. If even that fails, a default renderer is tried once more, and a failure is then
    // reported below.
    if (!wantRenderer && (mRenderer == nullptr || RendererDrawsOnProcessor(mRenderer))) {
        if (mRenderer != nullptr)
            SDL_DestroyRenderer(mRenderer);
        mRenderer = nullptr;
        if (SDL_GetWindowSurface(window.Handle()) != nullptr) {
            mRoute = PresentRoute::WindowSurface;
            mWindow = &window;
            return true;
        }
        mRenderer = SDL_CreateRenderer(window.Handle(), -1, 0);
    }
    if (mRenderer == nullptr) {
        error = SDL_GetError();
        return false;
    }
    // The streaming texture has the picture's size and format and is refilled every frame.
    mTexture = SDL_CreateTexture(mRenderer, PictureFormat(layout), SDL_TEXTUREACCESS_STREAMING, width, height);
    if (mTexture == nullptr) {
        error = SDL_GetError();
        // On failure Release also destroys the renderer, leaving the presenter empty.
        Release();
        return false;
    }
    mRoute = PresentRoute::Renderer;
    mWindow = &window;
    return true;
}

void ScreenPresenter::OutputSize(int& width, int& height) const
{
    width = height = 0;
    if (mWindow == nullptr)
        return;
    if (mRoute == PresentRoute::WindowSurface)
        SDL_GetWindowSizeInPixels(mWindow->Handle(), &width, &height);
    else if (SDL_GetRendererOutputSize(mRenderer, &width, &height) != 0)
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
    return mRoute == PresentRoute::Renderer && mRenderer != nullptr && SDL_RenderSetVSync(mRenderer, on ? 1 : 0) == 0;
}

double ScreenPresenter::MeasurePresentMs(int count)
{
    // The first two presents are not timed, so count must be at least 3; for example, count 10
    // averages 8 presents. It returns -1 on the window-surface route.
    if (mRoute != PresentRoute::Renderer || mRenderer == nullptr || count <= 2)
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

bool ScreenPresenter::Present(const void* pixels, int pitchBytes, std::string& error, const ScreenArea* changed)
{
    if (mWindow == nullptr || pixels == nullptr) {
        error = "nothing to present";
        return false;
    }
    // The changed part, cut to the picture; an empty part changes nothing.
    ScreenArea part = {0, 0, mWidth, mHeight};
    // Clipping example: changed {-10,5,50,20} on a 640x480 picture gives {0,5,40,20}. The 64-bit
    // sums keep x+width from overflowing.
    if (changed != nullptr) {
        const int left = std::max(changed->x, 0), top = std::max(changed->y, 0);
        const int right = int(std::min<int64_t>(int64_t(changed->x) + changed->width, mWidth));
        const int bottom = int(std::min<int64_t>(int64_t(changed->y) + changed->height, mHeight));
        part = {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    }
    // Passing nullptr when nothing was named makes the route send the whole picture.
    return mRoute == PresentRoute::WindowSurface ? PresentToWindowSurface(pixels, pitchBytes, error, changed ? &part : nullptr)
                                                 : PresentToRenderer(pixels, pitchBytes, error, changed ? &part : nullptr);
}

bool ScreenPresenter::PresentToRenderer(const void* pixels, int pitchBytes, std::string& error, const ScreenArea* changed)
{
    // The renderer takes the rows straight from the picture: the one copy of the frame.
    const int bytes = SDL_BYTESPERPIXEL(PictureFormat(mLayout));
    int failed;
    // A partial upload is done only once the texture holds a full frame, so the first present
    // always uploads everything.
    if (changed != nullptr && mTextureFilled) {
        const SDL_Rect rect = {changed->x, changed->y, changed->width, changed->height};
        // An empty part uploads nothing, but the frame is still rendered and presented.
        failed = rect.w > 0 && rect.h > 0
                     ? SDL_UpdateTexture(mTexture, &rect,
                                         static_cast<const uint8_t*>(pixels) + size_t(rect.y) * size_t(pitchBytes)
                                             + size_t(rect.x) * size_t(bytes),
                                         pitchBytes)
                     : 0;
    } else {
        failed = SDL_UpdateTexture(mTexture, nullptr, pixels, pitchBytes);
    }
    if (failed != 0) {
        error = SDL_GetError();
        return false;
    }
    mTextureFilled = true;
    int outputWidth, outputHeight;
    OutputSize(outputWidth, outputHeight);
    // The target is worked out at every present because the output size can change between frames.
    const ScreenArea area = LetterboxArea(outputWidth, outputHeight, mWidth, mHeight);
    const SDL_Rect target = {area.x, area.y, area.width, area.height};
    // The bars are cleared only where the picture leaves some of the output uncovered.
    const bool covered = area.x <= 0 && area.y <= 0 && area.width >= outputWidth && area.height >= outputHeight;
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    // RenderCopy scales the whole texture into the letterboxed target.
    if ((!covered && SDL_RenderClear(mRenderer) != 0) || SDL_RenderCopy(mRenderer, mTexture, nullptr, &target) != 0) {
        error = SDL_GetError();
        return false;
    }
    SDL_RenderPresent(mRenderer);
    return true;
}

SDL_Surface* ScreenPresenter::SourceSurface(const void* pixels, int pitchBytes, uint32_t outputFormat,
                                            std::string& error)
{
    const uint32_t format = PictureFormat(mLayout);
    // With matching formats, the caller's pixels are wrapped without a copy, and the caller frees
    // the wrapper.
    if (format == outputFormat) {
        SDL_Surface* wrapped = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<void*>(pixels), mWidth, mHeight,
                                                                  SDL_BITSPERPIXEL(format), pitchBytes, format);
        if (wrapped == nullptr)
            error = SDL_GetError();
        return wrapped;
    }
    // mStaging is reused across frames and recreated only when the output format changes.
    if (mStaging != nullptr && mStaging->format->format != outputFormat) {
        SDL_FreeSurface(mStaging);
        mStaging = nullptr;
    }
    if (mStaging == nullptr) {
        mStaging = SDL_CreateRGBSurfaceWithFormat(0, mWidth, mHeight, SDL_BITSPERPIXEL(outputFormat), outputFormat);
        // With no blending, a blit copies the pixels as they are instead of mixing them with the
        // output.
        if (mStaging != nullptr)
            SDL_SetSurfaceBlendMode(mStaging, SDL_BLENDMODE_NONE);
    }
    if (mStaging == nullptr
        || SDL_ConvertPixels(mWidth, mHeight, format, pixels, pitchBytes, outputFormat, mStaging->pixels,
                             mStaging->pitch) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    return mStaging;
}

std::shared_ptr<Surface> ScreenPresenter::CreateShownSurface(std::string& error)
{
    mShared.reset();
    // Only the window-surface route with the Xrgb8888 layout can present from shared memory.
    if (mWindow == nullptr || mRoute != PresentRoute::WindowSurface || mLayout != PixelLayout::Xrgb8888) {
        error = "the picture is not shown through the window's surface";
        return nullptr;
    }
    mShared = SharedPicture::Create(mWindow->Handle(), mWidth, mHeight, error);
    if (mShared == nullptr)
        return nullptr;
    std::shared_ptr<Surface> surface =
        Surface::CreateOver(mShared->Memory(), mShared->Pitch(), mWidth, mHeight, PixelLayout::Xrgb8888);
    if (surface == nullptr) {
        error = "no surface over the shared picture";
        mShared.reset();
        return nullptr;
    }
    // The server reads a frame after its present returns; the next frame's drawing waits.
    surface->SetWriteGate(mShared->ReadGate());
    return surface;
}

bool ScreenPresenter::PresentToWindowSurface(const void* pixels, int pitchBytes, std::string& error,
                                             const ScreenArea* changed)
{
    // The no-copy path runs only when the pixels are the shared picture itself and the window is
    // exactly the picture's size, with no letterboxing.
    if (mShared != nullptr && pixels == mShared->Pixels() && pitchBytes == mShared->Pitch()) {
        int width = 0, height = 0;
        SDL_GetWindowSizeInPixels(mWindow->Handle(), &width, &height);
        if (width == mWidth && height == mHeight) {
            // The server reads the picture where it was drawn. The window surface no longer
            // holds the last frame.
            mLastOutput = nullptr;
            std::string refused;
            // Only the changed part is put when one was given; otherwise the whole picture is put.
            if (mShared->Put(changed != nullptr ? *changed : ScreenArea{0, 0, mWidth, mHeight}, 0, 0, refused))
                return true;
            // From now on every frame is copied, this one whole.
            DebugOutput("Presenting by copy: " + refused + "\n");
            // Once mShared is reset, the test above fails for every later frame.
            mShared.reset();
        }
    }
    // Asked at every present: a resized window gets a new surface.
    SDL_Surface* output = SDL_GetWindowSurface(mWindow->Handle());
    if (output == nullptr) {
        error = SDL_GetError();
        return false;
    }
    const ScreenArea area = LetterboxArea(output->w, output->h, mWidth, mHeight);
    // sameOutput means this surface was last filled by the direct copy below at the same size, so
    // it still holds the last frame and its bars.
    const bool sameOutput = output == mLastOutput && output->w == mLastOutputWidth && output->h == mLastOutputHeight;
    // This is set again only by a successful direct copy, so after the converting path the next
    // frame redraws everything.
    mLastOutput = nullptr;
    SDL_Rect bars[4];
    // Bars drawn for the last frame are still there.
    const int barCount = sameOutput ? 0 : BarsAround(area, output->w, output->h, bars);
    if (barCount > 0 && SDL_FillRects(output, bars, barCount, SDL_MapRGB(output->format, 0, 0, 0)) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (area.width > 0 && area.height > 0) {
        SDL_Rect target = {area.x, area.y, area.width, area.height};
        const uint32_t outputFormat = output->format->format;
        // The direct path needs the same format, no scaling, and a surface that needs no lock.
        if (outputFormat == PictureFormat(mLayout) && area.width == mWidth && area.height == mHeight
            && !SDL_MUSTLOCK(output)) {
            // The common case: one copy of the rows (of the changed part alone where the
            // output still holds the last frame).
            const ScreenArea part = changed != nullptr && sameOutput ? *changed : ScreenArea{0, 0, mWidth, mHeight};
            const size_t bytes = size_t(output->format->BytesPerPixel);
            const size_t rowBytes = size_t(part.width) * bytes;
            const auto* from = static_cast<const uint8_t*>(pixels) + size_t(part.y) * size_t(pitchBytes)
                               + size_t(part.x) * bytes;
            auto* to = static_cast<uint8_t*>(output->pixels) + size_t(area.y + part.y) * size_t(output->pitch)
                       + size_t(area.x + part.x) * bytes;
            // For example, full-width 640-pixel rows at 32 bits with a pitch of 2560 on both sides
            // go out in one memcpy.
            if (pitchBytes == output->pitch && size_t(pitchBytes) == rowBytes) {
                std::memcpy(to, from, rowBytes * size_t(part.height));
            } else {
                for (int y = 0; y < part.height; ++y)
                    std::memcpy(to + size_t(y) * size_t(output->pitch), from + size_t(y) * size_t(pitchBytes), rowBytes);
            }
            mLastOutput = output;
            mLastOutputWidth = output->w;
            mLastOutputHeight = output->h;
        } else {
            SDL_Surface* source = SourceSurface(pixels, pitchBytes, outputFormat, error);
            if (source == nullptr)
                return false;
            int failed;
            // Unscaled pictures are blitted, 4-byte outputs are stretched linearly, and other
            // outputs use SDL's scaled blit.
            if (area.width == mWidth && area.height == mHeight)
                failed = SDL_BlitSurface(source, nullptr, output, &target);
            else if (output->format->BytesPerPixel == 4)
                failed = SDL_SoftStretchLinear(source, nullptr, output, &target);
            else
                failed = SDL_BlitScaled(source, nullptr, output, &target);
            if (failed != 0)
                error = SDL_GetError();
            // Only a wrapper is freed; mStaging is kept for the next frame.
            if (source != mStaging)
                SDL_FreeSurface(source);
            if (failed != 0)
                return false;
        }
    }
    // Only the changed part goes to the window system when the rest is already there.
    const bool partShown = changed != nullptr && sameOutput && mLastOutput == output;
    const SDL_Rect shownPart = partShown ? SDL_Rect{area.x + changed->x, area.y + changed->y, changed->width, changed->height}
                                         : SDL_Rect{0, 0, output->w, output->h};
    // An empty changed part sends nothing to the window system.
    if (partShown && (shownPart.w <= 0 || shownPart.h <= 0))
        return true;
    if (SDL_UpdateWindowSurfaceRects(mWindow->Handle(), &shownPart, 1) != 0) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

} // namespace Platform
