#pragma once

#include <string>

namespace Zorva {
class ButtonListener;
class ButtonWidget;
} // namespace Zorva
class PlayScreenHud;

// A wooden board on a nail, as the menu and the town hang them: the board image is also
// its additive white glow and its hit mask, the label picture lies over it, and it is
// sized to its image and placed at (x, y).
struct NailButtonSpec {
    int mId;
    int mPivotX, mPivotY;
    float mAngle;
    int mNailX, mNailY;
    const char* mNailImage;
    const char* mButtonImage;
    const char* mLabelImage;
    int mX, mY;
};

// A picture button with a down picture (also its additive white glow) and a text label in
// a font, grey and white under the mouse, sized to its picture and placed at (x, y).
struct PictureButtonSpec {
    int mId;
    const char* mImage;
    const char* mDownImage;
    std::string mLabel;
    const char* mFont;
    int mX, mY;
};

// The game's controls and windows as the screens use them. The controls sit above the
// screens, so the program installs them at start-up; without them the screens have no
// buttons, open no windows and every question is answered "no".
class ScreenControls {
public:
    virtual ~ScreenControls() = default;
    virtual Zorva::ButtonWidget* MakeNailButton(const NailButtonSpec& spec, Zorva::ButtonListener* listener) = 0;
    virtual Zorva::ButtonWidget* MakePictureButton(const PictureButtonSpec& spec, Zorva::ButtonListener* listener) = 0;
    // The standard window button with a label.
    virtual Zorva::ButtonWidget* MakeWindowButton(int id, Zorva::ButtonListener* listener, const std::string& label) = 0;
    // The menu's welcome panel and its slides (out of view and rebuilt; back into view).
    virtual Zorva::ButtonWidget* MakeWelcomePanel(int id, Zorva::ButtonListener* listener) = 0;
    virtual void SlideOutAndRefresh(Zorva::ButtonWidget* panel, bool animate) = 0;
    virtual void SlideIn(Zorva::ButtonWidget* panel, bool animate) = 0;
    // Modal windows, shown with their effects.
    virtual void ShowOptions() = 0;
    virtual void ShowProfiles() = 0;
    virtual void ShowHelp() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // A yes-or-no question in the confirm window (the second one for a question asked
    // right after the first); 1 for yes.
    virtual int Ask(const std::string& question, bool secondWindow) = 0;
    // A modal pause of some update ticks.
    virtual void Pause(int ticks) = 0;
    // Deletes the options and profiles windows (the menu's).
    virtual void DeleteMenuWindows() = 0;
    // The play screen's HUD and windows, their buttons reporting to the listener; owned by
    // the caller. Null without a HUD of the controls' own.
    virtual PlayScreenHud* MakePlayScreenHud(Zorva::ButtonListener* listener)
    {
        (void)listener;
        return nullptr;
    }
};

// The installed controls, or null. Not owned.
ScreenControls* GetScreenControls();
void SetScreenControls(ScreenControls* controls);
