#include "game/effects/PyroEmitterEffect.h"

namespace {
PyroEmitterMaker gMaker = nullptr;
}

void SetPyroEmitterMaker(PyroEmitterMaker maker) { gMaker = maker; }

PyroEmitterMaker GetPyroEmitterMaker() { return gMaker; }

PyroEmitterEffect* CreatePyroEmitter(const std::string& name, float x, float y)
{
    return gMaker != nullptr ? gMaker(name, x, y) : nullptr;
}

gfxBase* CreatePyroBurst(const std::string& name, int x, int y)
{
    return CreatePyroEmitter(name, float(x), float(y));
}
