/*
 * Tests the parser that fills typed property maps from a Properties XML document: how booleans,
 * integers, doubles, strings and string lists are read, the error texts with their line numbers,
 * and the behaviour on damaged input. Each test hands text to Parse. Parse loads the text into a
 * Buffer and runs one parser over a fresh set of maps. It keeps the result, the error text and the
 * maps together, so a test can check all three.
 */
#include "framework/files/PropertiesParser.h"

#include "framework/files/MersenneTwister.h"
#include "framework/files/PropertyMaps.h"

#include <gtest/gtest.h>

using namespace Zorva;

namespace {

// The outcome of one parse: success, the parser's error text and the maps it filled, which keep
// whatever was stored before a failure.
struct Parsed {
    bool ok;
    std::string error;
    PropertyMaps maps;
};

Parsed Parse(const std::string& text)
{
    Parsed result;
    Buffer buffer;
    // The parser writes into result.maps directly, so the maps hold its values even when
    // ParseBuffer fails.
    buffer.SetData(text.data(), int(text.size()));
    PropertiesParser parser(&result.maps);
    result.ok = parser.ParseBuffer(buffer);
    result.error = parser.GetErrorText();
    return result;
}

std::string One(const char* element, const std::string& text)
{
    // Builds a one-value document: One("Integer", "42") gives <Properties><Integer
    // id="v">42</Integer></Properties>, so the value lands under the key v.
    return std::string("<Properties><") + element + " id=\"v\">" + text + "</" + element + "></Properties>";
}

// Each text fails the file with the message quoting it (as the message shows it).
void ExpectInvalid(const char* element, const char* message, std::initializer_list<const char*> texts,
                   bool upperCased = false)
{
    for (const char* text : texts) {
        Parsed p = Parse(One(element, text));
        EXPECT_FALSE(p.ok) << text;
        // Boolean errors quote the text upper-cased, so that caller passes upperCased; the other
        // types quote it as given.
        std::string quoted = upperCased ? StringToUpper(text) : std::string(text);
        EXPECT_EQ(p.error, std::string(message) + ": '" + quoted + "' on Line 1");
        // The failing value is the only one in its document, so the boolean, integer and double
        // maps must all stay empty.
        EXPECT_TRUE(p.maps.boolProperties.empty() && p.maps.intProperties.empty() && p.maps.doubleProperties.empty());
    }
}

} // namespace

TEST(PropertiesParser, BooleanTexts)
{
    struct Case {
        const char* text;
        bool value;
    } cases[] = {{"1", true},  {"yes", true}, {"YES", true},  {"On", true},     {"true", true},
                 {"0", false}, {"no", false}, {"OFF", false}, {"False", false}, {" yes ", true}};
    // Texts are matched without regard to case after surrounding spaces are trimmed, as " yes "
    // shows.
    for (const Case& c : cases) {
        Parsed p = Parse(One("Boolean", c.text));
        ASSERT_TRUE(p.ok) << c.text << ": " << p.error;
        EXPECT_EQ(p.maps.boolProperties.at("v"), c.value) << c.text;
    }
    // An empty text, a single letter and near misses such as yess or 2 are refused.
    ExpectInvalid("Boolean", "Invalid Boolean Value", {"Y", "2", "yess", ""}, true);
}

TEST(PropertiesParser, IntegerTexts)
{
    struct Case {
        const char* text;
        int value;
    } cases[] = {{"0x1F", 31}, {"0X1f", 31}, {"-12", -12}, {"42", 42}, {"-x5", -5}, {"-", 0}, {"0x", 0}};
    for (const Case& c : cases) {
        Parsed p = Parse(One("Integer", c.text));
        ASSERT_TRUE(p.ok) << c.text << ": " << p.error;
        EXPECT_EQ(p.maps.intProperties.at("v"), c.value) << c.text;
    }
    // Trailing letters, an empty text and an inner space are refused.
    ExpectInvalid("Integer", "Invalid Integer Value", {"-0x1F", "12a", "", "1 2"});
}

TEST(PropertiesParser, DoubleTexts)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {{"2.5", 2.5}, {".5", 0.5}, {"-0.25", -0.25}, {"3", 3.0}, {"1.", 1.0}};
    for (const Case& c : cases) {
        Parsed p = Parse(One("Double", c.text));
        ASSERT_TRUE(p.ok) << c.text << ": " << p.error;
        EXPECT_DOUBLE_EQ(p.maps.doubleProperties.at("v"), c.value) << c.text;
    }
    ExpectInvalid("Double", "Invalid Double Value", {"1e3", "1.2.3", "", "x"});
}

TEST(PropertiesParser, StringsAndLists)
{
    // The XML declaration is skipped, a later String or StringArray with the same id replaces the
    // earlier one, a String without an id is stored under the empty key, and a second Properties
    // root in the same text is read too.
    Parsed p = Parse("<?xml version=\"1.0\"?>\n"
                     "<Properties>\n"
                     "  <String id=\"title\">Hello &amp;   welcome</String>\n"
                     "  <String id=\"title\">Second wins</String>\n"
                     "  <String id=\"empty\"></String>\n"
                     "  <String>no id</String>\n"
                     "  <String id=\"high\">\xE9t\xE9</String>\n"
                     "  <String id=\"runs\">first<!-- note -->last</String>\n"
                     "  <StringArray id=\"list\"><String>a</String><!-- c --><String>b c</String></StringArray>\n"
                     "  <StringArray id=\"list\"><String>other</String></StringArray>\n"
                     "</Properties>\n"
                     "<Properties><Integer id=\"n\">7</Integer></Properties>");
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.maps.stringProperties.at("title"), u"Second wins");
    EXPECT_EQ(p.maps.stringProperties.at("empty"), u"");
    EXPECT_EQ(p.maps.stringProperties.at(""), u"no id");
    // Each byte above 0x7F becomes the UTF-16 unit of the same value, so E9 gives é.
    EXPECT_EQ(p.maps.stringProperties.at("high"), u"\u00E9t\u00E9");
    // A comment inside a String splits its text, and only the text after the comment is kept.
    EXPECT_EQ(p.maps.stringProperties.at("runs"), u"last");
    // List items keep their inner spaces, and the comment between items is skipped.
    EXPECT_EQ(p.maps.stringListProperties.at("list"), (std::vector<std::string>{"a", "b c"}));
    EXPECT_EQ(p.maps.intProperties.at("n"), 7);
}

TEST(PropertiesParser, ErrorsCarryTheLine)
{
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"<Other/>", "Invalid Section 'Other' on Line 1"},
        {"\n\nhello<Properties/>", "Element Not Expected 'hello' on Line 3"},
        {"<Properties>\n<String id=\"a\">x<b/></String></Properties>", "Unexpected Section: 'b' on Line 2"},
        {"<Properties>\n\n<Float id=\"a\">1</Float></Properties>", "Invalid Section 'Float' on Line 3"},
        {"<Properties>stray</Properties>", "Element Not Expected 'stray' on Line 1"},
        {"<Properties><StringArray id=\"l\"><Item>1</Item></StringArray></Properties>",
         "Invalid Section 'Item' on Line 1"},
        {"<Properties><StringArray id=\"l\">loose</StringArray></Properties>",
         "Element Not Expected 'loose' on Line 1"},
        {"<Properties><String id=\"a\">x</Strin></Properties>", "End 'Strin' Doesn't Match Start 'String' on Line 1"},
        {"<Properties>\n<String id=\"a\">x", "Unexpected End of File on Line 2"},
        {"<Properties><String id=\"a\">x</String>\n", "Unexpected End of File on Line 2"},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.text);
        EXPECT_FALSE(p.ok) << c.text;
        EXPECT_EQ(p.error, c.error) << c.text;
    }
}

TEST(PropertiesParser, ValuesBeforeAnErrorStayAndOnlyTheFirstErrorCounts)
{
    // Parsing stops at the first error: a stays, c after the bad value is never stored, and the
    // <Bad/> after the root is not reported.
    Parsed p = Parse("<Properties><Integer id=\"a\">1</Integer><Integer id=\"b\">x</Integer>"
                     "<Integer id=\"c\">2</Integer></Properties><Bad/>");
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, "Invalid Integer Value: 'x' on Line 1");
    EXPECT_EQ(p.maps.intProperties.size(), 1u);
    EXPECT_EQ(p.maps.intProperties.at("a"), 1);
}

TEST(PropertiesParser, EmptyBufferIsAnEmptyFile)
{
    Parsed p = Parse("");
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.error, "");
}

TEST(PropertiesParser, RandomMutationsGiveValuesOrACleanError)
{
    const std::string sample = "<Properties>\n<String id=\"s\">text &amp; more</String>\n"
                               "<Boolean id=\"b\">yes</Boolean><Integer id=\"i\">0x10</Integer>\n"
                               "<Double id=\"d\">.5</Double><StringArray id=\"l\"><String>a</String>"
                               "<String>b</String></StringArray><!-- end -->\n</Properties>\n";
    MersenneTwister random(5);
    // Each round makes one to five random edits to the sample: replace a byte, erase one to six
    // bytes, or insert one of a few XML-significant characters. The only expectation is that a
    // failed parse comes with a non-empty error text.
    for (int round = 0; round < 3000; ++round) {
        std::string text = sample;
        for (int n = 1 + int(random.Next() % 5); n > 0 && !text.empty(); --n) {
            size_t at = random.Next() % text.size();
            switch (random.Next() % 3) {
            case 0: text[at] = char(random.Next()); break;
            case 1: text.erase(at, 1 + random.Next() % 6); break;
            default: text.insert(at, 1, "<>/\"=?! \n&;x"[random.Next() % 12]); break;
            }
        }
        Parsed p = Parse(text);
        if (!p.ok) {
            EXPECT_FALSE(p.error.empty()) << text;
        }
    }
}
