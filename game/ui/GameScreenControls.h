#pragma once

#include "game/screens/ScreenControls.h"

// The screens' controls and windows made of the game's own: boards on nails, picture and
// window buttons, the welcome panel, and the options, profiles, message and confirm windows.
class GameScreenControls : public ScreenControls {
public:
    Zorva::ButtonWidget* MakeNailButton(const NailButtonSpec& spec, Zorva::ButtonListener* listener) override;
    Zorva::ButtonWidget* MakePictureButton(const PictureButtonSpec& spec, Zorva::ButtonListener* listener) override;
    Zorva::ButtonWidget* MakeWindowButton(int id, Zorva::ButtonListener* listener, const std::string& label) override;
    Zorva::ButtonWidget* MakeWelcomePanel(int id, Zorva::ButtonListener* listener) override;
    void SlideOutAndRefresh(Zorva::ButtonWidget* panel, bool animate) override;
    void SlideIn(Zorva::ButtonWidget* panel, bool animate) override;
    void ShowOptions() override;
    void ShowProfiles() override;
    void ShowHelp() override;
    void ShowMessage(const std::string& text) override;
    int Ask(const std::string& question, bool secondWindow) override;
    void Pause(int ticks) override;
    void DeleteMenuWindows() override;
    PlayScreenHud* MakePlayScreenHud(Zorva::ButtonListener* listener) override;
};

// The one instance the program installs with SetScreenControls.
GameScreenControls* GetGameScreenControls();
