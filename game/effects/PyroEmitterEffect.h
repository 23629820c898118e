#pragma once

#include "game/effects/GfxManager.h"

#include <string>

// A running emitter of the particle library as the effects see it: started by emitter
// name at a point, stepped by frame length, drawn, moved and stopped. The effect ends
// (Update answers kFinished) once the emitter has no particles left.
class PyroEmitterEffect : public gfxBase {
public:
    // Where new particles are born from now on; the living ones stay where they are.
    virtual void MoveTo(float x, float y) = 0;
    // No new particles; the living ones live out.
    virtual void Stop() = 0;
    virtual bool IsAlive() const = 0;
    int Update() override { return IsAlive() ? 0 : kFinished; }
};

// How effects start a particle-library emitter by name. The game installs the library's
// maker at start-up; without one (or for an unknown name) the answer is null and the
// effect goes without its particles.
using PyroEmitterMaker = PyroEmitterEffect* (*)(const std::string& name, float x, float y);
void SetPyroEmitterMaker(PyroEmitterMaker maker);
PyroEmitterMaker GetPyroEmitterMaker();
// A new emitter, started at (x, y) and owned by the caller; null when none can be made.
PyroEmitterEffect* CreatePyroEmitter(const std::string& name, float x, float y);
// A one-shot particle burst for an effect list (coordinates as the lists use them: whole
// pixels); null when none can be made, which GfxManager::Add and AddChild ignore.
gfxBase* CreatePyroBurst(const std::string& name, int x, int y);
