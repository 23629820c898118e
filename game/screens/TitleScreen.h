#pragma once

#include "framework/widgets/Widget.h"
#include "game/effects/LiveValue.h"

#include <cstdint>
#include <memory>

class GameApp;
class LogoSequence;

// The first thing the player sees: the logos, then the loading picture with its label and
// a bar that fills while the loading thread loads the rest. Once loading has finished and
// the logos are over, the menu music starts and a second later the bar slides down and the
// label fades; then (or at once, on a click or Enter, Escape or Space) the title screen
// leaves and the application starts the screens. Not a screen state: a plain widget.
class TitleScreen : public Zorva::Widget {
public:
    enum Stage : uint8_t {
        Stage_Loading = 0,
        Stage_LoadingFinished = 1,
        Stage_LogosOver = 2,
        Stage_Leaving = 3,
    };
    static constexpr int kCountdown = 100; // update ticks between the music and the slide

    GameApp* mApp;
    std::unique_ptr<LogoSequence> mLogos;
    LiveValue mOverlayAlpha{0.0f, 0.0f};
    float mProgress = 0.0f;
    LiveValue mLabelAlpha{0.0f, 0.0f};
    Zorva::Image* mBarBack = nullptr;
    Zorva::Image* mBarFront = nullptr;
    LiveValue mBarOffset{0.0f, 0.0f};
    uint8_t mStage = Stage_Loading;
    int mCountdown = 0;
    int mBarTop = -1; // computed on the first draw
    int mBarWidth = 0;
    bool mFinished = false;
    bool mDrawnOnce = false;

    explicit TitleScreen(GameApp* app);
    ~TitleScreen() override;

    void OnLoadingFinished();
    void Finish();
    void LoadBranding();

    void Update() override;
    void UpdateFraction(float fraction) override;
    void Draw(Zorva::Graphics* g) override;
    void DrawLoadingBar(Zorva::Graphics* g);
    void KeyDown(int key) override;
    void MouseDown(int x, int y, int clickCount) override;
    using Zorva::Widget::MouseDown;

private:
    void Leave();
};

// The checksum of an image's pixels that "branding.txt" lists beside each logo file; 0
// for an image without pixel data.
uint32_t ImagePixelChecksum(Zorva::Image* image);
