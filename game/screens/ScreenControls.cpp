#include "game/screens/ScreenControls.h"

namespace {
ScreenControls* sControls = nullptr;
}

ScreenControls* GetScreenControls()
{
    return sControls;
}

void SetScreenControls(ScreenControls* controls)
{
    sControls = controls;
}
