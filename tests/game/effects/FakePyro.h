#pragma once

// A stand-in for the particle library in effect tests: every emitter made is recorded by
// name and position and lives for a fixed number of frame units once stopped or started.

#include "game/effects/PyroEmitterEffect.h"

#include <string>
#include <vector>

namespace FakePyro {

struct Made {
    std::string name;
    float x = 0, y = 0;
};

inline std::vector<Made>& Log()
{
    static std::vector<Made> log;
    return log;
}

// Frame units an emitter stays alive.
inline float& Lifetime()
{
    static float life = 20;
    return life;
}

class Emitter : public PyroEmitterEffect {
public:
    float mX, mY, mLife;
    bool mStopped = false;
    Emitter(float x, float y) : mX(x), mY(y), mLife(Lifetime()) {}
    void MoveTo(float x, float y) override
    {
        mX = x;
        mY = y;
    }
    void Stop() override { mStopped = true; }
    bool IsAlive() const override { return mLife > 0; }
    void UpdateFraction(float frames) override { mLife -= frames; }
};

inline PyroEmitterEffect* Make(const std::string& name, float x, float y)
{
    Log().push_back({name, x, y});
    return new Emitter(x, y);
}

inline int Count(const std::string& name)
{
    int count = 0;
    for (const Made& made : Log())
        count += made.name == name;
    return count;
}

// Installs the fake for a test's lifetime with an empty log.
struct Scope {
    PyroEmitterMaker previous = GetPyroEmitterMaker();
    Scope()
    {
        Log().clear();
        Lifetime() = 20;
        SetPyroEmitterMaker(&Make);
    }
    ~Scope() { SetPyroEmitterMaker(previous); }
};

} // namespace FakePyro
