#pragma once

#include "framework/widgets/Widget.h"
#include "game/effects/LiveValue.h"
#include "game/effects/ValuePingPong.h"

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// The current profile's integer for the key; 0 without a current profile.
int GetProfileIntHud(const std::string& key);

// The time bottle in the upper left corner: it empties as the level's time runs out. The
// total time is the forward speed of the used share; all time runs in the per-frame update.
// In relaxed play ("progress_type" 2) it is inactive: never drawn, never stopping the play.
class TimerPanel : public Zorva::Widget {
public:
    static constexpr float kStartSeconds = 420.0f; // until the play screen sets a level's time
    static constexpr float kLevelSeconds = 660.0f;  // what the play screen gives a level
    static constexpr float kRefillSpeed = 0.01f;
    static constexpr int kFillX = 3;
    static constexpr int kFillY = 66;

    bool mPaused = false;
    int mRestX = 30;
    LiveValue mDelay{0.0f, 0.01f};
    LiveValue mSlide{0.0f, 0.02f};
    ValuePingPong mUsed{0.0f, 1.0f, 0.01f / kStartSeconds, kRefillSpeed};
    Zorva::Image* mBottleImage = nullptr;
    Zorva::Image* mFillImage = nullptr;
    bool mActive = true;

    TimerPanel();
    ~TimerPanel() override;

    void SetPaused(bool paused) { mPaused = paused; }
    bool IsStopped() const { return !mActive || mPaused; }
    bool HasTimeLeft() const { return mUsed.mValue != 1.0f; }
    // A total that is not a positive finite number is refused and the old one kept.
    bool SetTotalSeconds(float seconds);
    float GetTotalSeconds() const;
    void SetRemainingSeconds(float seconds);
    float GetRemainingSeconds() const;
    void Restart(bool animated);
    void SlideIn(float delay, bool animated);
    void SlideOut(float delay, bool animated);
    // Where the bottle hides: past the left edge of the screen.
    int HiddenX() const { return -(mRestX + mWidth); }

    void Update() override {}
    void UpdateFraction(float step) override;
    void Draw(Zorva::Graphics* g) override;

private:
    void SlideTo(float target, float delay, bool animated);
};
