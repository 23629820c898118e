#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// Runs a program (its path first, then its arguments) with its output thrown away and
// waits for it; its exit code, or -1 when it could not run or did not exit normally.
int RunQuietly(const std::vector<std::string>& command);

} // namespace TestSupport
