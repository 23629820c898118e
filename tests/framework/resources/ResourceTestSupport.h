#pragma once

// Helpers of the resource tests: archives built with the archive tool from files made in
// the test, a sound manager that records what it is asked, and a sound output of the test's
// own for the real sound manager.

#include "framework/audio/SoundManager.h"
#include "framework/files/PakInterface.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/FakeAudioDevice.h"
#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>


namespace ResourceTesting {

// Runs the archive builder on a folder; its exit code, or -1 when it could not run.
inline int RunPakBuild(const std::string& folder, const std::string& archive)
{
    return TestSupport::RunQuietly({ZORVA_PAKBUILD, folder, archive});
}

// Files packed into "game.pak" by the archive tool and mounted as the process's only file
// source while the object lives; the folder is the current one, the loose files are gone.
class MountedArchive {
public:
    explicit MountedArchive(const std::map<std::string, std::string>& files)
    {
        for (const auto& [name, bytes] : files)
            mDir.WriteFile("data/" + name, bytes);
        EXPECT_EQ(RunPakBuild(mDir.File("data"), mDir.File("game.pak")), 0);
        std::filesystem::remove_all(mDir.File("data"));
        EXPECT_TRUE(mLayer->AddPakFile(mDir.File("game.pak")));
        mCurrent = std::make_unique<PakTest::ScopedCurrentDir>(mDir.Path());
    }
    ~MountedArchive() { mCurrent.reset(); }

    const TestSupport::TempDir& Dir() const { return mDir; }

private:
    TestSupport::TempDir mDir;
    PakTest::ScopedPakInterface mLayer;
    std::unique_ptr<PakTest::ScopedCurrentDir> mCurrent;
};

// A sound output that records instead of playing, for the real sound manager.
class ScopedFakeAudio {
public:
    ScopedFakeAudio() : mPrevious(Platform::SetAudioDeviceOverride(mDevice)) {}
    ~ScopedFakeAudio() { Platform::SetAudioDeviceOverride(mPrevious); }

private:
    std::shared_ptr<Platform::FakeAudioDevice> mDevice = std::make_shared<Platform::FakeAudioDevice>();
    std::shared_ptr<Platform::AudioDevice> mPrevious;
};

// Any non-null window makes the sound manager open the output.
inline const void* SoundWindow()
{
    static const int window = 0;
    return &window;
}

// 256 sound ids; a load succeeds for names listed as present. Records every call.
class RecordingSoundManager : public Zorva::SoundManager {
public:
    static constexpr int kIds = 256;
    std::vector<std::string> mPresent;      // names that load
    std::map<int, std::string> mLoaded;     // id -> name
    std::map<int, double> mBaseVolumes;
    std::map<int, int> mBasePans;
    std::vector<int> mReleased;

    bool IsInitialized() override { return true; }
    int FindOrLoadSound(const std::string&) override { return -1; }
    bool LoadSound(int soundId, const std::string& name) override
    {
        if (soundId < 0 || soundId >= kIds)
            return false;
        for (const std::string& present : mPresent)
            if (present == name) {
                mLoaded[soundId] = name;
                return true;
            }
        return false;
    }
    void ReleaseSound(int soundId) override
    {
        mReleased.push_back(soundId);
        mLoaded.erase(soundId);
    }
    void SetMasterVolume(double) override {}
    bool SetBaseVolume(int soundId, double volume) override
    {
        mBaseVolumes[soundId] = volume;
        return true;
    }
    bool SetBasePan(int soundId, int pan) override
    {
        mBasePans[soundId] = pan;
        return true;
    }
    Zorva::SoundInstance* GetSoundInstance(int) override { return nullptr; }
    void ReleaseAllSounds() override { mLoaded.clear(); }
    void ReleaseAllInstances() override {}
    double GetWaveOutVolume() override { return 1.0; }
    void SetWaveOutVolume(double) override {}
    void SetCooperativeWindow(const void*, bool) override {}
    void StopAllInstances() override {}
    int GetFreeSoundId() override
    {
        for (int id = 0; id < kIds; ++id)
            if (mLoaded.count(id) == 0)
                return id;
        return -1;
    }
    int GetLoadedSoundCount() override { return int(mLoaded.size()); }
};

} // namespace ResourceTesting
