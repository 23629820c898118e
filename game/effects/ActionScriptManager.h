#pragma once

#include "game/screens/Singleton.h"

#include <map>
#include <string>

class ActionScript;

// The loaded scripted animations by name. Players take private clones of them.
class ActionScriptManager : public Singleton<ActionScriptManager> {
public:
    std::map<std::string, ActionScript*> mScripts; // owned

    ActionScriptManager() = default;
    ~ActionScriptManager() override;

    // Reads the file into a new script stored under the name, replacing (and deleting) an
    // older one of that name. Always true: a missing file gives an empty script.
    bool Load(const std::string& path, const std::string& name);
    // A new clone of the named script for the caller to own; false, and out untouched,
    // when no script has the name.
    bool GetClone(const std::string& name, ActionScript*& out) const;
};
