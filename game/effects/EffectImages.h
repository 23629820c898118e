#pragma once

#include <string>
#include <utility>

namespace Zorva {
class Image;
}

// How effects find their images by resource id. The game application installs its
// lookup at start-up; without one every id gives null and effects draw nothing.
using EffectImageLookup = Zorva::Image* (*)(const std::string& id);
void SetEffectImageLookup(EffectImageLookup lookup);
Zorva::Image* GetEffectImage(const std::string& id);
// Effects that keep the images they looked up compare this number with the one they
// looked up under and look again when it changed. A new lookup changes it; so does
// ForgetEffectImages, for when the images behind the ids are freed or replaced.
int EffectImageGeneration();
void ForgetEffectImages();

// One image id looked up on first use and again whenever the lookup's generation changed.
class CachedEffectImage {
public:
    explicit CachedEffectImage(std::string id) : mId(std::move(id)) {}
    Zorva::Image* Get();
    const std::string& Id() const { return mId; }

private:
    std::string mId;
    Zorva::Image* mImage = nullptr;
    int mGeneration = -1;
};
