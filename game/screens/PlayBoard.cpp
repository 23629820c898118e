#include "game/screens/PlayBoard.h"

#include "game/screens/GameScreen.h"

namespace {
constexpr float kPlayBoardQuarterTurn = 1.5707963f;
}

void PlayBoardRecord::Show(bool visible, bool)
{
    mVisible = visible;
    mScreen->OnBoardAlpha(visible ? 1.0f : 0.0f);
}

void PlayBoardRecord::RotateTo(int quarters, bool animated)
{
    // The turn starts from the old quarters and ends on the new ones.
    mScreen->OnBoardRotateStart(animated);
    mQuarters = quarters % 4;
    mScreen->OnBoardTransform(float(mQuarters) * kPlayBoardQuarterTurn, 1.0f);
    mScreen->OnBoardRotateDone(animated);
}

void PlayBoardRecord::SetModeArrow(int modeIndex, bool)
{
    if (modeIndex >= 0 && modeIndex <= 2)
        mModeIndex = modeIndex;
}

void PlayBoardRecord::AnimateModeButtons(float charge, bool)
{
    const bool completes = mCharge < 1.0f && charge >= 1.0f;
    mCharge = charge;
    if (completes)
        mScreen->OnGameModesDone();
}
