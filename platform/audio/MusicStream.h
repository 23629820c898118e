#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Platform {

class AudioDevice;

// A piece of music played from a file held in memory (WAV or Ogg Vorbis), decoded a
// little ahead of playback by the device's feeder, with a linear volume, looping, pause
// and a start position. Main thread only.
class MusicStream {
public:
    enum class State { Stopped, Playing, Paused };

    // Null without a device or when the bytes cannot be decoded. The stream keeps the
    // bytes alive while it exists.
    static std::unique_ptr<MusicStream> Create(std::shared_ptr<AudioDevice> device,
                                               std::shared_ptr<const std::vector<uint8_t>> bytes);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Plays from where the stream stands, or from its beginning when restart is set or
    // the stream had played to its end. Resumes a paused stream.
    void Play(bool restart);
    // Pauses a playing stream; Play resumes it.
    void Pause();
    // Stops; the position stays, so Play without restart continues from there.
    void Stop();
    State GetState() const;

    // A looping stream starts again at its beginning when it reaches its end; otherwise
    // it stops there.
    void SetLooping(bool looping);
    bool IsLooping() const;
    // Linear gain; 1 plays the file as it is.
    void SetVolume(float volume);
    float GetVolume() const;
    // Moves to a byte position of the decoded 16-bit output (frames x channels x 2);
    // false when it lies beyond the end.
    bool SetPosition(uint64_t bytePosition);

    int Channels() const;
    uint32_t SampleRate() const;

    class Source;
    MusicStream(std::shared_ptr<AudioDevice> device, std::unique_ptr<Source> source);

private:
    std::shared_ptr<AudioDevice> mDevice;
    std::unique_ptr<Source> mSource;
};

} // namespace Platform
