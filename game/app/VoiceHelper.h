#pragma once

#include "game/common/Singleton.h"

#include <string>

namespace Zorva {
class SoundInstance;
}

// The one voice-over that may sound at a time: a new voice cuts the previous one off, at
// most one voice starts per 10 ms update (the first request wins), and voices are silent
// while sound is off or the player switched them off (the current profile's "voice", or
// the application's "voice_current" while no profile is current). Main thread only.
class VoiceHelper : public Singleton<VoiceHelper> {
public:
    VoiceHelper() = default;
    // Stops the current voice.
    ~VoiceHelper() override;

    // Starts the sound as the current voice (see above); a missing sound only cuts the
    // current voice off.
    void Play(int soundNumber);
    // Silences, stops and releases the current voice; the sound manager reclaims it later.
    void StopCurrent();
    bool IsPlaying();
    // The sound number of the voice last started, -1 before the first; kept after it ends.
    int GetCurrentVoice() const { return mCurrentVoice; }

private:
    int mLastStartUpdate = 0;
    int mCurrentVoice = -1;
    Zorva::SoundInstance* mInstance = nullptr;
};

void PlayVoice(int soundNumber);
// The voice of a resource id; an id that names no sound plays nothing.
void PlayVoiceById(const std::string& id);
// With the probability (0 to 1) plays one of the voices prefix + N, N from first to last,
// drawn with the game's generator and avoiding the voice that played last where the family
// allows it.
void PlayRandomVoice(const std::string& prefix, int first, int last, float probability);
bool IsVoicePlaying();
