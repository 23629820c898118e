// The game's own particle definitions (system files): read as the particle library reads
// them, then a system of the definition run for two seconds.

#include "framework/files/TinyXmlFunctions.h"
#include "fuzz/FuzzSupport.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleSystemDef.h"

#include <tinyxml.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzSupport::WriteScratchFile("system.xml", data, size);
    FuzzSupport::ScopedFileLayer files;
    TiXmlDocument document;
    if (!Zorva::LoadXmlDocument(document, path))
        return 0;
    const TiXmlElement* root = document.RootElement();
    if (root != nullptr && root->ValueStr() != "particles")
        root = nullptr;
    ParticleSystemDef def;
    std::string error;
    if (!ReadParticleSystemDef(root, def, error))
        return 0;
    ParticleSystem system(def);
    system.Start(400, 300);
    for (int frame = 0; frame < 200 && system.IsAlive(); ++frame)
        system.Update(1);
    return 0;
}
