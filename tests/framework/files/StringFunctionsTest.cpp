/*
 * Tests the string and path helpers: number parsing, thousands grouping, formatting, the debug
 * output sink, case and trimming helpers, byte-to-UTF-16 conversion and path splitting. Each test
 * calls a helper with fixed inputs and compares the exact result. The settings that are
 * process-wide are swapped for the length of one test through ScopedSetting.
 */
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "platform/system/DebugOutput.h"
#include "tests/support/ScopedSetting.h"

#include <gtest/gtest.h>

using namespace Zorva;

TEST(StringToInt, Syntax)
{
    // Each value starts at 123, so the table also shows that a refused text sets 0 instead of
    // leaving the old value.
    struct Case { const char* text; bool ok; int value; };
    const Case cases[] = {
        {"42", true, 42}, {"-17", true, -17}, {"0xff", true, 255}, {"0X1f", true, 31},
        {"12a", false, 0}, {"", false, 0}, {"x5", false, 0}, {"-x5", true, -5},
        {"-", true, 0}, {"0x", true, 0}, {"-0x10", false, 0}, {"5x1", false, 0},
        {"4294967297", true, 1}, // 32-bit arithmetic wraps
    };
    // 4294967297 is 2^32 + 1, so wrapping to 32 bits leaves 1.
    for (const Case& c : cases) {
        int value = 123;
        EXPECT_EQ(StringToInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(StringToDouble, Syntax)
{
    struct Case { const char* text; bool ok; double value; };
    const Case cases[] = {
        {"3.25", true, 3.25}, {"-0.5", true, -0.5}, {"1.2.3", false, 0}, {"1e5", false, 0},
        {".5", true, 0.5}, {".", true, 0}, {"1.", true, 1}, {"", false, 0}, {" 1", false, 0},
    };
    // Starting from 9 shows that refused texts set 0; a leading space and an exponent are refused,
    // and a lone dot reads as 0.
    for (const Case& c : cases) {
        double value = 9;
        EXPECT_EQ(StringToDouble(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(HexStringToInt, Syntax)
{
    int value = 0;
    EXPECT_TRUE(HexStringToInt("FF", value));
    EXPECT_EQ(value, 255);
    EXPECT_FALSE(HexStringToInt("1g", value));
    // An empty text is accepted and gives 0.
    EXPECT_TRUE(HexStringToInt("", value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(HexStringToInt("DEADBEEF", value));
    // Eight hex digits fill all 32 bits, so the int holds the bit pattern and is compared as
    // unsigned.
    EXPECT_EQ(uint32_t(value), 0xDEADBEEFu);
}

TEST(FormatThousands, Groups)
{
    EXPECT_EQ(FormatThousands(0), "0");
    EXPECT_EQ(FormatThousands(999), "999");
    EXPECT_EQ(FormatThousands(1000), "1,000");
    EXPECT_EQ(FormatThousands(1234567), "1,234,567");
    EXPECT_EQ(FormatThousands(1000000), "1,000,000");
    // A negative number gives an empty string.
    EXPECT_EQ(FormatThousands(-5), "");
}

TEST(FormatString, LongerThanTheFirstBuffer)
{
    std::string big(5000, 'z');
    // The result must hold all 5000 bytes of the argument along with the format's own text.
    std::string text = FormatString("<%s|%d>", big.c_str(), 42);
    EXPECT_EQ(text, "<" + big + "|42>");
    EXPECT_EQ(FormatString("%03d-%s", 7, "x"), "007-x");
}

TEST(DebugPrintf, GoesToTheSink)
{
    std::string seen;
    {
        // Swap installs the lambda as the debug sink until the block ends; DebugPrintf hands over
        // the formatted text without adding a newline.
        auto sink = TestSupport::ScopedSetting::Swap(Platform::SetDebugSink, [&](const std::string& t) { seen += t; });
        DebugPrintf("value %d", 5);
    }
    EXPECT_EQ(seen, "value 5");
}

TEST(Strings, CaseTrimAndSearch)
{
    EXPECT_EQ(StringToUpper("abC\xe9"), "ABC\xe9"); // only ASCII letters change
    EXPECT_EQ(StringToLower("ABc"), "abc");
    EXPECT_EQ(TrimString("  ab\t"), "ab");
    EXPECT_EQ(TrimString(" \t\n"), "");
    EXPECT_EQ(FindNoCase("NVIDIA GeForce", "nvidia"), 0);
    EXPECT_EQ(FindNoCase("ATI Radeon", "geforce"), -1);
    // An empty needle is found at 0 in a non-empty text, but not at all in an empty one.
    EXPECT_EQ(FindNoCase("abc", ""), 0);
    EXPECT_EQ(FindNoCase("", ""), -1);
    EXPECT_TRUE(StringLessNoCase("apple", "BANANA"));
    // Names equal apart from case are not less than each other.
    EXPECT_FALSE(StringLessNoCase("Apple", "apple"));
}

TEST(Strings, WideConversions)
{
    // Each byte becomes one UTF-16 unit of the same value; converting back gives an empty string
    // when any unit is above 0xFF, as U+0100 shows.
    WideString w = StringToWide("a\xe9");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1], char16_t(0xE9));
    EXPECT_EQ(WideToString(w), "a\xe9");
    EXPECT_EQ(WideToString(u"a\u0100"), "");
}

TEST(Paths, NamesAndFolders)
{
    // With true only the last extension is cut, so file.tar.gz gives file.tar; either separator
    // ends the folder part.
    EXPECT_EQ(GetFileName("dir/sub\\file.tar.gz", true), "file.tar");
    EXPECT_EQ(GetFileName("dir/sub\\file.tar.gz"), "file.tar.gz");
    EXPECT_EQ(GetFileName("bare"), "bare");
    EXPECT_EQ(GetFileDir("a\\b\\e.txt"), "a\\b");
    // With true the folder part keeps its trailing separator.
    EXPECT_EQ(GetFileDir("a\\b\\e.txt", true), "a\\b\\");
    EXPECT_EQ(GetFileDir("e.txt"), "");
    EXPECT_EQ(StripDirectory("a/b\\c"), "c");
    // The flag picks a backslash or a slash; an empty path gets neither.
    EXPECT_EQ(AddTrailingSlash("data", true), "data\\");
    EXPECT_EQ(AddTrailingSlash("data", false), "data/");
    EXPECT_EQ(AddTrailingSlash(""), "");
    // Only one trailing separator is removed.
    EXPECT_EQ(RemoveTrailingSlash("a//"), "a/");
}

TEST(Paths, AppDataFolderGetsATrailingSeparator)
{
    // Keep saves the current folder and restores it through SetAppDataFolder when the test ends.
    auto folder = TestSupport::ScopedSetting::Keep(GetAppDataFolder, SetAppDataFolder);
    SetAppDataFolder("/tmp/x");
    // A folder without a trailing separator gets a backslash, even one written with slashes; an
    // empty folder stays empty.
    EXPECT_EQ(GetAppDataFolder(), "/tmp/x\\");
    SetAppDataFolder("/tmp/y/");
    EXPECT_EQ(GetAppDataFolder(), "/tmp/y/");
    SetAppDataFolder("");
    EXPECT_EQ(GetAppDataFolder(), "");
}

TEST(Paths, GetPathFromResolvesOnlyLeadingDots)
{
    struct Case { const char* relative; const char* directory; const char* expected; };
    const Case cases[] = {
        {"..\\levels\\a.txt", "D:\\game\\data", "D:\\game\\levels\\a.txt"},
        {"\\x.txt", "D:\\game\\data", "D:\\x.txt"},
        {"a\\..\\b", "D:\\game\\data", "D:\\game\\data\\a\\..\\b"},
        {".\\a.txt", "D:\\game", "D:\\game\\a.txt"},
        {"C:\\abs.txt", "D:\\game", "C:\\abs.txt"},
        {"../x/y", "/home/u/game", "/home/u/x/y"},
        {"../../x", "/a/b/c/", "/a/x"},
        {"plain.txt", "/a", "/a/plain.txt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPathFrom(c.relative, c.directory), c.expected) << c.relative << " from " << c.directory;
}
