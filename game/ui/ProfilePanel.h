#pragma once

#include "game/ui/ButtonBase.h"

#include <string>

// The main menu's welcome plate: greets the current player, invites a click to change the
// player, and slides down out of view and back.
class ProfilePanel : public ButtonBase {
public:
    static constexpr int kOutOfViewY = 600; // just below the screen
    static constexpr float kSlideSpeed = 0.04f;

    int32_t mRestY;
    LiveValue mSlideValue{0, kSlideSpeed}; // 0 at rest, 1 out of view
    std::string mWelcomeText;

    ProfilePanel(int id, Zorva::ButtonListener* listener);
    ~ProfilePanel() override;

    // Only with a greeting: slides back to the rest y (at once without animation).
    void SlideIn(bool animate);
    // Slides out of view; without animation it is out at once and the greeting is rebuilt
    // from the current profile.
    void SlideOutAndRefresh(bool animate);
    // The greeting for a slot and player name: empty without a current slot.
    static std::string MakeWelcomeText(int slot, const std::string& userName);

    void UpdateFraction(float step) override;
    void Draw(Zorva::Graphics* g) override;
    void Move(int x, int y) override;
};
