#pragma once

#include <functional>
#include <string>

namespace Platform {

// The debugger output channel. Text goes to standard error when the environment variable
// ZORVA_DEBUG is set, and to the installed sink (tests capture it) when there is one.
// No line end is added.
void DebugOutput(const std::string& text);

using DebugSink = std::function<void(const std::string&)>;
// Installs a sink for debug text; an empty function removes it. Returns the previous one.
DebugSink SetDebugSink(DebugSink sink);

} // namespace Platform
