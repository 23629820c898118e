#pragma once

#include "game/board/PlayHud.h"
#include "game/common/Singleton.h"

class GamePanelLeft;
class GamePanelRight;
class TimerPanel;

// How the play rules and the effects reach the two bonus panels and the time bottle. The
// play screen fills it once it has made them and deletes it after them; before that the
// three pointers are null. The pointers are not owned. While it lives it is the HUD of the
// play rules.
class GamePanelsPtr : public Singleton<GamePanelsPtr>, public PlayHud {
public:
    GamePanelLeft* mLeftPanel = nullptr;
    GamePanelRight* mRightPanel = nullptr;
    TimerPanel* mTimerPanel = nullptr;

    GamePanelsPtr();
    ~GamePanelsPtr() override;

    int GetLastLitLamp() const override;
    void SetLamp(int lamp, bool lit) override;
    void TurnLampsOff() override;
    float GetMegaBonusProgress() const override;
    float GetShuffleProgress() const override;
    void DischargeShuffle() override;
    bool HasTimeLeft() const override;
    bool IsTimerStopped() const override;
    float GetRemainingSeconds() const override;
    float GetTotalSeconds() const override;
    void SetRemainingSeconds(float seconds) override;
};
