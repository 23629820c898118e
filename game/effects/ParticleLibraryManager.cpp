/*
 * Loads particle definitions. LoadLibrary reads a library file and calls LoadSystemFile for each
 * system entry; LoadSystemFile parses one file through ReadParticleSystemDef and stores the result
 * by id. CreateDef hands out copies. Both loaders share mLastError, so LoadLibrary saves the first
 * system failure before a later call clears it.
 */
#include "game/effects/ParticleLibraryManager.h"

#include "framework/files/TinyXmlFunctions.h"

namespace {

// "file: message (row r)" from a document that failed to load for that reason.
std::string DocumentError(const std::string& path, const TiXmlDocument& document, const std::string& reason)
{
    std::string message = path + ": " + reason;
    // The row is added only when the XML parser reported a positive one.
    if (document.ErrorRow() > 0)
        message += " (row " + std::to_string(document.ErrorRow()) + ")";
    return message;
}

} // namespace

bool ParticleLibraryManager::LoadLibrary(const std::string& path)
{
    mLastError.clear();
    TiXmlDocument document;
    std::string reason;
    if (!Zorva::LoadXmlDocument(document, path, &reason)) {
        mLastError = DocumentError(path, document, reason);
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    // A library with another root still succeeds, with no systems and an empty error.
    if (root == nullptr || root->ValueStr() != "particles")
        return true; // a library without its root lists no systems
    std::string firstError;
    for (const TiXmlElement* system = root->FirstChildElement("system"); system != nullptr;
         system = system->NextSiblingElement("system")) {
        const char* file = system->Attribute("file");
        const char* id = system->Attribute("id");
        // Entries lacking either attribute are skipped silently.
        if (file == nullptr || id == nullptr)
            continue;
        // Each LoadSystemFile call clears mLastError, so the first failure is copied out before
        // later entries overwrite it.
        if (!LoadSystemFile(file, id) && firstError.empty())
            firstError = mLastError;
    }
    mLastError = firstError;
    return true;
}

bool ParticleLibraryManager::LoadSystemFile(const std::string& path, const std::string& id)
{
    mLastError.clear();
    TiXmlDocument document;
    std::string reason;
    if (!Zorva::LoadXmlDocument(document, path, &reason)) {
        mLastError = DocumentError(path, document, reason);
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    // A missing root or one of another name reads as every parameter absent, which registers the
    // all-zero definition instead of failing.
    if (root != nullptr && root->ValueStr() != "particles")
        root = nullptr; // every parameter missing
    ParticleSystemDef def;
    std::string error;
    if (!ReadParticleSystemDef(root, def, error)) {
        mLastError = path + ": " + error;
        return false;
    }
    // Registration happens only after a full successful read; an existing id is overwritten.
    mSystems[id] = def;
    return true;
}

bool ParticleLibraryManager::CreateDef(const std::string& id, std::unique_ptr<ParticleSystemDef>& out) const
{
    const auto found = mSystems.find(id);
    if (found == mSystems.end())
        return false;
    // A separate copy, so the caller may change it without touching the registry.
    out = std::make_unique<ParticleSystemDef>(found->second);
    return true;
}
