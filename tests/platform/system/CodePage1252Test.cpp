/*
 * Tests conversion between code page 1252 and Unicode: a UTF-8 round trip of every non-zero byte,
 * single lookups in both directions, and the '?' given for malformed or unmappable UTF-8.
 */
#include "platform/system/CodePage1252.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(CodePage1252Test, RoundTripOfEveryByte)
{
    std::string all;
    // Bytes 1 to 255 only; each must come back unchanged after going to UTF-8 and back.
    for (int b = 1; b < 256; ++b)
        all += char(b);
    EXPECT_EQ(Utf8ToCodePage1252(CodePage1252ToUtf8(all)), all);
}

TEST(CodePage1252Test, ConversionTable)
{
    EXPECT_EQ(CodePage1252ToCodePoint(0x80), 0x20ACu);
    EXPECT_EQ(CodePage1252ToCodePoint(0x9F), 0x0178u);
    EXPECT_EQ(CodePage1252ToCodePoint(0xE9), 0xE9u);
    EXPECT_EQ(CodePointToCodePage1252(0x2122), 0x99);
    // A code point with no byte in the page gives -1.
    EXPECT_EQ(CodePointToCodePage1252(0x4E2D), -1);
    EXPECT_EQ(CodePage1252ToUtf8("\x80"), "\xE2\x82\xAC");
}

TEST(CodePage1252Test, MalformedUtf8BecomesQuestionMarks)
{
    EXPECT_EQ(Utf8ToCodePage1252("a\xFF" "b"), "a?b");
    EXPECT_EQ(Utf8ToCodePage1252("\xC3"), "?");        // cut short at the end
    EXPECT_EQ(Utf8ToCodePage1252("\xE2\x82z"), "?z");  // cut short by a plain byte
    // A complete four-byte sequence becomes a single '?', not one per byte.
    EXPECT_EQ(Utf8ToCodePage1252("\xF0\x9F\x98\x80!"), "?!");
}
