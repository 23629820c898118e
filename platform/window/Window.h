#pragma once

#include "platform/window/WindowMessages.h"
#include "platform/window/WindowPlacement.h"

#include <memory>
#include <string>

struct SDL_Window;

namespace Platform {

// A top-level window of the program. A framed window is positioned by its frame (the
// decoration the window manager adds; zero where it adds none), a full-screen window
// covers the desktop of its display. A hidden window has no system window at all: it
// only gives messages an address. Main thread only.
class Window {
public:
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts the video system once per process; false (with the reason) when there is none.
    static bool InitVideo(std::string& error);
    static void QuitVideo();

    // A framed window of a client area of width x height, created hidden with its client
    // area's top-left corner at (x, y).
    static std::unique_ptr<Window> CreateFramed(const std::string& title, int x, int y, int width, int height,
                                                bool allowMaximize, std::string& error);
    // A window covering the desktop, shown at once (width x height only where the desktop's
    // size is unknown).
    static std::unique_ptr<Window> CreateFullScreen(const std::string& title, int width, int height,
                                                    std::string& error);
    static std::unique_ptr<Window> CreateHidden();

    // The usable area of the main desktop (without panels); the whole screen when the
    // system does not tell.
    static ScreenArea WorkArea();
    // Size of the main desktop's screen.
    static void DesktopSize(int& width, int& height);
    // Refresh rate of the window's display in Hz, 0 when unknown.
    int RefreshRate() const;

    WindowId Id() const { return mId; }
    SDL_Window* Handle() const { return mWindow; }
    bool IsFullScreen() const { return mFullScreen; }

    void SetTitle(const std::string& title);
    // Shows the window; with activate it is raised and takes the keyboard focus.
    void Show(bool activate);
    void Hide();
    void Restore();
    void Raise();
    bool IsMinimized() const;
    bool IsVisible() const;
    // Shown and neither minimised nor maximised.
    bool IsShownNormally() const;
    // The window has the keyboard focus.
    bool IsActive() const;

    // Decoration sizes on each side; zeros when there is none or the system does not tell.
    void FrameBorders(int& left, int& top, int& right, int& bottom) const;
    // The frame rectangle in desktop coordinates.
    ScreenArea FrameArea() const;
    // Moves the frame's top-left corner.
    void MoveFrameTo(int x, int y);
    void ClientSize(int& width, int& height) const;
    // Gives the client area a new size; the frame's top-left corner stays.
    void SetClientSize(int width, int height);

    // The mouse is over this window; its position in client coordinates.
    bool HasMouse() const;
    void MousePosition(int& x, int& y) const;
    // Keeps mouse messages coming while the mouse is outside the window.
    void CaptureMouse(bool capture);
    void WarpMouse(int x, int y);

private:
    Window() = default;
    static std::unique_ptr<Window> Create(const std::string& title, int x, int y, int width, int height,
                                          unsigned flags, std::string& error);

    SDL_Window* mWindow = nullptr;
    WindowId mId = 0;
    bool mFullScreen = false;
};

} // namespace Platform
