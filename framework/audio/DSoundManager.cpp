/*
 * Manages 256 sound slots, each holding a shared sample buffer, a recorded name and a base volume
 * and pan, and 32 places for playing instances. LoadSound fills a slot by trying the WAV, Ogg
 * Vorbis and AU decoders in turn. GetSoundInstance copies a slot's buffer and base settings under
 * the lock and builds an instance with its own voice in a free or reclaimed place. The slots are
 * guarded by mSoundsLock because loading may run on another thread; the instance places and master
 * volume are touched only unlocked. Without a device, loads succeed empty and instances are
 * silent.
 */
#include "framework/audio/DSoundManager.h"

#include "framework/audio/DSoundInstance.h"
#include "framework/audio/SoundFileReaders.h"
#include "framework/files/StringFunctions.h"

#include "platform/audio/AudioLevels.h"
#include "platform/audio/AudioVoice.h"
#include "platform/system/Clock.h"

namespace Zorva {

namespace {
// Finished instances are reclaimed in a batch at most this often (milliseconds).
constexpr uint32_t kPurgeInterval = 1000;
} // namespace

DSoundManager::DSoundManager(const void* window, bool useFmod) : mUseFmod(useFmod)
{
    // No window means no device is requested, the same silent mode as a device that fails to open.
    if (window != nullptr) {
        mDevice = Platform::AcquireAudioDevice();
        if (!mDevice)
            DebugPrintf("No sound device: sounds stay silent\n");
    }
}

DSoundManager::~DSoundManager()
{
    // Instances go first; they hold voices on the device and shares of the buffers released next.
    ReleaseAllInstances();
    ReleaseAllSounds();
}

bool DSoundManager::IsInitialized() { return mDevice != nullptr; }

bool DSoundManager::StoreSound(int soundId, DecodedSound& decoded)
{
    std::shared_ptr<const Platform::SampleBuffer> buffer =
        Platform::SampleBuffer::Create(decoded.format, std::move(decoded.data));
    if (!buffer)
        return false;
    std::lock_guard<std::mutex> lock(mSoundsLock);
    mSounds[soundId].buffer = std::move(buffer);
    return true;
}

bool DSoundManager::LoadWav(int soundId, const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    DecodedSound decoded;
    // The chain stops at the first failure: a bad id reads no file and an unreadable file decodes
    // nothing.
    return ValidId(soundId) && ReadWholeFile(fileName, bytes) && DecodeWavSound(bytes, decoded) &&
           StoreSound(soundId, decoded);
}

bool DSoundManager::LoadMp3(int, const std::string&)
{
    // MP3 sounds came from the FMOD library, which this system does not have.
    return false;
}

bool DSoundManager::LoadOgg(int soundId, const std::string& fileName)
{
    // The Ogg decoder takes the bytes as a shared buffer, unlike the WAV and AU readers.
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    DecodedSound decoded;
    return ValidId(soundId) && ReadWholeFile(fileName, *bytes) && DecodeOggSound(bytes, decoded) &&
           StoreSound(soundId, decoded);
}

bool DSoundManager::LoadAu(int soundId, const std::string& fileName)
{
    std::vector<uint8_t> bytes;
    DecodedSound decoded;
    return ValidId(soundId) && ReadWholeFile(fileName, bytes) && DecodeAuSound(bytes, decoded) &&
           StoreSound(soundId, decoded);
}

bool DSoundManager::LoadSound(int soundId, const std::string& name)
{
    if (!ValidId(soundId))
        return false;
    // The id is emptied first, so a load that fails leaves no previous sound behind.
    ReleaseSound(soundId);
    if (!mDevice)
        return true;
    {
        std::lock_guard<std::mutex> lock(mSoundsLock);
        // The name is recorded before any reader runs.
        mSounds[soundId].name = name;
    }
    // Example: for "boom" the readers try "boom.wav", then "boom.ogg", then "boom.au"; the first
    // that succeeds ends the chain.
    return LoadWav(soundId, name + ".wav") || (mUseFmod && LoadMp3(soundId, name + ".mp3")) ||
           LoadOgg(soundId, name + ".ogg") || LoadAu(soundId, name + ".au");
}

int DSoundManager::FindOrLoadSound(const std::string& name)
{
    int freeId = -1;
    {
        std::lock_guard<std::mutex> lock(mSoundsLock);
        // A name match wins even if that id now holds no buffer; an empty name never matches.
        for (int id = 0; id < kMaxSounds; ++id)
            if (!name.empty() && mSounds[id].name == name)
                return id;
        // Free ids are searched from the top down, so this takes id 255 first, while
        // GetFreeSoundId takes the lowest.
        for (int id = kMaxSounds - 1; id >= 0 && freeId < 0; --id)
            if (!mSounds[id].buffer)
                freeId = id;
    }
    // The lock is dropped before LoadSound, which takes it again; -1 means no free id or a failed
    // load.
    if (freeId < 0 || !LoadSound(freeId, name))
        return -1;
    return freeId;
}

void DSoundManager::ReleaseSound(int soundId)
{
    if (!ValidId(soundId))
        return;
    // Declared before the lock, so the buffer's last reference goes after the lock is released.
    std::shared_ptr<const Platform::SampleBuffer> released;
    std::lock_guard<std::mutex> lock(mSoundsLock);
    Sound& sound = mSounds[soundId];
    if (sound.buffer) {
        released = std::move(sound.buffer);
        sound.name.clear();
    }
}

void DSoundManager::ReleaseAllSounds()
{
    std::lock_guard<std::mutex> lock(mSoundsLock);
    for (Sound& sound : mSounds)
        sound.buffer.reset();
}

void DSoundManager::SetMasterVolume(double volume)
{
    mMasterVolume = volume;
    // Every live instance recomputes its voice volume from the new master volume.
    for (auto& instance : mInstances)
        if (instance)
            instance->ApplyVolume();
}

bool DSoundManager::SetBaseVolume(int soundId, double volume)
{
    if (!ValidId(soundId))
        return false;
    std::lock_guard<std::mutex> lock(mSoundsLock);
    mSounds[soundId].baseVolume = volume;
    return true;
}

bool DSoundManager::SetBasePan(int soundId, int pan)
{
    if (!ValidId(soundId))
        return false;
    std::lock_guard<std::mutex> lock(mSoundsLock);
    mSounds[soundId].basePan = pan;
    return true;
}

int DSoundManager::FindInstancePlace()
{
    uint32_t now = Platform::TickCount();
    // Unsigned subtraction stays right across tick wraparound, e.g. last purge at 4294967000 and
    // now 200 differ by 496 ms, so no purge yet.
    if (uint32_t(now - mLastPurge) > kPurgeInterval) {
        for (auto& instance : mInstances)
            if (instance && instance->IsReleased())
                instance.reset();
        mLastPurge = now;
    }
    // Takes the first empty place, or the first whose instance has finished; -1 when all 32 hold
    // live instances.
    for (int place = 0; place < kMaxInstances; ++place) {
        std::unique_ptr<DSoundInstance>& instance = mInstances[place];
        if (!instance)
            return place;
        if (instance->IsReleased()) {
            instance.reset();
            return place;
        }
    }
    return -1;
}

SoundInstance* DSoundManager::GetSoundInstance(int soundId)
{
    if (!ValidId(soundId))
        return nullptr;
    int place = FindInstancePlace();
    if (place < 0)
        return nullptr;
    std::shared_ptr<const Platform::SampleBuffer> buffer;
    double baseVolume = 1.0;
    int basePan = 0;
    {
        std::lock_guard<std::mutex> lock(mSoundsLock);
        // Copies are taken under the lock so the voice is created unlocked while a loading thread
        // may replace the slot.
        buffer = mSounds[soundId].buffer;
        baseVolume = mSounds[soundId].baseVolume;
        basePan = mSounds[soundId].basePan;
    }
    std::unique_ptr<DSoundInstance> instance;
    if (mDevice) {
        // With a device, an empty slot yields no instance; without one, any valid id gets a silent
        // instance.
        if (!buffer)
            return nullptr;
        std::unique_ptr<Platform::AudioVoice> voice = Platform::AudioVoice::Create(mDevice, buffer);
        if (!voice) {
            DebugPrintf("Sound %d: the output device has no free voice; not played\n", soundId);
            return nullptr;
        }
        instance = std::make_unique<DSoundInstance>(this, std::move(buffer), std::move(voice));
    } else {
        instance = std::make_unique<DSoundInstance>(this, nullptr, nullptr);
    }
    // The sound's base pan and volume are applied to the new instance before it is handed out.
    instance->SetBasePan(basePan);
    instance->SetBaseVolume(baseVolume);
    mInstances[place] = std::move(instance);
    return mInstances[place].get();
}

void DSoundManager::ReleaseAllInstances()
{
    for (auto& instance : mInstances)
        instance.reset();
}

void DSoundManager::StopAllInstances()
{
    for (auto& instance : mInstances)
        if (instance)
            instance->StopKeepingAutoRelease();
}

double DSoundManager::GetWaveOutVolume() { return Platform::GetOutputVolume(); }

void DSoundManager::SetWaveOutVolume(double volume) { Platform::SetOutputVolume(volume); }

void DSoundManager::SetCooperativeWindow(const void*, bool)
{
    // The output device belongs to the process, not to a window: nothing to change.
}

// Returns the lowest id without a buffer, or -1 when all 256 hold one.
int DSoundManager::GetFreeSoundId()
{
    std::lock_guard<std::mutex> lock(mSoundsLock);
    for (int id = 0; id < kMaxSounds; ++id)
        if (!mSounds[id].buffer)
            return id;
    return -1;
}

int DSoundManager::GetLoadedSoundCount()
{
    std::lock_guard<std::mutex> lock(mSoundsLock);
    int count = 0;
    for (const Sound& sound : mSounds)
        count += sound.buffer != nullptr;
    return count;
}

} // namespace Zorva
