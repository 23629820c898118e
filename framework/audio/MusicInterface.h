#pragma once

#include <string>

namespace Zorva {

// Numbered music entries, each loaded from one file, played or faded in and out with a
// volume per entry and one overall music volume. This base class is also the silent back
// end (sound switched off): every operation does nothing and every query answers false.
//
// Units: volumes are factors 0 to 1; a fade speed is the change of an entry's volume per
// Update, which the application calls once per 10 ms update tick (0.01 fades fully in one
// second). An offset of -1 means none; for a stream it is a byte position in the decoded
// 16-bit output. Operations on an id without an entry do nothing.
class MusicInterface {
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    virtual bool LoadMusic(int musicId, const std::string& fileName);
    virtual void PlayMusic(int musicId, int offset, bool noLoop);
    virtual void StopMusic(int musicId);
    virtual void PauseMusic(int musicId);
    virtual void ResumeMusic(int musicId);
    virtual void StopAllMusic();
    virtual void UnloadMusic(int musicId);
    virtual void UnloadAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    virtual void FadeIn(int musicId, int offset, double speed, bool noLoop);
    virtual void FadeOut(int musicId, bool stopWhenSilent, double speed);
    virtual void FadeOutAll(bool stopWhenSilent, double speed);
    virtual void SetSongVolume(int musicId, double volume);
    virtual void SetSongMaxVolume(int musicId, double volume);
    virtual bool IsPlaying(int musicId);
    // The overall music volume: every entry sounds at its own volume times this.
    virtual void SetVolume(double volume);
    virtual void SetSongAmplification(int musicId, double amplification);
    // Advances the fades by one step; once per update tick.
    virtual void Update();
};

} // namespace Zorva
