#pragma once

#include "framework/files/Color.h"
#include "game/effects/LiveValue.h"
#include "game/ui/ButtonBase.h"

#include <functional>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// One of the three play-mode buttons under the board (ids 5 swap, 6 group, 7 chain). It
// charges from 0 to 1 while the player makes moves and can be pressed only when fully
// charged; it flashes on request, pulses while its mode is played and retracts upward into
// the board edge above it.
class ButtonGameMode : public ButtonBase {
public:
    static constexpr int kSwapId = 5;
    static constexpr int kGroupId = 6;
    static constexpr int kChainId = 7;
    static constexpr float kChargeSpeed = 0.01f; // a full charge takes one second
    static constexpr float kSlideSpeed = 1.0f / 12.0f;

    Zorva::Color mUnchargedColor = Zorva::Color(0, 0, 0, 150);
    // Called when the charge arrives at 1 while the button is at rest.
    std::function<void()> mChargedCallback;
    bool mSelected = false;
    LiveValue mCharge{1.0f, kChargeSpeed};
    LiveValue mFlash{0.0f, kChargeSpeed};
    int mRestY = 0;
    LiveValue mSlide{0.0f, kSlideSpeed};
    Zorva::Image* mModeMask = nullptr;

    ButtonGameMode(int id, Zorva::ButtonListener* listener);
    ~ButtonGameMode() override;

    // Without animation the charge jumps, and the jump is not an arrival.
    void SetCharge(float value, bool animated);
    void SlideOut(bool animated);
    void SlideIn(bool animated);
    void StartFlash();

    void Update() override;
    void UpdateFraction(float step) override;
    void Draw(Zorva::Graphics* g) override;
    void Move(int x, int y) override;
    void PlayEnterSound() override;
    void PlayDownSound() override;

private:
    void SlideTo(float target, bool animated);
};
