#pragma once

#include <functional>
#include <thread>

namespace Platform {

// Scheduling priorities the framework asks for. Best effort: on Linux a thread's priority
// is its nice value, and an ordinary user may make a thread nicer but not take that back.
// So priorities are applied only when the process may return every thread to its starting
// nice value (root, or a raised RLIMIT_NICE); otherwise they change nothing.
enum class ThreadPriority { Lowest, BelowNormal, Normal, AboveNormal, Highest };

// Starts a thread that first takes the given priority and then runs the body, with an
// alternate signal stack for the crash handler while it runs.
std::thread StartThread(ThreadPriority priority, std::function<void()> body);

// Sets the calling thread's priority. True when it was applied.
bool SetCurrentThreadPriority(ThreadPriority priority);

} // namespace Platform
