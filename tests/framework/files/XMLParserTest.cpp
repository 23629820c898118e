/*
 * Tests a streaming XML reader that hands back one element at a time (start, end, text,
 * instruction or comment), each with the section path of its enclosing names. The helpers turn
 * every element into a short string and collect them until the end or the first error, so each
 * case is compared as one list. The tests cover attribute and tag forms, entity decoding,
 * character readers chosen by byte-order mark for disk and archive files, a string source read
 * ahead of an open file, the nesting limit, and random mutations that must end in elements or an
 * error with text.
 */
#include "framework/files/XMLParser.h"

#include "framework/files/MersenneTwister.h"
#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/XmlNesting.h"
#include "tests/support/TempDir.h"
#include "xmlinput/TinyXmlInput.h"

#include <gtest/gtest.h>

using namespace Zorva;
using namespace PakTest;
using TestSupport::TempDir;

namespace {

// One element as text: kind, value, section, then attributes or instruction text.
std::string Describe(const XMLElement& e)
{
    // The letters are indexed by mType, so their order follows the element type values; index 0
    // has no kind and prints "?".
    static const char* kinds[] = {"?", "S", "E", "T", "I", "C"};
    // For example, <b x="1"> inside <a> prints "S(b)@a{x=1;}"; the section is the path of
    // enclosing names joined by '/'.
    std::string out = std::string(kinds[e.mType]) + "(" + e.mValue + ")@" + e.mSection;
    if (!e.mAttributes.empty()) {
        out += "{";
        // Attributes print in mAttributeOrder, the order they appeared in, while their values are
        // looked up in the map.
        for (const std::string& name : e.mAttributeOrder)
            out += name + "=" + e.mAttributes.at(name) + ";";
        out += "}";
    }
    if (e.mType == XMLElement::TYPE_INSTRUCTION || e.mType == XMLElement::TYPE_COMMENT)
        out += "[" + e.mInstruction + "]";
    return out;
}

// Every element the reader yields, then "END" or "ERR:<text>@<line>".
std::vector<std::string> ReadAllElements(XMLParser& reader)
{
    std::vector<std::string> out;
    XMLElement element;
    // The guard of 1000 stops a reader that never ends and reports "TOO MANY" instead of hanging.
    for (int guard = 0; guard < 1000; ++guard) {
        if (!reader.NextElement(&element)) {
            if (reader.HasFailed())
                out.push_back("ERR:" + reader.GetErrorText() + "@" + std::to_string(reader.GetCurrentLineNum()));
            else
                out.push_back("END");
            return out;
        }
        out.push_back(Describe(element));
    }
    out.push_back("TOO MANY");
    return out;
}

std::vector<std::string> ReadString(const std::string& text, bool comments = false)
{
    XMLParser reader;
    // Comments are skipped unless the test asks for them.
    reader.AllowComments(comments);
    reader.SetStringSource(text);
    return ReadAllElements(reader);
}

using Elements = std::vector<std::string>;

} // namespace

TEST(XMLParser, SampleDocuments)
{
    struct Case {
        const char* text;
        Elements expected;
    } cases[] = {
        // Attributes quoted, unquoted and without a value; text white space collapsed.
        {"<a><b x=\"1\" y=2 z>t  u</b></a>",
         {"S(a)@", "S(b)@a{x=1;y=2;z=;}", "T(t u)@a/b", "E(b)@a/b", "E(a)@a", "END"}},
        {"  <a>\n\t lead and   trail \n</a>  ", {"S(a)@", "T(lead and trail)@a", "E(a)@a", "END"}},
        // The three self-closing forms, and a value ending in a slash.
        {"<img src=\"a.png\"/>", {"S(img)@{src=a.png;}", "E(img)@img", "END"}},
        {"<img src=\"a.png\" />", {"S(img)@{src=a.png;}", "E(img)@img", "END"}},
        {"<img/>", {"S(img)@", "E(img)@img", "END"}},
        {"<dir path=\"images/\"><x/>", {"S(dir)@{path=images;}", "E(dir)@dir", "S(x)@", "E(x)@x", "END"}},
        {"<a x = \"1\" y=\"2\"/>", {"S(a)@{x=1;y=2;}", "E(a)@a", "END"}},
        // A repeated attribute keeps the value given last.
        {"<a x=1 x=2></a>", {"S(a)@{x=2;}", "E(a)@a", "END"}},
        // Quotes: a quoted value holds '>' and white space; quoted text keeps both.
        {"<a x=\"1 > 2\"/>", {"S(a)@{x=1 > 2;}", "E(a)@a", "END"}},
        {"<a>say \"x  <b>  y\" now</a>", {"S(a)@", "T(say \"x  <b>  y\" now)@a", "E(a)@a", "END"}},
        // Comments: skipped; one without white space after the mark is a start tag.
        {"<!-- note --><a/>", {"S(a)@", "E(a)@a", "END"}},
        {"<!--x--><a/>", {"S(!--x--)@", "S(a)@!--x--", "E(a)@!--x--/a", "END"}},
        {"<a><!-- two\nlines -->b</a>", {"S(a)@", "T(b)@a", "E(a)@a", "END"}},
        // Processing instructions.
        {"<?xml version=\"1.0\"?><a/>", {"I(xml)@[ version=\"1.0\"]", "S(a)@", "E(a)@a", "END"}},
        {"<?target?>", {"I(target)@[]", "END"}},
        // Entities in text and attributes.
        {"<p>a &lt; b &foo; d</p>", {"S(p)@", "T(a < b & d)@p", "E(p)@p", "END"}},
        {"<p>&amp;&gt;&quot;&apos;&nbsp;&cr;&lt</p>", {"S(p)@", "T(&>\"' \n&lt)@p", "E(p)@p", "END"}},
        {"<a t=\"&lt;&amp;\"/>", {"S(a)@{t=<&;}", "E(a)@a", "END"}},
        // Errors, with the line where the reader stood.
        {"<a></b>", {"S(a)@", "ERR:End 'b' Doesn't Match Start 'a'@1"}},
        {"<a>\n<b>\n</a>", {"S(a)@", "S(b)@a", "ERR:End 'a' Doesn't Match Start 'b'@3"}},
        {"</a>", {"ERR:Unexpected End@1"}},
        {"text\n", {"ERR:Unexpected End of File@2"}},
        {"<a", {"ERR:Unexpected End of File@1"}},
        {"<a <b>", {"ERR:Unexpected '<'@1"}},
        {"a > b", {"ERR:Unexpected '>'@1"}},
        {"<a>\n\n\x01</a>", {"S(a)@", "ERR:Illegal Character@3"}},
        {"<!-- open", {"ERR:Unexpected End of File@1"}},
        // The end of the input with tags still open is a normal end.
        {"<a><b>", {"S(a)@", "S(b)@a", "END"}},
        {"", {"END"}},
    };
    // The text is streamed with each failing case, so the diff shows which input broke.
    for (const Case& c : cases)
        EXPECT_EQ(ReadString(c.text), c.expected) << c.text;
}

TEST(XMLParser, CommentsWhenAsked)
{
    // With comments allowed, a comment comes back with value "!--" and its text with the leading
    // white space dropped and the trailing space kept.
    EXPECT_EQ(ReadString("<!-- hi there --><a/>", true), (Elements{"C(!--)@[hi there ]", "S(a)@", "E(a)@a", "END"}));
}

TEST(XMLParser, EntityDecoding)
{
    // An unknown or differently cased name is replaced by a lone '&': "&LT;" becomes "&", and in
    // "a & b; c" the run " b;" is taken as a name, which leaves "a & c".
    EXPECT_EQ(DecodeXMLEntities("x &LT; y"), "x & y"); // names are case-sensitive
    EXPECT_EQ(DecodeXMLEntities("&#65;"), "&");        // no numeric references
    EXPECT_EQ(DecodeXMLEntities("a & b; c"), "a & c");
    // The wide-string variant decodes the same names and passes other characters through.
    EXPECT_EQ(DecodeXMLEntitiesW(u"&lt;\u0101&gt;"), u"<\u0101>");
}

namespace {

// Files for the character-reader cases, read from the disk and from an archive.
struct ReaderCase {
    const char* name;
    std::string bytes;
    // The reader the parser should pick for these bytes, from the byte-order mark or its absence.
    XMLParser::CharReader reader;
    Elements expected;
};

std::vector<ReaderCase> ReaderCases()
{
    // Every case that decodes to é expects it as the single byte 0xE9, whatever the file's
    // encoding.
    Elements latin = {"S(a)@", "T(\xE9)@a", "E(a)@a", "END"};
    // The wide case U+0121 keeps its low byte 0x21, '!', and the surrogate pair for U+1F641 keeps
    // 0x41, 'A'.
    return {
        {"bytes.xml", "<a>\xE9</a>", XMLParser::READER_BYTE, latin},
        {"utf8.xml", "\xEF\xBB\xBF<a>\xC3\xA9</a>", XMLParser::READER_UTF8, latin},
        {"utf16le.xml", std::string("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 18), XMLParser::READER_UTF16, latin},
        {"utf16be.xml", std::string("\xFE\xFF\0<\0a\0>\0\xE9\0<\0/\0a\0>", 18), XMLParser::READER_UTF16, latin},
        // Characters beyond one byte keep their low 8 bits.
        {"wide.xml", "\xEF\xBB\xBF<a>\xC4\xA1</a>", XMLParser::READER_UTF8, {"S(a)@", "T(!)@a", "E(a)@a", "END"}},
        // A surrogate pair is one character.
        {"pair.xml", std::string("\xFF\xFE<\0a\0>\0\x3D\xD8\x41\xDE<\0/\0a\0>\0", 20), XMLParser::READER_UTF16,
         {"S(a)@", "T(A)@a", "E(a)@a", "END"}},
        {"invalid.xml", "\xEF\xBB\xBF<a>\xC0\x80</a>", XMLParser::READER_UTF8, {"S(a)@", "ERR:Illegal Character@1"}},
        {"overlong.xml", "\xEF\xBB\xBF<a>x\xE0\x80\x80</a>", XMLParser::READER_UTF8,
         {"S(a)@", "ERR:Unexpected End of File@1"}},
        {"crlf.xml", "<a>\r\n<b/>\r\n</a>", XMLParser::READER_BYTE, {"S(a)@", "S(b)@a", "E(b)@a/b", "E(a)@a", "END"}},
    };
}

} // namespace

TEST(XMLParser, ReaderChosenByByteOrderMark)
{
    TempDir dir;
    FileList archived;
    for (const ReaderCase& c : ReaderCases()) {
        dir.WriteFile(c.name, c.bytes);
        // The archive stores each case under "x\" plus the name, while the reads below use "X/",
        // so archive lookups must accept a forward slash and different case.
        archived.push_back({std::string("x\\") + c.name, c.bytes});
    }
    WriteBytes(dir.File("x.pak"), BuildArchive(archived));
    ScopedPakInterface layer;
    ASSERT_TRUE(layer->AddPakFile(dir.File("x.pak")));

    for (const ReaderCase& c : ReaderCases()) {
        for (const std::string& path : {dir.File(c.name), std::string("X/") + c.name}) {
            XMLParser reader;
            ASSERT_TRUE(reader.OpenFile(path)) << path;
            EXPECT_EQ(reader.GetCharReader(), c.reader) << path;
            EXPECT_EQ(reader.GetFileName(), path);
            EXPECT_EQ(reader.GetCurrentLineNum(), 1);
            EXPECT_EQ(ReadAllElements(reader), c.expected) << path;
        }
    }
}

TEST(XMLParser, ForcedReaderIsKept)
{
    TempDir dir;
    dir.WriteFile("a.xml", "\xEF\xBB\xBF<a>\xC3\xA9</a>");
    XMLParser reader;
    // A forced byte reader is not replaced by the one the mark implies, so the mark's three bytes
    // become text before <a>.
    reader.ForceCharReader(XMLParser::READER_BYTE);
    ASSERT_TRUE(reader.OpenFile(dir.File("a.xml")));
    EXPECT_EQ(ReadAllElements(reader), (Elements{"T(\xEF\xBB\xBF)@", "S(a)@", "T(\xC3\xA9)@a", "E(a)@a", "END"}));
}

TEST(XMLParser, OpenFailure)
{
    ScopedNoPakInterface none;
    XMLParser reader;
    EXPECT_FALSE(reader.OpenFile("/nonexistent/none.xml"));
    EXPECT_TRUE(reader.HasFailed());
    EXPECT_EQ(reader.GetErrorText(), "Unable to open file /nonexistent/none.xml");
    EXPECT_EQ(reader.GetCurrentLineNum(), 0);
    EXPECT_EQ(reader.GetFileName(), "");
    XMLElement element;
    EXPECT_FALSE(reader.NextElement(&element));
}

TEST(XMLParser, AStringSourceComesBeforeTheOpenFile)
{
    TempDir dir;
    dir.WriteFile("rest.xml", "</a>");
    XMLParser reader;
    ASSERT_TRUE(reader.OpenFile(dir.File("rest.xml")));
    // The string is read first and the file continues it, so "<a>x" plus "</a>" forms one complete
    // element.
    reader.SetStringSource("<a>x");
    EXPECT_EQ(ReadAllElements(reader), (Elements{"S(a)@", "T(x)@a", "E(a)@a", "END"}));
}

// Each element carries the names of those around it, so the depth is bounded: the limit
// itself is read, the next element (an empty one too) is an error on its line, and a file
// of 60,000 levels ends there at once. A new source starts from depth 0 again.
TEST(XMLParser, NestingDeeperThanTheLimitIsAnError)
{
    // The limit is 256, as the expected strings show.
    const int limit = XmlInput::kMaxNesting;
    auto nested = [](int depth, const std::string& innermost) { return TestSupport::NestedXml(depth, "<e>", innermost); };
    // The start tags read, then the error and its line.
    auto read = [](XMLParser& reader) {
        // Only start tags are counted, so the count is the depth reached before any error.
        int starts = 0;
        XMLElement element;
        while (reader.NextElement(&element))
            starts += element.mType == XMLElement::TYPE_START ? 1 : 0;
        std::string result = std::to_string(starts);
        if (reader.HasFailed())
            result += " " + reader.GetErrorText() + "@" + std::to_string(reader.GetCurrentLineNum());
        return result;
    };
    const struct {
        std::string text;
        std::string result;
    } cases[] = {
        {nested(limit, ""), "256"},
        {nested(limit - 1, "<e/>"), "256"},
        {nested(limit, "<e/>"), "256 elements nested deeper than 256@257"},
        {nested(60000, ""), "256 elements nested deeper than 256@257"},
    };
    // Each case gets a fresh reader over the rewritten file.
    TempDir dir;
    for (const auto& c : cases) {
        dir.WriteFile("deep.xml", c.text);
        XMLParser reader;
        ASSERT_TRUE(reader.OpenFile(dir.File("deep.xml")));
        EXPECT_EQ(read(reader), c.result);
    }
    XMLParser strings;
    strings.SetStringSource(nested(limit + 1, ""));
    EXPECT_EQ(read(strings), "256 elements nested deeper than 256@257");
    // The depth error on the first string does not carry over: the next string source starts from
    // depth 0 and reads the full limit.
    strings.SetStringSource(nested(limit, ""));
    EXPECT_EQ(read(strings), "256");
}

TEST(XMLParser, RandomMutationsGiveElementsOrACleanError)
{
    const std::string samples[] = {
        "<?xml version=\"1.0\"?>\n<Properties>\n<String id=\"a\">x &amp; y</String>\n"
        "<StringArray id=\"l\"><String>1</String></StringArray><!-- c --><img src=\"a/\"/></Properties>",
        "<ResourceManifest><Resources id=\"General\"><Image id=\"IMAGE_X\" path=images\\x.png /></Resources>"
        "</ResourceManifest>",
    };
    TempDir dir;
    // A fixed seed makes the 3000 rounds repeat exactly from run to run.
    MersenneTwister random(99);
    for (int round = 0; round < 3000; ++round) {
        std::string text = samples[round % 2];
        // One to six mutations each replace a byte, erase 1 to 4 bytes, or insert one of 11
        // punctuation characters.
        for (int n = 1 + int(random.Next() % 6); n > 0; --n) {
            size_t at = random.Next() % text.size();
            switch (random.Next() % 3) {
            case 0: text[at] = char(random.Next()); break;
            case 1: text.erase(at, 1 + random.Next() % 4); break;
            default: text.insert(at, 1, "<>/\"=?! \n&;"[random.Next() % 11]); break;
            }
            // An emptied text becomes "<", so the next pick of a position never takes a remainder
            // of zero.
            if (text.empty())
                text = "<";
        }
        XMLParser reader;
        // One round in four goes through a file, with one of four byte-order-mark prefixes
        // (including none) chosen at random.
        if (round % 4 == 0) {
            // Through a file, with a byte-order mark now and then.
            static const char* marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
            dir.WriteFile("m.xml", std::string(marks[random.Next() % 4]) + text);
            ASSERT_TRUE(reader.OpenFile(dir.File("m.xml")));
        } else {
            reader.SetStringSource(text);
        }
        XMLElement element;
        int count = 0;
        while (reader.NextElement(&element)) {
            // A cap of 10000 elements catches a reader that keeps yielding without reaching the
            // end.
            ASSERT_LT(++count, 10000) << text;
        }
        // Ending on an error is allowed, but only with a non-empty error text.
        if (reader.HasFailed()) {
            EXPECT_FALSE(reader.GetErrorText().empty());
        }
    }
}
