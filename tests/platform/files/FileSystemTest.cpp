/*
 * Checks the Platform file functions and MappedFile against a real temporary folder. The status
 * tests cover files, folders, links that are followed or not, dangling links, missing names and
 * open streams. The folder tests cover listing, creating and renaming folders, removing files and
 * the current folder. The MappedFile test covers mapping limits, moves and failed opens.
 * CurrentFolderGuard wraps the one test that changes the process's current folder, so later tests
 * keep their relative paths.
 */
#include "platform/files/FileSystem.h"
#include "platform/files/MappedFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

// Restores the current folder when a test changed it.
class CurrentFolderGuard {
public:
    // The folder is captured at construction and restored in the destructor.
    // std::filesystem::current_path throws if the restore fails.
    CurrentFolderGuard() : mFolder(std::filesystem::current_path()) {}
    ~CurrentFolderGuard() { std::filesystem::current_path(mFolder); }

private:
    std::filesystem::path mFolder;
};

} // namespace

TEST(FileSystem, StatusTellsFilesFoldersLinksAndMissingNames)
{
    TestSupport::TempDir temp;
    temp.WriteFile("file.txt", "12345");
    std::filesystem::create_directory(temp.File("folder"));
    // "link" points to an existing file. "dangling" points to "gone", which is never created.
    std::filesystem::create_symlink(temp.File("file.txt"), temp.File("link"));
    std::filesystem::create_symlink(temp.File("gone"), temp.File("dangling"));

    std::optional<Platform::FileStatus> file = Platform::GetFileStatus(temp.File("file.txt"));
    ASSERT_TRUE(file.has_value());
    EXPECT_TRUE(file->IsFile());
    // "12345" is 5 bytes.
    EXPECT_EQ(file->size, 5u);
    EXPECT_TRUE(file->ownerWritable);
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // modifiedSeconds counts seconds since the epoch. The file was just written, so it must lie
    // within a minute of now.
    EXPECT_LE(std::abs(file->modifiedSeconds - now), 60);

    std::optional<Platform::FileStatus> folder = Platform::GetFileStatus(temp.File("folder"));
    ASSERT_TRUE(folder.has_value());
    EXPECT_TRUE(folder->IsFolder());
    // A folder reports size 0, not the size of its directory entry.
    EXPECT_EQ(folder->size, 0u);

    // A link is followed by GetFileStatus and seen as itself by GetLinkStatus.
    std::optional<Platform::FileStatus> through = Platform::GetFileStatus(temp.File("link"));
    ASSERT_TRUE(through.has_value());
    EXPECT_TRUE(through->SameFileAs(*file));
    std::optional<Platform::FileStatus> link = Platform::GetLinkStatus(temp.File("link"));
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->kind, Platform::FileKind::Other);
    // The link's own entry is a different file from its target.
    EXPECT_FALSE(link->SameFileAs(*file));

    EXPECT_FALSE(Platform::GetFileStatus(temp.File("missing")).has_value());
    // GetFileStatus follows the link and finds nothing. PathExists still sees the link itself, so
    // it does not follow it.
    EXPECT_FALSE(Platform::GetFileStatus(temp.File("dangling")).has_value());
    EXPECT_TRUE(Platform::PathExists(temp.File("dangling")));
    EXPECT_FALSE(Platform::PathExists(temp.File("missing")));

    FILE* stream = std::fopen(temp.File("file.txt").c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::optional<Platform::FileStatus> open = Platform::GetStreamStatus(stream);
    std::fclose(stream);
    ASSERT_TRUE(open.has_value());
    // A stream's status names the same file as its path.
    EXPECT_TRUE(open->SameFileAs(*file));
}

TEST(FileSystem, FolderListingsLeaveOutDotEntriesAndKeepDanglingLinks)
{
    TestSupport::TempDir temp;
    temp.WriteFile("a.txt", "a");
    std::filesystem::create_directory(temp.File("sub"));
    std::filesystem::create_symlink(temp.File("gone"), temp.File("dangling"));

    std::vector<std::string> names;
    ASSERT_TRUE(Platform::ListFolder(temp.Path(), names));
    std::sort(names.begin(), names.end());
    // Listing order is not fixed, hence the sort. "." and ".." never appear.
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "dangling", "sub"}));

    std::vector<Platform::FolderEntry> entries;
    ASSERT_TRUE(Platform::ListFolderWithStatus(temp.Path(), entries));
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    ASSERT_EQ(entries.size(), 3u);
    // Each entry has a status, even the dangling link, because statuses here describe the entry
    // itself rather than its target.
    ASSERT_TRUE(entries[0].status && entries[1].status && entries[2].status);
    EXPECT_TRUE(entries[0].status->IsFile());
    EXPECT_EQ(entries[1].status->kind, Platform::FileKind::Other); // the link itself
    EXPECT_TRUE(entries[2].status->IsFolder());

    EXPECT_FALSE(Platform::ListFolder(temp.File("missing"), names));
    // names held three entries before; a failed listing leaves it empty instead of keeping them.
    EXPECT_TRUE(names.empty());
    // A plain file cannot be listed.
    EXPECT_FALSE(Platform::ListFolder(temp.File("a.txt"), names));
}

TEST(FileSystem, FoldersAreMadeRenamedAndFilesRemoved)
{
    TestSupport::TempDir temp;
    EXPECT_TRUE(Platform::MakeFolder(temp.File("new")));
    // MakeFolder fails on a folder that already exists and does not create missing parents.
    EXPECT_FALSE(Platform::MakeFolder(temp.File("new")));
    EXPECT_FALSE(Platform::MakeFolder(temp.File("no/such/parent")));

    temp.WriteFile("from", "from");
    temp.WriteFile("to", "to");
    // Renaming onto an existing file replaces it.
    EXPECT_TRUE(Platform::RenamePath(temp.File("from"), temp.File("to")));
    EXPECT_EQ(temp.ReadFile("to"), "from");
    EXPECT_FALSE(Platform::PathExists(temp.File("from")));
    EXPECT_FALSE(Platform::RenamePath(temp.File("from"), temp.File("again")));
    // A failed call leaves a description behind for LastErrorText.
    EXPECT_FALSE(Platform::LastErrorText().empty());

    EXPECT_TRUE(Platform::RemoveFile(temp.File("to")));
    EXPECT_FALSE(Platform::RemoveFile(temp.File("to")));
    // RemoveFile refuses a folder, and the folder stays.
    EXPECT_FALSE(Platform::RemoveFile(temp.File("new")));
    EXPECT_TRUE(Platform::GetFileStatus(temp.File("new"))->IsFolder());
}

TEST(FileSystem, TheCurrentFolderCanBeReadAndChanged)
{
    CurrentFolderGuard guard;
    TestSupport::TempDir temp;
    ASSERT_TRUE(Platform::SetCurrentFolder(temp.Path()));
    // Identity is compared, not path text, since the current folder's path may be spelled
    // differently from the temporary folder's.
    EXPECT_TRUE(Platform::GetFileStatus(Platform::CurrentFolder())->SameFileAs(*Platform::GetFileStatus(temp.Path())));
    // Relative paths now start there.
    temp.WriteFile("here.txt", "x");
    EXPECT_TRUE(Platform::PathExists("here.txt"));
    std::vector<std::string> names;
    // An empty path lists the current folder.
    EXPECT_TRUE(Platform::ListFolder("", names));
    EXPECT_EQ(names, std::vector<std::string>{"here.txt"});
    EXPECT_FALSE(Platform::SetCurrentFolder(temp.File("missing")));
}

TEST(MappedFile, MapsWholeFilesWithinTheLimit)
{
    TestSupport::TempDir temp;
    temp.WriteFile("data.bin", "archive bytes");
    temp.WriteFile("empty.bin", "");
    std::filesystem::create_directory(temp.File("folder"));

    Platform::MappedFile file;
    // The limit is inclusive: a 13-byte file maps with a maximum of 13.
    ASSERT_TRUE(file.Open(temp.File("data.bin"), 13));
    ASSERT_EQ(file.Size(), 13u);
    EXPECT_EQ(std::memcmp(file.Data(), "archive bytes", 13), 0);

    // The mapping outlives the name and moves with the object.
    std::filesystem::remove(temp.File("data.bin"));
    Platform::MappedFile moved = std::move(file);
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(moved.IsOpen());
    EXPECT_EQ(std::memcmp(moved.Data(), "archive bytes", 13), 0);

    struct Case {
        const char* what;
        std::string path;
        uint64_t maxSize;
    };
    temp.WriteFile("big.bin", "0123456789");
    // A missing file, an empty file, a folder and a file one byte over its limit are all refused.
    // data.bin is missing because it was removed above.
    const Case refused[] = {
        {"missing", temp.File("data.bin"), 100},
        {"empty", temp.File("empty.bin"), 100},
        {"folder", temp.File("folder"), 100},
        {"over the limit", temp.File("big.bin"), 9},
    };
    for (const Case& c : refused) {
        Platform::MappedFile mapping;
        EXPECT_FALSE(mapping.Open(c.path, c.maxSize)) << c.what;
        EXPECT_FALSE(mapping.IsOpen()) << c.what;
        EXPECT_EQ(mapping.Size(), 0u) << c.what;
    }
    // A failed open leaves nothing mapped, also when something was before.
    EXPECT_FALSE(moved.Open(temp.File("empty.bin"), 100));
    EXPECT_FALSE(moved.IsOpen());
}
