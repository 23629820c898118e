/*
 * Builds readable version strings: the kernel's uname fields joined by spaces, the glibc version,
 * and the linked SDL version as major.minor.patch.
 */
#include "platform/system/SystemVersion.h"

#include <SDL.h>

#include <gnu/libc-version.h>
#include <sys/utsname.h>

namespace Platform {

std::string OperatingSystemVersion()
{
    utsname names = {};
    if (uname(&names) != 0)
        return "unknown";
    return std::string(names.sysname) + " " + names.release + " " + names.version + " " + names.machine;
}

std::string CLibraryVersion()
{
    return gnu_get_libc_version();
}

std::string MediaLibraryVersion()
{
    SDL_version version;
    // SDL_GetVersion reports the library loaded at run time, not the headers compiled against.
    SDL_GetVersion(&version);
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." + std::to_string(version.patch);
}

} // namespace Platform
