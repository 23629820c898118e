#pragma once

#include "game/common/Singleton.h"
#include "game/ui/WindowBase.h"

#include <string>

class WindowButton;

// A message with one close button; Enter, Escape or Space close it too. Its result is 0.
class WindowMessage : public Singleton<WindowMessage>, public WindowBase {
public:
    static constexpr int kDialogId = 110;
    static constexpr int kCloseId = 0;

    std::string mMessage;
    WindowButton* mCloseButton; // a child, deleted with the window

    WindowMessage();
    ~WindowMessage() override;

    void Draw(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    void OnShow() override;
    void OnButtonRelease(int id) override;
};
