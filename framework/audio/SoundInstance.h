#pragma once

namespace Zorva {

// One playing copy of a loaded sound, with its own volume, pan and pitch. The sound manager
// owns every instance: callers never delete one; they call Release (or play it with
// auto-release) and the manager reclaims it later.
// Volumes are factors 0 to 1; pans are hundredths of a decibel, -10000 (left) to 10000
// (right); pitch changes are semitones.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;

    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    virtual void AdjustPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    // Starts from the beginning. With auto-release the manager reclaims the instance once it
    // has stopped, so the caller may forget it at once. False when nothing can play.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    // Stops and rewinds; clears auto-release.
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    virtual double GetVolume() = 0;
};

} // namespace Zorva
