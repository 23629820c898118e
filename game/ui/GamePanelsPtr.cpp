/*
 * Forwards the play rules' HUD queries to whichever panels are published. When a pointer is null
 * it gives fixed answers: progress -1, no lit lamp (-1), time left and timer stopped both true,
 * and 0 seconds.
 */
#include "game/ui/GamePanelsPtr.h"

#include "game/ui/GamePanelLeft.h"
#include "game/ui/GamePanelRight.h"
#include "game/ui/TimerPanel.h"

GamePanelsPtr::GamePanelsPtr() { SetPlayHud(this); }

// The registration is cleared only if it still names this instance, so a newer HUD stays
// registered.
GamePanelsPtr::~GamePanelsPtr()
{
    if (GetPlayHud() == this)
        SetPlayHud(nullptr);
}

int GamePanelsPtr::GetLastLitLamp() const { return mLeftPanel != nullptr ? mLeftPanel->GetLastLitLamp() : -1; }

void GamePanelsPtr::SetLamp(int lamp, bool lit)
{
    if (mLeftPanel != nullptr)
        mLeftPanel->SetLamp(lamp, lit);
}

void GamePanelsPtr::TurnLampsOff()
{
    if (mLeftPanel != nullptr)
        mLeftPanel->TurnLampsOff();
}

float GamePanelsPtr::GetMegaBonusProgress() const { return mLeftPanel != nullptr ? mLeftPanel->GetProgress() : -1.0f; }

float GamePanelsPtr::GetShuffleProgress() const { return mRightPanel != nullptr ? mRightPanel->GetProgress() : -1.0f; }

// Discharges with the used flag set; without a right panel nothing happens.
void GamePanelsPtr::DischargeShuffle()
{
    if (mRightPanel != nullptr)
        mRightPanel->Discharge(true);
}

bool GamePanelsPtr::HasTimeLeft() const { return mTimerPanel == nullptr || mTimerPanel->HasTimeLeft(); }

bool GamePanelsPtr::IsTimerStopped() const { return mTimerPanel == nullptr || mTimerPanel->IsStopped(); }

float GamePanelsPtr::GetRemainingSeconds() const
{
    return mTimerPanel != nullptr ? mTimerPanel->GetRemainingSeconds() : 0.0f;
}

float GamePanelsPtr::GetTotalSeconds() const { return mTimerPanel != nullptr ? mTimerPanel->GetTotalSeconds() : 0.0f; }

void GamePanelsPtr::SetRemainingSeconds(float seconds)
{
    if (mTimerPanel != nullptr)
        mTimerPanel->SetRemainingSeconds(seconds);
}
