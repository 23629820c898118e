#include "framework/resources/ResourceManager.h"

#include <tinyxml.h>

#include <fstream>
#include <sstream>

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
    std::string diskPath = path;
    for (char& c : diskPath)
        if (c == '\\')
            c = '/';
    std::ifstream file(diskPath, std::ios::binary);
    if (!file)
        return Fail("Resource manifest not found: " + path);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    TiXmlDocument document;
    document.Parse(bytes.str().c_str());
    if (document.Error())
        return Fail(std::string(document.ErrorDesc()) + " in File '" + path + "'");
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || root->ValueStr() != "ResourceManifest")
        return Fail("Expecting ResourceManifest tag in File '" + path + "'");
    return true;
}

} // namespace Zorva
