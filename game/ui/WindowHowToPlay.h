#pragma once

#include "game/common/Singleton.h"
#include "game/ui/WindowBase.h"

class ActionScript;
class WindowButton;

// Teaches one play mode: its scripted demonstration above, its name and a short
// explanation below. Closes with result 0.
class WindowHowToPlay : public Singleton<WindowHowToPlay>, public WindowBase {
public:
    static constexpr int kDialogId = 107;
    static constexpr int kCloseId = 0;
    // The play modes in the game's numbering.
    static constexpr int kModeSwap = 1;
    static constexpr int kModeGroup = 2;
    static constexpr int kModeChain = 3;

    int32_t mMode = 0;
    // Private copies of the demonstrations; null when a script could not be cloned.
    ActionScript* mChainDemo = nullptr;
    ActionScript* mSwapDemo = nullptr;
    ActionScript* mGroupDemo = nullptr;
    WindowButton* mCloseButton; // a child, deleted with the window

    WindowHowToPlay();
    ~WindowHowToPlay() override;

    // The demonstration of the current mode, or null.
    ActionScript* CurrentDemo() const;
    // Reads the three scripts from their files again and starts fresh copies.
    void ReloadDemos();

    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void OnButtonRelease(int id) override;

private:
    void TakeCopies();
    void DeleteCopies();
};

// The modes' texts and their heights, which the window looks up and measures on its first
// draw and keeps for the rest of the run, are forgotten: the next draw takes them anew.
void ForgetHowToPlayTexts();
