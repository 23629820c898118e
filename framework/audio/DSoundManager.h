#pragma once

#include "framework/audio/SoundManager.h"

#include "platform/audio/AudioDevice.h"
#include "platform/audio/SampleBuffer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace Zorva {

class DSoundInstance;
struct DecodedSound;

// The sound manager over the program's audio output: 256 sound ids, each holding one
// loaded sample buffer, and 32 places for instances. An instance shares its sound's
// buffer, so starting a sound copies no sample data, and a released sound stays valid
// while an instance still plays it.
//
// Threads: sounds may be loaded into free ids on a loading thread while the main thread
// creates and plays instances of other ids; instances and volumes belong to the main
// thread.
class DSoundManager : public SoundManager {
public:
    static constexpr int kMaxSounds = 256;
    static constexpr int kMaxInstances = 32;

    // With a window the output device is opened (shared with the music); without one, or
    // when no device opens, every operation works silently. The FMOD flag makes LoadSound
    // try ".mp3" files too, which this system cannot decode.
    DSoundManager(const void* window, bool useFmod);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool IsInitialized() override;
    int FindOrLoadSound(const std::string& name) override;
    // Tries name + ".wav", ".mp3" (FMOD flag only), ".ogg" and ".au" in this order.
    // Without a device answers true and loads nothing.
    bool LoadSound(int soundId, const std::string& name) override;
    // Drops the id's buffer and name; its base volume and pan stay.
    void ReleaseSound(int soundId) override;
    void SetMasterVolume(double volume) override;
    bool SetBaseVolume(int soundId, double volume) override;
    bool SetBasePan(int soundId, int pan) override;
    SoundInstance* GetSoundInstance(int soundId) override;
    // Drops every buffer; the recorded names stay.
    void ReleaseAllSounds() override;
    void ReleaseAllInstances() override;
    double GetWaveOutVolume() override;
    void SetWaveOutVolume(double volume) override;
    void SetCooperativeWindow(const void* window, bool isWindowed) override;
    void StopAllInstances() override;
    int GetFreeSoundId() override;
    int GetLoadedSoundCount() override;

    // The readers: (id, file name with extension) -> whether the id now holds the sound.
    bool LoadWav(int soundId, const std::string& fileName);
    bool LoadMp3(int soundId, const std::string& fileName);
    bool LoadOgg(int soundId, const std::string& fileName);
    bool LoadAu(int soundId, const std::string& fileName);

    double GetMasterVolume() const { return mMasterVolume; }

private:
    struct Sound {
        std::shared_ptr<const Platform::SampleBuffer> buffer;
        std::string name; // without extension; empty when none
        double baseVolume = 1.0;
        int basePan = 0;
    };

    static bool ValidId(int soundId) { return soundId >= 0 && soundId < kMaxSounds; }
    bool StoreSound(int soundId, DecodedSound& decoded);
    int FindInstancePlace();

    std::mutex mSoundsLock; // guards mSounds between the loading and the main thread
    std::array<Sound, kMaxSounds> mSounds;
    std::array<std::unique_ptr<DSoundInstance>, kMaxInstances> mInstances;
    double mMasterVolume = 1.0;
    uint32_t mLastPurge = 0;
    std::shared_ptr<Platform::AudioDevice> mDevice;
    bool mUseFmod;
};

} // namespace Zorva
