#pragma once

#include "game/screens/Singleton.h"

#include <string>

// The game's own particle definitions by name. Start-up loads the definition file on the
// loading thread; reading it comes with the particle issue (Load accepts any file so far).
class ParticleLibraryManager : public Singleton<ParticleLibraryManager> {
public:
    ParticleLibraryManager() = default;
    ~ParticleLibraryManager() override = default;
    bool Load(const std::string& path)
    {
        (void)path;
        return true;
    }
};
