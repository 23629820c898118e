#include "platform/audio/SdlAudioDevice.h"

#include "platform/audio/AudioLevels.h"
#include "platform/system/DebugOutput.h"

#include <SDL.h>

#include <chrono>

namespace Platform {

namespace {
// Output buffer length: about 23 ms at 44100 Hz.
constexpr int kBufferFrames = 1024;
// How often the feeder tops up the music streams. A stream keeps about 370 ms decoded
// ahead, and one that has just started or jumped asks for its top-up at once, so a round
// every 50 ms leaves ample room; each round is a wake-up of its own.
constexpr auto kFeedInterval = std::chrono::milliseconds(50);
} // namespace

SdlAudioDevice::SdlAudioDevice() = default;

std::shared_ptr<SdlAudioDevice> SdlAudioDevice::Open()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        DebugOutput(std::string("No audio output: ") + SDL_GetError() + "\n");
        return nullptr;
    }
    std::shared_ptr<SdlAudioDevice> device = std::make_shared<SdlAudioDevice>();
    SDL_AudioSpec wanted{};
    wanted.freq = int(kOutputSampleRate);
    wanted.format = AUDIO_S16SYS;
    wanted.channels = uint8_t(kOutputChannels);
    wanted.samples = kBufferFrames;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = device.get();
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants.
    device->mDeviceId = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device->mDeviceId == 0) {
        DebugOutput(std::string("No audio output: ") + SDL_GetError() + "\n");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SdlAudioDevice* raw = device.get();
    device->Mixer().SetFeedWantedHook([raw] {
        {
            std::lock_guard<std::mutex> lock(raw->mFeederMutex);
            raw->mFeedWanted = true;
        }
        raw->mFeederWake.notify_all();
    });
    device->mFeeder = std::thread(&SdlAudioDevice::FeederLoop, device.get());
    SDL_PauseAudioDevice(device->mDeviceId, 0);
    return device;
}

SdlAudioDevice::~SdlAudioDevice()
{
    if (mDeviceId == 0)
        return;
    Mixer().SetFeedWantedHook(nullptr);
    {
        std::lock_guard<std::mutex> lock(mFeederMutex);
        mStopFeeder = true;
    }
    mFeederWake.notify_all();
    if (mFeeder.joinable())
        mFeeder.join();
    SDL_CloseAudioDevice(mDeviceId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int length)
{
    auto* device = static_cast<SdlAudioDevice*>(self);
    device->Mixer().Render(reinterpret_cast<int16_t*>(stream), size_t(length) / 4);
}

void SdlAudioDevice::FeederLoop()
{
    std::unique_lock<std::mutex> lock(mFeederMutex);
    while (!mStopFeeder) {
        mFeedWanted = false;
        lock.unlock();
        const bool feeding = Mixer().FeedSources();
        lock.lock();
        // With nothing to feed the feeder rests until a source comes.
        const auto wake = [this] { return mStopFeeder || mFeedWanted; };
        if (feeding)
            mFeederWake.wait_for(lock, kFeedInterval, wake);
        else
            mFeederWake.wait(lock, wake);
    }
}

} // namespace Platform
