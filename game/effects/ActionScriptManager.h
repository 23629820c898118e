#pragma once

#include "game/common/Singleton.h"

#include <map>
#include <string>

class ActionScript;

// A script of the game: its name and its file.
struct ActionScriptFile {
    const char* name;
    const char* path;
};
// The demonstrations of the three play modes, in loading order.
inline constexpr ActionScriptFile kTutorialScripts[] = {
    {"demo_gameplaychain", "properties\\tutorial\\demo_gameplaychain.xml"},
    {"demo_gameplayswap", "properties\\tutorial\\demo_gameplayswap.xml"},
    {"demo_gameplaygroup", "properties\\tutorial\\demo_gameplaygroup.xml"},
};

// The loaded scripted animations by name. Players take private clones of them.
class ActionScriptManager : public Singleton<ActionScriptManager> {
public:
    std::map<std::string, ActionScript*> mScripts; // owned

    ActionScriptManager() = default;
    ~ActionScriptManager() override;

    // Reads the file into a new script stored under the name, replacing (and deleting) an
    // older one of that name. Always true: a missing file gives an empty script.
    bool Load(const std::string& path, const std::string& name);
    // Loads (or reloads) the three mode demonstrations.
    void LoadTutorialScripts();
    // A new clone of the named script for the caller to own; false, and out untouched,
    // when no script has the name.
    bool GetClone(const std::string& name, ActionScript*& out) const;
};
