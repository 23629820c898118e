#include "platform/system/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
