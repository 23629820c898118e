/*
 * Holds the installed screen controls in one file-level pointer, null until set.
 */
#include "game/screens/ScreenControls.h"

namespace {
ScreenControls* sScreenControls = nullptr;
}

ScreenControls* GetScreenControls()
{
    return sScreenControls;
}

void SetScreenControls(ScreenControls* controls)
{
    sScreenControls = controls;
}
