/*
 * Runs ResourceManager over XML manifests written to a temporary folder made current, and checks
 * error texts, the records parsing leaves, how defaults, prefixes and groups combine, image
 * animation options and redefinition in place. Each test writes files through ManifestFolder,
 * builds a manager on its host, calls ParseResourcesFile or ReparseResourcesFile, then inspects
 * records through GetResource, GetGroupList and CountGroupResources. The first error is kept until
 * StartLoadResources clears it, and records parsed before it stay. A last test feeds truncated and
 * bit-flipped manifests to check that parsing never crashes and that its result always agrees with
 * its error text.
 */
#include "framework/files/MersenneTwister.h"
#include "framework/resources/ResourceManager.h"
#include "framework/resources/StandaloneResourceHost.h"
#include "tests/framework/files/PakTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

using namespace Zorva;
using TestSupport::TempDir;

namespace {

using ImageRes = ResourceManager::ImageRes;
using FontRes = ResourceManager::FontRes;
using SoundRes = ResourceManager::SoundRes;

// Manifests written into a folder that is the current one, read from the disk.
struct ManifestFolder {
    // Members are built in declaration order, so dir exists before current is built from its Path,
    // and they are destroyed in reverse order.
    TempDir dir;
    PakTest::ScopedNoPakInterface disk;
    PakTest::ScopedCurrentDir current{dir.Path()};
    // Every manager in these tests is handed this host; the image test sets its 3D flag to change
    // which purge hint wins.
    StandaloneResourceHost host;

    void Write(const std::string& name, const std::string& text) { dir.WriteFile(name, text); }
};

// GetResource returns the base record, and the cast assumes the id names an image; for an absent
// id the null result passes through unchanged.
ImageRes* ImageResOf(ResourceManager& manager, const std::string& id)
{
    return static_cast<ImageRes*>(manager.GetResource(ResourceManager::ResType_Image, id));
}

} // namespace

TEST(ResourceManifestTest, ErrorsNameTheirLineAndFile)
{
    // Each manifest is paired with its exact expected error, whose line number counts the newlines
    // before the offending element, so blank lines and comments before the root shift it.
    const struct {
        const char* what;
        const char* manifest;
        const char* message; // "" for the reader's own text, checked by its suffix
    } cases[] = {
        {"unknown element in a group",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Picture path=\"a.png\"/>\n</Resources>\n</ResourceManifest>\n",
         "Invalid Section 'Picture' on Line 3 in File 'm.xml'"},
        {"unknown section", "<ResourceManifest>\n\n<Group id=\"G\"/>\n</ResourceManifest>\n",
         "Invalid Section 'Group' on Line 3 in File 'm.xml'"},
        {"resource outside any group", "<ResourceManifest>\n<Image path=\"a.png\"/>\n</ResourceManifest>\n",
         "Invalid Section 'Image' on Line 2 in File 'm.xml'"},
        {"group without id", "<ResourceManifest>\n<Resources>\n</Resources>\n</ResourceManifest>\n",
         "No id specified. on Line 2 in File 'm.xml'"},
        {"group with an empty id", "<ResourceManifest>\n<Resources id=\"\"/>\n</ResourceManifest>\n",
         "No id specified. on Line 2 in File 'm.xml'"},
        {"resource without path",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\"/>\n<Sound id=\"S\"/>\n</Resources>\n"
         "</ResourceManifest>\n",
         "No path specified. on Line 4 in File 'm.xml'"},
        {"duplicate id",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\"/>\n<Image path=\"x/a.jpg\"/>\n"
         "</Resources>\n</ResourceManifest>\n",
         "Resource already defined. on Line 4 in File 'm.xml'"},
        {"bad number",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"b.png\" rows=\"two\"/>\n</Resources>\n"
         "</ResourceManifest>\n",
         "Invalid value for 'rows': 'two' on Line 3 in File 'm.xml'"},
        {"no columns",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"b.png\" cols=\"0\"/>\n</Resources>\n"
         "</ResourceManifest>\n",
         "Invalid value for 'cols': '0' on Line 3 in File 'm.xml'"},
        {"more cels than the grid",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"b.png\" rows=\"2\" cols=\"2\" total=\"5\"/>\n"
         "</Resources>\n</ResourceManifest>\n",
         "Invalid value for 'total': '5' on Line 3 in File 'm.xml'"},
        {"frame outside the cels",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"b.png\" cols=\"3\" anim=\"loop\" framemap=\"0,1,3\"/>\n"
         "</Resources>\n</ResourceManifest>\n",
         "Invalid value for 'framemap': '0,1,3' on Line 3 in File 'm.xml'"},
        {"bad colour",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"b.png\" alphacolor=\"white\"/>\n</Resources>\n"
         "</ResourceManifest>\n",
         "Invalid value for 'alphacolor': 'white' on Line 3 in File 'm.xml'"},
        {"bad volume",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Sound path=\"s\" volume=\"loud\"/>\n</Resources>\n"
         "</ResourceManifest>\n",
         "Invalid value for 'volume': 'loud' on Line 3 in File 'm.xml'"},
        {"bad animation",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"b.png\" anim=\"bounce\"/>\n</Resources>\n"
         "</ResourceManifest>\n",
         "Invalid animation type. on Line 3 in File 'm.xml'"},
        {"system font without size",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Font path=\"!sys:Arial\"/>\n</Resources>\n</ResourceManifest>\n",
         "SysFont needs point size on Line 3 in File 'm.xml'"},
        {"system font of size 0",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Font path=\"!sys:Arial\" size=\"0\"/>\n</Resources>\n"
         "</ResourceManifest>\n",
         "SysFont needs point size on Line 3 in File 'm.xml'"},
        {"text in a group", "<ResourceManifest>\n<Resources id=\"G\">\nhello\n<Image path=\"a.png\"/>\n</Resources>\n"
                            "</ResourceManifest>\n",
         "Element Not Expected 'hello' on Line 4 in File 'm.xml'"},
        {"child element in a resource",
         "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\">\n<Image path=\"b.png\"/>\n</Image>\n"
         "</Resources>\n</ResourceManifest>\n",
         "Unexpected element found. on Line 4 in File 'm.xml'"},
        {"wrong root", "<!-- resources -->\n<Manifest>\n</Manifest>\n",
         "Expecting ResourceManifest tag on Line 2 in File 'm.xml'"},
        {"empty file", "", "Expecting ResourceManifest tag on Line 1 in File 'm.xml'"},
        {"malformed", "<ResourceManifest>\n<Resources id=\"G\">\n</ResourceManifest>\n", ""},
    };
    // Each case gets its own folder and manager, so no earlier error or record carries into the
    // next case.
    for (const auto& c : cases) {
        ManifestFolder folder;
        folder.Write("m.xml", c.manifest);
        // The file is written before the manager parses it by relative name from the folder made
        // current.
        ResourceManager manager(&folder.host);
        EXPECT_FALSE(manager.ParseResourcesFile("m.xml")) << c.what;
        EXPECT_TRUE(manager.HadError()) << c.what;
        // Fixed messages must match whole; the malformed case carries the XML reader's own
        // wording, so only the trailing file name is checked, and the text must be longer than
        // that suffix.
        if (*c.message != 0) {
            EXPECT_EQ(manager.GetErrorText(), c.message) << c.what;
        } else {
            const std::string text = manager.GetErrorText();
            EXPECT_GT(text.size(), std::string(" in File 'm.xml'").size()) << c.what;
            EXPECT_NE(text.find(" in File 'm.xml'"), std::string::npos) << c.what << ": " << text;
        }
        // A refused element leaves no record behind; what came before it stays.
        EXPECT_EQ(ImageResOf(manager, "b"), nullptr) << c.what;
        // Loading still works: the error is cleared by the next load.
        manager.StartLoadResources("G");
        EXPECT_FALSE(manager.HadError()) << c.what;
    }

    // A missing file reports a plain message with no line or file part.
    ManifestFolder folder;
    ResourceManager manager(&folder.host);
    EXPECT_FALSE(manager.ParseResourcesFile("missing.xml"));
    EXPECT_EQ(manager.GetErrorText(), "Resource file not found: missing.xml");
}

TEST(ResourceManifestTest, TheFirstErrorIsKeptAndRecordsBeforeItStay)
{
    ManifestFolder folder;
    folder.Write("bad.xml", "<ResourceManifest>\n<Resources id=\"G\">\n<Image path=\"a.png\"/>\n<Image path=\"b.png\" "
                            "anim=\"x\"/>\n<Image path=\"c.png\"/>\n</Resources>\n</ResourceManifest>\n");
    folder.Write("good.xml", "<ResourceManifest><Resources id=\"H\"><Image path=\"d.png\"/></Resources>"
                             "</ResourceManifest>");
    ResourceManager manager(&folder.host);
    EXPECT_FALSE(manager.ParseResourcesFile("bad.xml"));
    const std::string first = manager.GetErrorText();
    EXPECT_EQ(first, "Invalid animation type. on Line 4 in File 'bad.xml'");
    EXPECT_NE(ImageResOf(manager, "a"), nullptr);
    EXPECT_EQ(ImageResOf(manager, "b"), nullptr);
    EXPECT_EQ(ImageResOf(manager, "c"), nullptr);
    EXPECT_EQ(manager.GetGroupList("G").size(), 1u);

    // A later failure does not replace it, and a good file reads but reports the pending error.
    EXPECT_FALSE(manager.ParseResourcesFile("missing.xml"));
    EXPECT_FALSE(manager.ParseResourcesFile("good.xml"));
    EXPECT_EQ(manager.GetErrorText(), first);
    EXPECT_NE(ImageResOf(manager, "d"), nullptr);
    manager.Fail("another");
    EXPECT_EQ(manager.GetErrorText(), first);

    // Reading the same file again defines nothing twice.
    manager.StartLoadResources("H");
    EXPECT_FALSE(manager.ParseResourcesFile("good.xml"));
    EXPECT_EQ(manager.GetErrorText(), "Resource already defined. on Line 1 in File 'good.xml'");
    EXPECT_EQ(manager.GetGroupList("H").size(), 1u);
    // An empty group name counts across groups: a from G and d from H make 2.
    EXPECT_EQ(manager.CountGroupResources(""), 2);
}

TEST(ResourceManifestTest, DefaultsPrefixPathsAndIdsAcrossGroupsAndFiles)
{
    ManifestFolder folder;
    // The first default path in the XML is gfx followed by a backslash, yet a.png ends up at
    // gfx/a.png, while a backslash inside a resource path stays; an id not given comes from the
    // path, a.png giving IMAGE_a, and a path starting with ! gets the id prefix but no path
    // prefix.
    folder.Write("one.xml", "<ResourceManifest>"
                            "<Resources id=\"Sounds\">"
                            "<SetDefaults path=\"gfx\\\" idprefix=\"IMAGE_\"/>"
                            "<Image path=\"a.png\"/>"
                            "<Image path=\"sub\\b.c.png\" id=\"BEE\"/>"
                            "<Image path=\"!program\"/>"
                            "<SetDefaults path=\"snd\"/>"
                            "<Sound path=\"hit\"/>"
                            "<SetDefaults path=\"\"/>"
                            "<Font path=\"!sys:Tahoma\" size=\"9\" italic=\"\" underline=\"no\"/>"
                            "</Resources></ResourceManifest>");
    folder.Write("two.xml", "<ResourceManifest><Resources id=\"SOUNDS\"><Image path=\"c\"/></Resources>"
                            "</ResourceManifest>");
    ResourceManager manager(&folder.host);
    ASSERT_TRUE(manager.ParseResourcesFile("one.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.ParseResourcesFile("two.xml")) << manager.GetErrorText();

    EXPECT_EQ(ImageResOf(manager, "IMAGE_a")->mPath, "gfx/a.png");
    EXPECT_EQ(ImageResOf(manager, "IMAGE_BEE")->mPath, "gfx/sub\\b.c.png");
    EXPECT_EQ(ImageResOf(manager, "IMAGE_!program")->mPath, "!program");
    // The second SetDefaults changes only the path, so the IMAGE_ prefix still applies: hit
    // becomes IMAGE_hit at snd/hit, a '/' being joined after a prefix that has no trailing
    // separator.
    EXPECT_EQ(manager.GetResource(ResourceManager::ResType_Sound, "IMAGE_hit")->mPath, "snd/hit");
    // The defaults live on into the next file; an empty path prefix is "/".
    EXPECT_EQ(ImageResOf(manager, "IMAGE_c")->mPath, "/c");
    EXPECT_EQ(ImageResOf(manager, "IMAGE_c")->mResGroup, "SOUNDS");
    // The font's id keeps the whole !sys: path behind the prefix, while mPath holds only the name
    // after that marker.
    auto* font = static_cast<FontRes*>(manager.GetResource(ResourceManager::ResType_Font, "IMAGE_!sys:Tahoma"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->mPath, "Tahoma");
    // A flag counts by being present: italic with an empty value and underline set to no are both
    // true, while the absent bold stays false.
    EXPECT_TRUE(font->mItalic && font->mUnderline);
    EXPECT_FALSE(font->mBold);

    // Both spellings of the group are one group; the program's image is not counted.
    EXPECT_EQ(manager.GetGroupList("sounds").size(), 6u);
    EXPECT_EQ(manager.CountGroupResources("Sounds"), 5);
    EXPECT_EQ(manager.CountGroupResources("SOUNDS"), 5);
}

TEST(ResourceManifestTest, ImageOptionsAndTheirDefaults)
{
    ManifestFolder folder;
    folder.Write("m.xml", "<ResourceManifest><Resources id=\"G\">"
                          "<Image id=\"GRID\" path=\"g.png\" rows=\"2\" cols=\"3\"/>"
                          "<Image id=\"ANIM\" path=\"a.png\" cols=\"4\" total=\"3\" anim=\"Once\" framedelay=\"0\""
                          " begindelay=\"7\" perframedelay=\"2,,5\" noalpha=\"\"/>"
                          "<Image id=\"MAP\" path=\"m.png\" cols=\"4\" anim=\"LOOP\" framemap=\"3,2,1\" enddelay=\"9\"/>"
                          "<Image id=\"N3\" path=\"n.png\" nobits3d=\"\"/>"
                          "<Image id=\"N2\" path=\"n2.png\" nobits2d=\"\" alphacolor=\"0x00ff00\"/>"
                          "</Resources></ResourceManifest>");
    ResourceManager manager(&folder.host);
    ASSERT_TRUE(manager.ParseResourcesFile("m.xml")) << manager.GetErrorText();
    // Rows 2 by cols 3 gives 6 cels, and without anim the type stays None.
    EXPECT_EQ(ImageResOf(manager, "GRID")->mNumCels, 6);
    EXPECT_EQ(ImageResOf(manager, "GRID")->mAnimInfo.mType, AnimType_None);

    const AnimInfo& anim = ImageResOf(manager, "ANIM")->mAnimInfo;
    EXPECT_EQ(anim.mType, AnimType_Once);
    // A framedelay of 0 is raised to 1, and total 3 caps the 4 columns at 3 cels.
    EXPECT_EQ(anim.mFrameDelay, 1);
    EXPECT_EQ(anim.mCelCount, 3);
    // From perframedelay 2,,5 the empty middle entry takes the frame delay 1, the first entry
    // comes out as the begindelay 7, and the total time is 7 + 1 + 5 = 13.
    EXPECT_EQ(anim.mPerFrameDelays, (std::vector<int32_t>{7, 1, 5}));
    EXPECT_EQ(anim.mTotalTime, 13);

    const AnimInfo& map = ImageResOf(manager, "MAP")->mAnimInfo;
    EXPECT_EQ(map.mType, AnimType_Loop);
    // The frame map is kept in its given order, and enddelay 9 falls on the last of its three
    // frames while the others take the frame delay 1.
    EXPECT_EQ(map.mFrameMap, (std::vector<int32_t>{3, 2, 1}));
    EXPECT_EQ(map.mPerFrameDelays, (std::vector<int32_t>{1, 1, 9}));

    // Without 3D the 2D hint decides.
    EXPECT_FALSE(ImageResOf(manager, "N3")->mPurgeBits);
    EXPECT_TRUE(ImageResOf(manager, "N2")->mPurgeBits);
    EXPECT_EQ(ImageResOf(manager, "N2")->mAlphaColor, 0x00FF00u);

    // A new manager parses the same file after the host reports 3D acceleration; now nobits3d sets
    // purging and nobits2d does not.
    folder.host.Set3DAccelerated(true);
    ResourceManager in3D(&folder.host);
    ASSERT_TRUE(in3D.ParseResourcesFile("m.xml"));
    EXPECT_TRUE(ImageResOf(in3D, "N3")->mPurgeBits);
    EXPECT_FALSE(ImageResOf(in3D, "N2")->mPurgeBits);
}

TEST(ResourceManifestTest, RedefinitionReplacesPathAndOptionsInPlace)
{
    ManifestFolder folder;
    folder.Write("a.png", "");
    folder.Write("first.xml", "<ResourceManifest><Resources id=\"Sounds\">"
                              "<Sound id=\"HIT\" path=\"hit\" volume=\"0.5\" pan=\"100\"/>"
                              "<Image id=\"PIC\" path=\"p.png\" variant=\"v\" cols=\"2\" anim=\"pingpong\"/>"
                              "</Resources></ResourceManifest>");
    folder.Write("second.xml", "<ResourceManifest><Resources id=\"Other\">"
                               "<Sound id=\"HIT\" path=\"hit2\" pan=\"-50\" extra=\"1\"/>"
                               "<Image id=\"PIC\" path=\"q.png\" anim=\"loop\"/>"
                               "<Sound id=\"NEW\" path=\"new\"/>"
                               "</Resources></ResourceManifest>");
    ResourceManager manager(&folder.host);
    ASSERT_TRUE(manager.ParseResourcesFile("first.xml"));
    EXPECT_FALSE(manager.ParseResourcesFile("second.xml"));
    EXPECT_EQ(manager.GetErrorText(), "Resource already defined. on Line 1 in File 'second.xml'");

    // The pending error is cleared first; under the pending-error rule shown earlier, the reparse
    // would otherwise return false even on success.
    manager.StartLoadResources("x");
    ASSERT_TRUE(manager.ReparseResourcesFile("second.xml")) << manager.GetErrorText();
    auto* hit = static_cast<SoundRes*>(manager.GetResource(ResourceManager::ResType_Sound, "HIT"));
    EXPECT_EQ(hit->mPath, "hit2");
    EXPECT_DOUBLE_EQ(hit->mVolume, 0.5); // absent: kept
    // The sound's path and pan are replaced, the absent volume is kept, the unknown extra
    // attribute is recorded, and the record stays in its first group, Sounds.
    EXPECT_EQ(hit->mPanning, -50);
    EXPECT_EQ(hit->mXMLAttributes.count("extra"), 1u);
    EXPECT_EQ(hit->mResGroup, "Sounds");
    ImageRes* pic = ImageResOf(manager, "PIC");
    // The image keeps its absent variant, but its grid and animation reset: cols returns to 1, and
    // pingpong gives way to loop with no frame map.
    EXPECT_EQ(pic->mPath, "q.png");
    EXPECT_EQ(pic->mVariant, "v");
    EXPECT_EQ(pic->mCols, 1);
    EXPECT_EQ(pic->mAnimInfo.mType, AnimType_Loop);
    EXPECT_TRUE(pic->mAnimInfo.mFrameMap.empty());
    // Redefined records stay listed under Sounds only, so Other holds just NEW.
    EXPECT_EQ(manager.GetGroupList("Sounds").size(), 2u);
    EXPECT_EQ(manager.GetGroupList("Other").size(), 1u);

    // The switch is only for the one call.
    EXPECT_FALSE(manager.ParseResourcesFile("second.xml"));
}

// Truncated and bit-flipped manifests give an error or a result, never a crash; the
// sanitizers watch every round.
TEST(ResourceManifestTest, MutatedManifestsNeverCrash)
{
    // The base manifest mixes element kinds, SetDefaults per group, a sheet with animation, frame
    // map and alpha grid, alpha options, and system, file and !ref fonts, so mutations reach many
    // parsing branches.
    const std::string good =
        "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Resources id=\"General\">\n"
        "<SetDefaults path=\"images\\\" idprefix=\"IMAGE_\"/>\n"
        "<Image path=\"red.png\" nopal=\"\" ddsurface=\"\"/>\n"
        "<Image id=\"SHEET\" path=\"sheet.png\" rows=\"2\" cols=\"3\" total=\"5\" alphagrid=\"g.png\" anim=\"pingpong\""
        " framedelay=\"4\" perframedelay=\"1,2,3\" framemap=\"0,1,2,4\"/>\n"
        "<Image id=\"M\" path=\"m.jpg\" alphaimage=\"m_.png\" alphacolor=\"ff00ff\" variant=\"x\"/>\n"
        "</Resources>\n<Resources id=\"Fonts\">\n<SetDefaults path=\"fonts\" idprefix=\"FONT_\"/>\n"
        "<Font id=\"S\" path=\"!sys:Arial\" size=\"12\" bold=\"\"/>\n<Font id=\"I\" path=\"f.txt\" tags=\"a b\"/>\n"
        "<Font id=\"R\" path=\"!ref:FONT_I\"/>\n</Resources>\n<Resources id=\"Sounds\">\n"
        "<Sound path=\"click\" volume=\"0.5\" pan=\"-100\"/>\n</Resources>\n</ResourceManifest>\n";
    ManifestFolder folder;
    // A fixed seed makes every run produce the same mutations, so a failure can be replayed.
    MersenneTwister random(20261214);
    int accepted = 0;
    int refused = 0;
    auto parse = [&](const std::string& text) {
        folder.Write("m.xml", text);
        ResourceManager manager(&folder.host);
        bool ok = manager.ParseResourcesFile("m.xml");
        (ok ? accepted : refused) += 1;
        // Success and an empty error text must agree in both directions for every mutated file.
        EXPECT_EQ(ok, manager.GetErrorText().empty());
        EXPECT_GE(manager.CountGroupResources(""), 0);
        for (const char* group : {"General", "Fonts", "Sounds"})
            EXPECT_GE(manager.CountGroupResources(group), int(0));
        // Reparsing and lookups run on whatever the parse left, including a half-read manifest;
        // their results are ignored.
        manager.ReparseResourcesFile("m.xml");
        manager.FindImage("IMAGE_red");
        manager.FindFont("FONT_S");
    };
    // Prefixes of 0, 3, 6 and more bytes cut the text at many points, inside tags, quotes and
    // attribute values.
    for (size_t length = 0; length <= good.size(); length += 3)
        parse(good.substr(0, length));
    for (int round = 0; round < 400; ++round) {
        std::string text = good;
        // Each round flips 1 to 4 single bits at random positions, which can break tag names,
        // quotes or digits.
        const int flips = 1 + int(random.Next() % 4);
        for (int i = 0; i < flips; ++i)
            text[random.Next() % text.size()] ^= char(1u << (random.Next() % 8));
        parse(text);
    }
    // Both outcomes must occur, so the mutations neither all pass nor all fail.
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}
