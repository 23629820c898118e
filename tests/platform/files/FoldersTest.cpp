/*
 * Checks the per-user folder helpers: data and config folders built from the base-directory
 * variables or from HOME, names refused when they cannot be one folder level, the program's own
 * folder, creation of nested folders, and a throwaway home under TMPDIR. Each test that changes
 * the environment holds a ScopedEnvironment. Most of the folders checked lie inside a TempDir, so
 * the results can be compared against known paths.
 */
#include "platform/files/Folders.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A failed stat is recorded as a test failure that names the path, so a missing folder shows up
// clearly.
mode_t ModeOf(const std::string& path)
{
    struct stat info;
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode;
}

} // namespace

TEST(Folders, UserFoldersFollowTheBaseDirectoryVariables)
{
    TestSupport::TempDir temp;
    TestSupport::ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", temp.File("data"));
    env.Set("XDG_CONFIG_HOME", temp.File("config"));

    // The returned path ends with '/' and the folder already exists, created with owner-only
    // permissions.
    std::string data = Platform::AppDataFolder("Talvenor Studio", "Quenmoor");
    EXPECT_EQ(data, temp.File("data/Talvenor Studio/Quenmoor/"));
    EXPECT_TRUE(S_ISDIR(ModeOf(data)));
    // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
    EXPECT_EQ(ModeOf(data) & 0777, 0700u);

    std::string config = Platform::ConfigFolder("Talvenor Studio", "Quenmoor");
    EXPECT_EQ(config, temp.File("config/Talvenor Studio/Quenmoor/"));
    EXPECT_TRUE(S_ISDIR(ModeOf(config)));
    // Asking again finds the folder made the first time.
    EXPECT_EQ(Platform::ConfigFolder("Talvenor Studio", "Quenmoor"), config);
}

TEST(Folders, MissingOrRelativeVariablesFallBackBelowHome)
{
    TestSupport::TempDir temp;
    TestSupport::ScopedEnvironment env;
    env.Set("HOME", temp.Path());
    // An unset data variable and a relative config variable are both ignored: data falls back to
    // HOME/.local/share and config to HOME/.config.
    env.Unset("XDG_DATA_HOME");
    env.Set("XDG_CONFIG_HOME", "relative/config");

    EXPECT_EQ(Platform::AppDataFolder("Talvenor Studio", "Quenmoor"), temp.File(".local/share/Talvenor Studio/Quenmoor/"));
    EXPECT_EQ(Platform::ConfigFolder("Talvenor Studio", "Quenmoor"), temp.File(".config/Talvenor Studio/Quenmoor/"));
}

// A company or product name that cannot be a folder level never becomes part of the path:
// both folders are then the default ones, inside the base and nowhere else.
TEST(Folders, NamesThatAreNotPlainFolderNamesGiveTheDefaultFolder)
{
    TestSupport::TempDir temp;
    TestSupport::ScopedEnvironment env;
    env.Set("XDG_DATA_HOME", temp.File("data"));
    env.Set("XDG_CONFIG_HOME", temp.File("config"));
    // "../escaped" and "x/../../escaped", taken as paths, would lead beside the base.
    const std::string bad[] = {"", ".", "..", "a/b", "/abs", "../escaped", "x/../../escaped", std::string("a\0b", 3)};
    for (const std::string& name : bad) {
        SCOPED_TRACE(name);
        // Whichever of the two names is bad, the result is the whole default folder, not one built
        // from the good half: "Other Studio" never appears.
        EXPECT_EQ(Platform::AppDataFolder(name, "Quenmoor Sample"), temp.File("data/Talvenor Studio/Quenmoor/"));
        EXPECT_EQ(Platform::AppDataFolder("Other Studio", name), temp.File("data/Talvenor Studio/Quenmoor/"));
        EXPECT_EQ(Platform::ConfigFolder(name, "Quenmoor Sample"), temp.File("config/Talvenor Studio/Quenmoor/"));
        EXPECT_EQ(Platform::ConfigFolder("Other Studio", name), temp.File("config/Talvenor Studio/Quenmoor/"));
    }
    struct stat info;
    // Nothing may be created beside the base, under the first component of "a/b", under the other
    // company, or under the sample product.
    EXPECT_NE(::stat(temp.File("escaped").c_str(), &info), 0);
    EXPECT_NE(::stat(temp.File("data/a").c_str(), &info), 0);
    EXPECT_NE(::stat(temp.File("data/Other Studio").c_str(), &info), 0);
    EXPECT_NE(::stat(temp.File("config/Talvenor Studio/Quenmoor Sample").c_str(), &info), 0);
    // Names with dots inside are ordinary names and keep their folders.
    EXPECT_EQ(Platform::AppDataFolder("..a", "b.."), temp.File("data/..a/b../"));
    EXPECT_EQ(Platform::ConfigFolder("Talvenor Studio", "Quenmoor Sample"),
              temp.File("config/Talvenor Studio/Quenmoor Sample/"));
}

TEST(Folders, ExecutableFolderHoldsTheRunningProgram)
{
    std::string folder = Platform::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_EQ(folder.back(), '/');
    // The test binary is expected to be named test_platform, and it must sit in the returned
    // folder with its execute permission granted.
    EXPECT_EQ(::access((folder + "test_platform").c_str(), X_OK), 0) << folder;
}

TEST(Folders, MakeFoldersCreatesEveryLevelAndFailsOnAFile)
{
    TestSupport::TempDir temp;
    // All three levels are created in one call; repeating it with a trailing slash also succeeds
    // on the existing tree.
    EXPECT_TRUE(Platform::MakeFolders(temp.File("a/b/c")));
    EXPECT_TRUE(S_ISDIR(ModeOf(temp.File("a/b/c"))));
    EXPECT_TRUE(Platform::MakeFolders(temp.File("a/b/c/")));
    temp.WriteFile("file", "x");
    // Fails both when the target is a regular file and when a regular file sits in the middle of
    // the path.
    EXPECT_FALSE(Platform::MakeFolders(temp.File("file")));
    EXPECT_FALSE(Platform::MakeFolders(temp.File("file/below")));
}

TEST(Folders, TemporaryHomeTakesTheUsersFolders)
{
    TestSupport::TempDir temp;
    TestSupport::ScopedEnvironment env;
    env.Set("TMPDIR", temp.Path());
    env.Set("XDG_DATA_HOME", "/nowhere/data");
    env.Set("XDG_CONFIG_HOME", "/nowhere/config");
    env.Set("XDG_RUNTIME_DIR", "/nowhere");

    // Makes a new folder under TMPDIR and points the data, config and runtime variables into it,
    // replacing the /nowhere values set above.
    const std::string home = Platform::UseTemporaryHome("a-run");
    ASSERT_FALSE(home.empty());
    // rfind with a start position of 0 is a prefix test: the folder name is the given tag followed
    // by a dot and a unique suffix.
    EXPECT_EQ(home.rfind(temp.Path() + "/a-run.", 0), 0u) << home;
    EXPECT_TRUE(S_ISDIR(ModeOf(home)));
    EXPECT_EQ(Platform::AppDataFolder("Talvenor Studio", "Quenmoor"), home + "/data/Talvenor Studio/Quenmoor/");
    EXPECT_EQ(Platform::ConfigFolder("Talvenor Studio", "Quenmoor"), home + "/config/Talvenor Studio/Quenmoor/");
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), home);
    // Each call makes a new folder.
    EXPECT_NE(Platform::UseTemporaryHome("a-run"), home);

    // When TMPDIR names a folder that does not exist, the result is an empty string.
    env.Set("TMPDIR", temp.File("missing"));
    EXPECT_EQ(Platform::UseTemporaryHome("a-run"), "");
}
