/*
 * Checks AtomicFileWriter and WriteFileAtomically against real files in a temporary folder. The
 * parameterised suite runs each of its tests twice, once with a unique temporary name and once
 * with a fixed one. Begin creates the temporary file, Write appends to it, and Commit replaces the
 * target, so the target changes only at the commit. The failure tests, including a file size limit
 * and an exit just before the replacement, run the writer in a forked child so the parent can
 * inspect what is left behind. The checks look at the old file's contents, leftover folder
 * entries, permissions and the error text.
 */
#include "platform/files/AtomicFileWriter.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Platform::AtomicFileWriter;

namespace {

// The names in a folder, without "." or "..". Comparing them to an exact set shows that no
// temporary file was left behind.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The 07777 mask keeps the permission bits, including setuid, setgid and sticky, and drops the
// file-type bits.
unsigned PermissionsOf(const std::string& path)
{
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return unsigned(info.st_mode & 07777);
}

AtomicFileWriter::Options WithFixedName(bool fixed)
{
    AtomicFileWriter::Options options;
    options.fixedTemporaryName = fixed;
    return options;
}

// Runs body in a child process and returns its exit code (or -1 when it did not exit).
template <typename Body>
int InChild(Body body)
{
    // The child leaves through _exit with the body's result, so the forked copy runs no exit
    // handlers and no test teardown. Only the low 8 bits of that result survive in WEXITSTATUS. A
    // failed fork, a failed wait or a death by signal all give -1.
    pid_t child = ::fork();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The parameter is the fixedTemporaryName option: true for a fixed temporary name, false for a
// unique one.
class AtomicFileWriterTest : public ::testing::TestWithParam<bool> {
protected:
    AtomicFileWriter::Options Options() const { return WithFixedName(GetParam()); }
    TestSupport::TempDir temp;
};

} // namespace

// Test names end in "Fixed" or "Unique" instead of a parameter index.
INSTANTIATE_TEST_SUITE_P(TemporaryNames, AtomicFileWriterTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Fixed" : "Unique"; });

TEST_P(AtomicFileWriterTest, WritesANewFileAndReplacesAnOldOne)
{
    const std::string path = temp.File("profile.dat");
    // Starts as "unset" so that the next check proves success clears the error text.
    std::string error = "unset";
    ASSERT_TRUE(Platform::WriteFileAtomically(path, "first", 5, &error, Options()));
    EXPECT_EQ(error, "");
    EXPECT_EQ(temp.ReadFile("profile.dat"), "first");

    struct stat before {}, after {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    // Written in pieces, larger than one write of the system may take at once.
    std::string big(3 << 20, 'x');
    // 3 << 20 is 3,145,728 bytes. A letter every 4093 bytes makes a lost, repeated or shifted
    // piece change the file, so the final comparison would catch it.
    for (size_t i = 0; i < big.size(); i += 4093)
        big[i] = char('a' + i % 26);
    AtomicFileWriter writer(path, Options());
    ASSERT_TRUE(writer.Begin());
    EXPECT_TRUE(std::filesystem::exists(writer.TemporaryPath()));
    // Begin alone does not touch the target.
    EXPECT_EQ(temp.ReadFile("profile.dat"), "first"); // untouched until the commit
    ASSERT_TRUE(writer.Write(big.data(), big.size() / 2));
    ASSERT_TRUE(writer.Write(big.data() + big.size() / 2, big.size() - big.size() / 2));
    // A zero-length write with a null pointer is accepted.
    ASSERT_TRUE(writer.Write(nullptr, 0));
    ASSERT_TRUE(writer.Commit());
    EXPECT_FALSE(writer.FolderFlushFailed());
    EXPECT_EQ(writer.GetFailure(), AtomicFileWriter::Failure::None);
    EXPECT_EQ(temp.ReadFile("profile.dat"), big);
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A new inode shows the target was replaced by another file, not rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(FilesIn(temp.Path()), std::set<std::string>{"profile.dat"});

    // An empty file is a file too.
    ASSERT_TRUE(Platform::WriteFileAtomically(path, std::vector<uint8_t>{}, nullptr, Options()));
    EXPECT_EQ(temp.ReadFile("profile.dat"), "");
}

TEST_P(AtomicFileWriterTest, PermissionsAreSetAsGivenWhateverTheUmask)
{
    // Under umask 077, bits for group and others would be cleared from any mode passed at
    // creation. The test expects the default 0644 and the explicit 0600 exactly. The mask is
    // restored right after the two writes, before any check.
    const mode_t old = ::umask(077);
    AtomicFileWriter::Options options = Options();
    EXPECT_TRUE(Platform::WriteFileAtomically(temp.File("shared.pak"), "x", 1, nullptr, options));
    options.permissions = 0600;
    EXPECT_TRUE(Platform::WriteFileAtomically(temp.File("private.dat"), "x", 1, nullptr, options));
    ::umask(old);
    EXPECT_EQ(PermissionsOf(temp.File("shared.pak")), 0644u);
    EXPECT_EQ(PermissionsOf(temp.File("private.dat")), 0600u);
}

// Every failure leaves the old file whole and no temporary file behind.
TEST_P(AtomicFileWriterTest, AFailureLeavesTheOldFileAndNoTemporaryFile)
{
    // beforeReplace is passed to Commit. The test case with a callback that returns false expects
    // the Cancelled failure.
    struct Case {
        const char* what;
        std::string path;
        AtomicFileWriter::Failure failure;
        std::function<bool()> beforeReplace;
    };
    temp.WriteFile("old.dat", "old contents");
    std::filesystem::create_directories(temp.File("folder/inside"));
    // A missing parent fails at creation. A target naming an existing folder fails only at the
    // replacement. A trailing separator fails at creation. A callback returning false gives
    // Cancelled.
    const Case cases[] = {
        {"folder missing", temp.File("missing/new.dat"), AtomicFileWriter::Failure::Create, {}},
        {"name of a folder", temp.File("folder"), AtomicFileWriter::Failure::Replace, {}},
        {"name ending in a separator", temp.File("folder/"), AtomicFileWriter::Failure::Create, {}},
        {"given up before the replacement", temp.File("old.dat"), AtomicFileWriter::Failure::Cancelled,
         [] { return false; }},
    };
    for (const Case& c : cases) {
        AtomicFileWriter writer(c.path, Options());
        const bool ok = writer.Begin() && writer.Write("new contents", 12) && writer.Commit(c.beforeReplace);
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(writer.GetFailure(), c.failure) << c.what;
        // The error text must name the path with trailing separators removed. For example,
        // "folder/" becomes "folder", because find_last_not_of gives the index of the last non-'/'
        // character.
        EXPECT_NE(writer.ErrorText().find(c.path.substr(0, c.path.find_last_not_of('/') + 1)), std::string::npos)
            << c.what << ": " << writer.ErrorText();
        // Every failure, including the late ones, removes the temporary file and clears its path.
        EXPECT_TRUE(writer.TemporaryPath().empty()) << c.what;
        // Nothing more can be written after a failure.
        EXPECT_FALSE(writer.Write("x", 1)) << c.what;
        EXPECT_FALSE(writer.Commit()) << c.what;
    }
    EXPECT_EQ(temp.ReadFile("old.dat"), "old contents");
    // The folder used as a target is still there, and nothing else was added.
    EXPECT_EQ(FilesIn(temp.Path()), (std::set<std::string>{"old.dat", "folder"}));
    EXPECT_EQ(FilesIn(temp.File("folder")), std::set<std::string>{"inside"});
}

TEST_P(AtomicFileWriterTest, AFileTooLargeForTheDiskLeavesTheOldFile)
{
    // The process's file size limit stands in for a full disk: the first write is cut
    // short, the next one fails.
    temp.WriteFile("old.dat", "old contents");
    const std::string path = temp.File("old.dat");
    const AtomicFileWriter::Options options = Options();
    int code = InChild([&] {
        // With SIGXFSZ ignored, writing past the limit fails with an error instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 64 << 10 is a 65,536-byte limit, far below the 1 MiB written next.
        rlimit limit{64 << 10, 64 << 10};
        // Exit codes 10, 11 and 12 tell apart a failed limit, an unexpected success and an error
        // text that does not start with "Cannot write".
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        std::vector<uint8_t> bytes(1 << 20, 7);
        std::string error;
        if (Platform::WriteFileAtomically(path, bytes, &error, options))
            return 11;
        return error.find("Cannot write") == 0 ? 0 : 12;
    });
    EXPECT_EQ(code, 0);
    // The limit applied only in the child, so the parent can read the results freely.
    EXPECT_EQ(temp.ReadFile("old.dat"), "old contents");
    EXPECT_EQ(FilesIn(temp.Path()), std::set<std::string>{"old.dat"});
}

TEST_P(AtomicFileWriterTest, ACrashBeforeTheRenameLeavesTheOldFileWhole)
{
    temp.WriteFile("old.dat", "old contents");
    const std::string path = temp.File("old.dat");
    const AtomicFileWriter::Options options = Options();
    int code = InChild([&] {
        AtomicFileWriter writer(path, options);
        if (writer.Begin() && writer.Write("new contents", 12))
            writer.Commit([] {
                ::_exit(0);
                return true;
            });
        return 1;
    });
    ASSERT_EQ(code, 0);
    EXPECT_EQ(temp.ReadFile("old.dat"), "old contents");
    // The complete temporary file stays; readers never look at it. A fixed name is
    // replaced by the next writer.
    EXPECT_EQ(FilesIn(temp.Path()).size(), 2u);
    ASSERT_TRUE(Platform::WriteFileAtomically(path, "newer", 5, nullptr, options));
    EXPECT_EQ(temp.ReadFile("old.dat"), "newer");
    // With a fixed name, the next writer reuses the leftover's name, leaving one file. Unique
    // names leave the leftover beside old.dat, giving two.
    EXPECT_EQ(FilesIn(temp.Path()).size(), GetParam() ? 1u : 2u);
}

TEST(AtomicFileWriter, AnAbandonedWriterRemovesItsTemporaryFile)
{
    TestSupport::TempDir temp;
    temp.WriteFile("old.dat", "old");
    {
        // Default options; the writer is destroyed without Commit at the end of this block.
        AtomicFileWriter writer(temp.File("old.dat"));
        ASSERT_TRUE(writer.Begin());
        ASSERT_TRUE(writer.Write("new", 3));
    }
    EXPECT_EQ(temp.ReadFile("old.dat"), "old");
    EXPECT_EQ(FilesIn(temp.Path()), std::set<std::string>{"old.dat"});
}

TEST(AtomicFileWriter, AReadOnlyFolderRefusesTheWrite)
{
    // Permission bits do not stop root, so the read-only folder would not refuse anything.
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    TestSupport::TempDir temp;
    std::filesystem::create_directory(temp.File("locked"));
    temp.WriteFile("locked/old.dat", "old");
    ::chmod(temp.File("locked").c_str(), 0555);
    std::string error;
    EXPECT_FALSE(Platform::WriteFileAtomically(temp.File("locked/old.dat"), "new", 3, &error));
    ::chmod(temp.File("locked").c_str(), 0755);
    // The failure comes at creation, before anything is written.
    EXPECT_NE(error.find("Cannot create"), std::string::npos) << error;
    EXPECT_EQ(temp.ReadFile("locked/old.dat"), "old");
    EXPECT_EQ(FilesIn(temp.File("locked")), std::set<std::string>{"old.dat"});
}
