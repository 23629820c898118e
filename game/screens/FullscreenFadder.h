#pragma once

#include "framework/widgets/Widget.h"
#include "game/common/Callbacks.h"
#include "game/effects/LiveValue.h"

// Black over the whole screen, from clear to black (fade out) or from black to clear (fade
// in). It adds itself on top of the widget tree, draws in the deferred pass and, on the
// frame it arrives, removes itself, queues its deletion and runs its callback once.
class FullscreenFadder : public Zorva::Widget {
public:
    static constexpr float kSpeed = 0.035f; // opacity per update tick
    static constexpr int kDrawPriority = 2;

    LiveValue mFade;
    baseCallback* mCallback = nullptr; // owned

    explicit FullscreenFadder(bool fadeIn, baseCallback* callback = nullptr);
    ~FullscreenFadder() override;

    void Setup(bool fadeIn);
    void Finish();

    void UpdateFraction(float fraction) override;
    void Draw(Zorva::Graphics* g) override;
    void DrawDeferred(Zorva::Graphics* g) override;
};
