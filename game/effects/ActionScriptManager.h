#pragma once

#include "game/screens/Singleton.h"

#include <string>

// Scripted animations by name. Start-up loads the tutorial scripts on the loading thread;
// reading and playing them comes with the action script issue (Load accepts any file so far).
class ActionScriptManager : public Singleton<ActionScriptManager> {
public:
    ActionScriptManager() = default;
    ~ActionScriptManager() override = default;
    bool Load(const std::string& name, const std::string& path)
    {
        (void)name;
        (void)path;
        return true;
    }
};
