/*
 * Keeps the record HUD's values in range: a clamped panel charge, lamp indices checked against
 * kLampCount, the length of the lit run, and remaining time clamped to the total.
 */
#include "game/screens/PlayScreenHud.h"

#include <algorithm>

void PlayScreenHudRecord::SetPanelProgress(Panel panel, float charge)
{
    mPanels[panel].charge = std::clamp(charge, 0.0f, 1.0f);
}

void PlayScreenHudRecord::TurnLampsOff()
{
    std::fill(std::begin(mLamps), std::end(mLamps), false);
}

void PlayScreenHudRecord::SetLamp(int index, bool lit)
{
    if (index >= 0 && index < kLampCount)
        mLamps[index] = lit;
}

int PlayScreenHudRecord::GetLastLitLamp() const
{
    int last = -1;
    // With lamps 0, 1 and 3 lit, this stops at lamp 2 and returns 1.
    while (last + 1 < kLampCount && mLamps[last + 1])
        ++last;
    return last;
}

void PlayScreenHudRecord::SetTotalSeconds(float seconds)
{
    // A zero or negative total would break the clamp on remaining time, so it is refused.
    if (seconds > 0.0f)
        mTotal = seconds;
}

void PlayScreenHudRecord::SetRemainingSeconds(float seconds)
{
    mRemaining = std::clamp(seconds, 0.0f, mTotal);
}
