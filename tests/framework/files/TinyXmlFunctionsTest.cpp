#include "framework/files/TinyXmlFunctions.h"

#include "platform/system/DebugOutput.h"
#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/XmlNesting.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"
#include "xmlinput/TinyXmlInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace Zorva;
using namespace PakTest;
using TestSupport::TempDir;

TEST(TinyXmlFunctions, LoadsThroughTheArchiveWithLineEndsFolded)
{
    TempDir dir;
    WriteBytes(dir.File("x.pak"),
               BuildArchive({{"properties\\town.xml", "<town>\r\n<!--a\r\nb\rc\n-->\r\n<house x=\"1.5\"/></town>"}}));
    ScopedPakInterface layer;
    ASSERT_TRUE(layer->AddPakFile(dir.File("x.pak")));

    TiXmlDocument document;
    ASSERT_TRUE(LoadXmlDocument(document, "Properties/Town.xml")) << document.ErrorDesc();
    EXPECT_STREQ(document.Value(), "Properties/Town.xml");
    const TiXmlElement* root = document.RootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "town");
    const TiXmlNode* comment = root->FirstChild();
    ASSERT_NE(comment, nullptr);
    EXPECT_STREQ(comment->Value(), "a\nb\nc\n");
    float x = 0;
    EXPECT_STREQ(FloatAttribute(root->FirstChildElement("house"), "x", &x), "1.5");
    EXPECT_EQ(x, 1.5f);
}

TEST(TinyXmlFunctions, Failures)
{
    TempDir dir;
    dir.WriteFile("empty.xml", "");
    dir.WriteFile("broken.xml", "<a>\n<b></a>");
    ScopedNoPakInterface none;

    TiXmlDocument missing;
    EXPECT_FALSE(LoadXmlDocument(missing, dir.File("none.xml")));
    EXPECT_EQ(missing.ErrorId(), TiXmlBase::TIXML_ERROR_OPENING_FILE);
    EXPECT_STREQ(missing.ErrorDesc(), "Failed to open file");
    EXPECT_EQ(missing.Value(), dir.File("none.xml"));

    TiXmlDocument empty;
    EXPECT_FALSE(LoadXmlDocument(empty, dir.File("empty.xml")));
    EXPECT_STREQ(empty.ErrorDesc(), "Error document empty.");

    TiXmlDocument broken;
    EXPECT_FALSE(LoadXmlDocument(broken, dir.File("broken.xml")));
    EXPECT_TRUE(broken.Error());

    TiXmlDocument noHandle;
    EXPECT_FALSE(LoadXmlDocumentFromHandle(noHandle, nullptr));
    EXPECT_STREQ(noHandle.ErrorDesc(), "Failed to open file");
}

// Texts that end inside a multi-byte character after a declaration (which switches the
// library to UTF-8): the library steps past the end of what it was given. Each parse
// buffer is placed right before an inaccessible page, so a step past the padding faults
// (the library itself is not instrumented by the sanitizers).
TEST(TinyXmlFunctions, TextEndingInsideAMultiByteCharacterStaysInsideThePadding)
{
    const std::string declaration = "<?xml version=\"1.0\"?>";
    const struct {
        std::string text;
        bool error;
    } cases[] = {
        {declaration + "<a>x\xF0", true},
        {declaration + "<a>\xE2\x82", true},
        {declaration + "\r\n<a>\r\xF4", true},
        {declaration + "<a b=\"\xF0", true},
        {declaration + "<a>x</a>\xE2", false},
        {declaration + "<!--\xF0", false},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>&amp;\xF0", true},
        {"\xEF\xBB\xBF<a>\xF0", true},
        {"<a>\xF0", true},
    };
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    void* mapped = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* memory = static_cast<char*>(mapped);
    ASSERT_EQ(::mprotect(memory + page, page, PROT_NONE), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<char> buffer = XmlInput::TextForParsing(c.text.data(), c.text.size());
        ASSERT_LE(buffer.size(), page);
        char* start = memory + page - buffer.size();
        std::copy(buffer.begin(), buffer.end(), start);
        TiXmlDocument document;
        document.Parse(start, nullptr, TIXML_DEFAULT_ENCODING);
        EXPECT_EQ(document.Error(), c.error);

        // The loader hands the library the same buffer.
        TempDir dir;
        dir.WriteFile("cut.xml", c.text);
        ScopedNoPakInterface none;
        TiXmlDocument loaded;
        EXPECT_EQ(LoadXmlDocument(loaded, dir.File("cut.xml")), !c.error);
    }
    ::munmap(mapped, 2 * page);
}

// Elements nested deeper than the guard allows: the file is refused before the library
// reads it (a 60,000-deep one would overflow its stack), with the reason given to the caller
// and a debug line naming the file; the deepest allowed nesting loads.
TEST(TinyXmlFunctions, DeeplyNestedFileIsRefusedNamingIt)
{
    auto nested = [](int depth) { return "<?xml version=\"1.0\"?>\r\n" + TestSupport::NestedXml(depth); };
    TempDir dir;
    WriteBytes(dir.File("x.pak"), BuildArchive({{"properties\\deep.xml", nested(60000)},
                                                 {"properties\\limit.xml", nested(XmlInput::kMaxNesting)}}));
    ScopedPakInterface layer;
    ASSERT_TRUE(layer->AddPakFile(dir.File("x.pak")));
    std::string debug;
    auto sink = TestSupport::ScopedSetting::Swap(Platform::SetDebugSink, [&](const std::string& t) { debug += t; });

    TiXmlDocument deep;
    std::string reason;
    EXPECT_FALSE(LoadXmlDocument(deep, "properties\\deep.xml", &reason));
    EXPECT_EQ(reason, "elements nested deeper than 256 (row 258)");
    EXPECT_TRUE(deep.Error());
    EXPECT_EQ(deep.RootElement(), nullptr);
    EXPECT_EQ(debug, "properties\\deep.xml: elements nested deeper than 256 (row 258)\r\n");

    TiXmlDocument limit;
    ASSERT_TRUE(LoadXmlDocument(limit, "properties\\limit.xml", &reason)) << reason;
    EXPECT_STREQ(limit.RootElement()->Value(), "e");

    // Other failures keep their trace to the caller.
    TiXmlDocument missing;
    EXPECT_FALSE(LoadXmlDocument(missing, "properties\\none.xml", &reason));
    EXPECT_EQ(reason, "Failed to open file");
    EXPECT_EQ(debug, "properties\\deep.xml: elements nested deeper than 256 (row 258)\r\n");
}
