#include "game/effects/EffectImages.h"

namespace {
EffectImageLookup gLookup = nullptr;
}

void SetEffectImageLookup(EffectImageLookup lookup)
{
    gLookup = lookup;
}

Zorva::Image* GetEffectImage(const std::string& id)
{
    return gLookup != nullptr ? gLookup(id) : nullptr;
}
