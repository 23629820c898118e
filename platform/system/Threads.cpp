#include "platform/system/Threads.h"

#include "platform/system/CrashHandler.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Platform {

namespace {

// The process's nice value when it started: the value of Normal.
int StartingNice()
{
    static const int nice = [] {
        errno = 0;
        int value = ::getpriority(PRIO_PROCESS, 0);
        return errno == 0 ? value : 0;
    }();
    return nice;
}

// The lowest nice value this process may set: RLIMIT_NICE allows down to 20 - limit.
int LowestAllowedNice()
{
    if (::geteuid() == 0)
        return -20;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return 20;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 40)
        return -20;
    return 20 - int(limit.rlim_cur);
}

int NiceOffset(ThreadPriority priority)
{
    switch (priority) {
    case ThreadPriority::Lowest:
        return 10;
    case ThreadPriority::BelowNormal:
        return 5;
    case ThreadPriority::Normal:
        return 0;
    case ThreadPriority::AboveNormal:
        return -5;
    case ThreadPriority::Highest:
        return -10;
    }
    return 0;
}

} // namespace

bool SetCurrentThreadPriority(ThreadPriority priority)
{
    int normal = StartingNice();
    int lowest = LowestAllowedNice();
    if (lowest > normal)
        return false; // a thread made nicer could never get back to normal
    int nice = normal + NiceOffset(priority);
    nice = nice < lowest ? lowest : nice;
    nice = nice > 19 ? 19 : nice;
    // On Linux, PRIO_PROCESS with a thread id sets that one thread's nice value.
    return ::setpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)), nice) == 0;
}

std::thread StartThread(ThreadPriority priority, std::function<void()> body)
{
    StartingNice(); // settle the starting value before any thread changes its own
    return std::thread([priority, body = std::move(body)] {
        // A stack overflow on the thread still reaches the crash handler.
        const ThreadCrashStack crashStack;
        SetCurrentThreadPriority(priority);
        body();
    });
}

} // namespace Platform
