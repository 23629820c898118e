#pragma once

#include "game/effects/ParticleSystem.h"

#include <array>
#include <memory>
#include <string>

// Particle systems spawned by id, stepped and drawn together, and deleted once they have
// finished. Holds at most kCapacity systems; more are dropped.
class ParticleSystemList {
public:
    static constexpr int kCapacity = 250;

    ParticleSystemList() = default;
    ParticleSystemList(const ParticleSystemList&) = delete;
    ParticleSystemList& operator=(const ParticleSystemList&) = delete;

    // Given to every system added afterwards.
    void SetDrawOffset(float x, float y)
    {
        mDrawOffsetX = x;
        mDrawOffsetY = y;
    }
    // Takes the system, starts it at (x, y) and returns true; when the list is full the
    // system is deleted and the answer is false.
    bool Add(std::unique_ptr<ParticleSystem> system, float x, float y);
    // A new system from the definition registered under id, or null when the list is full
    // or the id is not registered. The list owns it.
    ParticleSystem* Spawn(const std::string& id, float x, float y);
    // Updates every system and deletes the finished ones; the last system fills the gap.
    void UpdateTree(float frames);
    void DrawTree(Zorva::Graphics* g);
    bool HasAny() const { return mCount > 0; }
    int Count() const { return mCount; }
    void DeleteAll();

private:
    int mCount = 0;
    float mDrawOffsetX = 0, mDrawOffsetY = 0;
    std::array<std::unique_ptr<ParticleSystem>, kCapacity> mSystems;
};
