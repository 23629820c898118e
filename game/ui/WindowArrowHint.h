#pragma once

#include "game/common/Singleton.h"
#include "game/ui/WindowArrowHintBase.h"

#include <string>

// The hint window with a picture above its text (dialog id 112).
class WindowArrowHint : public Singleton<WindowArrowHint>, public WindowArrowHintBase {
public:
    static constexpr int kDialogId = 112;

    std::string mText;
    Zorva::Image* mPicture = nullptr; // not owned; may be null

    WindowArrowHint();
    ~WindowArrowHint() override;

    void Draw(Zorva::Graphics* g) override;
};

// The picture hint window, built when none exists.
WindowArrowHint* GetWindowArrowHint();
