/*
 * Checks that ResourceManager accepts a manifest only under a ResourceManifest root, even with
 * CRLF line ends, and that after one failure the first error text stays through later failures,
 * including a malformed file and a missing one.
 */
#include "framework/resources/ResourceManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zorva;

TEST(ResourceManagerTest, ManifestNeedsItsRootElementAndKeepsTheFirstError)
{
    TestSupport::TempDir folder;
    folder.WriteFile("good.xml", "<ResourceManifest>\r\n<Resources id=\"General\"/>\r\n</ResourceManifest>\r\n");
    folder.WriteFile("other.xml", "<Something/>");
    folder.WriteFile("broken.xml", "<ResourceManifest><Resources></ResourceManifest>");

    ResourceManager good(nullptr);
    EXPECT_TRUE(good.ParseResourcesFile(folder.File("good.xml")));
    EXPECT_EQ(good.GetErrorText(), "");

    ResourceManager manager(nullptr);
    EXPECT_FALSE(manager.ParseResourcesFile(folder.File("other.xml")));
    const std::string first = manager.GetErrorText();
    EXPECT_NE(first.find("ResourceManifest"), std::string::npos);
    EXPECT_FALSE(manager.ParseResourcesFile(folder.File("broken.xml")));
    EXPECT_FALSE(manager.ParseResourcesFile(folder.File("missing.xml")));
    EXPECT_EQ(manager.GetErrorText(), first);

    // A fresh manager holds no earlier error, so the missing file's own message, which names the
    // file, is the one reported.
    ResourceManager missing(nullptr);
    EXPECT_FALSE(missing.ParseResourcesFile(folder.File("missing.xml")));
    EXPECT_NE(missing.GetErrorText().find("missing.xml"), std::string::npos);
}
