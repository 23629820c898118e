#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

// The play object's sounds: each sound plays at most once per update tick however often
// it is asked for, and a sound can wait a number of ticks. Sounds are reached through
// the installed play services (GamePlayServices.h).
class GamePlaySound {
public:
    virtual ~GamePlaySound() = default;

    void PlaySound(const std::string& id);
    // ticks <= 0 plays at once; otherwise on the ticks-th StepSounds from now.
    void QueueSound(const std::string& id, int ticks);
    // A pitch change in semitones and a pan (hundredths of a decibel); a sound whose
    // instance cannot be had counts as not played.
    void PlaySoundEx(const std::string& id, float semitones, int pan);
    // The sound part of a tick: delayed sounds count down and play, then a new tick begins.
    void StepSounds();

    bool WasPlayedThisTick(int number) const { return mPlayed.count(number) != 0; }
    int QueuedSoundCount() const { return int(mDelayed.size()); }

private:
    void PlayNumber(int number);

    std::set<int> mPlayed;
    std::vector<std::pair<int, int>> mDelayed; // sound number, ticks left
};
