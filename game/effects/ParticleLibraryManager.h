#pragma once

#include "game/common/Singleton.h"
#include "game/effects/ParticleSystemDef.h"

#include <map>
#include <memory>
#include <string>

// The game's own particle definitions by id. Start-up fills it on the loading thread from
// the library file, which names one system file per id; afterwards the main thread only
// reads it.
class ParticleLibraryManager : public Singleton<ParticleLibraryManager> {
public:
    ParticleLibraryManager() = default;
    ~ParticleLibraryManager() override = default;

    // Reads the library file (root "particles", children <system file="..." id="..."/>)
    // and every system file it names, in order. False when the library file cannot be
    // read; a system file that cannot be read registers nothing and is reported in
    // LastError, the others still load.
    bool LoadLibrary(const std::string& path);
    // Reads one system file and registers it under id, replacing an earlier one.
    // False, with nothing registered, when the file cannot be read or holds a bad value.
    bool LoadSystemFile(const std::string& path, const std::string& id);
    // A copy of the definition registered under id; false when there is none.
    bool CreateDef(const std::string& id, std::unique_ptr<ParticleSystemDef>& out) const;
    bool Has(const std::string& id) const { return mSystems.count(id) != 0; }

    // The last reason a file was refused, for the log; empty when all went well.
    const std::string& LastError() const { return mLastError; }

private:
    std::map<std::string, ParticleSystemDef> mSystems;
    std::string mLastError;
};
