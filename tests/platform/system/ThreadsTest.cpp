#include "platform/system/Threads.h"

#include "platform/system/CrashHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int OwnNice()
{
    errno = 0;
    int nice = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    EXPECT_EQ(errno, 0);
    return nice;
}

// The calling thread's alternate signal stack: its size, 0 when it has none.
size_t AltStackSize()
{
    stack_t current = {};
    if (::sigaltstack(nullptr, &current) != 0 || (current.ss_flags & SS_DISABLE) != 0)
        return 0;
    return current.ss_size;
}

} // namespace

TEST(Threads, StartedThreadRunsItsBodyAtTheAskedPriority)
{
    int start = OwnNice();
    std::atomic<bool> ran{false};
    std::atomic<int> seen{0};
    std::thread thread = Platform::StartThread(Platform::ThreadPriority::Lowest, [&] {
        ran = true;
        seen = OwnNice();
    });
    thread.join();
    EXPECT_TRUE(ran);
    // Either applied, or (when the process could not take it back) not at all.
    EXPECT_TRUE(seen == std::min(start + 10, 19) || seen == start) << seen;
    EXPECT_EQ(OwnNice(), start);
}

TEST(Threads, APriorityCanBeTakenBackWhenItWasApplied)
{
    std::thread thread([] {
        int start = OwnNice();
        if (!Platform::SetCurrentThreadPriority(Platform::ThreadPriority::Lowest)) {
            EXPECT_EQ(OwnNice(), start);
            return;
        }
        EXPECT_EQ(OwnNice(), std::min(start + 10, 19));
        EXPECT_TRUE(Platform::SetCurrentThreadPriority(Platform::ThreadPriority::Normal));
        EXPECT_EQ(OwnNice(), start);
        EXPECT_TRUE(Platform::SetCurrentThreadPriority(Platform::ThreadPriority::AboveNormal));
        EXPECT_LT(OwnNice(), start);
        EXPECT_TRUE(Platform::SetCurrentThreadPriority(Platform::ThreadPriority::Normal));
        EXPECT_EQ(OwnNice(), start);
    });
    thread.join();
}

// A started thread has an alternate signal stack big enough for the crash report while its
// body runs.
TEST(Threads, StartedThreadHasAnAlternateSignalStack)
{
    size_t size = 0;
    Platform::StartThread(Platform::ThreadPriority::Normal, [&] { size = AltStackSize(); }).join();
    EXPECT_GE(size, size_t(256 * 1024));
}

// The scoped stack gives a smaller stack back at its end and leaves a big enough one alone.
TEST(Threads, ThreadCrashStackGivesThePreviousStackBack)
{
    std::thread([] {
        static char small[64 * 1024];
        stack_t own = {};
        own.ss_sp = small;
        own.ss_size = sizeof(small);
        ASSERT_EQ(::sigaltstack(&own, nullptr), 0);
        size_t inside = 0;
        {
            const Platform::ThreadCrashStack crashStack;
            EXPECT_TRUE(crashStack.IsReady());
            inside = AltStackSize();
            {
                const Platform::ThreadCrashStack nested; // has one already: changes nothing
                EXPECT_TRUE(nested.IsReady());
            }
            EXPECT_EQ(AltStackSize(), inside);
        }
        EXPECT_GT(inside, sizeof(small));
        stack_t after = {};
        ASSERT_EQ(::sigaltstack(nullptr, &after), 0);
        EXPECT_EQ(after.ss_sp, static_cast<void*>(small));
        EXPECT_EQ(after.ss_size, sizeof(small));
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
    }).join();
}
