#include "game/app/Profile.h"

#include "framework/files/Buffer.h"
#include "platform/files/FileSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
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
// profiles in turn until it is killed after a random time of up to a few saves.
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
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) {
                large.SaveToFile(path);
                small.SaveToFile(path);
            }
        }
        ::usleep(useconds_t(random() % uint32_t(saveMicros * 3 + 1)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);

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
