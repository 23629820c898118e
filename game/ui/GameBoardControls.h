#pragma once

#include "game/board/Board.h"

namespace Zorva {
class ButtonListener;
} // namespace Zorva

class BoardTopPanel;
class ButtonGameMode;
class ButtonRotate;
class ModeArrow;

// The board's controls made of the game's own: the rotate buttons beside the board, the
// charged play-mode buttons below it with the arrow under the mode played, and the score
// and level plates above it, placed about the board frame picture.
class GameBoardControls : public BoardControls {
public:
    static constexpr int kPlateInset = 15;
    static constexpr int kPlateY = -59;
    static constexpr int kModeButtonStep = 155;

    ButtonRotate* mRotateLeft;
    ButtonRotate* mRotateRight;
    ButtonGameMode* mModes[3]; // swap, group, chain
    BoardTopPanel* mScore;
    BoardTopPanel* mLevel;
    ModeArrow* mArrow;

    GameBoardControls(Zorva::ButtonListener* listener, std::function<void()> onModesCharged);
    ~GameBoardControls() override;

    void AddTo(Zorva::Widget* board) override;
    void RemoveFrom(Zorva::Widget* board) override;
    void SetAlpha(float alpha) override;
    void SlideOut(bool animated) override;
    void SlideIn(bool animated) override;
    void SetButtonsDisabled(bool disabled) override;
    bool IsLeftRotateDisabled() const override;
    bool IsLeftRotateAtRest() const override;
    void SelectMode(int index) override;
    void MoveArrow(int x, int y, bool animated) override;
    void LiftArrow(bool lifted) override;
    void UpdateArrow(float frames) override;
    void DrawArrow(Zorva::Graphics* g) override;
    void SetModeCharge(float charge, bool animated) override;
    void FlashModeButtons() override;
    void SetScore(int score) override;
    void SetLevel(int level) override;
};

// Installs the board services of the game: these controls and the current profile's
// integers.
void InstallGameBoardServices();
