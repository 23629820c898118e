#pragma once

#include <string>

namespace Zorva {

// Windows version checks: this system is never Windows 9x and counts as newer than XP.
bool IsWindows9x();
bool IsWindowsNewerThanXP();
// Saved files stay in the user's own folder with default permissions: nothing to do.
bool AllowEveryoneAccess(const std::string& filePath);

} // namespace Zorva
