#pragma once

#include "platform/audio/AudioDevice.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform {

// The real output: SDL2's audio device with the mixer in its callback, and a feeder
// thread that decodes music ahead of the callback so the callback never decodes (it
// rests while the mixer has no source).
class SdlAudioDevice : public AudioDevice {
public:
    // Null (and a debug message) when SDL opens no audio device.
    static std::shared_ptr<SdlAudioDevice> Open();
    ~SdlAudioDevice() override;

    SdlAudioDevice(); // use Open

private:
    static void Callback(void* self, uint8_t* stream, int length);
    void FeederLoop();

    uint32_t mDeviceId = 0;
    std::thread mFeeder;
    std::mutex mFeederMutex;
    std::condition_variable mFeederWake;
    bool mStopFeeder = false;
    bool mFeedWanted = false; // a source came or asked for data since the feeder last looked
};

} // namespace Platform
