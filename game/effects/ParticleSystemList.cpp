/*
 * Keeps a fixed array of owned particle systems in its first mCount slots. Add and Spawn append to
 * it, and UpdateTree steps each system and swaps finished ones out with the last. DrawTree draws
 * them in slot order, and DeleteAll empties the list.
 */
#include "game/effects/ParticleSystemList.h"

#include "game/effects/ParticleLibraryManager.h"

bool ParticleSystemList::Add(std::unique_ptr<ParticleSystem> system, float x, float y)
{
    if (system == nullptr || mCount >= kCapacity)
        return false;
    // The system is started and given the list's current draw offset before it is stored, so a
    // later SetDrawOffset does not reach it.
    system->Start(x, y);
    system->SetDrawOffset(mDrawOffsetX, mDrawOffsetY);
    mSystems[size_t(mCount++)] = std::move(system);
    return true;
}

ParticleSystem* ParticleSystemList::Spawn(const std::string& id, float x, float y)
{
    if (mCount >= kCapacity)
        return nullptr;
    ParticleLibraryManager* library = ParticleLibraryManager::PeekInstance();
    if (library == nullptr || !library->Has(id))
        return nullptr;
    auto system = std::make_unique<ParticleSystem>(id);
    ParticleSystem* raw = system.get();
    return Add(std::move(system), x, y) ? raw : nullptr;
}

void ParticleSystemList::UpdateTree(float frames)
{
    for (int i = 0; i < mCount;) {
        ParticleSystem& system = *mSystems[size_t(i)];
        system.Update(frames);
        if (!system.IsAlive()) {
            mSystems[size_t(i)].reset();
            // Removal swaps the last slot in, so the drawing order changes after any system
            // finishes.
            mSystems[size_t(i)] = std::move(mSystems[size_t(--mCount)]);
            continue; // the moved system is updated in this pass
        }
        ++i;
    }
}

void ParticleSystemList::DrawTree(Zorva::Graphics* g)
{
    for (int i = 0; i < mCount; ++i)
        mSystems[size_t(i)]->Draw(g);
}

void ParticleSystemList::DeleteAll()
{
    for (int i = 0; i < mCount; ++i)
        mSystems[size_t(i)].reset();
    mCount = 0;
}
