/*
 * Wraps one SDL window per Window object; the object owns the window and destroys it with itself.
 * Creation first starts video through InitVideo, then goes through the private Create, which
 * records the SDL id and the full-screen state. A hidden window has no SDL window and takes its id
 * from an atomic counter. Every instance method checks mWindow first, so a hidden window gets
 * zeros, false or no effect. Desktop queries read display 0 and fall back step by step when SDL
 * cannot tell.
 */
#include "platform/window/Window.h"

#include <SDL.h>

#include <atomic>

namespace Platform {

namespace {
// Hidden windows are numbered from the top half, out of the range of SDL's own ids.
std::atomic<WindowId> gNextHiddenId{0x80000001u};
} // namespace

Window::~Window()
{
    if (mWindow != nullptr)
        SDL_DestroyWindow(mWindow);
}

bool Window::InitVideo(std::string& error)
{
    // An earlier start returns at once, so text input and the screen saver are only set up on the
    // first start.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // Text arrives as characters; the screen saver may run (the program never holds it off).
    SDL_StartTextInput();
    SDL_EnableScreenSaver();
    return true;
}

void Window::QuitVideo()
{
    // Does nothing when video was never started.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<Window> Window::Create(const std::string& title, int x, int y, int width, int height,
                                       unsigned flags, std::string& error)
{
    if (!InitVideo(error))
        return nullptr;
    // The constructor is private, so the object is made with new rather than make_unique.
    std::unique_ptr<Window> window(new Window());
    window->mWindow = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (window->mWindow == nullptr) {
        error = SDL_GetError();
        // The half-built Window is freed here with mWindow null, so its destructor does nothing.
        return nullptr;
    }
    window->mId = SDL_GetWindowID(window->mWindow);
    // All bits of SDL_WINDOW_FULLSCREEN_DESKTOP must be set; the plain SDL_WINDOW_FULLSCREEN bit
    // alone does not count.
    window->mFullScreen = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    return window;
}

std::unique_ptr<Window> Window::CreateFramed(const std::string& title, int x, int y, int width, int height,
                                             bool allowMaximize, std::string& error)
{
    // Without a maximise box the frame cannot be resized either.
    unsigned flags = SDL_WINDOW_HIDDEN;
    if (allowMaximize)
        flags |= SDL_WINDOW_RESIZABLE;
    // The window is created hidden; the caller shows it with Show.
    return Create(title, x, y, width, height, flags, error);
}

std::unique_ptr<Window> Window::CreateFullScreen(const std::string& title, int width, int height,
                                                 std::string& error)
{
    // Made at the desktop's size and without a frame, so the window covers the screen
    // also where no window manager carries out the full-screen request.
    std::string videoError;
    // Video must be running before the display bounds can be read.
    if (!InitVideo(videoError)) {
        error = videoError;
        return nullptr;
    }
    SDL_Rect bounds = {0, 0, width, height};
    // The return value is not checked; bounds starts at the caller's size, which serves as the
    // fallback when the desktop size is unknown.
    SDL_GetDisplayBounds(0, &bounds);
    return Create(title, bounds.x, bounds.y, bounds.w, bounds.h,
                  SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS, error);
}

std::unique_ptr<Window> Window::CreateHidden()
{
    std::unique_ptr<Window> window(new Window());
    // The post-increment hands each call its own id: the first is 0x80000001, the next 0x80000002.
    window->mId = gNextHiddenId++;
    return window;
}

ScreenArea Window::WorkArea()
{
    SDL_Rect r;
    // A zero-sized rectangle is treated as unknown, the same as a failed call.
    if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0)
        return {r.x, r.y, r.w, r.h};
    if (SDL_GetDisplayBounds(0, &r) == 0 && r.w > 0 && r.h > 0)
        return {r.x, r.y, r.w, r.h};
    // Last resort when SDL reports no display size at all.
    return {0, 0, 1024, 768};
}

void Window::DesktopSize(int& width, int& height)
{
    SDL_DisplayMode mode;
    // Without a desktop mode the work area is used, which may be smaller than the screen.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0) {
        width = mode.w;
        height = mode.h;
        return;
    }
    ScreenArea area = WorkArea();
    width = area.width;
    height = area.height;
}

int Window::RefreshRate() const
{
    SDL_DisplayMode mode;
    // SDL returns a negative index on error, which is mapped to display 0.
    int display = mWindow != nullptr ? SDL_GetWindowDisplayIndex(mWindow) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0)
        return mode.refresh_rate;
    return 0;
}

void Window::SetTitle(const std::string& title)
{
    if (mWindow != nullptr)
        SDL_SetWindowTitle(mWindow, title.c_str());
}

void Window::Show(bool activate)
{
    if (mWindow == nullptr)
        return;
    SDL_ShowWindow(mWindow);
    if (activate)
        SDL_RaiseWindow(mWindow);
}

void Window::Hide()
{
    if (mWindow != nullptr)
        SDL_HideWindow(mWindow);
}

void Window::Restore()
{
    if (mWindow != nullptr)
        SDL_RestoreWindow(mWindow);
}

void Window::Raise()
{
    if (mWindow != nullptr)
        SDL_RaiseWindow(mWindow);
}

bool Window::IsMinimized() const
{
    return mWindow != nullptr && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::IsVisible() const
{
    return mWindow != nullptr && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_SHOWN) != 0;
}

bool Window::IsShownNormally() const
{
    if (mWindow == nullptr)
        return false;
    const Uint32 flags = SDL_GetWindowFlags(mWindow);
    // Both minimised and maximised windows fail this test.
    return (flags & SDL_WINDOW_SHOWN) != 0 && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) == 0;
}

bool Window::IsActive() const
{
    return mWindow != nullptr && SDL_GetKeyboardFocus() == mWindow;
}

void Window::FrameBorders(int& left, int& top, int& right, int& bottom) const
{
    left = top = right = bottom = 0;
    // A full-screen window has no frame, so SDL is not asked.
    if (mWindow == nullptr || mFullScreen)
        return;
    // SDL takes the borders in the order top, left, bottom, right; on failure all four go back to
    // zero.
    if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0)
        left = top = right = bottom = 0;
}

ScreenArea Window::FrameArea() const
{
    if (mWindow == nullptr)
        return {};
    int x, y, w, h, left, top, right, bottom;
    SDL_GetWindowPosition(mWindow, &x, &y);
    SDL_GetWindowSize(mWindow, &w, &h);
    FrameBorders(left, top, right, bottom);
    // A client area at (100, 130), 800x600, with borders of 2, 30, 2 and 2 gives the frame (98,
    // 100, 804, 632).
    return {x - left, y - top, w + left + right, h + top + bottom};
}

void Window::MoveFrameTo(int x, int y)
{
    if (mWindow == nullptr)
        return;
    int left, top, right, bottom;
    FrameBorders(left, top, right, bottom);
    // The inverse of FrameArea: the client corner is the frame corner plus the left and top
    // borders.
    SDL_SetWindowPosition(mWindow, x + left, y + top);
}

void Window::ClientSize(int& width, int& height) const
{
    width = height = 0;
    if (mWindow != nullptr)
        SDL_GetWindowSize(mWindow, &width, &height);
}

void Window::SetClientSize(int width, int height)
{
    // Sizes of zero or below are ignored.
    if (mWindow != nullptr && width > 0 && height > 0)
        SDL_SetWindowSize(mWindow, width, height);
}

bool Window::HasMouse() const
{
    return mWindow != nullptr && SDL_GetMouseFocus() == mWindow;
}

void Window::MousePosition(int& x, int& y) const
{
    x = y = 0;
    if (mWindow == nullptr)
        return;
    int gx, gy, wx, wy;
    // The global position works while the mouse is outside the window too.
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(mWindow, &wx, &wy);
    // The result can be negative or beyond the client size while the mouse is outside the window.
    x = gx - wx;
    y = gy - wy;
}

void Window::CaptureMouse(bool capture)
{
    if (mWindow != nullptr)
        SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

void Window::WarpMouse(int x, int y)
{
    if (mWindow != nullptr)
        SDL_WarpMouseInWindow(mWindow, x, y);
}

} // namespace Platform
