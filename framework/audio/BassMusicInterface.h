#pragma once

#include "framework/audio/MusicInterface.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Zorva {

// One loaded music entry and its fade state.
struct MusicInfo {
    // The stream playing the entry. Tracker modules are not supported, so every entry is
    // a stream.
    std::unique_ptr<Platform::MusicStream> stream;
    double volume = 0.0;       // the entry's own volume, 0 after loading
    double volumeStep = 0.0;   // added on every Update while not 0
    double maxVolume = 1.0;    // the ceiling of fades
    bool stopWhenSilent = false;
};

// Music played on the program's audio output: WAV and Ogg Vorbis files, read whole into
// memory and streamed from there, each with its own volume and fade, under one overall
// music volume.
class BassMusicInterface : public MusicInterface {
public:
    // The window is not needed by the output device; kept for the callers' sake.
    explicit BassMusicInterface(const void* window);
    ~BassMusicInterface() override;

    // "wav", "ogg" and "mp3" files are streams (MP3 cannot be decoded here and fails);
    // any other extension, or none, is a tracker module, which fails too. A second load
    // under an id keeps the first entry and reads nothing.
    bool LoadMusic(int musicId, const std::string& fileName) override;
    // Plays at the entry's maximum volume, from the start when offset is not -1, looping
    // unless noLoop is set.
    void PlayMusic(int musicId, int offset, bool noLoop) override;
    void StopMusic(int musicId) override;
    void PauseMusic(int musicId) override;
    void ResumeMusic(int musicId) override;
    void StopAllMusic() override;
    void UnloadMusic(int musicId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    // Starts playing (from where it stands when offset is -1, else from the start) and
    // raises the entry's volume by speed per Update up to its maximum.
    void FadeIn(int musicId, int offset, double speed, bool noLoop) override;
    // Lowers the volume by speed per Update down to 0 (an entry already at 0 does not
    // fade); with stopWhenSilent the entry then stops.
    void FadeOut(int musicId, bool stopWhenSilent, double speed) override;
    void FadeOutAll(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int musicId, double volume) override;
    void SetSongMaxVolume(int musicId, double volume) override;
    bool IsPlaying(int musicId) override;
    void SetVolume(double volume) override;
    // Amplification applies to tracker modules only.
    void SetSongAmplification(int musicId, double amplification) override;
    void Update() override;

    // The entry of an id, null when none (for inspection).
    const MusicInfo* GetMusicInfo(int musicId) const;

private:
    MusicInfo* Find(int musicId);
    void ApplyVolume(MusicInfo& info);
    // Starts the stream as play and fade-in do: from the start unless offset is -1,
    // looping unless noLoop, then at the offset when above 0.
    void StartStream(MusicInfo& info, int offset, bool noLoop);

    std::shared_ptr<Platform::AudioDevice> mDevice;
    std::map<int, MusicInfo> mMusicMap;
    double mMusicVolume = 1.0;
};

} // namespace Zorva
