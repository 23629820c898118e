/*
 * Gives fixed answers: never Windows 9x, newer than XP, and access is always granted.
 */
#include "framework/files/SystemFunctions.h"

namespace Zorva {

bool IsWindows9x() { return false; }
bool IsWindowsNewerThanXP() { return true; }
bool AllowEveryoneAccess(const std::string&) { return true; }

} // namespace Zorva
