#pragma once

#include "framework/files/CriticalSection.h"
#include "framework/graphics/FontHost.h"
#include "framework/resources/ResourceHost.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace Zorva {

// A resource host without an application object, for tools, examples, tests and
// benchmarks: plain memory images decoded through the archive layer, its own cache of
// shared images, an optional sound manager (not owned) and a 3D flag that is only stored.
// It must outlive the resource managers and fonts that use it.
class StandaloneResourceHost : public ResourceHost, public FontHost {
public:
    explicit StandaloneResourceHost(SoundManager* soundManager = nullptr) : mSoundManager(soundManager) {}
    ~StandaloneResourceHost() override;

    // Shared by (path, variant), letter case ignored; a path beginning with "!" gives an
    // empty image for the caller to fill. Serves the resource manager and image fonts.
    SharedImageRef GetSharedImage(const std::string& path, const std::string& variant, bool* created) override;
    MemoryImage* LoadImage(const std::string& path, bool commit) override;
    SoundManager* GetSoundManager() override { return mSoundManager; }
    FontHost* GetFontHost() override { return this; }
    bool Is3DAccelerated() override { return m3D; }

    void Set3DAccelerated(bool on) { m3D = on; }
    void SetSoundManager(SoundManager* soundManager) { mSoundManager = soundManager; }
    // Deletes the shared images that no reference holds any more.
    void CleanSharedImages();
    int GetSharedImageCount();
    // Image files decoded so far (shared or not).
    int GetFilesLoaded() const { return mFilesLoaded; }

private:
    CriticalSection mLock; // guards the cache: the loading thread and the main thread use it
    std::map<std::pair<std::string, std::string>, std::unique_ptr<SharedImage>> mSharedImages;
    SoundManager* mSoundManager;
    std::atomic<bool> m3D{false};
    std::atomic<int> mFilesLoaded{0};
};

} // namespace Zorva
