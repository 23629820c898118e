#include "game/app/Profile.h"

#include "framework/files/Buffer.h"
#include "platform/files/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

Profile ProfileWithBlock(const std::string& name, int blockBytes)
{
    Profile profile;
    profile.SetString("user_name", name);
    Zorva::Buffer block;
    for (int i = 0; i < blockBytes; ++i)
        block.WriteByte(uint8_t(i * 7));
    profile.SetBuffer("game_progress", &block);
    return profile;
}

std::vector<uint8_t> ReadBytes(const TestSupport::TempDir& dir, const std::string& name)
{
    const std::string text = dir.ReadFile(name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

// A process killed at any point of a save leaves the profile file as it was before or as
// it was meant to be, and a following load succeeds. The child saves two different
// profiles in turn until it is killed after a few saves and a random part of the next.
TEST(ProfileCrashTest, KilledSavesLeaveEitherTheOldOrTheNewFile)
{
    TestSupport::TempDir dir;
    const std::string path = dir.File("slot0.profile");
    const Profile small = ProfileWithBlock("SMALL", 10);
    const Profile large = ProfileWithBlock("LARGE", 30000);
    const std::vector<uint8_t> smallBytes = small.FileBytes();
    const std::vector<uint8_t> largeBytes = large.FileBytes();

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(large.SaveToFile(path));
    ASSERT_TRUE(small.SaveToFile(path));
    const auto saveMicros = std::max<long>(
        1, long(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                    .count() / 2));

    std::mt19937 random(20261214);
    int sawSmall = 0, sawLarge = 0;
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            for (;;) {
                large.SaveToFile(path);
                (void)!::write(pipeFds[1], "L", 1);
                small.SaveToFile(path);
                (void)!::write(pipeFds[1], "S", 1);
            }
        }
        ::close(pipeFds[1]);
        // Up to three saves finished, then a random part of the next one, whatever the
        // machine's load.
        const int finished = int(random() % 4);
        char mark = 0;
        bool heard = true;
        for (int i = 0; i < finished && heard; ++i)
            heard = ::read(pipeFds[0], &mark, 1) == 1;
        ::usleep(useconds_t(random() % uint32_t(saveMicros + 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeFds[0]);
        ASSERT_TRUE(heard) << "round " << round;

        const std::vector<uint8_t> bytes = ReadBytes(dir, "slot0.profile");
        ASSERT_TRUE(bytes == smallBytes || bytes == largeBytes) << "round " << round << ": " << bytes.size();
        Profile loaded;
        std::string error;
        ASSERT_TRUE(loaded.LoadFromFile(path, &error)) << "round " << round << ": " << error;
        (bytes == smallBytes ? sawSmall : sawLarge)++;
    }
    // The kills landed on both sides of a replacement.
    EXPECT_GT(sawSmall, 0);
    EXPECT_GT(sawLarge, 0);

    // A crash leaves at most the one temporary file, which the next save takes over.
    std::vector<std::string> names;
    ASSERT_TRUE(Platform::ListFolder(dir.Path(), names));
    EXPECT_LE(names.size(), 2u);
    ASSERT_TRUE(small.SaveToFile(path));
    ASSERT_TRUE(Platform::ListFolder(dir.Path(), names));
    EXPECT_EQ(names, std::vector<std::string>{"slot0.profile"});
}

// A save that runs out of room (here a file size limit, as a full disk would) fails, and
// the old file stays as it was, with no temporary file left behind.
TEST(ProfileCrashTest, ASaveThatRunsOutOfRoomFailsAndKeepsTheOldFile)
{
    TestSupport::TempDir dir;
    const std::string path = dir.File("slot2.profile");
    const Profile small = ProfileWithBlock("SMALL", 10);
    ASSERT_TRUE(small.SaveToFile(path));
    const std::vector<uint8_t> before = ReadBytes(dir, "slot2.profile");

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN); // the write then reports EFBIG instead
        const rlimit limit{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool saved = ProfileWithBlock("LARGE", 30000).SaveToFile(path, &error);
        ::_exit(!saved && !error.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not report its failure";
    EXPECT_EQ(ReadBytes(dir, "slot2.profile"), before);
    std::vector<std::string> names;
    ASSERT_TRUE(Platform::ListFolder(dir.Path(), names));
    EXPECT_EQ(names, std::vector<std::string>{"slot2.profile"});
}
