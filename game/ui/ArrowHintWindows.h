#pragma once

#include "game/board/HintsHelper.h"

// The hints' windows in the game: the picture hint window for a hint with a picture, the
// text hint window otherwise, both shown modally with their effects.
class ArrowHintWindows : public HintWindows {
public:
    void Open(int number, int x, int y, int gap) override;
    // True while no hint may open: a hint window or any other window is open (a hint never
    // stands over another window), or the player holds a mouse button down (in the middle
    // of a move on the board).
    bool IsOpen() const override;
    void TakeDownPictureWindow() override;
    void DeleteWindows() override;
};

// The one instance the game installs with HintsHelper::SetWindows.
ArrowHintWindows* GetArrowHintWindows();
