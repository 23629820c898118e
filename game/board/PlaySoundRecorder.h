#pragma once

#include "game/board/GamePlayServices.h"

#include <memory>
#include <string>
#include <vector>

// Keeps what the play object plays instead of playing it: installs its sound lookups into
// the play services for its lifetime (fonts and texts stay as they were) and puts the
// previous services back when it goes. Ids get numbers in order of first use, from 0.
class PlaySoundRecorder {
public:
    struct Played {
        std::string mId;
        float mPitch;
        int mPan;
    };

    PlaySoundRecorder();
    ~PlaySoundRecorder();
    PlaySoundRecorder(const PlaySoundRecorder&) = delete;
    PlaySoundRecorder& operator=(const PlaySoundRecorder&) = delete;

    const std::vector<Played>& GetPlayed() const { return mPlayed; }
    int CountPlayed(const std::string& id) const;
    void Clear() { mPlayed.clear(); }
    // While set, a pitched sound finds no instance to play on.
    void SetNoInstances(bool none) { mNoInstances = none; }

private:
    class Instance;

    int Number(const std::string& id);
    void Record(int number, float pitch, int pan);
    Zorva::SoundInstance* NewInstance(int number);

    GamePlayServices mPrevious;
    std::vector<std::string> mIds;
    std::vector<Played> mPlayed;
    // Instances handed out; the oldest are let go once the list grows long.
    std::vector<std::unique_ptr<Instance>> mInstances;
    bool mNoInstances = false;
};
