/*
 * Keeps the one installed emitter maker and routes named emitter requests through it, answering
 * null until a maker is installed.
 */
#include "game/effects/PyroEmitterEffect.h"

namespace {
PyroEmitterMaker gPyroEmitterMaker = nullptr;
}

void SetPyroEmitterMaker(PyroEmitterMaker maker) { gPyroEmitterMaker = maker; }

PyroEmitterMaker GetPyroEmitterMaker() { return gPyroEmitterMaker; }

PyroEmitterEffect* CreatePyroEmitter(const std::string& name, float x, float y)
{
    return gPyroEmitterMaker != nullptr ? gPyroEmitterMaker(name, x, y) : nullptr;
}

gfxBase* CreatePyroBurst(const std::string& name, int x, int y)
{
    // Whole pixels become floats, and the emitter is returned as a plain effect.
    return CreatePyroEmitter(name, float(x), float(y));
}
