#pragma once

#include <string>

namespace Platform {

// The folder levels used when an application's company or product name cannot be one.
constexpr const char* kDefaultCompany = "Talvenor Studio";
constexpr const char* kDefaultProduct = "Quenmoor";

// The user's own folders of an application: "<base>/<company>/<product>/", where base is
// $XDG_DATA_HOME (default ~/.local/share) for data and $XDG_CONFIG_HOME (default ~/.config)
// for settings. When company or product is not a plain folder name (empty, ".", "..", or
// holding '/' or NUL), the names never become part of the path: the folder is
// "<base>/Talvenor Studio/Quenmoor/". The folder is created (new levels with mode 0700)
// when missing. Returns the path with a trailing '/', or an empty string when no home
// folder is known or the folder cannot be made.
std::string AppDataFolder(const std::string& company, const std::string& product);
std::string ConfigFolder(const std::string& company, const std::string& product);

// The folder of the running executable, with a trailing '/'; empty when it cannot be read.
// The program makes it its working folder so that its data is found beside it.
std::string ExecutableFolder();
// The full path of the running executable; empty when it cannot be read.
std::string ExecutablePath();

// Creates every missing folder along an absolute or relative path, each new one with the
// given mode (before the umask). True when the path is a folder at the end.
bool MakeFolders(const std::string& path, unsigned permissions = 0700);

// Makes a new empty folder under the temporary folder ("<name>.XXXXXX") and points the
// user's folders of this process (data, settings, the single-instance lock) into it, so
// that a run of a program leaves the user's own alone. Returns the folder's path; empty
// when it cannot be made (errno says why).
std::string UseTemporaryHome(const std::string& name);

} // namespace Platform
