/*
 * Tests reading the XML settings file into the app's typed maps. Each element type (int, float,
 * string, bool, hex, rect, position) stores its value under its name, and a later duplicate
 * replaces an earlier one. Tags that do not match exactly are ignored. A value that fails to parse
 * is skipped with one warning naming the file, line, entry and reason, while its neighbours still
 * load. A missing file, an unclosed file or one with a foreign root is refused and stores nothing.
 */
#include "game/app/CustomZorvaAppBase.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// An app whose settings store lives in its own temporary folder. Read writes the given XML to
// config.xml there and parses that file.
class SettingsApp : public CustomZorvaAppBase {
public:
    TestSupport::TempDir folder;
    SettingsApp() { SetSettingsFile(folder.File("registry.dat")); }
    bool Read(const std::string& xml)
    {
        folder.WriteFile("config.xml", xml);
        return ReadSettingsFile(folder.File("config.xml"));
    }
};

} // namespace

// One file with an entry of every type, duplicates and unknown tags.
TEST(SettingsFileTest, EveryTypeLandsInItsMap)
{
    SettingsApp app;
    ASSERT_TRUE(app.Read(R"(<?xml version="1.0"?>
<settings>
  <int name="count" val="-42"/>
  <float name="volume" val="0.75"/>
  <string name="greeting" val="Hello"/>
  <bool name="on" val="true"/>
  <bool name="upper" val="TRUE"/>
  <bool name="one" val="1"/>
  <bool name="yes" val="yes"/>
  <bool name="off" val="false"/>
  <bool name="zero" val="0"/>
  <bool name="empty" val=""/>
  <hex name="mask" val="ff"/>
  <hex name="big" val="FFFFFFFF"/>
  <rect name="board" x="10" y="20" width="300" height="200"/>
  <position name="spot" x="5" y="6"/>
  <int name="count" val="7"/>
  <rect name="board" x="1" y="2" width="3" height="4"/>
  <Int name="ignored" val="1"/>
  <colour name="ignored" val="1"/>
</settings>)"));
    EXPECT_EQ(app.GetInteger("count", 0), 7); // the later entry wins
    EXPECT_DOUBLE_EQ(app.GetDouble("volume", 0), 0.75);
    EXPECT_EQ(app.GetString("greeting", ""), "Hello");
    for (const char* key : {"on", "upper", "one", "yes"})
        EXPECT_TRUE(app.GetBoolean(key, false)) << key;
    for (const char* key : {"off", "zero", "empty"})
        EXPECT_FALSE(app.GetBoolean(key, true)) << key;
    EXPECT_EQ(app.GetInteger("mask", 0), 255);
    // "FFFFFFFF" fills all 32 bits and is stored as a signed int, giving -1.
    EXPECT_EQ(app.GetInteger("big", 0), -1);
    ASSERT_EQ(app.mNamedRects.count("board"), 1u);
    EXPECT_EQ(app.mNamedRects["board"], Zorva::Rect(1, 2, 3, 4));
    // A position is stored as a rect with zero width and height.
    EXPECT_EQ(app.mNamedRects["spot"], Zorva::Rect(5, 6, 0, 0));
    // "Int" and "colour" are not recognised tags; matching is case-sensitive, and these tags add
    // no warning.
    EXPECT_EQ(app.GetInteger("ignored", -5), -5);
    EXPECT_TRUE(app.mSettingsWarnings.empty());
}

// Values that cannot be read are skipped with a message naming the line, the entry and why;
// the entries around them still count.
TEST(SettingsFileTest, BadValuesAreSkippedWithTheirMessages)
{
    SettingsApp app;
    ASSERT_TRUE(app.Read("<settings>\n"
                         "<int name=\"a\" val=\"12abc\"/>\n"
                         "<float name=\"b\" val=\"fast\"/>\n"
                         "<hex name=\"c\" val=\"xyz\"/>\n"
                         "<int name=\"d\"/>\n"
                         "<hex name=\"e\" val=\"" + std::string(300, 'f') + "\"/>\n"
                         "<int name=\"f\" val=\"3\"/>\n"
                         "</settings>"));
    // Each bad entry leaves the caller's default in place; "12abc" is refused as a whole rather
    // than read as 12.
    EXPECT_EQ(app.GetInteger("a", -1), -1);
    EXPECT_DOUBLE_EQ(app.GetDouble("b", -1), -1);
    EXPECT_EQ(app.GetInteger("c", -1), -1);
    EXPECT_EQ(app.GetInteger("d", -1), -1);
    // 300 hex digits do not fit, and they are refused with the same reason as letters that are not
    // hex digits.
    EXPECT_EQ(app.GetInteger("e", -1), -1);
    EXPECT_EQ(app.GetInteger("f", -1), 3);
    const std::string file = app.folder.File("config.xml");
    const std::vector<std::string> expected = {
        file + " line 2: int entry \"a\" skipped: not a whole number",
        file + " line 3: float entry \"b\" skipped: not a number",
        file + " line 4: hex entry \"c\" skipped: not a hexadecimal number",
        file + " line 5: int entry \"d\" skipped: no \"val\"",
        file + " line 6: hex entry \"e\" skipped: not a hexadecimal number",
    };
    // Exactly these five warnings, in file order, with line numbers counted from 1.
    EXPECT_EQ(app.mSettingsWarnings, expected);
}

TEST(SettingsFileTest, MissingMalformedOrForeignFilesStoreNothing)
{
    SettingsApp app;
    EXPECT_FALSE(app.ReadSettingsFile(app.folder.File("absent.xml")));
    // An unclosed root element fails the read, and the int inside it is not stored.
    EXPECT_FALSE(app.Read("<settings><int name=\"x\" val=\"1\"/>"));
    EXPECT_EQ(app.GetInteger("x", -1), -1);
    // A well-formed file whose root is not settings is refused, and its int is not stored.
    EXPECT_FALSE(app.Read("<config><int name=\"x\" val=\"1\"/></config>"));
    EXPECT_EQ(app.GetInteger("x", -1), -1);
}
