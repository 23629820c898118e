#pragma once

#include "game/common/Singleton.h"
#include "game/ui/WindowArrowHintBase.h"

#include <string>

// The hint window with text only (dialog id 113).
class WindowArrowHint2 : public Singleton<WindowArrowHint2>, public WindowArrowHintBase {
public:
    static constexpr int kDialogId = 113;

    std::string mText;

    WindowArrowHint2();
    ~WindowArrowHint2() override;

    void Draw(Zorva::Graphics* g) override;
};

// The text hint window, built when none exists.
WindowArrowHint2* GetWindowArrowHint2();
