#pragma once

#include <string>

namespace Zorva {

class SoundInstance;

// Sound effects by numeric sound id. Every operation on an id that holds no sound does
// nothing (or answers false/null); without a sound device everything works silently.
// Volumes are factors 0 to 1, pans hundredths of a decibel (-10000 left to 10000 right).
class SoundManager {
public:
    virtual ~SoundManager() = default;

    virtual bool IsInitialized() = 0;
    // The id already holding the sound of that name, else a free id loaded with it; -1 when
    // no id is free or the load failed.
    virtual int FindOrLoadSound(const std::string& name) = 0;
    // Loads name + one of the known extensions into the id (which is released first).
    virtual bool LoadSound(int soundId, const std::string& name) = 0;
    virtual void ReleaseSound(int soundId) = 0;
    // The effects master volume, applied at once to every instance.
    virtual void SetMasterVolume(double volume) = 0;
    // Base values of an id for instances created later.
    virtual bool SetBaseVolume(int soundId, double volume) = 0;
    virtual bool SetBasePan(int soundId, int pan) = 0;
    // A new instance owned by the manager, or null (no such sound, no free place).
    virtual SoundInstance* GetSoundInstance(int soundId) = 0;
    virtual void ReleaseAllSounds() = 0;
    virtual void ReleaseAllInstances() = 0;
    // The output's master volume, 0 to 1 (the whole program's sound output, music included).
    virtual double GetWaveOutVolume() = 0;
    virtual void SetWaveOutVolume(double volume) = 0;
    // A periodic hook for back ends that need one; does nothing here.
    virtual void Flush() {}
    // Called after the window changed (screen-mode switch); the windowed flag is not used.
    virtual void SetCooperativeWindow(const void* window, bool isWindowed) = 0;
    // Stops every instance; each keeps its auto-release flag.
    virtual void StopAllInstances() = 0;
    virtual int GetFreeSoundId() = 0;
    virtual int GetLoadedSoundCount() = 0;
};

} // namespace Zorva
