#pragma once

#include "game/effects/LiveValue.h"
#include "game/ui/WindowBase.h"

#include <string>

class WindowButton;

// A small hint window that stands on the roomier side of a point of the screen and points
// at it with a swinging arrow. The arrow fades in once the window shows and fades out
// before the window closes. A close button, Enter or Esc close it with result 0, but not in
// its first half second on the screen: a hint opens while the player plays, and a click or
// key that comes that soon was meant for the board, not for a window not yet read. Unlike
// the other windows it leaves the screen around it undimmed.
class WindowArrowHintBase : public WindowBase {
public:
    static constexpr int kCloseId = 0;
    static constexpr float kFadeInSpeed = 0.04f;  // per tick: 25 ticks
    static constexpr float kFadeOutSpeed = 0.1f;  // per tick: 10 ticks
    static constexpr float kSwingSpeed = 0.05f;   // radians per tick
    static constexpr int kTextLineSpacing = 20;
    static constexpr int kInputGraceTicks = 50; // shown this long before it takes input

    bool mArrowShown = true;
    WindowButton* mCloseButton; // a child, deleted with the window
    Zorva::Image* mArrowImage;  // points along its own x axis; not owned
    float mSwingPhase = 0.0f;
    int mTargetX = 0; // screen pixels
    int mTargetY = 0;
    int mGap = 0;     // extra room between the point and the arrow
    float mArrowAngle = 0.0f;
    LiveValue mArrowOpacity{1.0f, 0.0f};
    int mPendingResult = kNoResult; // handed over once the arrow has faded out
    int mShownTicks = 0;            // update ticks the window has been visible

    WindowArrowHintBase(Zorva::Image* background, int dialogId);
    ~WindowArrowHintBase() override;

    // Remembers the point and places the window toward the screen corner farthest from it
    // (the first of top-left, top-right, bottom-right, bottom-left on a tie), kept on the
    // screen. Called before the window is shown.
    void PointAt(int x, int y, int gap);
    // The arrow in screen coordinates.
    void DrawArrow(Zorva::Graphics* g);
    void MoveCloseButton(int y);
    // Whether the window has been on the screen long enough to take clicks and keys.
    bool TakesInput() const { return mShownTicks >= kInputGraceTicks; }

    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void OnShow() override;
    void OnHide() override;
    void OnButtonRelease(int id) override;

protected:
    // The text in FONT_WINDOW, shadowed, wrapped into the room between the insets below
    // the picture's share (pictureRoom); with limit the block is cut to that room.
    void DrawHintText(Zorva::Graphics* g, const std::string& text, int pictureRoom, bool limit);
};
