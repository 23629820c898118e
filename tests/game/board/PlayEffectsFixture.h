#pragma once

// A sound recorder and a play object whose mode can be chosen, for the tests of the board
// effects and their launchers.

#include "framework/audio/SoundInstance.h"
#include "game/board/GamePlayServices.h"
#include "tests/game/board/PlayFixture.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace PlayEffects {

// A pitched sound as it was played.
struct PitchedPlay {
    int number;
    double semitones;
    int pan;
};

class RecordedInstance : public Zorva::SoundInstance {
public:
    RecordedInstance(int number, std::vector<PitchedPlay>* log) : mNumber(number), mLog(log) {}
    void Release() override {}
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void AdjustPitch(double semitones) override { mSemitones += semitones; }
    void SetVolume(double) override {}
    void SetPan(int pan) override { mPan = pan; }
    bool Play(bool, bool) override
    {
        mLog->push_back({mNumber, mSemitones, mPan});
        return true;
    }
    void Stop() override {}
    bool IsPlaying() override { return false; }
    bool IsReleased() override { return true; }
    double GetVolume() override { return 1; }

private:
    int mNumber;
    std::vector<PitchedPlay>* mLog;
    double mSemitones = 0;
    int mPan = 0;
};

// Gives every sound id a number on first sight and records what is played; installed for
// its lifetime.
class SoundRecorder {
public:
    std::map<std::string, int> numbers;
    std::vector<int> played;
    std::vector<PitchedPlay> pitched;
    bool instancesAvailable = true;
    std::vector<std::unique_ptr<RecordedInstance>> instances;

    SoundRecorder()
    {
        GamePlayServices services;
        services.mSoundNumberById = [this](const std::string& id) { return Number(id); };
        services.mPlaySoundByNumber = [this](int number) { played.push_back(number); };
        services.mSoundInstance = [this](int number) -> Zorva::SoundInstance* {
            if (!instancesAvailable)
                return nullptr;
            instances.push_back(std::make_unique<RecordedInstance>(number, &pitched));
            return instances.back().get();
        };
        services.mLocalizedString = [](const std::string& key) { return "<" + key + ">"; };
        SetGamePlayServices(services);
    }
    ~SoundRecorder() { SetGamePlayServices(GamePlayServices()); }

    int Number(const std::string& id)
    {
        auto found = numbers.find(id);
        if (found != numbers.end())
            return found->second;
        int number = int(numbers.size());
        numbers[id] = number;
        return number;
    }
    // Plays of the id, plain and pitched.
    int Plays(const std::string& id)
    {
        int number = Number(id), count = 0;
        for (int n : played)
            count += n == number;
        for (const PitchedPlay& p : pitched)
            count += p.number == number;
        return count;
    }
};

// A play object of a chosen mode: swap 1, group 2, chain 3.
class ModePlay : public TestPlay {
public:
    int mGameType = 3;
    int GetGameType() const override { return mGameType; }
};

} // namespace PlayEffects
