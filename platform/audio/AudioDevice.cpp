/*
 * Hands out the single shared output device. A test override wins; otherwise the live device is
 * reused, or a new SdlAudioDevice is opened once every earlier holder has let go. Both functions
 * serialize on one mutex.
 */
#include "platform/audio/AudioDevice.h"

#include "platform/audio/SdlAudioDevice.h"

#include <mutex>

namespace Platform {

namespace {
std::mutex gDeviceMutex;
std::weak_ptr<AudioDevice> gSharedDevice;
std::shared_ptr<AudioDevice> gOverride;
} // namespace

std::shared_ptr<AudioDevice> AcquireAudioDevice()
{
    std::lock_guard<std::mutex> lock(gDeviceMutex);
    if (gOverride)
        return gOverride;
    std::shared_ptr<AudioDevice> device = gSharedDevice.lock();
    if (!device) {
        device = SdlAudioDevice::Open();
        // Only a weak reference is stored, so the device closes when its last holder drops it.
        gSharedDevice = device;
    }
    return device;
}

std::shared_ptr<AudioDevice> SetAudioDeviceOverride(std::shared_ptr<AudioDevice> device)
{
    std::lock_guard<std::mutex> lock(gDeviceMutex);
    std::shared_ptr<AudioDevice> previous = std::move(gOverride);
    gOverride = std::move(device);
    return previous;
}

} // namespace Platform
