#pragma once

#include "game/screens/Singleton.h"

#include <string>

// The particle library's files by name. Start-up loads three files on the loading thread;
// reading them comes with the particle library issue (LoadLibrary accepts any file so far).
class PyroLibraryManager : public Singleton<PyroLibraryManager> {
public:
    PyroLibraryManager() = default;
    ~PyroLibraryManager() override = default;
    bool LoadLibrary(const std::string& path)
    {
        (void)path;
        return true;
    }
};
