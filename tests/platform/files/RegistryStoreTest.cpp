/*
 * Exercises RegistryStore, which keeps typed values addressed by a backslash-separated key and a
 * value name in a single file. The store works alongside a ".lock" file, a ".tmp" file used for
 * replacement, and a ".corrupt" copy where damaged contents are kept aside. Tests write through
 * one store and read through a fresh store on the same path to prove that values reached the disk.
 * To stand in for a crash between writing and renaming, a forked child exits inside the
 * before-replace hook. FileBuilder produces files that carry a valid CRC-32, so checks on the
 * contents can be tested apart from the checksum check. LastFileState reports how the last load
 * went.
 */
#include "platform/files/RegistryStore.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <zlib.h>

using Platform::RegistryStore;
using Platform::RegistryType;
using Platform::RegistryValue;

namespace {

// Key used by most tests; backslashes separate its components.
const std::string kKey = "SOFTWARE\\Talvenor Studio\\Quenmoor";

std::vector<uint8_t> BytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Collects bare file names, so a test can compare the whole folder against an exact set and prove
// that no stray files were made.
std::set<std::string> FilesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Little-endian pieces of a hand-made settings file.
struct FileBuilder {
    // Every built file starts with the same eight-byte tag, which a store accepts, as the good
    // case further down shows.
    std::string bytes = "ZRVSTORE";
    FileBuilder& U8(uint8_t v)
    {
        bytes += char(v);
        return *this;
    }
    // Writes the least significant byte first: 1 becomes 01 00 00 00, and 0xFFFFFFF0 becomes F0 FF
    // FF FF.
    FileBuilder& U32(uint32_t v)
    {
        for (int s = 0; s < 32; s += 8)
            bytes += char(uint8_t(v >> s));
        return *this;
    }
    // A 32-bit length followed by the raw bytes, with no terminator; "K" becomes 01 00 00 00 'K'.
    FileBuilder& Sized(const std::string& s)
    {
        U32(uint32_t(s.size()));
        bytes += s;
        return *this;
    }
    // The CRC-32 covers every byte so far, the tag included, and is appended as the last four
    // bytes. It is added to a copy, so the builder itself can still be extended.
    std::string WithCrc() const
    {
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size()));
        FileBuilder done = *this;
        done.U32(uint32_t(crc));
        return done.bytes;
    }
};

class RegistryStoreTest : public ::testing::Test {
protected:
    // Each test gets its own TempDir, and the settings file is registry.dat inside it.
    std::string Path() const { return temp.File("registry.dat"); }
    TestSupport::TempDir temp;
};

} // namespace

TEST_F(RegistryStoreTest, ValuesOfEveryTypeSurviveARestart)
{
    struct Case {
        std::string name;
        RegistryType type;
        std::vector<uint8_t> data;
    };
    // Exactly kMaxValueSize bytes, the largest size accepted; one byte more is refused in
    // WritesBreakingTheLimitsChangeNothing.
    std::string big(RegistryStore::kMaxValueSize, 'b');
    // Integers are four little-endian bytes (85,0,0,0 is 85). The string data carries its
    // terminating NUL. Empty data and an empty value name are both valid.
    const Case cases[] = {
        {"MusicVolume", RegistryType::Integer, {85, 0, 0, 0}},
        {"PreferredX", RegistryType::Integer, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"Test3D\\FailureReason", RegistryType::String, BytesOf(std::string("No DirectDrawCreateEx\0", 22))},
        {"Empty", RegistryType::String, {}},
        {"DisplayGUID", RegistryType::Binary, {0, 1, 2, 0, 0xFF, 0x80, 0, 7, 8, 9, 10, 11, 12, 13, 14, 0}},
        {"NoBytes", RegistryType::Binary, {}},
        {"Big", RegistryType::Binary, BytesOf(big)},
        {"", RegistryType::String, BytesOf(std::string("default value\0", 14))},
    };
    {
        // The inner scope destroys this store before the reopen, so the values can only come back
        // from the file.
        RegistryStore store(Path());
        for (const Case& c : cases)
            ASSERT_TRUE(store.Write(kKey, c.name, c.type, c.data.data(), c.data.size())) << c.name;
    }
    RegistryStore reopened(Path());
    for (const Case& c : cases) {
        std::optional<RegistryValue> value = reopened.Read(kKey, c.name);
        ASSERT_TRUE(value.has_value()) << c.name;
        EXPECT_EQ(value->type, c.type) << c.name;
        EXPECT_EQ(value->data, c.data) << c.name;
    }
    EXPECT_EQ(reopened.LastFileState(), RegistryStore::FileState::Good);
    // The four 0xFF bytes read back as an unsigned 0xFFFFFFFF, not as -1.
    EXPECT_EQ(reopened.ReadInteger(kKey, "PreferredX"), 0xFFFFFFFFu);
    // ReadString drops the trailing NUL that is stored in the data.
    EXPECT_EQ(reopened.ReadString(kKey, "Test3D\\FailureReason"), "No DirectDrawCreateEx");
}

TEST_F(RegistryStoreTest, AValueOfAnotherTypeReadsAsAbsent)
{
    RegistryStore store(Path());
    ASSERT_TRUE(store.WriteString(kKey, "MusicVolume", "85"));
    ASSERT_TRUE(store.WriteInteger(kKey, "Language", 3));
    const uint8_t four[4] = {1, 2, 3, 4};
    ASSERT_TRUE(store.Write(kKey, "Blob", RegistryType::Binary, four, sizeof(four)));

    // Typed reads do not convert: a value of another type reads as absent, while Read would still
    // return it.
    EXPECT_FALSE(store.ReadInteger(kKey, "MusicVolume").has_value());
    EXPECT_FALSE(store.ReadString(kKey, "Language").has_value());
    EXPECT_FALSE(store.ReadInteger(kKey, "Blob").has_value());
    EXPECT_FALSE(store.ReadString(kKey, "Blob").has_value());
    EXPECT_EQ(store.ReadString(kKey, "MusicVolume"), "85");
    EXPECT_EQ(store.ReadInteger(kKey, "Language"), 3u);

    // A write of another type replaces the value.
    ASSERT_TRUE(store.WriteInteger(kKey, "MusicVolume", 85));
    EXPECT_EQ(store.ReadInteger(kKey, "MusicVolume"), 85u);
    EXPECT_FALSE(store.ReadString(kKey, "MusicVolume").has_value());
}

TEST_F(RegistryStoreTest, KeysAndNamesMatchWithoutLetterCaseAndEmptyComponents)
{
    RegistryStore store(Path());
    // Key components and value names match regardless of case, and leading, trailing or doubled
    // backslashes are ignored.
    ASSERT_TRUE(store.WriteInteger("SOFTWARE\\Talvenor Studio\\Quenmoor\\Test3D", "Version", 2));
    EXPECT_EQ(store.ReadInteger("software\\talvenor studio\\QUENMOOR\\test3d", "VERSION"), 2u);
    EXPECT_EQ(store.ReadInteger("\\SOFTWARE\\\\Talvenor Studio\\Quenmoor\\Test3D\\", "Version"), 2u);
    // Sub-keys are separate places.
    EXPECT_FALSE(store.ReadInteger("SOFTWARE\\Talvenor Studio\\Quenmoor", "Version").has_value());
    EXPECT_FALSE(store.ReadInteger("SOFTWARE\\Talvenor Studio\\Quenmoor\\Test3D\\More", "Version").has_value());
    // A '/' is part of a key name, not a separator.
    ASSERT_TRUE(store.WriteInteger("SOFTWARE\\Talvenor Studio/Quenmoor", "Version", 5));
    EXPECT_EQ(store.ReadInteger("SOFTWARE\\Talvenor Studio/Quenmoor", "Version"), 5u);
    EXPECT_EQ(store.ReadInteger("SOFTWARE\\Talvenor Studio\\Quenmoor\\Test3D", "Version"), 2u);
}

TEST_F(RegistryStoreTest, DeletingAValueKeepsTheOthers)
{
    RegistryStore store(Path());
    ASSERT_TRUE(store.WriteInteger(kKey, "A", 1));
    ASSERT_TRUE(store.WriteInteger(kKey, "B", 2));
    // Names match regardless of case. The second delete fails because the value is gone, and an
    // unknown key also gives false.
    EXPECT_TRUE(store.Delete(kKey, "a"));
    EXPECT_FALSE(store.Delete(kKey, "A"));
    EXPECT_FALSE(store.Delete("Elsewhere", "B"));
    // The reopened store proves that the delete was written to disk and that B survived it.
    RegistryStore reopened(Path());
    EXPECT_FALSE(reopened.ReadInteger(kKey, "A").has_value());
    EXPECT_EQ(reopened.ReadInteger(kKey, "B"), 2u);
}

TEST_F(RegistryStoreTest, NoFileReadsAsEmptyAndTheFolderIsMadeOnTheFirstWrite)
{
    // The folders in this path do not exist yet; a read creates nothing and reports Missing.
    RegistryStore store(temp.File("config/Quenmoor/registry.dat"));
    EXPECT_FALSE(store.ReadInteger(kKey, "A").has_value());
    EXPECT_EQ(store.LastFileState(), RegistryStore::FileState::Missing);
    EXPECT_FALSE(std::filesystem::exists(temp.File("config")));
    // The first write creates both missing folder levels before the file.
    ASSERT_TRUE(store.WriteInteger(kKey, "A", 7));
    EXPECT_EQ(store.ReadInteger(kKey, "A"), 7u);
}

TEST_F(RegistryStoreTest, WritesBreakingTheLimitsChangeNothing)
{
    RegistryStore store(Path());
    ASSERT_TRUE(store.WriteInteger(kKey, "Keep", 1));
    const uint8_t three[3] = {1, 2, 3};
    std::vector<uint8_t> tooBig(RegistryStore::kMaxValueSize + 1);
    // Refused in turn: an integer of three bytes, a value, name and key each one unit over its
    // limit, and an unknown type 9. Keep still reading 1 shows that the refusals changed nothing.
    EXPECT_FALSE(store.Write(kKey, "Short", RegistryType::Integer, three, sizeof(three)));
    EXPECT_FALSE(store.Write(kKey, "Big", RegistryType::Binary, tooBig.data(), tooBig.size()));
    EXPECT_FALSE(store.Write(kKey, std::string(RegistryStore::kMaxNameSize + 1, 'n'), RegistryType::Binary, three, 3));
    EXPECT_FALSE(store.Write(std::string(RegistryStore::kMaxKeySize + 1, 'k'), "Name", RegistryType::Binary, three, 3));
    EXPECT_FALSE(store.Write(kKey, "Odd", RegistryType(9), three, sizeof(three)));
    EXPECT_FALSE(store.Read(kKey, "Short").has_value());
    EXPECT_FALSE(store.Read(kKey, "Big").has_value());
    EXPECT_EQ(store.ReadInteger(kKey, "Keep"), 1u);
}

TEST_F(RegistryStoreTest, NamesNeverBecomePaths)
{
    RegistryStore store(Path());
    // Keys and names that look like paths or hold a NUL; all 16 pairs must be stored as separate
    // values.
    const std::string keys[] = {"..\\..\\..\\etc", "../../escape", std::string("a\0b", 3), "/tmp/x"};
    const std::string names[] = {"..", "../../../passwd", std::string("nul\0name", 8), "sub/dir/file"};
    for (const std::string& key : keys)
        for (const std::string& name : names)
            ASSERT_TRUE(store.WriteString(key, name, key + "|" + name));
    for (const std::string& key : keys)
        for (const std::string& name : names) {
            std::optional<RegistryValue> value = store.Read(key, name);
            ASSERT_TRUE(value.has_value());
            std::string expected = key + "|" + name;
            // WriteString stores a trailing NUL, so the expected bytes get one too.
            expected += '\0';
            EXPECT_EQ(value->data, BytesOf(expected));
        }
    // A NUL ends neither a key nor a name: "a" is a different key from "a\0b".
    EXPECT_FALSE(store.Read("a", "..").has_value());
    // After 16 writes the folder holds only the settings file and its lock, so no key or name
    // became a file or folder.
    EXPECT_EQ(FilesIn(temp.Path()), (std::set<std::string>{"registry.dat", "registry.dat.lock"}));
}

TEST_F(RegistryStoreTest, ACrashBetweenWriteAndRenameLeavesTheOldFileReadable)
{
    {
        RegistryStore store(Path());
        ASSERT_TRUE(store.WriteInteger(kKey, "MusicVolume", 85));
        ASSERT_TRUE(store.WriteString(kKey, "Name", "old"));
    }
    // The child's hook exits with 0 just before the replacement. A status of 1 would mean the
    // write ended without reaching the hook.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RegistryStore store(Path());
        store.SetBeforeReplaceHook([] { ::_exit(0); });
        store.WriteInteger(kKey, "MusicVolume", 10);
        ::_exit(1); // the hook did not run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // The complete new file was left beside the old one, which still reads whole.
    EXPECT_TRUE(std::filesystem::exists(Path() + ".tmp"));
    // The fresh store loads the old file, with both old values and a Good state.
    RegistryStore store(Path());
    EXPECT_EQ(store.ReadInteger(kKey, "MusicVolume"), 85u);
    EXPECT_EQ(store.ReadString(kKey, "Name"), "old");
    EXPECT_EQ(store.LastFileState(), RegistryStore::FileState::Good);

    // The next write goes through and takes the place of the left-over file.
    ASSERT_TRUE(store.WriteInteger(kKey, "MusicVolume", 20));
    EXPECT_EQ(store.ReadInteger(kKey, "MusicVolume"), 20u);
    EXPECT_EQ(store.ReadString(kKey, "Name"), "old");
    // A successful write leaves no ".tmp" file behind.
    EXPECT_FALSE(std::filesystem::exists(Path() + ".tmp"));
}

TEST_F(RegistryStoreTest, AHalfWrittenTemporaryFileIsIgnored)
{
    RegistryStore store(Path());
    ASSERT_TRUE(store.WriteInteger(kKey, "A", 1));
    std::string good = temp.ReadFile("registry.dat");
    // A half-length copy sits in ".tmp"; reads ignore it, and the next write replaces it.
    temp.WriteFile("registry.dat.tmp", good.substr(0, good.size() / 2));
    EXPECT_EQ(store.ReadInteger(kKey, "A"), 1u);
    ASSERT_TRUE(store.WriteInteger(kKey, "B", 2));
    RegistryStore reopened(Path());
    EXPECT_EQ(reopened.ReadInteger(kKey, "A"), 1u);
    EXPECT_EQ(reopened.ReadInteger(kKey, "B"), 2u);
}

TEST_F(RegistryStoreTest, AnUnchangedValueDoesNotRewriteTheFile)
{
    RegistryStore store(Path());
    ASSERT_TRUE(store.WriteInteger(kKey, "A", 1));
    struct stat before, after;
    ASSERT_EQ(::stat(Path().c_str(), &before), 0);
    ASSERT_TRUE(store.WriteInteger(kKey, "A", 1));
    ASSERT_EQ(::stat(Path().c_str(), &after), 0);
    // The replacement takes a new inode. An unchanged inode after writing the same value shows the
    // file was not rewritten, and a changed one after writing 2 shows it was.
    EXPECT_EQ(before.st_ino, after.st_ino);
    ASSERT_TRUE(store.WriteInteger(kKey, "A", 2));
    ASSERT_EQ(::stat(Path().c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
}

// Every damaged form of a good file reads as empty and is kept aside by the next write.
TEST_F(RegistryStoreTest, DamagedFilesReadAsEmptyAndAreKeptAside)
{
    std::string good;
    {
        RegistryStore store(Path());
        ASSERT_TRUE(store.WriteInteger(kKey, "MusicVolume", 85));
        ASSERT_TRUE(store.WriteString(kKey, "Test3D\\Warning", "Low video memory."));
        good = temp.ReadFile("registry.dat");
    }
    // Built here: an empty file, plain text, every proper prefix, every byte XORed with 0x01, 0x80
    // and 0xFF, and the good file plus one extra byte. For a 100-byte file that makes 2 + 100 +
    // 300 + 1 = 403 cases.
    std::vector<std::string> damaged = {"", "not a settings file at all"};
    for (size_t length = 0; length < good.size(); ++length)
        damaged.push_back(good.substr(0, length));
    for (size_t i = 0; i < good.size(); ++i)
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::string bad = good;
            bad[i] = char(bad[i] ^ flip);
            damaged.push_back(bad);
        }
    damaged.push_back(good + "x");

    for (const std::string& bad : damaged) {
        temp.WriteFile("registry.dat", bad);
        RegistryStore store(Path());
        EXPECT_FALSE(store.ReadInteger(kKey, "MusicVolume").has_value());
        // ASSERT stops at the first case that is not reported as Corrupt.
        ASSERT_EQ(store.LastFileState(), RegistryStore::FileState::Corrupt);
    }

    // The last three bytes are cut off. The next write keeps these exact bytes in ".corrupt", and
    // the new file holds only the new value.
    std::string bad = good.substr(0, good.size() - 3);
    temp.WriteFile("registry.dat", bad);
    RegistryStore store(Path());
    ASSERT_TRUE(store.WriteInteger(kKey, "SfxVolume", 50));
    EXPECT_EQ(temp.ReadFile("registry.dat.corrupt"), bad);
    EXPECT_EQ(store.ReadInteger(kKey, "SfxVolume"), 50u);
    EXPECT_FALSE(store.ReadInteger(kKey, "MusicVolume").has_value());
    EXPECT_EQ(store.LastFileState(), RegistryStore::FileState::Good);
}

// Files with a correct checksum whose contents still lie about their sizes or kinds.
TEST_F(RegistryStoreTest, WellSealedFilesWithBadContentsAreCorrupt)
{
    // The fields in order: version 1, a count of 1, then one record with its type byte, key, name
    // and data, each sized.
    auto one = [](uint8_t type, const std::string& key, const std::string& name, const std::string& data) {
        FileBuilder b;
        b.U32(1).U32(1).U8(type).Sized(key).Sized(name).Sized(data);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Every case carries a correct CRC, so any refusal must come from reading the contents.
    const Case cases[] = {
        {"wrong version", FileBuilder().U32(2).U32(0).WithCrc()},
        {"count beyond the data", FileBuilder().U32(1).U32(0xFFFFFFFFu).WithCrc()},
        {"unknown type", one(9, "K", "N", "data").WithCrc()},
        {"integer of three bytes", one(1, "K", "N", "abc").WithCrc()},
        {"key size beyond the data", FileBuilder().U32(1).U32(1).U8(3).U32(0xFFFFFFF0u).WithCrc()},
        {"value beyond the limit",
         FileBuilder().U32(1).U32(1).U8(3).Sized("K").Sized("N").U32(RegistryStore::kMaxValueSize + 1).WithCrc()},
        {"bytes after the last value", FileBuilder(one(3, "K", "N", "x")).U8(0).WithCrc()},
    };
    // The same value twice, its names differing only in letter case.
    std::string twice = FileBuilder().U32(1).U32(2).U8(3).Sized("K").Sized("N").Sized("x").U8(3).Sized("k").Sized("n")
                            .Sized("y").WithCrc();
    // Two records whose key and name differ only in case count as the same value stored twice.
    std::vector<std::string> all = {twice};
    for (const Case& c : cases)
        all.push_back(c.bytes);
    // The good form of the same builder reads, so the failures above come from the contents.
    temp.WriteFile("registry.dat", one(3, "K", "N", "x").WithCrc());
    RegistryStore good(Path());
    ASSERT_TRUE(good.Read("K", "N").has_value());

    for (size_t i = 0; i < all.size(); ++i) {
        temp.WriteFile("registry.dat", all[i]);
        RegistryStore store(Path());
        EXPECT_FALSE(store.Read("K", "N").has_value()) << i;
        EXPECT_EQ(store.LastFileState(), RegistryStore::FileState::Corrupt) << i;
    }
}

TEST_F(RegistryStoreTest, AnUnreadableSettingsFileIsNeverReplaced)
{
    // A folder at the settings path makes the file Unreadable. The write fails, and the folder is
    // neither replaced nor moved to ".corrupt".
    std::filesystem::create_directory(Path());
    RegistryStore store(Path());
    EXPECT_FALSE(store.WriteInteger(kKey, "A", 1));
    EXPECT_EQ(store.LastFileState(), RegistryStore::FileState::Unreadable);
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
    EXPECT_FALSE(std::filesystem::exists(Path() + ".corrupt"));
}

TEST_F(RegistryStoreTest, ARelativePathHoldsNothing)
{
    // Every relative path, the empty one included, holds nothing, and no lock file or folder
    // appears in the current directory.
    for (const char* path : {"", "registry.dat", "config/registry.dat"}) {
        RegistryStore store(path);
        EXPECT_FALSE(store.WriteInteger(kKey, "A", 1)) << path;
        EXPECT_FALSE(store.ReadInteger(kKey, "A").has_value()) << path;
        EXPECT_EQ(store.LastFileState(), RegistryStore::FileState::Unreadable) << path;
    }
    EXPECT_FALSE(std::filesystem::exists("registry.dat.lock"));
    EXPECT_FALSE(std::filesystem::exists("config"));
}

TEST_F(RegistryStoreTest, WritersOnTwoStoresOfOneFileLoseNothing)
{
    constexpr int kRounds = 10;
    // Two stores on one file write from two threads. All 20 values must be in the file afterwards,
    // so neither store's write may drop values the other wrote in between.
    auto writer = [this](const std::string& prefix) {
        RegistryStore store(Path());
        for (int i = 0; i < kRounds; ++i)
            EXPECT_TRUE(store.WriteInteger(kKey, prefix + std::to_string(i), uint32_t(i)));
    };
    std::thread first(writer, "first");
    std::thread second(writer, "second");
    first.join();
    second.join();
    RegistryStore store(Path());
    for (int i = 0; i < kRounds; ++i) {
        EXPECT_EQ(store.ReadInteger(kKey, "first" + std::to_string(i)), uint32_t(i));
        EXPECT_EQ(store.ReadInteger(kKey, "second" + std::to_string(i)), uint32_t(i));
    }
}

// A write over a damaged file: the damaged file keeps its bytes under a second name before
// the new file takes its place, so a crash at that point still leaves a whole settings file.
TEST_F(RegistryStoreTest, ADamagedFileIsKeptAsideWithoutLeavingNoSettingsFile)
{
    const std::string damaged = "ZRVSTORE but cut short";
    temp.WriteFile("registry.dat", damaged);
    // The child exits just before replacing the file, after the damaged bytes have been copied to
    // ".corrupt".
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RegistryStore store(Path());
        store.SetBeforeReplaceHook([] { ::_exit(0); });
        store.WriteInteger(kKey, "MusicVolume", 10);
        ::_exit(1); // the hook did not run
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    // Crashed just before the replacement: the settings file is still there, whole.
    EXPECT_EQ(temp.ReadFile("registry.dat"), damaged);
    EXPECT_EQ(temp.ReadFile("registry.dat.corrupt"), damaged);

    RegistryStore store(Path());
    // A full write over the same damaged file succeeds and leaves exactly three files, with
    // ".corrupt" unchanged.
    ASSERT_TRUE(store.WriteInteger(kKey, "MusicVolume", 20));
    EXPECT_EQ(store.ReadInteger(kKey, "MusicVolume"), 20u);
    EXPECT_EQ(store.LastFileState(), RegistryStore::FileState::Good);
    EXPECT_EQ(temp.ReadFile("registry.dat.corrupt"), damaged);
    EXPECT_EQ(FilesIn(temp.Path()),
              (std::set<std::string>{"registry.dat", "registry.dat.corrupt", "registry.dat.lock"}));

    // A later damaged file takes the place of the one kept before.
    temp.WriteFile("registry.dat", "garbage");
    // The newly damaged file overwrites the copy kept earlier.
    ASSERT_TRUE(store.WriteInteger(kKey, "MusicVolume", 30));
    EXPECT_EQ(temp.ReadFile("registry.dat.corrupt"), "garbage");
    EXPECT_EQ(store.ReadInteger(kKey, "MusicVolume"), 30u);
}

TEST_F(RegistryStoreTest, ADamagedFileThatCannotBeKeptAsideIsNotReplaced)
{
    // Something that is no file holds the name the damaged file would be kept under.
    std::filesystem::create_directories(Path() + ".corrupt/inside");
    temp.WriteFile("registry.dat", "garbage");
    RegistryStore store(Path());
    EXPECT_FALSE(store.WriteInteger(kKey, "MusicVolume", 10));
    EXPECT_EQ(temp.ReadFile("registry.dat"), "garbage");
    EXPECT_EQ(FilesIn(temp.Path()),
              (std::set<std::string>{"registry.dat", "registry.dat.corrupt", "registry.dat.lock"}));
}
