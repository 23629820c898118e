/*
 * Holds the installed image lookup and a generation counter that starts at 0 and only grows.
 * CachedEffectImage starts at -1, so its first Get looks its id up, and later Gets look it up
 * again only after the counter moved.
 */
#include "game/effects/EffectImages.h"

namespace {
EffectImageLookup gLookup = nullptr;
int gGeneration = 0;
} // namespace

void SetEffectImageLookup(EffectImageLookup lookup)
{
    gLookup = lookup;
    ForgetEffectImages();
}

int EffectImageGeneration()
{
    return gGeneration;
}

void ForgetEffectImages()
{
    ++gGeneration;
}

Zorva::Image* GetEffectImage(const std::string& id)
{
    return gLookup != nullptr ? gLookup(id) : nullptr;
}

Zorva::Image* CachedEffectImage::Get()
{
    if (mGeneration != EffectImageGeneration()) {
        mGeneration = EffectImageGeneration();
        mImage = GetEffectImage(mId);
    }
    return mImage;
}
