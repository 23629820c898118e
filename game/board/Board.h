#pragma once

#include "framework/widgets/Widget.h"
#include "game/effects/LiveValue.h"

#include <functional>
#include <memory>
#include <string>

namespace Zorva {
class ButtonListener;
class Graphics;
} // namespace Zorva

// What the board widget reports: its turns, fades and the mouse over its cells. Every
// operation does nothing unless overridden.
class BoardListener {
public:
    virtual ~BoardListener() = default;
    virtual void OnBoardRotateStart(bool /*animated*/) {}
    virtual void OnBoardRotateDone(bool /*animated*/) {}
    virtual void OnBoardTransform(float /*angle*/, float /*scale*/) {}
    virtual void OnBoardAlpha(float /*alpha*/) {}
    virtual void OnMouseEnterBoard() {}
    virtual void OnMouseLeaveBoard() {}
    virtual void OnMouseEnterCell(int /*column*/, int /*row*/) {}
    virtual void OnMouseLeaveCell(int /*column*/, int /*row*/) {}
    // Button 0 left, 1 right, 2 middle.
    virtual void OnMouseDownCell(int /*column*/, int /*row*/, int /*button*/) {}
    virtual void OnMouseDragCell(int /*fromColumn*/, int /*fromRow*/, int /*column*/, int /*row*/) {}
    // (-1, -1) when released off the board.
    virtual void OnMouseUpCell(int /*column*/, int /*row*/) {}
    virtual void OnGameModesDone() {}
};

// The controls around the board: two rotate buttons (ids 2 left, 1 right), the three
// play-mode buttons (5 swap, 6 group, 7 chain) with the arrow under the mode played, and
// the score and level plates. They belong to the game's controls layer, which installs a
// maker for them; a board made without one has no controls.
class BoardControls {
public:
    virtual ~BoardControls() = default;
    // Adds the buttons and plates to the board as children (the board removes them again
    // before the controls are deleted).
    virtual void AddTo(Zorva::Widget* board) = 0;
    virtual void RemoveFrom(Zorva::Widget* board) = 0;
    // The five buttons and both plates.
    virtual void SetAlpha(float alpha) = 0;
    virtual void SlideOut(bool animated) = 0;
    virtual void SlideIn(bool animated) = 0;
    virtual void SetButtonsDisabled(bool disabled) = 0;
    virtual bool IsLeftRotateDisabled() const = 0;
    virtual bool IsLeftRotateAtRest() const = 0;
    // Marks one mode button selected (0 swap, 1 group, 2 chain) or, with -1, none.
    virtual void SelectMode(int index) = 0;
    // The arrow, in the board's coordinates.
    virtual void MoveArrow(int x, int y, bool animated) = 0;
    virtual void LiftArrow(bool lifted) = 0;
    virtual void UpdateArrow(float frames) = 0;
    virtual void DrawArrow(Zorva::Graphics* g) = 0;
    virtual void SetModeCharge(float charge, bool animated) = 0;
    virtual void FlashModeButtons() = 0;
    virtual void SetScore(int score) = 0;
    virtual void SetLevel(int level) = 0;
};

// How a board reaches the game beyond the board code. Anything not installed answers 0 and
// makes no controls.
struct BoardServices {
    // onModesCharged runs when the swap button's charge fill completes.
    std::function<std::unique_ptr<BoardControls>(Zorva::ButtonListener* listener, std::function<void()> onModesCharged)>
        mMakeControls;
    // An integer of the current profile.
    std::function<int(const std::string&)> mProfileInt;
};

void SetBoardServices(const BoardServices& services);
const BoardServices& GetBoardServices();

// The widget lying over the board area: it draws the board frame turned, scaled and faded,
// turns the mouse into cell events, animates quarter turns and fades, and carries the
// controls around the board. The bricks and cells are the play engine's to draw.
class Board : public Zorva::Widget {
public:
    static constexpr float kRotationSpeed = 0.03f; // radians per update tick
    static constexpr float kRotationDelay = 0.12f; // 12 ticks before a turn starts
    static constexpr float kDelaySpeed = 0.01f;
    static constexpr float kAlphaSpeed = 0.04f;
    static constexpr int kModeArrowY = 590;
    static constexpr int kModeArrowX[3] = {245, 398, 555}; // swap, group, chain
    static constexpr int kScoreRefreshTicks = 20;

    BoardListener* mListener = nullptr;
    float mAngle = 0.0f;
    float mScale = 1.0f;
    LiveValue mRotation{0.0f, kRotationSpeed};
    LiveValue mRotationDelay{0.0f, kDelaySpeed};
    LiveValue mAlpha{1.0f, kAlphaSpeed};
    int mHoverColumn = -1;
    int mHoverRow = -1;

    // Buttons report their clicks to buttonListener by id.
    explicit Board(Zorva::ButtonListener* buttonListener);
    ~Board() override;

    void Show(bool visible, bool animated);
    void RotateTo(int quarters, bool animated);
    int GetRotationQuarters() const;
    bool IsTransforming() const;
    bool CanRotate() const;
    void ResetTransform();
    void SetFullAlpha();
    // 0 swap, 1 group, 2 chain; any other index clears the marks and leaves the arrow.
    void SetModeArrow(int modeIndex, bool animated);
    void AnimateModeButtons(float charge, bool animated);
    void ResetModeButtons();
    void HideControls(bool animated);
    void ShowControls(bool animated);
    void SetButtonsDisabled(bool disabled);
    BoardControls* GetControls() { return mControls.get(); }

    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void DrawDeferredWithPriority(Zorva::Graphics* g, int priority) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    using Zorva::Widget::MouseDown;
    void MouseDown(int x, int y, int button, int clickCount) override;
    using Zorva::Widget::MouseUp;
    void MouseUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;

private:
    // Input that points at cells is refused while the board turns or fades.
    bool IgnoresCellInput() const;
    bool IgnoresEnterLeave() const;
    // The cell under the manager's last mouse position; false off the board or detached.
    bool MouseCell(int* column, int* row) const;
    void HandleLeave();
    void HandleEnter();
    void HandleMove();
    int ProfileInt(const std::string& key) const;

    std::unique_ptr<BoardControls> mControls;
    int mTicks = 0;
};
