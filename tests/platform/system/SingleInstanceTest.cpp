#include "platform/system/SingleInstance.h"

#include "platform/system/Clock.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using Platform::SingleInstance;

namespace {

const char* const kName = "Quenmoor";

// A child process running a body. The child tells the parent when the body has done its
// part (Signal) and then stays until the parent lets it go, so whatever the child holds
// (a lock, a socket) is still held while the parent checks: the child ending is never a
// race with the check.
class Child {
public:
    template <class Body>
    explicit Child(Body body)
    {
        int ready[2], hold[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(hold) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        mPid = ::fork();
        if (mPid == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            sHoldFd = hold[0];
            body(ready[1]);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        mHold = hold[1];
        char byte = 0;
        if (mPid > 0 && ::read(ready[0], &byte, 1) != 1) {
            Release();
            Wait();
            mPid = -1;
        }
        ::close(ready[0]);
    }
    ~Child()
    {
        Release();
        if (mPid > 0 && !mReaped)
            Wait();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The child's id once it has signalled; -1 when it could not start or never signalled.
    pid_t Pid() const { return mPid; }
    // Lets the child go on past its Signal.
    void Release()
    {
        if (mHold >= 0)
            ::close(mHold);
        mHold = -1;
    }
    void Kill() { ::kill(mPid, SIGKILL); }
    // Lets the child go and waits for its end; its wait status, or -1.
    int Wait()
    {
        Release();
        int status = 0;
        while (::waitpid(mPid, &status, 0) != mPid)
            if (errno != EINTR)
                return -1;
        mReaped = true;
        return status;
    }
    static bool ExitedWith(int status, int code)
    {
        return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == code;
    }

    // In the child: tells the parent the body has done its part, then waits until the
    // parent lets go (or ends).
    static void Signal(int ready)
    {
        char byte = 1;
        if (::write(ready, &byte, 1) != 1)
            ::_exit(2);
        while (::read(sHoldFd, &byte, 1) < 0 && errno == EINTR) {
        }
    }

private:
    static inline int sHoldFd = -1;
    pid_t mPid = -1;
    int mHold = -1;
    bool mReaped = false;
};

} // namespace

TEST(SingleInstance, ASecondCopyFindsTheFirstWhichReceivesTheNotice)
{
    TestSupport::TempDir temp;
    SingleInstance first(kName, temp.Path());
    ASSERT_TRUE(first.IsFirst());
    EXPECT_FALSE(first.PollBringToFront());
    {
        SingleInstance second(kName, temp.Path());
        EXPECT_FALSE(second.IsFirst());
        EXPECT_TRUE(second.NotifyFirst());
    }
    EXPECT_TRUE(first.PollBringToFront());
    EXPECT_FALSE(first.PollBringToFront()); // taken once
    // The second copy ending leaves the first one in charge.
    SingleInstance third(kName, temp.Path());
    EXPECT_FALSE(third.IsFirst());
    EXPECT_FALSE(first.NotifyFirst());
}

TEST(SingleInstance, ANoticeFromAnotherProcessArrives)
{
    TestSupport::TempDir temp;
    SingleInstance first(kName, temp.Path());
    ASSERT_TRUE(first.IsFirst());
    Child child([&](int ready) {
        SingleInstance second(kName, temp.Path());
        bool delivered = !second.IsFirst() && second.NotifyFirst();
        Child::Signal(ready);
        ::_exit(delivered ? 0 : 1);
    });
    ASSERT_GT(child.Pid(), 0);
    EXPECT_TRUE(Child::ExitedWith(child.Wait(), 0));
    EXPECT_TRUE(first.PollBringToFront());
}

TEST(SingleInstance, ALockLeftByADeadProcessDoesNotBlock)
{
    for (bool killed : {false, true}) {
        TestSupport::TempDir temp;
        Child child([&](int ready) {
            SingleInstance first(kName, temp.Path());
            if (!first.IsFirst())
                ::_exit(1);
            Child::Signal(ready);
            ::_exit(0); // no clean-up: the lock and socket files stay
        });
        ASSERT_GT(child.Pid(), 0);
        {
            SingleInstance whileAlive(kName, temp.Path());
            EXPECT_FALSE(whileAlive.IsFirst()) << killed;
        }
        if (killed)
            child.Kill();
        ASSERT_GE(child.Wait(), 0);
        struct stat info;
        ASSERT_EQ(::stat(temp.File("Quenmoor.lock").c_str(), &info), 0);
        ASSERT_EQ(::stat(temp.File("Quenmoor.socket").c_str(), &info), 0);

        SingleInstance next(kName, temp.Path());
        EXPECT_TRUE(next.IsFirst()) << killed;
        SingleInstance later(kName, temp.Path());
        EXPECT_FALSE(later.IsFirst());
        EXPECT_TRUE(later.NotifyFirst());
        EXPECT_TRUE(next.PollBringToFront()) << killed;
    }
}

TEST(SingleInstance, WithTheLockHeldButNobodyListeningTheNoticeFailsInTime)
{
    TestSupport::TempDir temp;
    SingleInstance first(kName, temp.Path());
    ASSERT_TRUE(first.IsFirst());
    ::unlink(first.SocketPath().c_str());
    Platform::FakeClock clock;
    {
        auto fakeTime = TestSupport::ScopedSetting::Swap(Platform::SetClock, &clock);
        SingleInstance second(kName, temp.Path());
        EXPECT_FALSE(second.NotifyFirst());
    }
    EXPECT_GT(clock.TickCount(), 0u); // it waited for the first copy to start listening
}

TEST(SingleInstance, NamesBecomePlainFileNames)
{
    TestSupport::TempDir temp;
    SingleInstance odd("../Talvenor Studio\\Quenmoor", temp.Path());
    EXPECT_TRUE(odd.IsFirst());
    EXPECT_EQ(odd.SocketPath(), temp.File(".._Talvenor_Studio_Quenmoor.socket"));
}

TEST(SingleInstance, TheRuntimeFolderIsPrivate)
{
    TestSupport::TempDir temp;
    TestSupport::ScopedEnvironment env;
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0700), 0);
    env.Set("XDG_RUNTIME_DIR", temp.Path());
    EXPECT_EQ(SingleInstance::RuntimeFolder(), temp.Path());

    // A folder others may enter is not used; the fallback below /tmp is.
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0755), 0);
    std::string fallback = "/tmp/zorva-" + std::to_string(::geteuid());
    EXPECT_EQ(SingleInstance::RuntimeFolder(), fallback);
    env.Unset("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstance::RuntimeFolder(), fallback);
    struct stat info;
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

// Needs root to connect as another user.
TEST(SingleInstance, NoticesFromOtherUsersAreIgnored)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    TestSupport::TempDir temp;
    SingleInstance first(kName, temp.Path());
    ASSERT_TRUE(first.IsFirst());
    // Open the folder and socket to everyone so that the other user can reach them.
    ASSERT_EQ(::chmod(temp.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(first.SocketPath().c_str(), 0777), 0);
    Child child([&](int ready) {
        const uid_t nobody = 65534;
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(1);
        sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, first.SocketPath().c_str(), sizeof(address.sun_path) - 1);
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
        Child::Signal(ready);
        ::_exit(connected ? 0 : 1);
    });
    ASSERT_GT(child.Pid(), 0);
    ASSERT_TRUE(Child::ExitedWith(child.Wait(), 0)) << "the other user could not connect";
    EXPECT_FALSE(first.PollBringToFront());
}
