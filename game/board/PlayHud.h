#pragma once

// What the play rules see of the HUD: the left bonus panel's five lamps and its charge,
// the right panel's charge, and the time bottle. The play screen's HUD pointer record
// stands for it while the HUD exists; without one the rules see no HUD: no lamp lit, no
// charge (-1), time left and the timer stopped.
class PlayHud {
public:
    virtual ~PlayHud() = default;

    // The last of the lamps lit from 0 upward, -1 when none.
    virtual int GetLastLitLamp() const = 0;
    virtual void SetLamp(int lamp, bool lit) = 0;
    virtual void TurnLampsOff() = 0;
    virtual float GetMegaBonusProgress() const = 0;
    virtual float GetShuffleProgress() const = 0;
    // The shuffle charge used up by the no-moves shuffle.
    virtual void DischargeShuffle() = 0;
    virtual bool HasTimeLeft() const = 0;
    virtual bool IsTimerStopped() const = 0;
    virtual float GetRemainingSeconds() const = 0;
    virtual float GetTotalSeconds() const = 0;
    virtual void SetRemainingSeconds(float seconds) = 0;
};

// The HUD the rules talk to; null when there is none. Not owned.
void SetPlayHud(PlayHud* hud);
PlayHud* GetPlayHud();
