#pragma once

#include "framework/widgets/Widget.h"
#include "game/common/Callbacks.h"
#include "game/effects/LiveValue.h"

#include <array>

// The trip between two screens stacked one above the other (the town map above the trophy
// room): the camera travels down (or back up) through a strip of earth with stones and
// roots, zooming out a little half-way. Both screens keep their updates during the trip,
// attached to the widget manager or not. Adds itself on top, removes itself when it
// arrives and runs its callback once.
class FadderShiftScreens : public Zorva::Widget {
public:
    static constexpr int kDistance = 4200;   // pixels between the two screens' tops
    static constexpr float kSpeed = 0.004f;  // progress per update tick
    static constexpr int kDrawPriority = 2;
    struct Decoration {
        int x = 0, y = 0, kind = 0;
    };

    Zorva::Image* mGroundTexture = nullptr;
    std::array<Decoration, 100> mDecorations{};
    baseCallback* mCallback = nullptr; // owned
    Zorva::Widget* mUpperScreen = nullptr;
    Zorva::Widget* mLowerScreen = nullptr;
    int mDistance = kDistance;
    LiveValue mProgress; // 0 upper screen in view, 1 lower screen in view
    int mOffset = 0;     // camera offset, 0..distance

    FadderShiftScreens(bool downward, Zorva::Widget* upper, Zorva::Widget* lower, baseCallback* callback);
    ~FadderShiftScreens() override;

    void Setup(bool downward);
    void Finish();

    void Update() override;
    void UpdateFraction(float fraction) override;
    void Draw(Zorva::Graphics* g) override;
    void DrawDeferred(Zorva::Graphics* g) override;

private:
    void UpdateScreen(Zorva::Widget* screen);
    void UpdateScreenFraction(Zorva::Widget* screen, float fraction);
    void DrawScreen(Zorva::Widget* screen, Zorva::Graphics* g);
    // Attaches a detached screen for the length of the call.
    template <typename Call>
    void WithScreenAttached(Zorva::Widget* screen, Call call);
};
