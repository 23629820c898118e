#pragma once

#include "game/common/Singleton.h"
#include "game/ui/WindowBase.h"

#include <string>

class WindowButton;

// A yes-or-no question: the result is 1 for yes (the button, or Enter) and 0 for no (the
// button, or Escape). The caller sets the question, shows the window and reads the result.
class WindowConfirmBase : public WindowBase {
public:
    static constexpr int kYesId = 0;
    static constexpr int kNoId = 1;

    std::string mQuestion;
    WindowButton* mYesButton; // children, deleted with the window
    WindowButton* mNoButton;

    explicit WindowConfirmBase(int dialogId);
    ~WindowConfirmBase() override;

    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void OnShow() override;
    void OnButtonRelease(int id) override;
};

// The confirm window, and a second one for a question asked right after the first (the
// first is deleted only after the current loop level).
class WindowConfirm : public Singleton<WindowConfirm>, public WindowConfirmBase {
public:
    static constexpr int kDialogId = 108;
    WindowConfirm();
    ~WindowConfirm() override;
};

class WindowConfirm2 : public Singleton<WindowConfirm2>, public WindowConfirmBase {
public:
    static constexpr int kDialogId = 109;
    WindowConfirm2();
    ~WindowConfirm2() override;
};

// Text drawn in the windows' text band: centred lines in FONT_WINDOW, the block centred
// vertically above the buttons.
void DrawWindowText(Zorva::Graphics* g, int windowWidth, const std::string& text);
