#pragma once

#include <string>

namespace Zorva {

class ZorvaAppBase;

// Images, sounds and fonts by string id, loaded by group from a resource manifest.
class ResourceManager {
public:
    explicit ResourceManager(ZorvaAppBase* app);
    virtual ~ResourceManager() = default;
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // Reads a manifest (root element "ResourceManifest"); false on failure, keeping the
    // text of the first error.
    bool ParseResourcesFile(const std::string& path);
    // The error text of the first failure; empty when there was none.
    std::string GetErrorText() const { return mError; }
    bool HadError() const { return mHasFailed; }

protected:
    bool Fail(const std::string& error);

    ZorvaAppBase* mApp;
    std::string mError;
    bool mHasFailed = false;
};

} // namespace Zorva
