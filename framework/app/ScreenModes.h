#pragma once

#include <cstdint>
#include <memory>

namespace Platform {
class EventSource;
} // namespace Platform

namespace Zorva {

class DDInterface;
class ZorvaAppBase;

// The main window and the display behind it: makes the window for the wanted screen mode
// (framed or full screen), initialises the display and handles each of its results, and
// switches between windowed and full screen and between 2D and 3D drawing.
//
// The application's settings (size, wishes, the window and display members) stay on the
// application, whose hooks and overridable steps are called at their points.
class ScreenModes {
public:
    // displayOwner holds the display the application owns; the application's mDisplay is
    // the pointer everything uses.
    ScreenModes(ZorvaAppBase& app, Platform::EventSource& events, std::unique_ptr<DDInterface>& displayOwner);

    // Makes (or remakes) the main window for the current wish, and the display on first use.
    void CreateMainWindow();
    // Initialises the display for the main window; one of the application's kResult values.
    int InitDisplay();
    void Set3DAcceleration(bool on, bool reinit);
    void SwitchScreenMode(bool wantWindowed, bool want3D, bool force);
    void SetSeparateDrawSurface(bool on);
    // True when the framed window's top-left corner is where the program put it: a move
    // there is not the user's.
    bool IsProgramPlacement(int32_t frameX, int32_t frameY) const
    {
        return frameX == mPlacedFrameX && frameY == mPlacedFrameY;
    }

private:
    ZorvaAppBase& mApp;
    Platform::EventSource& mEvents;
    std::unique_ptr<DDInterface>& mDisplayOwner;
    int32_t mPlacedFrameX = 0;
    int32_t mPlacedFrameY = 0;
};

} // namespace Zorva
