#pragma once

#include "game/board/HintsHelper.h"

// The hints' windows in the game: the picture hint window for a hint with a picture, the
// text hint window otherwise, both shown modally with their effects.
class ArrowHintWindows : public HintWindows {
public:
    void Open(int number, int x, int y, int gap) override;
    bool IsOpen() const override;
    void TakeDownPictureWindow() override;
    void DeleteWindows() override;
};

// The one instance the game installs with HintsHelper::SetWindows.
ArrowHintWindows* GetArrowHintWindows();
