#include "framework/files/TinyXmlFunctions.h"

#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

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

TEST(TinyXmlFunctions, ReloadingReplacesTheContent)
{
    TempDir dir;
    dir.WriteFile("one.xml", "<one/>");
    dir.WriteFile("two.xml", "<two/>");
    TiXmlDocument document;
    ASSERT_TRUE(LoadXmlDocument(document, dir.File("one.xml")));
    ASSERT_TRUE(LoadXmlDocument(document, dir.File("two.xml")));
    EXPECT_STREQ(document.RootElement()->Value(), "two");
    EXPECT_EQ(document.RootElement()->NextSiblingElement(), nullptr);
}

TEST(TinyXmlFunctions, FloatAttributeWithoutTheAttributeOrADestination)
{
    TiXmlElement element("e");
    element.SetAttribute("v", "-2.25");
    element.SetAttribute("w", "abc");
    float value = 7;
    EXPECT_EQ(FloatAttribute(&element, "missing", &value), nullptr);
    EXPECT_EQ(value, 7.0f);
    EXPECT_STREQ(FloatAttribute(&element, "v", nullptr), "-2.25");
    EXPECT_STREQ(FloatAttribute(&element, "w", &value), "abc");
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(FloatAttribute(nullptr, "v", &value), nullptr);
}
