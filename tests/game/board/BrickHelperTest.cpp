/*
 * Tests for BrickHelper: reading chipsets from combination XML, picking colours from them,
 * building level colours and brick tints. One test also checks that the combinations reader and
 * HintsManager refuse XML nested too deeply, reporting it through the debug sink. Random picks are
 * made repeatable with SetRandomState. A chipset is a list of digits, and a digit d stands for
 * colour d + 1.
 */
#include "game/board/BrickHelper.h"
#include "game/board/HintsManager.h"
#include "game/effects/RandomFunctions.h"

#include "platform/system/DebugOutput.h"
#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/XmlNesting.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tinyxml.h>

namespace {

TEST(BrickHelperTest, ChipsetsFromTheCombinationsFile)
{
    TiXmlDocument document;
    // Empty chipsets and elements other than chipset are skipped, and non-digit characters are
    // dropped, so "01x23" reads as 0,1,2,3.
    document.Parse("<chipsets><chipset>0246</chipset><chipset/><chipset>01x23</chipset>"
                   "<other>99</other><chipset>9</chipset></chipsets>");
    BrickHelper helper;
    helper.LoadCombinations(document);
    const std::vector<std::vector<int>> expected = {{0, 2, 4, 6}, {0, 1, 2, 3}, {9}};
    EXPECT_EQ(helper.GetChipsets(), expected);

    TestSupport::TempDir dir;
    // CRLF line ends are accepted.
    dir.WriteFile("combinations.xml", "<chipsets>\r\n<chipset>012345</chipset>\r\n</chipsets>\r\n");
    ASSERT_TRUE(helper.LoadCombinations(dir.File("combinations.xml")));
    EXPECT_EQ(helper.GetChipsets(), (std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5}}));
    // A missing file makes the load fail and also clears the chipsets read before.
    EXPECT_FALSE(helper.LoadCombinations(dir.File("missing.xml")));
    EXPECT_TRUE(helper.GetChipsets().empty());
}

// The combinations and the hints nested deep enough to overflow the XML library's stack:
// each reader refuses its file unread, as it does a broken one, and a debug line names it.
TEST(BrickHelperTest, DeeplyNestedCombinationsAndHintsAreRefusedLikeBrokenFiles)
{
    TestSupport::TempDir dir;
    // The hints file is served from a pak archive, registered through the scoped pak layer.
    PakTest::WriteBytes(dir.File("x.pak"),
                        PakTest::BuildArchive({{HintsManager::kFileName, TestSupport::NestedXml(60000, "<hints>")}}));
    PakTest::ScopedPakInterface layer;
    ASSERT_TRUE(layer->AddPakFile(dir.File("x.pak")));
    dir.WriteFile("combinations.xml", TestSupport::NestedXml(60000, "<chipsets>", "<chipset>0246</chipset>"));
    std::string debug;
    // Debug output is gathered into debug so the exact refusal lines can be compared.
    auto sink = TestSupport::ScopedSetting::Swap(Platform::SetDebugSink, [&](const std::string& t) { debug += t; });

    BrickHelper helper;
    EXPECT_FALSE(helper.LoadCombinations(dir.File("combinations.xml")));
    EXPECT_TRUE(helper.GetChipsets().empty());
    // Deleted before use so GetInstance reads the nested hints file, and deleted again afterwards
    // so no later test sees this instance.
    HintsManager::DeleteInstance();
    HintsManager::Hint hint;
    EXPECT_FALSE(HintsManager::GetInstance()->GetHint(0, &hint));
    HintsManager::DeleteInstance();
    EXPECT_EQ(debug, dir.File("combinations.xml") + ": elements nested deeper than 256 (row 257)\r\n" +
                         HintsManager::kFileName + ": elements nested deeper than 256 (row 257)\r\n");
}

TEST(BrickHelperTest, PickedColoursAreDistinctAscendingAndCapped)
{
    SetRandomState(7);
    BrickHelper helper;
    helper.SetChipsets({{0, 2, 4, 6}});
    std::vector<int> colors;
    helper.PickChipsetColors(colors, 4);
    // Digits 0,2,4,6 become colours 1,3,5,7.
    EXPECT_EQ(colors, (std::vector<int>{1, 3, 5, 7}));

    // Repeated digits: never more colours than distinct digits, and the pick ends.
    helper.SetChipsets({{0, 0, 1, 1, 2, 2, 3, 3, 4, 4}});
    colors.clear();
    helper.PickChipsetColors(colors, 6);
    // The chipset has five distinct digits, so only 5 of the 6 asked colours are given.
    EXPECT_EQ(colors, (std::vector<int>{1, 2, 3, 4, 5}));

    helper.SetChipsets({{0, 1, 2, 3, 4, 5, 6, 7}, {2, 3, 4, 5, 6, 7, 8, 9}});
    std::set<int> chosen;
    for (int round = 0; round < 50; ++round) {
        // Colours are added after what the vector already holds; the leading 42 must be kept.
        colors = {42};
        helper.PickChipsetColors(colors, 5);
        ASSERT_EQ(colors.size(), 6u);
        EXPECT_EQ(colors[0], 42);
        EXPECT_TRUE(std::is_sorted(colors.begin() + 1, colors.end()));
        EXPECT_EQ(std::set<int>(colors.begin() + 1, colors.end()).size(), 5u);
        chosen.insert(helper.GetCurrentChipset());
        // The lowest digit is 0 in the first chipset and 2 in the second, so the smallest colour
        // picked is at least 1 or 3.
        int lowest = helper.GetCurrentChipset() == 0 ? 1 : 3;
        EXPECT_GE(colors[1], lowest);
    }
    // 50 rounds are expected to use both chipsets.
    EXPECT_EQ(chosen.size(), 2u);
}

TEST(BrickHelperTest, NoChipsetsGiveTheFirstColours)
{
    BrickHelper helper;
    std::vector<int> colors;
    helper.PickChipsetColors(colors, 5);
    // Without chipsets the first colours 1..n are given in order.
    EXPECT_EQ(colors, (std::vector<int>{1, 2, 3, 4, 5}));
    colors.clear();
    helper.PickChipsetColors(colors, 14);
    // A request for 14 gives only 10 colours.
    EXPECT_EQ(colors.size(), 10u);
    colors.clear();
    helper.PickChipsetColors(colors, 0);
    EXPECT_TRUE(colors.empty());
}

TEST(BrickHelperTest, LevelColoursForAnotherMode)
{
    SetRandomState(3);
    BrickHelper helper;
    helper.SetChipsets({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}});
    std::vector<int> colors;
    // Asked for 5 from 6 listed colours, the result holds 5 distinct ones, all taken from the
    // list.
    helper.BuildLevelColors(colors, {3, 5, 1, 7, 2, 4}, 5);
    ASSERT_EQ(colors.size(), 5u);
    EXPECT_EQ(std::set<int>(colors.begin(), colors.end()).size(), 5u);
    for (int color : colors)
        EXPECT_TRUE(color == 3 || color == 5 || color == 1 || color == 7 || color == 2 || color == 4);

    colors.clear();
    helper.BuildLevelColors(colors, {3, 5, 1, 7, 2}, 6);
    ASSERT_EQ(colors.size(), 6u);
    // Asked for 6 from 5 listed, the list is kept in order and one further distinct colour is
    // added.
    EXPECT_EQ(std::vector<int>(colors.begin(), colors.begin() + 5), (std::vector<int>{3, 5, 1, 7, 2}));
    EXPECT_EQ(std::set<int>(colors.begin(), colors.end()).size(), 6u);

    // Not enough distinct colours anywhere: the list ends short instead of looping.
    helper.SetChipsets({{0, 1}});
    colors.clear();
    helper.BuildLevelColors(colors, {1, 2}, 4);
    // Chipset {0,1} offers only colours 1 and 2, so a request for 4 stops at 2.
    EXPECT_EQ(colors, (std::vector<int>{1, 2}));
    colors.clear();
    // An empty list with a negative count gives nothing.
    helper.BuildLevelColors(colors, {}, -1);
    EXPECT_TRUE(colors.empty());
}

TEST(BrickHelperTest, Tints)
{
    // Tints are opaque ARGB values; ids outside 1..10 give 0.
    EXPECT_EQ(GetBrickColor(1), 0xFFFF0000u);
    EXPECT_EQ(GetBrickColor(6), 0xFF0064FFu);
    EXPECT_EQ(GetBrickColor(10), 0xFF4DCDF4u);
    EXPECT_EQ(GetBrickColor(0), 0u);
    EXPECT_EQ(GetBrickColor(11), 0u);
}

} // namespace
