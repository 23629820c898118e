#pragma once

#include "game/effects/ParticleSystemDef.h"

#include <array>
#include <memory>
#include <string>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// One particle of a ParticleSystem.
struct Particle {
    float x = 0, y = 0;
    float vx = 0, vy = 0; // pixels per step
    float gravity = 0, radial = 0, tangential = 0;
    float spin = 0, spinDelta = 0;
    float size = 0, sizeDelta = 0;
    float alpha = 0, blue = 0, green = 0, red = 0;
    float alphaDelta = 0, blueDelta = 0, greenDelta = 0, redDelta = 0;
    float age = 0, life = 0;
    float wavePhase = 0, pulsePhase = 0;
};

// One running emitter of the game's own particles. All particles live inside the object,
// so emission and death never allocate. Random numbers come from the game's generator in
// a fixed order, so a seeded run repeats exactly. Main thread only.
class ParticleSystem {
public:
    static constexpr int kMaxParticles = 800;
    // Age values with a meaning of their own.
    static constexpr float kStopped = -2;

    // From the definition registered under id; a system whose id is not registered has no
    // definition, is never alive and draws nothing.
    explicit ParticleSystem(const std::string& id);
    explicit ParticleSystem(const ParticleSystemDef& def);

    // Places the system at (x, y) and starts emitting.
    void Start(float x, float y);
    // Advances by one drawn frame given in 10 ms update ticks.
    void Update(float frames);
    // One simulation step of dt seconds.
    void Step(float dt);
    // True while emitting or while any particle lives.
    bool IsAlive() const;
    void Draw(Zorva::Graphics* g);

    void SetDrawOffset(float x, float y)
    {
        mDrawOffsetX = x;
        mDrawOffsetY = y;
    }
    bool HasDefinition() const { return mDef != nullptr; }
    int ParticleCount() const { return mCount; }
    const Particle& GetParticle(int i) const { return mParticles[size_t(i)]; }
    float Age() const { return mAge; }

private:
    void Emit();
    Zorva::Image* GetImage();

    std::unique_ptr<ParticleSystemDef> mDef;
    float mAge = kStopped;
    float mCarry = 0;
    float mSpawnX = 0, mSpawnY = 0;
    float mX = 0, mY = 0;
    float mDrawOffsetX = 0, mDrawOffsetY = 0;
    Zorva::Image* mImage = nullptr;
    int mImageGeneration = -1;
    int mCount = 0;
    std::array<Particle, kMaxParticles> mParticles{};
};
