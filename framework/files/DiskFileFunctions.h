#pragma once

#include "framework/files/PakFindData.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Zorva {

// Data files are named as on Windows: backslash separators and any letter case.
// These functions find them on this disk. A name that begins with a separator is an
// absolute path; any other name is relative to the current folder.

// The name with every '\' turned into '/'.
std::string ToDiskSeparators(const std::string& name);

// The disk path of an existing file or folder named without regard to letter case:
// separators converted, and every component that does not exist as written replaced
// by the folder's entry that matches it without regard to ASCII case. Folder listings
// are cached (and re-read when a name is not found). A name that cannot be resolved
// comes back with its separators converted only.
std::string ResolveDiskPath(const std::string& name);

// fopen for a data file name: modes that begin with 'r' resolve the name without regard
// to case; other (writing) modes only convert separators.
FILE* OpenDiskFile(const std::string& name, const char* mode);

// Windows wildcard match ('*' any run, '?' one character), without regard to ASCII case.
// "*.*" matches every name.
bool MatchWildcardNoCase(const std::string& pattern, const std::string& name);

// The entries of a folder that match the last component of the pattern, sorted by name;
// the folder part is resolved without regard to case. "." and ".." are not listed.
std::vector<PakFindData> FindDiskFiles(const std::string& pattern);

} // namespace Zorva
