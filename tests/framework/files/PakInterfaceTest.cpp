/*
 * Tests the file layer that serves names from mounted archives first and from the disk otherwise:
 * path keys, the byte scrambling of archives, reading, seeking, searching, and how damaged
 * archives are taken. Most tests build an archive in memory and write it into a temporary folder
 * that is also the current folder. They mount it on a layer installed for that test alone, then
 * open names through the process-wide Pak functions or through the layer's own members. The
 * hand-built archives show the layout: an eight-byte header, then records of a leading byte, a
 * name length, the name, a four-byte size and eight more bytes, then the file data.
 */
#include "framework/files/PakInterface.h"

#include "framework/files/DiskFileFunctions.h"
#include "framework/files/MersenneTwister.h"
#include "framework/files/PakFormat.h"
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

using namespace Zorva;
using namespace PakTest;
using TestSupport::TempDir;

namespace {

// A temporary folder that is the current folder, with a file layer of the test's own.
class PakInterfaceTest : public ::testing::Test {
protected:
    // The members are built in declared order, so the folder exists before it becomes current and
    // the layer is installed last; teardown runs in reverse, so the old layer and the old current
    // folder come back before mDir is destroyed.
    PakInterfaceTest() : mCurrent(mDir.Path()) {}

    // Writes an archive into the folder and mounts it.
    bool Mount(const std::string& name, const FileList& files)
    {
        // The archive is written under the folder's full path but mounted by its bare name, which
        // resolves only because the fixture made that folder current.
        WriteBytes(mDir.File(name), BuildArchive(files));
        return mLayer->AddPakFile(name);
    }

    // Opens through the process-wide layer, so the name takes the same archive-then-disk lookup as
    // any other caller; a failed open gives the marker "<missing>" instead of content.
    std::string ReadFile(const std::string& name, const char* mode = "rb")
    {
        PakFileHandle* handle = PakOpen(name, mode);
        if (handle == nullptr)
            return "<missing>";
        std::string bytes = ReadAll(handle);
        PakClose(handle);
        return bytes;
    }

    TempDir mDir;
    ScopedCurrentDir mCurrent;
    ScopedPakInterface mLayer;
};

} // namespace

// Keys are upper-cased by ASCII rules, each run of separators becomes one backslash, and two dots
// after a separator remove the part before them; stepping above the top just drops the step, so
// three steps up from maps/old leave X.
TEST(PakNormalize, Table)
{
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"images/Bricks//red.png", "IMAGES\\BRICKS\\RED.PNG"},
        {"images\\/\\red.png", "IMAGES\\RED.PNG"},
        {"maps/old/../town.xml", "MAPS\\TOWN.XML"},
        {"maps/../town.xml", "TOWN.XML"},
        {"a/b/../../c", "C"},
        {"maps/old/..", "MAPS\\"},
        {"maps/old/../../../x", "X"},
        // A component that merely begins with two dots steps up too.
        {"a/..b/c", "B\\C"},
        // Two dots that do not follow a separator are copied.
        {"../x", "..\\X"},
        {"a..b", "A..B"},
        // Single dots stay, a leading dot part included.
        {"./main.xml", ".\\MAIN.XML"},
        {"a/./b", "A\\.\\B"},
        {"", ""},
        {"/x/y", "\\X\\Y"},
        {"MiXeD_ÄöÜ.Png", "MIXED_ÄöÜ.PNG"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizePakPath(c.name), c.key) << c.name;
}

TEST(PakNormalize, CurrentFolderPrefixIsRemoved)
{
    TempDir dir;
    ScopedCurrentDir current(dir.Path());
    std::string cwd = GetCurrentDir();
    std::string backslashed = cwd;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    // The current folder is cut from the front of a name whatever its case and separators, leaving
    // a key relative to it.
    EXPECT_EQ(NormalizePakPath(cwd + "/data/Main.xml"), "DATA\\MAIN.XML");
    EXPECT_EQ(NormalizePakPath(StringToUpper(cwd) + "/main.xml"), "MAIN.XML");
    EXPECT_EQ(NormalizePakPath(backslashed + "\\main.xml"), "MAIN.XML");
    // Only a whole folder name counts as the prefix.
    EXPECT_EQ(NormalizePakPath(cwd + "x/main.xml"), StringToUpper(backslashed + "X\\MAIN.XML"));
}

TEST(PakScramble, InverseAndOffsetDependent)
{
    std::vector<uint8_t> plain(1000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 7);
    // Each offset is tried as the start of the whole buffer, and the scrambled bytes must differ
    // from the plain ones at every one of them.
    for (uint64_t offset : {0ull, 3ull, 8ull, 1234567ull}) {
        std::vector<uint8_t> stored(plain.size()), back(plain.size());
        PakScrambleBytes(stored.data(), plain.data(), plain.size(), offset);
        EXPECT_NE(stored, plain);
        // Any piece de-scrambles on its own, given its offset.
        PakDescrambleBytes(back.data(), stored.data(), 13, offset);
        PakDescrambleBytes(back.data() + 13, stored.data() + 13, plain.size() - 13, offset + 13);
        EXPECT_EQ(back, plain) << offset;
    }
}

TEST_F(PakInterfaceTest, OpensWithoutRegardToCaseForReadingOnly)
{
    ASSERT_TRUE(Mount("main.pak", {{"images\\red.png", "archived"}}));
    // Each of these read-only modes, in either case, reads the archived entry whatever the case of
    // the name.
    for (const char* mode : {"rb", "r", "rt", "RB", "Rt"})
        EXPECT_EQ(ReadFile("Images/Red.PNG", mode), "archived") << mode;

    // Writing goes to the disk; the archive still hides the disk file from reading.
    std::filesystem::create_directory(mDir.File("Images"));
    // A write mode opens the disk file, so the handle carries no archive entry and Write reaches
    // the real file.
    PakFileHandle* handle = PakOpen("Images\\Red.PNG", "wb");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->entry, nullptr);
    EXPECT_EQ(mLayer->Write("on disk", 1, 7, handle), 7u);
    PakClose(handle);
    EXPECT_EQ(mDir.ReadFile("Images/Red.PNG"), "on disk");
    EXPECT_EQ(ReadFile("Images/Red.PNG"), "archived");
    // Other modes read the disk file.
    EXPECT_EQ(ReadFile("Images/Red.PNG", "r+b"), "on disk");
}

TEST_F(PakInterfaceTest, CurrentFolderPrefixFindsTheEntryButADotPartDoesNot)
{
    ASSERT_TRUE(Mount("main.pak", {{"main.xml", "<a/>"}}));
    // The current folder's path in front of the name is cut off by normalizing, giving the key
    // MAIN.XML; the dot part stays as its own component, giving .\MAIN.XML, which neither an entry
    // nor a disk file matches.
    EXPECT_EQ(ReadFile(GetCurrentDir() + "/main.xml"), "<a/>");
    EXPECT_EQ(ReadFile("./main.xml"), "<missing>");
}

TEST_F(PakInterfaceTest, MissingNamesAndBadModes)
{
    ASSERT_TRUE(Mount("main.pak", {{"a.txt", "a"}}));
    // A name neither archived nor on disk, a null mode and an empty mode all fail to open; a null
    // handle makes seek return -1.
    EXPECT_EQ(PakOpen("b.txt", "rb"), nullptr);
    EXPECT_EQ(PakOpen("a.txt", nullptr), nullptr);
    EXPECT_EQ(PakOpen("a.txt", ""), nullptr);
    // A folder is not a file.
    std::filesystem::create_directory(mDir.File("folder"));
    EXPECT_EQ(PakOpen("folder", "rb"), nullptr);
    EXPECT_EQ(PakSeek(nullptr, 0, 0), -1);
}

TEST_F(PakInterfaceTest, SeekClampsToTheFile)
{
    ASSERT_TRUE(Mount("main.pak", {{"ten.bin", "0123456789"}}));
    PakFileHandle* h = PakOpen("ten.bin", "rb");
    ASSERT_NE(h, nullptr);
    // Origins 0, 1 and 2 count from the start, the current position and the end, and the result is
    // clamped to 0..10: from 2, an offset of -5 gives -3 and lands on 0. The unknown origin 7
    // still returns 0 but leaves the position at 6, and INT32_MAX or INT32_MIN from 6 clamp
    // without wrapping.
    struct Step {
        int32_t start;
        int32_t offset;
        int origin;
        long expected;
    } steps[] = {
        {0, 100, 0, 10}, {2, -5, 1, 0}, {0, -3, 2, 7}, {0, 4, 0, 4}, {4, 3, 1, 7},
        {0, 5, 2, 10},   {6, -100, 0, 0}, {6, 1, 7, 6}, {6, INT32_MAX, 1, 10}, {6, INT32_MIN, 1, 0},
    };
    for (const Step& s : steps) {
        // Each step begins from a known position set from the start of the file.
        ASSERT_EQ(PakSeek(h, s.start, 0), 0);
        EXPECT_EQ(PakSeek(h, s.offset, s.origin), 0);
        EXPECT_EQ(PakTell(h), s.expected) << s.start << " " << s.offset << " " << s.origin;
    }
    PakSeek(h, 7, 0);
    EXPECT_EQ(ReadAll(h), "789");
    // Reading the last three bytes leaves the handle at the end, which AtEnd reports as nonzero.
    EXPECT_NE(mLayer->AtEnd(h), 0);
    PakClose(h);
}

TEST_F(PakInterfaceTest, ReadCountsWholeElements)
{
    ASSERT_TRUE(Mount("main.pak", {{"ten.bin", "0123456789"}}));
    PakFileHandle* h = PakOpen("ten.bin", "rb");
    char buffer[16] = {};
    // Three four-byte elements ask for 12 of the 10 bytes there are: all 10 are copied and the
    // position moves to 10, but only the 2 whole elements are counted.
    EXPECT_EQ(PakRead(buffer, 4, 3, h), 2u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(PakTell(h), 10);
    EXPECT_EQ(PakRead(buffer, 1, 1, h), 0u);
    PakSeek(h, 0, 0);
    // A zero element size reads nothing and leaves the position where it was.
    EXPECT_EQ(PakRead(buffer, 0, 5, h), 0u);
    EXPECT_EQ(PakTell(h), 0);
    // A count whose byte size overflows reads what there is.
    EXPECT_EQ(PakRead(buffer, 2, SIZE_MAX, h), 5u);
    PakClose(h);
}

TEST_F(PakInterfaceTest, GetCharAndGetStringSkipCarriageReturns)
{
    ASSERT_TRUE(Mount("main.pak", {{"text.txt", "a\r\nb"}, {"long.txt", "abcdef\r\n"}}));
    // GetChar drops the carriage return of a CRLF pair, so the four stored bytes give three
    // characters and then -1.
    PakFileHandle* h = PakOpen("text.txt", "rb");
    EXPECT_EQ(PakGetChar(h), 'a');
    EXPECT_EQ(PakGetChar(h), '\n');
    EXPECT_EQ(PakGetChar(h), 'b');
    EXPECT_EQ(PakGetChar(h), -1);

    PakSeek(h, 0, 0);
    char line[80];
    // GetString returns the buffer it filled, stops after a newline and keeps it, and returns null
    // once nothing is left.
    ASSERT_EQ(mLayer->GetString(line, 80, h), line);
    EXPECT_STREQ(line, "a\n");
    ASSERT_EQ(mLayer->GetString(line, 80, h), line);
    EXPECT_STREQ(line, "b");
    EXPECT_EQ(mLayer->GetString(line, 80, h), nullptr);
    PakClose(h);

    // The capacity counts the terminator.
    h = PakOpen("long.txt", "rb");
    // A capacity of 4 holds three characters and the terminator; the next call goes on from the
    // fourth byte, and the carriage return before its newline is dropped.
    ASSERT_EQ(mLayer->GetString(line, 4, h), line);
    EXPECT_STREQ(line, "abc");
    ASSERT_EQ(mLayer->GetString(line, 80, h), line);
    EXPECT_STREQ(line, "def\n");
    PakClose(h);
}

TEST_F(PakInterfaceTest, UngetCharStepsBackWithoutStoring)
{
    ASSERT_TRUE(Mount("main.pak", {{"x.txt", "xy"}}));
    PakFileHandle* h = PakOpen("x.txt", "rb");
    // At position 0 there is nothing to step back over, so Unget returns its argument and the
    // position stays 0; after a read it steps back one byte, and the next read gives the stored x,
    // not q.
    EXPECT_EQ(PakUngetChar('q', h), 'q');
    EXPECT_EQ(PakTell(h), 0);
    EXPECT_EQ(PakGetChar(h), 'x');
    EXPECT_EQ(PakUngetChar('q', h), 'q');
    EXPECT_EQ(PakGetChar(h), 'x');
    PakClose(h);
}

TEST_F(PakInterfaceTest, TheArchiveMountedLaterWins)
{
    // Keys are compared after normalizing, so the differently cased names in the two archives are
    // one key; the later archive replaces it while one.pak's other entry stays readable.
    ASSERT_TRUE(Mount("one.pak", {{"DATA\\X.XML", "first"}, {"only1.txt", "1"}}));
    ASSERT_TRUE(Mount("two.pak", {{"data\\x.xml", "second"}}));
    EXPECT_EQ(ReadFile("data/x.xml"), "second");
    EXPECT_EQ(ReadFile("only1.txt"), "1");
}

TEST_F(PakInterfaceTest, WithinOneArchiveTheLastRecordOfANameWins)
{
    // The builder refuses duplicates, so this archive is put together by hand.
    std::vector<uint8_t> plain;
    // Appends v in little-endian byte order.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            plain.push_back(uint8_t(v >> (8 * i)));
    };
    // A record as the layer reads it: a leading zero byte, a one-byte name length, the name, a
    // four-byte size and eight zero bytes.
    auto record = [&](const std::string& name, uint32_t size) {
        plain.push_back(0);
        plain.push_back(uint8_t(name.size()));
        plain.insert(plain.end(), name.begin(), name.end());
        u32(size);
        u32(0);
        u32(0);
    };
    // The header: the magic, then a version of 0.
    u32(kPakMagic);
    u32(0);
    record("a.txt", 3);
    record("A.TXT", 2);
    record("b.txt", 1);
    // The byte 0x80 in the place of a record's leading byte ends the records; the data follow in
    // record order, so old belongs to a.txt, nw to A.TXT and B to b.txt.
    plain.push_back(0x80);
    for (char c : std::string("oldnwB"))
        plain.push_back(uint8_t(c));
    std::vector<uint8_t> stored(plain.size());
    // The whole archive is scrambled from offset 0, as the reader takes it from disk.
    PakScrambleBytes(stored.data(), plain.data(), plain.size(), 0);
    WriteBytes(mDir.File("hand.pak"), std::string(stored.begin(), stored.end()));
    ASSERT_TRUE(mLayer->AddPakFile("hand.pak"));
    // A.TXT is the same key as a.txt and its record comes later, so its two bytes are read.
    EXPECT_EQ(ReadFile("a.txt"), "nw");
    EXPECT_EQ(ReadFile("b.txt"), "B");
}

TEST_F(PakInterfaceTest, RefusedArchives)
{
    std::string good = BuildArchive({{"a.txt", "a"}});
    std::string version1 = good;
    version1[4] = char(uint8_t(version1[4]) ^ 1); // the version's low byte, stored scrambled
    WriteBytes(mDir.File("v1.pak"), version1);
    EXPECT_FALSE(mLayer->AddPakFile("v1.pak"));
    EXPECT_EQ(ReadFile("a.txt"), "<missing>");

    std::string badMagic = good;
    // Flipping bits in the first stored byte breaks the magic.
    badMagic[0] = char(badMagic[0] ^ 0x55);
    WriteBytes(mDir.File("magic.pak"), badMagic);
    EXPECT_FALSE(mLayer->AddPakFile("magic.pak"));

    // Six bytes are shorter than the eight-byte header.
    WriteBytes(mDir.File("short.pak"), good.substr(0, 6));
    EXPECT_FALSE(mLayer->AddPakFile("short.pak"));
    WriteBytes(mDir.File("empty.pak"), "");
    EXPECT_FALSE(mLayer->AddPakFile("empty.pak"));
    // A missing file and a folder are refused as well, and none of the refused archives leaves an
    // entry behind.
    EXPECT_FALSE(mLayer->AddPakFile("missing.pak"));
    std::filesystem::create_directory(mDir.File("dir.pak"));
    EXPECT_FALSE(mLayer->AddPakFile("dir.pak"));
    EXPECT_EQ(ReadFile("a.txt"), "<missing>");
}

TEST_F(PakInterfaceTest, TheArchiveItselfReadsDescrambled)
{
    ASSERT_TRUE(Mount("Main.pak", {{"a.txt", "abc"}}));
    // The archive is found by its mounting name, and by the file name in another case.
    PakFileHandle* h = PakOpen("MAIN.PAK", "rb");
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->entry, nullptr);
    uint32_t magic = 0;
    // Reading through the archive's own entry gives descrambled bytes, so the first four are the
    // magic as written.
    ASSERT_EQ(PakRead(&magic, 4, 1, h), 1u);
    EXPECT_EQ(magic, kPakMagic);
    PakClose(h);
}

TEST_F(PakInterfaceTest, RecordsPastTheEndAreSkipped)
{
    std::string archive = BuildArchive({{"a.txt", "aaaa"}, {"b.txt", "bbbb"}, {"c.txt", "cccc"}});
    // Cut into the data of the last file: the first two stay readable.
    WriteBytes(mDir.File("cut.pak"), archive.substr(0, archive.size() - 2));
    // The archive still mounts; only the record whose data runs past the end of the file is left
    // out.
    ASSERT_TRUE(mLayer->AddPakFile("cut.pak"));
    EXPECT_EQ(ReadFile("a.txt"), "aaaa");
    EXPECT_EQ(ReadFile("b.txt"), "bbbb");
    EXPECT_EQ(ReadFile("c.txt"), "<missing>");
}

TEST_F(PakInterfaceTest, AHugeSizeSkipsItsRecordAndTheFollowingOnes)
{
    std::string archive = BuildArchive({{"a.txt", "aaaa"}, {"b.txt", "bbbb"}, {"c.txt", "cccc"}});
    // The size field of b.txt: header 8, record a (1 + 1 + 5 + 4 + 8 = 19), then 1 + 1 + 5.
    size_t sizeField = 8 + 19 + 7;
    std::vector<uint8_t> plain(archive.begin(), archive.end());
    // The archive is descrambled in place from offset 0 so the size field can be edited as plain
    // bytes, then scrambled again before writing.
    PakDescrambleBytes(plain.data(), plain.data(), plain.size(), 0);
    ASSERT_EQ(plain[sizeField], 4);
    // Setting the top byte of the little-endian size turns 4 into 0xF0000004, far past the end of
    // the file.
    plain[sizeField + 3] = 0xF0;
    PakScrambleBytes(plain.data(), plain.data(), plain.size(), 0);
    WriteBytes(mDir.File("huge.pak"), std::string(plain.begin(), plain.end()));
    // The archive still mounts, and a.txt, whose record comes before the damaged one, stays
    // readable.
    ASSERT_TRUE(mLayer->AddPakFile("huge.pak"));
    EXPECT_EQ(ReadFile("a.txt"), "aaaa");
    EXPECT_EQ(ReadFile("b.txt"), "<missing>");
    EXPECT_EQ(ReadFile("c.txt"), "<missing>");
}

TEST_F(PakInterfaceTest, ANameRunningOffTheFileEndsTheDirectory)
{
    // An eight-byte header the layer accepts, then one record whose name-length byte says 200
    // while only two name bytes follow.
    std::vector<uint8_t> plain = {0xC0, 0x4A, 0xC0, 0xBA, 0, 0, 0, 0, 0x00, 200, 'a', 'b'};
    PakScrambleBytes(plain.data(), plain.data(), plain.size(), 0);
    WriteBytes(mDir.File("name.pak"), std::string(plain.begin(), plain.end()));
    // The archive mounts, but with no entries.
    EXPECT_TRUE(mLayer->AddPakFile("name.pak"));
    EXPECT_EQ(ReadFile("ab"), "<missing>");
    PakFindData data;
    // With no entry and no matching disk file, the search returns null.
    PakSearch* search = mLayer->FindFirst("a*", &data);
    EXPECT_EQ(search, nullptr);
}

TEST_F(PakInterfaceTest, RandomMutationsNeverReadOutsideTheFile)
{
    FileList files = {{"a.txt", "alpha"}, {"images\\b.png", std::string(300, 'b')}, {"c", ""}, {"d\\e\\f.xml", "<x/>"}};
    std::string original = BuildArchive(files);
    MersenneTwister random(20240611);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = original;
        // Four kinds of damage: overwrite one to four bytes, cut the file to a random shorter
        // length, insert a run of one to eight equal bytes, or replace everything with one to two
        // hundred random bytes.
        int kind = int(random.Next() % 4);
        if (kind == 0) {
            for (int n = 1 + int(random.Next() % 4); n > 0; --n)
                bytes[random.Next() % bytes.size()] = char(random.Next());
        } else if (kind == 1) {
            // The new length is below the original and can be zero.
            bytes.resize(random.Next() % bytes.size());
        } else if (kind == 2) {
            bytes.insert(random.Next() % bytes.size(), std::string(1 + random.Next() % 8, char(random.Next())));
        } else {
            bytes.assign(1 + random.Next() % 200, '\0');
            for (char& c : bytes)
                c = char(random.Next());
        }
        WriteBytes(mDir.File("m.pak"), bytes);
        // A fresh layer each round, not installed as the process's layer, so each mutation is read
        // on its own; whether AddPakFile accepts the bytes is not checked.
        PakInterface layer;
        layer.AddPakFile("m.pak");
        // No expectations are made: a round passes when every open, read, seek, character read and
        // search over the damaged archive returns.
        for (const auto& [name, content] : files) {
            PakFileHandle* h = layer.Open(name, "rb");
            if (h == nullptr)
                continue;
            char buffer[512];
            while (layer.Read(buffer, 1, sizeof(buffer), h) > 0) {
            }
            // Three bytes before the end reaches past the start of entries shorter than three
            // bytes, such as the empty c.
            layer.Seek(h, -3, 2);
            while (layer.GetChar(h) >= 0) {
            }
            layer.Close(h);
        }
        PakFindData data;
        if (PakSearch* search = layer.FindFirst("*", &data)) {
            while (layer.FindNext(search, &data)) {
            }
            layer.FindClose(search);
        }
    }
}

TEST_F(PakInterfaceTest, FindListsArchiveMatchesInKeyOrderThenTheDisk)
{
    ASSERT_TRUE(Mount("main.pak", {{"images\\red.png", "r"},
                                   {"Images\\Blue.png", "bb"},
                                   {"images\\notes.txt", "n"},
                                   {"images\\sub\\green.png", "g"}}));
    mDir.WriteFile("images/zdisk.png", "disk");
    mDir.WriteFile("images/other.txt", "x");

    // Collects name:size for each match until FindNext returns false, and checks that FindClose
    // returns 1.
    auto list = [&](const std::string& pattern) {
        std::vector<std::string> names;
        PakFindData data;
        PakSearch* search = mLayer->FindFirst(pattern, &data);
        if (search == nullptr)
            return names;
        do {
            names.push_back(data.fileName + ":" + std::to_string(data.size));
        } while (mLayer->FindNext(search, &data));
        EXPECT_EQ(mLayer->FindClose(search), 1);
        return names;
    };
    // Archived matches come first in upper-cased key order, so BLUE before RED before SUB\GREEN,
    // and the star matches into the sub folder too; names keep their stored case and report the
    // entry's size. The disk file comes last, and the .txt files fail the pattern.
    EXPECT_EQ(list("images/*.png"),
              (std::vector<std::string>{"Blue.png:2", "red.png:1", "green.png:1", "zdisk.png:4"}));
    // Without a star no archived file matches.
    EXPECT_EQ(list("images/red.png"), std::vector<std::string>{});
    // A disk name is matched without regard to case and reported as it is stored on disk.
    EXPECT_EQ(list("images/zDisk.PNG"), std::vector<std::string>{"zdisk.png:4"});
    EXPECT_EQ(list("images\\*.*").size(), 4u + 2u); // every archived key below images, and the disk
    // A folder that does not exist gives an empty list.
    EXPECT_EQ(list("nothing/*.png"), std::vector<std::string>{});
}

TEST_F(PakInterfaceTest, FindReportsTimeAndFolders)
{
    ASSERT_TRUE(Mount("main.pak", {{"x\\a.txt", "abc"}}));
    std::filesystem::create_directories(mDir.File("x/folder"));
    PakFindData data;
    // The lower-case folder of the archive key is found with an upper-case pattern; the archive
    // entry comes first, then the disk folder.
    PakSearch* search = mLayer->FindFirst("X/*", &data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.fileName, "a.txt");
    EXPECT_EQ(data.time, 0x01D0000012345678ull);
    EXPECT_EQ(data.attributes, 0u);
    ASSERT_TRUE(mLayer->FindNext(search, &data));
    EXPECT_EQ(data.fileName, "folder");
    EXPECT_EQ(data.attributes & kFileAttributeDirectory, kFileAttributeDirectory);
    EXPECT_GT(data.time, 0x01D0000000000000ull); // a file time of this century
    EXPECT_FALSE(mLayer->FindNext(search, &data));
    mLayer->FindClose(search);
}

TEST_F(PakInterfaceTest, DiskNamesResolveWithoutRegardToCase)
{
    mDir.WriteFile("Data/Levels/Level001.level", "level one");
    // Each spelling mixes case, separator kind or doubled separators, and each resolves to the one
    // file on disk.
    for (const char* name : {"data\\LEVELS\\level001.LEVEL", "Data/Levels/Level001.level", "DATA//levels\\LEVEL001.level"})
        EXPECT_EQ(ReadFile(name), "level one") << name;
    // A full path is matched without regard to case below the temporary folder as well.
    EXPECT_EQ(ReadFile(mDir.Path() + "/DATA/levels/level001.level"), "level one");

    // The same without any file layer.
    {
        ScopedNoPakInterface none;
        PakFileHandle* h = PakOpen("data\\levels\\LEVEL001.LEVEL", "rb");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->entry, nullptr);
        char buffer[5] = {};
        EXPECT_EQ(PakRead(buffer, 5, 1, h), 1u);
        EXPECT_EQ(std::string(buffer, 5), "level");
        // The file is nine bytes, so three before the end is position 6, where the o of "one"
        // sits.
        EXPECT_EQ(PakSeek(h, -3, 2), 0);
        EXPECT_EQ(PakTell(h), 6);
        EXPECT_EQ(PakGetChar(h), 'o');
        // Unget steps back one byte, so the same o is read again.
        EXPECT_EQ(PakUngetChar('o', h), 'o');
        EXPECT_EQ(PakGetChar(h), 'o');
        EXPECT_EQ(PakClose(h), 0);
    }

    // A file created after a folder was listed is found too.
    EXPECT_EQ(ReadFile("data/levels/LEVEL002.level"), "<missing>");
    mDir.WriteFile("Data/Levels/Level002.level", "two");
    // The earlier failed lookup must not keep the folder's listing from showing the new file.
    EXPECT_EQ(ReadFile("data/levels/LEVEL002.level"), "two");
}

TEST_F(PakInterfaceTest, AFolderListingIsReadAgainWhenTheFolderChanges)
{
    // A folder whose time is old enough for its listing to be kept.
    mDir.WriteFile("Old/Present.txt", "p");
    // Both the access and the modification time of the folder are set to one fixed value, after
    // its file was written.
    timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, mDir.File("Old").c_str(), times, 0), 0);
    // These lookups go through the folder's listing, whatever the case of the name asked.
    EXPECT_EQ(ReadFile("old/present.TXT"), "p");
    EXPECT_EQ(ReadFile("old/later.txt"), "<missing>");
    // Adding a file changes the folder's time, so the kept listing is not trusted.
    mDir.WriteFile("Old/Later.txt", "l");
    EXPECT_EQ(ReadFile("old/later.txt"), "l");
    // A renamed entry is not found under its old name.
    std::filesystem::rename(mDir.File("Old/Present.txt"), mDir.File("Old/Gone.txt"));
    // The times are set back to the same value after the rename; the old name is still not found
    // and the new one is.
    ASSERT_EQ(utimensat(AT_FDCWD, mDir.File("Old").c_str(), times, 0), 0);
    EXPECT_EQ(ReadFile("old/present.txt"), "<missing>");
    EXPECT_EQ(ReadFile("OLD/GONE.TXT"), "p");
}

TEST_F(PakInterfaceTest, WritingModesOnlyConvertSeparators)
{
    std::filesystem::create_directory(mDir.File("Out"));
    // "out" does not exist in this case: writing does not look for other cases.
    EXPECT_EQ(PakOpen("out\\file.txt", "wb"), nullptr);
    // Backslashes become slashes, so the file lands inside Out and not as one file whose name
    // holds a backslash.
    PakFileHandle* h = PakOpen("Out\\file.txt", "wb");
    ASSERT_NE(h, nullptr);
    mLayer->Write("xyz", 1, 3, h);
    PakClose(h);
    EXPECT_EQ(mDir.ReadFile("Out/file.txt"), "xyz");
    EXPECT_FALSE(std::filesystem::exists(mDir.File("Out\\file.txt")));
}

TEST(DiskFiles, WildcardMatch)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.png", "Red.PNG", true},  {"*.png", "red.png.txt", false}, {"r?d.*", "RED.png", true},
        {"*", "", true},             {"*.*", "noext", true},          {"a*b*c", "aXXbYYc", true},
        {"a*b*c", "aXXbYY", false},  {"?", "", false},                {"exact", "EXACT", true},
    };
    // Matching ignores case, a star may match nothing, *.* also matches a name without a dot, and
    // ? needs exactly one character.
    for (const Case& c : cases)
        EXPECT_EQ(MatchWildcardNoCase(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}
