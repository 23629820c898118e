#pragma once

#include "framework/graphics/SharedImageRef.h"

#include <string>

namespace Zorva {

class FontHost;
class MemoryImage;
class SoundManager;

// What the resource manager needs of the program that owns it: images (shared by file
// name and variant, or loaded for the caller alone), the sound manager, the host image
// fonts load their glyph sheets through, and whether the display draws in 3D. The
// application object implements it; tools and tests use StandaloneResourceHost.
class ResourceHost {
public:
    ResourceHost() = default;
    ResourceHost(const ResourceHost&) = delete;
    ResourceHost& operator=(const ResourceHost&) = delete;
    virtual ~ResourceHost() = default;

    // The shared image of (path, variant); created tells whether this call made the entry
    // (and loaded the file). The reference is empty, or holds no image, when the file
    // cannot be loaded. May be called on the loading thread.
    virtual SharedImageRef GetSharedImage(const std::string& path, const std::string& variant, bool* created) = 0;
    // A new image of the file owned by the caller (pixels committed when asked); null when
    // the file cannot be loaded.
    virtual MemoryImage* LoadImage(const std::string& path, bool commit) = 0;
    // Null when the program has none: sound records then fail to load.
    virtual SoundManager* GetSoundManager() = 0;
    virtual FontHost* GetFontHost() = 0;
    // Read while a manifest is parsed ("nobits3d", "nobits2d").
    virtual bool Is3DAccelerated() = 0;
};

} // namespace Zorva
