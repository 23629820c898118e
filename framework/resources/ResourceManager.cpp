#include "framework/resources/ResourceManager.h"

#include "framework/files/TinyXmlFunctions.h"

namespace Zorva {

ResourceManager::ResourceManager(ZorvaAppBase* app) : mApp(app) {}

bool ResourceManager::Fail(const std::string& error)
{
    if (!mHasFailed) {
        mHasFailed = true;
        mError = error;
    }
    return false;
}

bool ResourceManager::ParseResourcesFile(const std::string& path)
{
    TiXmlDocument document;
    if (!LoadXmlDocument(document, path))
        return Fail(std::string(document.ErrorDesc()) + " in File '" + path + "'");
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->ValueStr() != "ResourceManifest")
        return Fail("Expecting ResourceManifest tag in File '" + path + "'");
    return true;
}

} // namespace Zorva
