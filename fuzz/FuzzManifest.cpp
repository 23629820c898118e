// Resource manifests: read as the game reads them, then read again over the same tables as
// a reload does.

#include "framework/resources/ResourceManager.h"
#include "framework/resources/StandaloneResourceHost.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = FuzzSupport::WriteScratchFile("resources.xml", data, size);
    FuzzSupport::ScopedFileLayer files;
    Zorva::StandaloneResourceHost host;
    Zorva::ResourceManager manager(&host);
    if (manager.ParseResourcesFile(path))
        manager.ReparseResourcesFile(path);
    return 0;
}
