#pragma once

#include "game/board/Board.h"

namespace Zorva {
class ButtonListener;
class Widget;
} // namespace Zorva
class GameScreen;

// The board as the play screen drives it: its fade, its quarter turns, the mode buttons
// with their arrow and charge, the controls around it. It reports back to the play screen
// (turns, transforms, alpha, cell input, all modes charged).
class PlayBoard {
public:
    virtual ~PlayBoard() = default;

    // The widget added to the screen, or null for a board without one.
    virtual Zorva::Widget* GetWidget() = 0;
    virtual bool IsVisible() const = 0;

    virtual void Show(bool visible, bool animated) = 0;
    virtual void RotateTo(int quarters, bool animated) = 0;
    virtual int GetRotationQuarters() const = 0;
    virtual bool IsTransforming() const = 0;
    virtual bool CanRotate() const = 0;
    virtual void ResetTransform() = 0;
    virtual void SetFullAlpha() = 0;
    // Mode index 0 swap, 1 group, 2 chain.
    virtual void SetModeArrow(int modeIndex, bool animated) = 0;
    virtual void AnimateModeButtons(float charge, bool animated) = 0;
    virtual void ResetModeButtons() = 0;
    virtual void HideControls(bool animated) = 0;
    virtual void ShowControls(bool animated) = 0;
    virtual void SetButtonsDisabled(bool disabled) = 0;
};

// A board without a widget for a play screen without one: it keeps its visibility,
// quarter turns, mode arrow, charge and the state of its buttons, and turns at once,
// reporting the turn to the screen as a finished one.
class PlayBoardRecord : public PlayBoard {
public:
    explicit PlayBoardRecord(GameScreen* screen) : mScreen(screen) {}

    Zorva::Widget* GetWidget() override { return nullptr; }
    bool IsVisible() const override { return mVisible; }
    void Show(bool visible, bool animated) override;
    void RotateTo(int quarters, bool animated) override;
    int GetRotationQuarters() const override { return mQuarters; }
    bool IsTransforming() const override { return false; }
    bool CanRotate() const override { return mVisible && !mButtonsDisabled; }
    void ResetTransform() override { mQuarters = 0; }
    void SetFullAlpha() override {}
    void SetModeArrow(int modeIndex, bool animated) override;
    void AnimateModeButtons(float charge, bool animated) override;
    void ResetModeButtons() override { ++mFlashes; }
    void HideControls(bool) override { mControlsShown = false; }
    void ShowControls(bool) override { mControlsShown = true; }
    void SetButtonsDisabled(bool disabled) override { mButtonsDisabled = disabled; }

    GameScreen* mScreen; // not owned
    bool mVisible = true;
    int mQuarters = 0;
    int mModeIndex = 0;
    float mCharge = 0.0f;
    int mFlashes = 0;
    bool mControlsShown = true;
    bool mButtonsDisabled = false;
};

// The game's board widget, reporting its turns, fades and cell input to the play screen;
// its buttons report to the screen's button listener.
class PlayBoardWidget : public PlayBoard, public BoardListener {
public:
    PlayBoardWidget(GameScreen* screen, Zorva::ButtonListener* buttons);
    ~PlayBoardWidget() override;

    Zorva::Widget* GetWidget() override { return mBoard; }
    bool IsVisible() const override;
    void Show(bool visible, bool animated) override { mBoard->Show(visible, animated); }
    void RotateTo(int quarters, bool animated) override { mBoard->RotateTo(quarters, animated); }
    int GetRotationQuarters() const override { return mBoard->GetRotationQuarters(); }
    bool IsTransforming() const override { return mBoard->IsTransforming(); }
    bool CanRotate() const override { return mBoard->CanRotate(); }
    void ResetTransform() override { mBoard->ResetTransform(); }
    void SetFullAlpha() override { mBoard->SetFullAlpha(); }
    void SetModeArrow(int modeIndex, bool animated) override { mBoard->SetModeArrow(modeIndex, animated); }
    void AnimateModeButtons(float charge, bool animated) override { mBoard->AnimateModeButtons(charge, animated); }
    void ResetModeButtons() override { mBoard->ResetModeButtons(); }
    void HideControls(bool animated) override { mBoard->HideControls(animated); }
    void ShowControls(bool animated) override { mBoard->ShowControls(animated); }
    void SetButtonsDisabled(bool disabled) override { mBoard->SetButtonsDisabled(disabled); }

    void OnBoardRotateStart(bool animated) override;
    void OnBoardRotateDone(bool animated) override;
    void OnBoardTransform(float angle, float scale) override;
    void OnBoardAlpha(float alpha) override;
    void OnMouseEnterBoard() override;
    void OnMouseLeaveBoard() override;
    void OnMouseEnterCell(int column, int row) override;
    void OnMouseLeaveCell(int column, int row) override;
    void OnMouseDownCell(int column, int row, int button) override;
    void OnMouseDragCell(int fromColumn, int fromRow, int column, int row) override;
    void OnMouseUpCell(int column, int row) override;
    void OnGameModesDone() override;

    GameScreen* mScreen; // not owned
    Board* mBoard;       // owned
};
