/*
 * Keeps a per-tick set of played sound numbers and a list of delayed ones. Every play path
 * consults the set. StepSounds, called once per tick, counts the delays down, plays the ones that
 * are due, then empties the set so the next tick may play them again.
 */
#include "game/board/GamePlaySound.h"

#include "framework/audio/SoundInstance.h"
#include "game/board/GamePlayServices.h"

void GamePlaySound::PlayNumber(int number)
{
    if (mPlayed.count(number) != 0)
        return;
    // Recorded before the checks, so an unknown id (number -1) also counts as played for the rest
    // of the tick.
    mPlayed.insert(number);
    const GamePlayServices& services = GetGamePlayServices();
    if (number >= 0 && services.mPlaySoundByNumber)
        services.mPlaySoundByNumber(number);
}

void GamePlaySound::PlaySound(const std::string& id) { PlayNumber(PlaySoundNumberById(id)); }

void GamePlaySound::QueueSound(const std::string& id, int ticks)
{
    if (ticks <= 0) {
        PlaySound(id);
        return;
    }
    // The id is resolved now, and the stored number is what plays later.
    mDelayed.emplace_back(PlaySoundNumberById(id), ticks);
}

void GamePlaySound::PlaySoundEx(const std::string& id, float semitones, int pan)
{
    int number = PlaySoundNumberById(id);
    if (mPlayed.count(number) != 0)
        return;
    const GamePlayServices& services = GetGamePlayServices();
    Zorva::SoundInstance* instance = services.mSoundInstance && number >= 0 ? services.mSoundInstance(number) : nullptr;
    if (instance == nullptr)
        return;
    instance->AdjustPitch(semitones);
    instance->SetPan(pan);
    instance->Play(false, true);
    mPlayed.insert(number);
}

void GamePlaySound::StepSounds()
{
    std::vector<std::pair<int, int>> waiting;
    std::vector<std::pair<int, int>> due;
    for (auto& [number, ticks] : mDelayed) {
        if (--ticks <= 0)
            due.emplace_back(number, ticks);
        else
            waiting.emplace_back(number, ticks);
    }
    mDelayed = std::move(waiting);
    for (auto& entry : due)
        PlayNumber(entry.first);
    mPlayed.clear();
}
