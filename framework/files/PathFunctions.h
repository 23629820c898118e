#pragma once

#include <string>

namespace Zorva {

// Both '/' and '\' count as separators; the last separator is the later of the two.

// The application data folder, with a trailing separator once set (empty until then).
std::string GetAppDataFolder();
void SetAppDataFolder(const std::string& path);

std::string StripDirectory(const std::string& path);
std::string GetFileName(const std::string& path, bool withoutExtension = false);
std::string GetFileDir(const std::string& path, bool withSeparator = false);
std::string RemoveTrailingSlash(const std::string& path);
std::string AddTrailingSlash(const std::string& path, bool backslash = true);
// The current folder; empty when it cannot be read.
std::string GetCurrentDir();
// Resolves the leading "." and ".." parts of a relative path against a folder.
std::string GetPathFrom(const std::string& relative, const std::string& directory);
std::string GetFullPath(const std::string& relative);
// Creates every folder along the path; failures (folders that exist) are ignored.
void MakeDirectories(const std::string& path);

} // namespace Zorva
