/*
 * Runs the archive-building program on folders made in a temporary directory and reads the results
 * back through the pak file layer. A built archive must return every file byte for byte, whether
 * asked for with slashes or backslashes and in any letter case. The stored entry name uses
 * backslashes. Bad arguments, names that differ only in case and names the layer could not find
 * make the tool fail without leaving an archive. A writer test checks the same name rules
 * directly.
 */
#include "framework/files/MersenneTwister.h"
#include "framework/files/PakInterface.h"
#include "framework/files/StringFunctions.h"
#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Zorva;
using namespace PakTest;
using TestSupport::TempDir;


namespace {

// Runs the archive builder; its exit code, or -1 when it could not run.
int RunPakBuild(const std::vector<std::string>& arguments)
{
    // ZORVA_PAKBUILD supplies the program path, and the arguments follow it.
    std::vector<std::string> command = {ZORVA_PAKBUILD};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return TestSupport::RunQuietly(command);
}

// Uppercases every character at an even index, giving a mixed case the other spellings do not
// cover: "a.txt" becomes "A.TxT".
std::string OtherCase(const std::string& name)
{
    std::string out = name;
    for (size_t i = 0; i < out.size(); ++i)
        if (i % 2 == 0)
            out[i] = StringToUpper(std::string(1, out[i]))[0];
    return out;
}

} // namespace

TEST(PakBuildTool, BuildsAnArchiveThatReadsBackByteForByte)
{
    TempDir dir;
    MersenneTwister random(77);
    // Every file with empty content except empty.bin is filled below with random bytes from a
    // fixed seed. big.bin gets 300000 bytes and the rest get 1 to 5000.
    FileList files = {{"a.txt", "plain text\r\n"},
                      {"empty.bin", ""},
                      {"Images/Red.png", ""},
                      {"properties/resources.xml", "<ResourceManifest/>"},
                      {"levels/sub/level001.level", ""},
                      {"big.bin", ""}};
    for (auto& [name, content] : files) {
        if (content.empty() && name != "empty.bin") {
            content.resize(name == "big.bin" ? 300000 : 1 + random.Next() % 5000);
            for (char& c : content)
                c = char(random.Next());
        }
        dir.WriteFile("data/" + name, content);
    }

    std::string archive = dir.File("game.pak");
    ASSERT_EQ(RunPakBuild({dir.File("data"), archive}), 0);

    ScopedPakInterface layer;
    ASSERT_TRUE(layer->AddPakFile(archive));
    // The archive is the only source: the files are not beside it.
    ScopedCurrentDir current(dir.Path());
    std::filesystem::remove_all(dir.File("data"));
    for (const auto& [name, content] : files) {
        std::string backslashed = name;
        std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
        // Each file is asked for as written, with backslashes, all lower case, all upper case and
        // in mixed case. Every spelling must reach the same entry, whose stored name has
        // backslashes.
        for (const std::string& asked : {name, backslashed, StringToLower(name), StringToUpper(backslashed), OtherCase(name)}) {
            PakFileHandle* h = PakOpen(asked, "rb");
            ASSERT_NE(h, nullptr) << asked;
            ASSERT_NE(h->entry, nullptr) << asked;
            EXPECT_EQ(h->entry->name, backslashed);
            EXPECT_TRUE(ReadAll(h) == content) << asked;
            PakClose(h);
        }
    }
}

TEST(PakBuildTool, RefusesBadArgumentsAndLeavesNoArchive)
{
    TempDir dir;
    // No arguments and a missing source folder both give a nonzero exit.
    EXPECT_NE(RunPakBuild({}), 0);
    EXPECT_NE(RunPakBuild({dir.File("missing"), dir.File("x.pak")}), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.pak")));
    // Two names that differ only in case cannot both be found in an archive.
    dir.WriteFile("data/a.txt", "1");
    dir.WriteFile("data/A.TXT", "2");
    // A case clash gives exit code 1 and no archive, so only the data folder remains in the
    // directory.
    EXPECT_EQ(RunPakBuild({dir.File("data"), dir.File("x.pak")}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.pak")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1); // only data/
}

// Every name the writer takes opens through the file layer by that same name; the ones it
// refuses would be read differently (two dots after a separator step up).
TEST(PakArchiveWriter, TakesOnlyNamesTheLayerCanFind)
{
    const struct {
        std::string name;
        bool taken;
    } cases[] = {
        {"a.txt", true},
        {".hidden", true},
        {"dir/.x", true},
        {"a..b", true},
        {"dir/x..", true},
        {"dir/x.../y.txt", true},
        {"Dir\\Sub/file", true},
        {"dir/..foo", false},
        {"dir/...", false},
        {"..foo", false},
        {"...", false},
        {"..", false},
        {"dir/../x", false},
        {"./x", false},
        {"dir/./x", false},
        {"dir//x", false},
        {"dir/", false},
        {"", false},
        {std::string(256, 'a'), false},
    };
    // "all" collects every accepted name, and each entry's content is its case index. Every name
    // read back must therefore reach its own entry and not another's.
    PakArchiveWriter all;
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh writer per case checks each refusal on its own, so no earlier name affects it.
        PakArchiveWriter writer;
        EXPECT_EQ(writer.AddFile(c.name, Bytes("x"), 0), c.taken);
        if (!c.taken) {
            // A refused name adds no entry and sets exactly this error text.
            EXPECT_EQ(writer.GetErrorText(), "Invalid archive name '" + c.name + "'");
            EXPECT_EQ(writer.GetFileCount(), 0u);
        } else {
            EXPECT_TRUE(all.AddFile(c.name, Bytes(std::to_string(index)), 0)) << all.GetErrorText();
        }
        ++index;
    }
    std::vector<uint8_t> archive;
    // Build fills a byte vector in memory; it is written to disk only so the layer can mount it.
    ASSERT_TRUE(all.Build(archive));
    TempDir dir;
    WriteBytes(dir.File("names.pak"), std::string(archive.begin(), archive.end()));
    ScopedPakInterface layer;
    ASSERT_TRUE(layer->AddPakFile(dir.File("names.pak")));
    index = 0;
    for (const auto& c : cases) {
        if (c.taken) {
            PakFileHandle* h = PakOpen(c.name, "rb");
            ASSERT_NE(h, nullptr) << c.name;
            EXPECT_EQ(ReadAll(h), std::to_string(index)) << c.name;
            PakClose(h);
        }
        ++index;
    }
}

TEST(PakBuildTool, AFileNameTheLayerCannotFindStopsTheBuild)
{
    TempDir dir;
    dir.WriteFile("data/a.txt", "a");
    // A name beginning with two dots after a separator is one the writer refuses, so the tool
    // exits with 1 and writes nothing.
    dir.WriteFile("data/dir/..foo", "hidden");
    EXPECT_EQ(RunPakBuild({dir.File("data"), dir.File("x.pak")}), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.pak")));
}

TEST(PakBuildTool, AnArchiveInsideTheFolderIsNotStoredInItself)
{
    TempDir dir;
    dir.WriteFile("data/a.txt", "a");
    // On the second run self.pak already sits in the folder. Both runs must succeed, and the
    // listing below shows the archive was not packed into itself.
    ASSERT_EQ(RunPakBuild({dir.File("data"), dir.File("data/self.pak")}), 0);
    ASSERT_EQ(RunPakBuild({dir.File("data"), dir.File("data/self.pak")}), 0);
    ScopedCurrentDir current(dir.Path());
    PakInterface layer;
    ASSERT_TRUE(layer.AddPakFile(dir.File("data/self.pak")));
    PakFindData data;
    PakSearch* search = layer.FindFirst("*", &data);
    std::vector<std::string> names;
    // A null search means nothing matched, so the loop runs only while a search exists and
    // FindNext reports more.
    for (bool more = search != nullptr; more; more = layer.FindNext(search, &data))
        names.push_back(data.fileName);
    layer.FindClose(search);
    // The archive's one file, the entry of the archive itself (keyed by its full path),
    // then the disk's folder.
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "self.pak", "data"}));
}
