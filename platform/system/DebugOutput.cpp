/*
 * Sends debug text to the installed sink, under a mutex, or else to standard error when
 * ZORVA_DEBUG was set at the first call that found no sink.
 */
#include "platform/system/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace Platform {

namespace {
std::mutex gSinkMutex;
DebugSink gSink;
} // namespace

void DebugOutput(const std::string& text)
{
    {
        std::lock_guard<std::mutex> lock(gSinkMutex);
        if (gSink) {
            // This runs with the mutex held, so a sink must not call DebugOutput or SetDebugSink
            // itself.
            gSink(text);
            return;
        }
    }
    static const bool toStderr = std::getenv("ZORVA_DEBUG") != nullptr;
    if (toStderr)
        std::fwrite(text.data(), 1, text.size(), stderr);
}

DebugSink SetDebugSink(DebugSink sink)
{
    std::lock_guard<std::mutex> lock(gSinkMutex);
    DebugSink previous = std::move(gSink);
    gSink = std::move(sink);
    return previous;
}

} // namespace Platform
