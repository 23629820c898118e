/*
 * Checks that a properties XML file fills the application's typed maps and that missing, malformed
 * or unsigned files fail with one fatal error box each. BoxRecorder swaps in a message box handler
 * for its lifetime, so the tests read the box texts instead of showing them.
 */
#include "tests/framework/app/TestApp.h"

#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

using namespace AppTest;
using namespace Zorva;

namespace {
// Records fatal error boxes instead of showing them.
struct BoxRecorder {
    std::vector<std::string> texts;
    Platform::MessageBoxHandler previous;
    BoxRecorder()
    {
        // Answering Ok lets the loading code go on as if the box had been dismissed. The lambda
        // captures this, so the recorder must outlive every box raised while it is installed.
        previous = Platform::SetMessageBoxHandler([this](const Platform::MessageBoxRequest& request) {
            texts.push_back(request.text);
            return Platform::MessageBoxResult::Ok;
        });
    }
    // Putting the earlier handler back keeps one test's recorder from catching the next test's
    // boxes.
    ~BoxRecorder() { Platform::SetMessageBoxHandler(previous); }
};
} // namespace

TEST(PropertiesTest, LoadPropertiesFillsTheMaps)
{
    BoxRecorder boxes;
    TestApp app;
    app.folder.WriteFile("p.xml", "<Properties>\n"
                                  "<String id=\"RegistryKey\">Talvenor Studio\\Quenmoor</String>\n"
                                  "<Boolean id=\"use_game_folder\">no</Boolean>\n"
                                  "<Integer id=\"n\">0x1F</Integer>\n"
                                  "<Double id=\"d\">2.5</Double>\n"
                                  "<StringArray id=\"list\"><String>a</String><String>b</String></StringArray>\n"
                                  "</Properties>\n");
    ASSERT_TRUE(app.LoadProperties(app.folder.File("p.xml"), true, false));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(app.GetString("RegistryKey", ""), "Talvenor Studio\\Quenmoor");
    EXPECT_FALSE(app.GetBoolean("use_game_folder", true));
    // The value is written in hex: 0x1F reads as 31.
    EXPECT_EQ(app.GetInteger("n", 0), 31);
    EXPECT_DOUBLE_EQ(app.GetDouble("d", 0), 2.5);
    EXPECT_EQ(app.mStringListProperties["list"], (std::vector<std::string>{"a", "b"}));

    // The key given by a properties file selects the settings section.
    app.LoadSettings();
    EXPECT_EQ(app.mRegistryKey, "Talvenor Studio\\Quenmoor");
}

TEST(PropertiesTest, MissingAndBrokenFiles)
{
    BoxRecorder boxes;
    TestApp app;
    // With the second argument false a missing file counts as success and raises no box. With it
    // true the same file fails and raises one box.
    EXPECT_TRUE(app.LoadProperties(app.folder.File("none.xml"), false, false));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(app.LoadProperties(app.folder.File("none.xml"), true, false));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Unable to open properties file " + app.folder.File("none.xml"));

    app.folder.WriteFile("bad.xml", "<Properties>\n<Integer id=\"a\">1</Integer>\n<Integer id=\"b\">12a</Integer>\n</Properties>");
    EXPECT_FALSE(app.LoadProperties(app.folder.File("bad.xml"), true, false));
    ASSERT_EQ(boxes.texts.size(), 2u);
    // The text counts lines from 1, and "12a" sits on the third line because "<Properties>" takes
    // the first.
    EXPECT_EQ(boxes.texts[1], "Invalid Integer Value: '12a' on Line 3");
    EXPECT_EQ(app.GetInteger("a", 0), 1); // values before the error stay set

    // No signature test is supplied: a file that asks for one is refused.
    app.folder.WriteFile("ok.xml", "<Properties/>");
    // The third argument asks for a signature check.
    EXPECT_FALSE(app.LoadProperties(app.folder.File("ok.xml"), true, true));
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[2], "Signature check failed on " + app.folder.File("ok.xml") + "'");
}
