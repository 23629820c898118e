#pragma once

#include "framework/files/Color.h"
#include "game/effects/LiveValue.h"

#include <utility>
#include <vector>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// Logos shown one after another, each centred, slowly growing, faded in from black, held
// at its midpoint and faded out to black. Owned entries are deleted with the sequence.
class LogoSequence {
public:
    static constexpr float kFadeSpeed = 0.008f; // fade position per update tick
    static constexpr float kFirstHold = 250.0f; // update ticks held at the midpoint
    static constexpr float kLaterHold = 200.0f;
    static constexpr float kGrowth = 0.0002f; // zoom per update tick

    Zorva::Color mCoverColor{0, 0, 0, 255};
    bool mZoomOn = true;
    std::vector<std::pair<Zorva::Image*, bool>> mEntries; // (image, owned)
    int mIndex = 0;
    LiveValue mFade{1.0f, kFadeSpeed}; // 0 black, 0.5 fully visible, 1 black again
    float mHold = kFirstHold;
    float mZoom = 1.0f;

    LogoSequence() = default;
    LogoSequence(const LogoSequence&) = delete;
    LogoSequence& operator=(const LogoSequence&) = delete;
    ~LogoSequence();

    void AddImage(Zorva::Image* image, bool owned);
    bool IsRunning() const { return mIndex < int(mEntries.size()); }
    void Update();
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
    // Sends the current logo toward its end: the hold ends, and a logo still fading in
    // jumps to the mirror point of its fade-out.
    void Skip();
};
