/*
 * Checks that PakArchiveWriter::WriteFile replaces an archive whole or leaves the old one. After a
 * success the folder holds only the new archive. After a failure the old bytes stay, no temporary
 * file remains, and the error text names the file at fault. ReadArchived mounts an archive in its
 * own PakInterface and returns one entry's bytes, or a marker text when the archive or the entry
 * cannot be opened.
 */
#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"
#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

using namespace Zorva;
using TestSupport::TempDir;

namespace {

// Lists the names found directly in the folder, so any leftover file changes the set.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string ReadArchived(const std::string& archive, const std::string& name)
{
    PakInterface layer;
    if (!layer.AddPakFile(archive))
        return "<no archive>";
    PakFileHandle* handle = layer.Open(name, "rb");
    if (handle == nullptr)
        return "<missing>";
    std::string bytes = PakTest::ReadAll(handle);
    layer.Close(handle);
    return bytes;
}

} // namespace

TEST(PakArchiveWriter, WritingReplacesAnOldArchiveWhole)
{
    TempDir dir;
    const std::string archive = dir.File("main.pak");
    PakArchiveWriter first;
    ASSERT_TRUE(first.AddFile("a.txt", PakTest::Bytes("first"), 0));
    ASSERT_TRUE(first.WriteFile(archive));
    PakArchiveWriter second;
    ASSERT_TRUE(second.AddFile("a.txt", PakTest::Bytes("second"), 0));
    ASSERT_TRUE(second.WriteFile(archive)) << second.GetErrorText();
    EXPECT_EQ(ReadArchived(archive, "a.txt"), "second");
    // Only main.pak remains, so no side file from the replacement survives.
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"main.pak"});
}

TEST(PakArchiveWriter, AFailedWriteLeavesTheOldArchiveAndNoTemporaryFile)
{
    TempDir dir;
    const std::string archive = dir.File("main.pak");
    PakArchiveWriter old;
    ASSERT_TRUE(old.AddFile("a.txt", PakTest::Bytes("old"), 0));
    ASSERT_TRUE(old.WriteFile(archive));
    const std::string oldBytes = dir.ReadFile("main.pak");

    // A source file that is gone by the time the archive is written.
    dir.WriteFile("source.txt", "soon gone");
    PakArchiveWriter vanished;
    // The source is added by path and read only when the archive is written, so removing it now
    // makes WriteFile fail.
    ASSERT_TRUE(vanished.AddDiskFile("a.txt", dir.File("source.txt")));
    std::filesystem::remove(dir.File("source.txt"));
    EXPECT_FALSE(vanished.WriteFile(archive));
    EXPECT_NE(vanished.GetErrorText().find("source.txt"), std::string::npos) << vanished.GetErrorText();
    EXPECT_EQ(dir.ReadFile("main.pak"), oldBytes);
    EXPECT_EQ(FilesIn(dir.Path()), std::set<std::string>{"main.pak"});

    // A folder that does not exist: the error names the archive and the reason.
    PakArchiveWriter nowhere;
    ASSERT_TRUE(nowhere.AddFile("a.txt", PakTest::Bytes("x"), 0));
    EXPECT_FALSE(nowhere.WriteFile(dir.File("missing/main.pak")));
    EXPECT_NE(nowhere.GetErrorText().find("missing/main.pak"), std::string::npos) << nowhere.GetErrorText();
    EXPECT_NE(nowhere.GetErrorText().find("No such file"), std::string::npos) << nowhere.GetErrorText();

    // The name of a folder is never replaced by an archive.
    std::filesystem::create_directories(dir.File("folder.pak/inside"));
    // The writer that failed above is reused here; the folder and its contents are left as they
    // were.
    EXPECT_FALSE(nowhere.WriteFile(dir.File("folder.pak")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.pak/inside")));
    EXPECT_EQ(FilesIn(dir.Path()), (std::set<std::string>{"main.pak", "folder.pak"}));
}
