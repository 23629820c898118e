/*
 * Checks that ScanNesting measures element depth exactly as TinyXML builds its tree. Comments,
 * CDATA, instructions, doctypes, references, encodings and truncated UTF-8 all change what TinyXML
 * treats as a tag. For each crafted text, and for every XML file of the data set, the scan's
 * deepest level must equal TinyXML's tree depth. The scan must also report the line of the first
 * element past a limit and stop there. Both helpers first pass the text through TextForParsing, so
 * the scan and TinyXML see the same line-folded, padded bytes.
 */
#include "tests/support/XmlNesting.h"
#include "xmlinput/TinyXmlInput.h"
#include "xmlinput/XmlNestingScan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tinyxml.h>
#include <utility>
#include <vector>

using namespace XmlInput;
using TestSupport::NestedXml;

namespace {

// The deepest element of the tree TinyXML builds of the text, kept in part after an error.
int TreeDepth(const std::string& bytes)
{
    const std::vector<char> text = TextForParsing(bytes.data(), bytes.size());
    TiXmlDocument document;
    // TinyXML keeps the part of the tree read before an error, so cases that end the document
    // early still have a depth to compare.
    document.Parse(text.data(), nullptr, TIXML_DEFAULT_ENCODING);
    return TestSupport::TreeDepth(document);
}

Nesting Scan(const std::string& bytes, int limit = kMaxNesting)
{
    const std::vector<char> text = TextForParsing(bytes.data(), bytes.size());
    // The size includes the zero padding, which the scan must treat like the end of the text.
    return ScanNesting(text.data(), text.size(), limit);
}

} // namespace

// Markup that holds tags without opening elements, and text that TinyXML reads differently
// from a plain tag count: the scan finds the depth of the tree TinyXML builds.
TEST(XmlNestingScan, CountsAsTinyXmlReads)
{
    using namespace std::string_literals;
    const std::string utf8 = "<?xml version=\"1.0\"?>";
    const std::string legacy = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";
    const struct {
        const char* name;
        std::string text;
        int depth;
    } cases[] = {
        {"plain", "<a><b><c/></b></a>", 3},
        {"empty", "", 0},
        {"comment", "<a><!-- <b><c> </c> --><d/></a>", 2},
        {"comment ends at its own mark only", "<a><!-- <b> -- > <c> --><d/></a>", 2},
        {"cdata", "<a><![CDATA[<b><c>]]]><d/></a>", 2},
        {"instruction ends at its first '>'", "<a><?pi <b>?><c/></a>", 2},
        {"doctype", "<!DOCTYPE a><a><b/></a>", 2},
        {"doctype with a subset: the text after its first '>' ends the document",
         "<!DOCTYPE a [<!ELEMENT a (#PCDATA)>]><a><b/></a>", 0},
        {"attribute values with markup", "<a x=\"<b>\" y='/>' z=\"</a>\"><c/></a>", 2},
        {"unquoted value ends at '/'", "<a x=1/><b><c/></b>", 2},
        {"self-closing and siblings", "<a/><b><c/><c/></b>", 2},
        {"end tag with space", "<a><b></b ></a><c/>", 2},
        {"text outside the elements ends the document", "<a/>text<b><c/></b>", 1},
        {"a NUL ends the document", "<a/>\0<b><c/></b>"s, 1},
        {"a wrong end tag ends the document", "<a></b><c><d/></c></a>", 1},
        {"stray end tag before the root", "</x><a><b/></a>", 2},
        {"'>' inside the declaration's values", "<?xml version=\"1.0\" encoding=\"a>b\"?><a><b/></a>", 2},
        {"names of other alphabets", "<\xE9l\xE8ve><b/></\xE9l\xE8ve>", 2},
        {"a reference swallows what stands before its digits", "<a>&#<b><c>#;<d/></a>", 2},
        {"a hexadecimal one too", "<a>&#x<b>x;<c/></a>", 2},
        {"a reference with other characters is an error", "<a>&#1<b>2;<c/></a>", 1},
        {"in an attribute value", "<a v=\"&#<b \"/>#;\"><c/></a>", 2},
        {"a UTF-8 lead byte takes the '<' after it", utf8 + "<a>\xC3</a><b/>", 2},
        {"after a byte-order mark too", "\xEF\xBB\xBF<a>\xE2\x82</a><b/>", 2},
        {"and past a NUL", utf8 + "<a>\xF0\0\0x<b/></a>"s, 2},
        {"not in a single-byte encoding", legacy + "<a>\xC3</a><b/>", 1},
        {"nor without a declaration", "<a>\xC3</a><b/>", 1},
        {"an encoding named by a reference", "<?xml encoding=\"&#85;TF-8\"?><a>\xC3</a><b/>", 2},
        {"the encoding is taken from the first declaration only",
         utf8 + "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\xC3</a><b/>", 2},
        {"and only outside the elements", "<a><?xml encoding=\"UTF-8\"?></a>" + legacy + "<b>\xC3</b><c/>", 1},
    };
    // Every case is checked twice, against TinyXML and against the scan, so an expected depth that
    // TinyXML itself disagrees with is caught too.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TreeDepth(c.text), c.depth) << "TinyXML";
        const Nesting nesting = Scan(c.text);
        EXPECT_EQ(nesting.deepest, c.depth);
        // Zero means no element went past the limit.
        EXPECT_EQ(nesting.tooDeepLine, 0);
    }
}

// The limit itself is allowed; the first element below it is refused, with its line.
TEST(XmlNestingScan, RefusesTheFirstElementBelowTheLimit)
{
    const Nesting atLimit = Scan(NestedXml(kMaxNesting));
    EXPECT_EQ(atLimit.deepest, kMaxNesting);
    EXPECT_EQ(atLimit.tooDeepLine, 0);
    EXPECT_EQ(TreeDepth(NestedXml(kMaxNesting)), kMaxNesting);

    const Nesting below = Scan(NestedXml(kMaxNesting + 1));
    EXPECT_EQ(below.deepest, kMaxNesting + 1);
    // In NestedXml's text the expected line equals the depth, so the element at kMaxNesting + 1 is
    // the one reported.
    EXPECT_EQ(below.tooDeepLine, kMaxNesting + 1);

    // Deep enough to overflow TinyXML's stack: the scan stops at the limit.
    const Nesting deep = Scan(NestedXml(60000), 10);
    // With a limit of 10 the scan stops at depth 11 instead of walking all 60000 levels. TinyXML
    // is not asked for this depth.
    EXPECT_EQ(deep.deepest, 11);
    EXPECT_EQ(deep.tooDeepLine, 11);
}

// Every XML file of the data set: the scan finds the depth of TinyXML's tree, far below the
// limit.
TEST(XmlNestingScan, DataSetFilesCountAsTinyXmlReadsThem)
{
    int files = 0;
    // Walks the source data folder named by the build, recursing into every subfolder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ZORVA_DATA_SOURCE)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".xml" && extension != ".pyro"))
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes(std::istreambuf_iterator<char>(in), {});
        const int depth = TreeDepth(bytes);
        EXPECT_GT(depth, 0);
        // A sixteenth of the limit keeps a wide margin between real data and the refusal
        // threshold.
        EXPECT_LT(depth, kMaxNesting / 16);
        EXPECT_EQ(Scan(bytes).deepest, depth);
        ++files;
    }
    // Requiring more than 20 files keeps a wrong or empty data folder from passing with nothing
    // checked.
    EXPECT_GT(files, 20);
}
