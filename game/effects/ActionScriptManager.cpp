/*
 * Keeps one owned template script per name. Load always replaces the entry, and GetClone hands out
 * deep copies, so callers never step a template.
 */
#include "game/effects/ActionScriptManager.h"

#include "game/effects/ActionScript.h"

ActionScriptManager::~ActionScriptManager()
{
    for (auto& [name, script] : mScripts)
        delete script;
    mScripts.clear();
}

bool ActionScriptManager::Load(const std::string& path, const std::string& name)
{
    auto* script = new ActionScript(path);
    ActionScript*& slot = mScripts[name];
    // The old script is deleted before the slot takes the new one. A fresh slot holds null, and
    // deleting null does nothing.
    delete slot;
    slot = script;
    return true;
}

void ActionScriptManager::LoadTutorialScripts()
{
    for (const ActionScriptFile& file : kTutorialScripts)
        Load(file.path, file.name);
}

bool ActionScriptManager::GetClone(const std::string& name, ActionScript*& out) const
{
    auto found = mScripts.find(name);
    if (found == mScripts.end() || found->second == nullptr)
        return false;
    out = found->second->Clone();
    return true;
}
