#include "tests/support/XmlNesting.h"
#include "xmlinput/TinyXmlInput.h"

#include <gtest/gtest.h>

#include <string>
#include <tinyxml.h>

using namespace XmlInput;
using TestSupport::NestedXml;


TEST(TinyXmlInput, TextFoldsLineEndsAndEndsInPadding)
{
    const std::string text = "a\r\nb\rc\n\r";
    const std::vector<char> buffer = TextForParsing(text.data(), text.size());
    std::string expected = "a\nb\nc\n\n";
    expected.append(kPadding, '\0');
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
    EXPECT_GE(kPadding, 4u); // the longest step past a UTF-8 lead byte
    EXPECT_EQ(TextForParsing(nullptr, 0), std::vector<char>(kPadding, '\0'));
}

TEST(TinyXmlInput, ParsesOrRefusesWithItsReason)
{
    TiXmlDocument document;
    std::string reason = "unchanged";
    const std::string atLimit = NestedXml(kMaxNesting);
    ASSERT_EQ(ParseDocument(document, atLimit.data(), atLimit.size(), &reason), ParseResult::Parsed);
    EXPECT_EQ(reason, "unchanged");
    EXPECT_STREQ(document.RootElement()->Value(), "e");

    // A document is refused before TinyXML reads it, deep enough or not to overflow the
    // stack; what was there before is gone.
    for (int depth : {kMaxNesting + 1, 60000}) {
        SCOPED_TRACE(depth);
        const std::string deep = "<?xml version=\"1.0\"?>\r\n" + NestedXml(depth);
        EXPECT_EQ(ParseDocument(document, deep.data(), deep.size(), &reason), ParseResult::TooDeep);
        EXPECT_EQ(reason, "elements nested deeper than 256 (row 258)");
        EXPECT_TRUE(document.Error());
        EXPECT_EQ(document.ErrorId(), TiXmlBase::TIXML_ERROR_PARSING_ELEMENT);
        EXPECT_EQ(document.ErrorRow(), 0);
        EXPECT_EQ(document.FirstChild(), nullptr);
    }

    const std::string broken = "<a>\n<b></a>";
    EXPECT_EQ(ParseDocument(document, broken.data(), broken.size(), &reason), ParseResult::ParseError);
    EXPECT_EQ(reason, document.ErrorDesc());
    EXPECT_EQ(document.ErrorRow(), 2);

    // A text cut after a UTF-8 lead byte in an attribute value: the padding holds the
    // library's step past its end.
    const std::string cut = "<?xml?><pyro c=\"1\" b=\"\xF0";
    EXPECT_EQ(ParseDocument(document, cut.data(), cut.size(), &reason), ParseResult::ParseError);
    EXPECT_EQ(ParseDocument(document, "<a/>", 4), ParseResult::Parsed);
    EXPECT_FALSE(document.Error());
}
