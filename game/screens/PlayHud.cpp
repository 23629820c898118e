/*
 * Keeps the record HUD's values in range: a clamped panel charge, bounds-checked lamps, the length
 * of the lit run, and a bottle time held between 0 and the total.
 */
#include "game/screens/PlayHud.h"

#include <algorithm>

void PlayHudRecord::SetPanelProgress(Panel panel, float charge)
{
    // A charge of 1.3 is stored as 1, and -0.2 as 0.
    mPanels[panel].charge = std::clamp(charge, 0.0f, 1.0f);
}

void PlayHudRecord::TurnLampsOff()
{
    std::fill(std::begin(mLamps), std::end(mLamps), false);
}

void PlayHudRecord::SetLamp(int index, bool lit)
{
    if (index >= 0 && index < kLampCount)
        mLamps[index] = lit;
}

int PlayHudRecord::GetLastLitLamp() const
{
    int last = -1;
    // This counts only the unbroken run from lamp 0. Lamps 0, 1 and 3 lit gives 1.
    while (last + 1 < kLampCount && mLamps[last + 1])
        ++last;
    return last;
}

void PlayHudRecord::SetTotalSeconds(float seconds)
{
    if (seconds > 0.0f)
        mTotal = seconds;
}

void PlayHudRecord::SetRemainingSeconds(float seconds)
{
    // The time is clamped to the current total, so set the total first.
    mRemaining = std::clamp(seconds, 0.0f, mTotal);
}
