#pragma once

#include "framework/files/Color.h"
#include "framework/widgets/Dialog.h"

#include <memory>
#include <string>
#include <vector>

class WidgetEffectBase;

// The base of the game's windows: a framework dialog sized and centred by its background
// picture, with a caption, a modal showing that waits for the result in a nested main
// loop, optional appear and disappear effects, show and hide sounds, and a shade over the
// screen behind it. A window closes by setting its dialog result; the next update tick
// does the rest. Windows cannot be dragged and own their child widgets.
class WindowBase : public Zorva::Dialog {
public:
    static constexpr int kNoResult = Zorva::Dialog::kNoResult;

    Zorva::Image* mBackgroundImage = nullptr; // not owned
    int8_t mAppearEffectType = 0;             // 0 or less: none
    int8_t mDisappearEffectType = 0;
    int32_t mFinalResult = kNoResult; // set when the window has finished closing
    bool mClosing = false;            // the disappear effect has started
    // The opening or closing effect the window started, not owned.
    WidgetEffectBase* mLiveEffect = nullptr;

    WindowBase(Zorva::Image* backgroundImage, const std::string& caption, bool modal, int dialogId);
    ~WindowBase() override;

    // Sizes the window to the image and centres it on the screen (0 by 0 without one).
    void CentreOnImage(Zorva::Image* image);
    // Shows the window modally and returns its result; -1 when it is already shown.
    int DoModal();
    int RunUntilResult(bool kill) override;
    // Draws the window and its children with the context's translation, scale and alpha,
    // shown or hidden.
    void DrawThroughTransform(Zorva::Graphics* g);
    // The effects' callbacks: the appear effect shows the window, the disappear effect
    // finishes the closing.
    void ShowAfterEffect();
    void FinishClose();
    // Every effect that draws this window tells it so when it is made and when it stops;
    // the window disarms those still drawing it when it goes, however they were started.
    void AttachEffect(WidgetEffectBase* effect);
    void ForgetEffect(WidgetEffectBase* effect);

    void Update() override;
    // Draws the background picture first, plainly at the corner, then the caption.
    void Draw(Zorva::Graphics* g) override;
    // The part of the background picture that is wholly opaque, where the picture drawn
    // with g replaces what lies below it.
    bool GetOpaqueArea(const Zorva::Graphics& g, Zorva::Rect& area) override;
    using Zorva::Dialog::MouseDown;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

    virtual void OnShow();
    virtual void OnHide();

private:
    // Starts the effect of the type with a callback to the operation; false when the type
    // makes no effect.
    bool StartEffect(int type, void (WindowBase::*done)());

    struct AliveToken {
        bool alive = true;
        int32_t result = kNoResult;
    };
    std::shared_ptr<AliveToken> mAliveToken = std::make_shared<AliveToken>();
    std::vector<WidgetEffectBase*> mEffects; // not owned
};

// The colour of the shade over the screen behind a window.
extern const Zorva::Color gModalShadeColor;
// Darkens the whole screen wherever the window stands; windows draw it first. With the
// window, whose Draw goes on to draw its picture, the part the picture covers is left out
// when the picture is drawn as it is.
void DrawModalShade(Zorva::Graphics* g, WindowBase* window = nullptr);

// An invisible full-screen window that only waits a number of update ticks and takes all
// input meanwhile.
class DelayWidget : public WindowBase {
public:
    int32_t mCount;

    explicit DelayWidget(int count);
    ~DelayWidget() override;

    void Update() override;
    void Draw(Zorva::Graphics* g) override;
    void OnShow() override;
    void OnHide() override;
};

// Waits count + 1 update ticks (2 for a count of 0 or less) in a nested loop; returns 0.
int ShowDelayWindow(int count);
// -1 (and the window taken out of the tree) when it is already shown; otherwise sets the
// effect types when drawing goes through the 3D device and shows it modally.
int ShowWindowWithEffects(WindowBase* window, int appearType, int disappearType);
// Animated: ShowWindowWithEffects with the opening and closing effects; else DoModal.
int ShowWindow(WindowBase* window, bool animated);
