#pragma once

#include <string>

namespace Platform {

// "Linux 6.1.0-18-amd64 #1 SMP ... x86_64": the system's name, release, version and machine.
std::string OperatingSystemVersion();
// The C library's version ("2.36").
std::string CLibraryVersion();
// The version of the SDL library the program runs with ("2.26.5").
std::string MediaLibraryVersion();

} // namespace Platform
