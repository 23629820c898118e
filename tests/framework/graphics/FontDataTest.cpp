/*
 * Tests loading of font descriptors and metrics files into FontData. Each descriptor case writes
 * its text to a temporary folder and loads it through a fake host that serves images and records
 * the messages it would show. The test then compares those messages, the initialised flag and the
 * parsed layer fields. Further tests check how error text is built, that a FontData loads only
 * once, that image paths resolve against the descriptor's folder, and that the limits on
 * definition depth and size hold. The last tests check Unquote, metrics files laid out as a
 * horizontal glyph strip, and drawing with an ImageFont built from such a strip.
 */
#include "framework/files/PathFunctions.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "tests/framework/graphics/FontTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Zorva;
using FontTesting::FakeFontHost;

namespace {

std::string Define(FontData& data, const std::string& name)
{
    DataElement* element = data.FindDataElement(name);
    return element != nullptr ? DescParser::DataElementToString(element) : "<none>";
}

FontLayer& Layer(FontData& data, const std::string& name)
{
    // at() throws when the layer is missing, which fails the case instead of reading a null entry;
    // the cases pass upper-case keys such as "MAIN" for a layer created as "Main".
    return *data.mFontLayerMap.at(name);
}

std::string Describe(const Color& c)
{
    // Joins red, green, blue and alpha in decimal, so a wrong colour shows all four channels in
    // one string.
    return std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," + std::to_string(c.mBlue) + ","
        + std::to_string(c.mAlpha);
}

// One descriptor case: errors lists, in order, the messages the host must receive, and an empty
// list means the descriptor must fully initialise the data; a null check skips the field checks.
struct FontDataCase {
    const char* name;
    std::string descriptor;
    std::vector<std::string> errors;
    std::function<void(FontData&)> check;
};

// Every descriptor runs against a host with "glyphs.png" of 20 x 10 pixels; a descriptor
// loads when it reports no error.
const std::vector<FontDataCase>& Cases()
{
    // Built once on first call; the lambdas capture nothing, so the same vector serves every run
    // of the test.
    static const std::vector<FontDataCase> cases = {
        {"command words in any case",
         "createlayer Main; LAYERSETASCENT main 12; LayerSetHeight MAIN 15; setdefaultpointsize 18",
         {},
         [](FontData& d) {
             EXPECT_EQ(Layer(d, "MAIN").mAscent, 12);
             EXPECT_EQ(Layer(d, "MAIN").mHeight, 15);
             EXPECT_EQ(d.mDefaultPointSize, 18);
         }},
        {"layer names collide in another case", "CreateLayer Main; CreateLayer MAIN; CreateLayer Other",
         {"Layer Already Exists"},
         [](FontData& d) {
             EXPECT_EQ(d.mFontLayerList.size(), 1u);
             EXPECT_EQ(d.mFontLayerMap.count("OTHER"), 0u);
         }},
        {"a copied layer's name collides too", "CreateLayer Main; CreateLayerFrom main Main",
         {"Layer Already Exists"}, nullptr},
        {"unknown command", "CreateLayer M; Bogus 1", {"Unknown Command"}, nullptr},
        {"quoted command word is unknown", "\"CreateLayer\" M", {"Unknown Command"}, nullptr},
        {"wrong number of parameters", "CreateLayer M extra", {"Invalid Number of Parameters"}, nullptr},
        {"define name starting with a digit", "Define 5x 1", {"Invalid Paramater Type"}, nullptr},
        {"define name starting with a sign", "Define +x 1", {"Invalid Paramater Type"}, nullptr},
        {"define name in quotes", "Define 'x' 1", {"Invalid Paramater Type"}, nullptr},
        {"define name as a list", "Define (x) 1", {"Invalid Paramater Type"}, nullptr},
        {"define of its own name keeps the text", "Define Self Self; Define Other self",
         {},
         [](FontData& d) {
             EXPECT_EQ(Define(d, "SELF"), "Self");
             EXPECT_EQ(Define(d, "other"), "Self");
         }},
        {"list mentioning its own name", "Define L (1 L)", {"Unable to Dereference \"L\""},
         [](FontData& d) { EXPECT_EQ(Define(d, "L"), "<none>"); }},
        {"list values are dereferenced and unquoted", "Define A 3; Define Pair (7 8); Define B (a 4 'x' Pair)",
         {},
         [](FontData& d) { EXPECT_EQ(Define(d, "B"), "(3, 4, x, (7, 8))"); }},
        {"definitions replace older ones", "Define Old 1; Define old 2; Define Copy (1 2); Define Alias Copy",
         {},
         [](FontData& d) {
             EXPECT_EQ(Define(d, "OLD"), "2");
             EXPECT_EQ(Define(d, "ALIAS"), "(1, 2)");
         }},
        {"colours",
         "CreateLayer M; CreateLayer N; CreateLayer L;"
         "LayerSetColorMult M 0xFF8040; LayerSetColorAdd M 0x80FF8040;"
         "LayerSetColorMult N (1 0.5 0 1); Define Half 0.5; LayerSetColorAdd N (Half 0 0 Half);"
         "LayerSetColorMult L 0x10203",
         {},
         [](FontData& d) {
             // Six hex digits give the colour with alpha 255; 0x80FF8040 carries alpha 0x80 = 128
             // in its top byte.
             EXPECT_EQ(Describe(Layer(d, "M").mColorMult), "255,128,64,255");
             EXPECT_EQ(Describe(Layer(d, "M").mColorAdd), "255,128,64,128");
             // A list of four fractions is scaled to 0..255 and rounded down: 0.5 gives 127, not
             // 128; the defined name Half is looked up inside the list.
             EXPECT_EQ(Describe(Layer(d, "N").mColorMult), "255,127,0,255");
             EXPECT_EQ(Describe(Layer(d, "N").mColorAdd), "127,0,0,127");
             // 0x10203 has no top byte, so it reads as 1, 2, 3 with alpha 255, the same as a
             // six-digit value.
             EXPECT_EQ(Describe(Layer(d, "L").mColorMult), "1,2,3,255");
         }},
        {"colour of three fractions", "CreateLayer M; LayerSetColorMult M (1 0.5 0)", {"Invalid Paramater Type"},
         [](FontData& d) { EXPECT_EQ(Describe(Layer(d, "M").mColorMult), "255,255,255,255"); }},
        {"colour that is no number", "CreateLayer M; LayerSetColorAdd M red", {"Invalid Paramater Type"}, nullptr},
        {"draw modes", "CreateLayer M; LayerSetDrawMode M 1",
         {},
         [](FontData& d) { EXPECT_EQ(Layer(d, "M").mDrawMode, 1); }},
        {"draw mode 2", "CreateLayer M; LayerSetDrawMode M 2", {"Invalid Paramater Type"},
         [](FontData& d) { EXPECT_EQ(Layer(d, "M").mDrawMode, -1); }},
        {"kerning offsets are signed bytes", "CreateLayer M; LayerSetKerningPairs M (\"AV\" 'To' \"a'\") (200 -3 0x17f)",
         {},
         [](FontData& d) {
             // Offsets keep only their low byte as a signed value: 200 becomes 200 - 256 = -56,
             // and 0x17f = 383 keeps 0x7f = 127.
             EXPECT_EQ(Layer(d, "M").mCharData['A'].mKerningOffsets['V'], -56);
             EXPECT_EQ(Layer(d, "M").mCharData['T'].mKerningOffsets['o'], -3);
             EXPECT_EQ(Layer(d, "M").mCharData['a'].mKerningOffsets['\''], 127);
         }},
        {"kerning pair of three characters is skipped", "CreateLayer M; LayerSetKerningPairs M ('AVX' 'To') (1 2)",
         {"Invalid Paramater Type"},
         [](FontData& d) {
             // The three-character pair is skipped but the next pair is still applied, so 'To'
             // gets 2 while 'AV' stays 0.
             EXPECT_EQ(Layer(d, "M").mCharData['T'].mKerningOffsets['o'], 2);
             EXPECT_EQ(Layer(d, "M").mCharData['A'].mKerningOffsets['V'], 0);
         }},
        {"image map before the image", "CreateLayer M; LayerSetImageMap M ('a') ((0 0 1 1))", {"Layer image not set"},
         nullptr},
        {"image map length compared before the image", "CreateLayer M; LayerSetImageMap M ('a' 'b') ((0 0 1 1))",
         {"List Size Mismatch"}, nullptr},
        {"rectangle one past the right edge", "CreateLayer M; LayerSetImage M glyphs.png; "
                                              "LayerSetImageMap M ('a' 'b') ((14 0 6 10) (15 0 6 10))",
         {"Image rectangle out of bounds"},
         [](FontData& d) {
             // The glyph image is 20 wide: 14 + 6 = 20 fits, 15 + 6 = 21 is one past the edge, so
             // only 'a' is set and 'b' stays empty.
             EXPECT_EQ(Layer(d, "M").mCharData['a'].mImageRect, Rect(14, 0, 6, 10));
             EXPECT_EQ(Layer(d, "M").mCharData['b'].mImageRect, Rect());
             // The default height stays 0 even though 'a' was mapped before the failing rectangle.
             EXPECT_EQ(Layer(d, "M").mDefaultHeight, 0);
         }},
        {"rectangle below the bottom edge", "CreateLayer M; LayerSetImage M glyphs.png; "
                                            "LayerSetImageMap M ('a') ((0 1 1 10))",
         {"Image rectangle out of bounds"}, nullptr},
        {"rectangle of negative size", "CreateLayer M; LayerSetImage M glyphs.png; "
                                       "LayerSetImageMap M ('a') ((5 0 -2 10))",
         {"Image rectangle out of bounds"}, nullptr},
        {"image map and default height",
         "CreateLayer M; LayerSetImage M glyphs.png; LayerSetCharOffsets M ('b') ((0 3));"
         "CreateHorzSpanRectList Rects (2 1 0 6) (3 4 5); Define Chars ('a' 'b' 'c'); LayerSetImageMap M Chars Rects;"
         "LayerSetCharOffsets M ('c') ((0 9))",
         {},
         [](FontData& d) {
             // The spans start at x 2, y 1 with height 6, and widths 3, 4 and 5 follow each other:
             // x = 2, 2 + 3 = 5, 5 + 4 = 9.
             EXPECT_EQ(Define(d, "rects"), "((2, 1, 3, 6), (5, 1, 4, 6), (9, 1, 5, 6))");
             EXPECT_EQ(Layer(d, "M").mCharData['b'].mImageRect, Rect(5, 1, 4, 6));
             // The 9 matches 'b': its y offset of 3, set before the map, plus its rectangle height
             // of 6.
             EXPECT_EQ(Layer(d, "M").mDefaultHeight, 9); // later offsets change nothing
         }},
        {"image map item of the wrong form", "CreateLayer M; LayerSetImage M glyphs.png; "
                                             "LayerSetImageMap M ('a' 'bb' 'c') ((0 0 1 1) (0 0 2 2) (0 0 3))",
         {"Invalid Paramater Type"},
         [](FontData& d) {
             // Items before the malformed 'bb' entry are applied; the default height of 1 comes
             // from 'a' alone.
             EXPECT_EQ(Layer(d, "M").mCharData['a'].mImageRect, Rect(0, 0, 1, 1));
             EXPECT_EQ(Layer(d, "M").mDefaultHeight, 1);
         }},
        {"char map sizes differ", "SetCharMap ('a' 'b' 'c') ('x' 'y' 'z' 'w')", {"List Size Mismatch"},
         [](FontData& d) { EXPECT_EQ(d.mCharMap['a'], 'a'); }},
        {"char map entry of two characters", "SetCharMap ('a' 'bb' 'c') ('x' 'y' 'z')", {"Invalid Paramater Type"},
         [](FontData& d) {
             // The two-character entry is skipped while the entries around it are still mapped.
             EXPECT_EQ(d.mCharMap['a'], 'x');
             EXPECT_EQ(d.mCharMap['b'], 'b');
             EXPECT_EQ(d.mCharMap['c'], 'z');
         }},
        {"char map wrong type takes precedence over size", "SetCharMap ('a' ('b')) ('x')", {"Invalid Paramater Type"},
         nullptr},
        {"char map of quoted characters", "SetCharMap (\"'\" '\"' \" \") ('a' 'b' \"\\\\\")",
         {},
         [](FontData& d) {
             // Each quote character is written inside the other kind of quote; the C++ literal
             // gives the descriptor two backslashes in double quotes, which load as one backslash.
             EXPECT_EQ(d.mCharMap['\''], 'a');
             EXPECT_EQ(d.mCharMap['"'], 'b');
             EXPECT_EQ(d.mCharMap[' '], '\\');
         }},
        {"integers are never looked up", "CreateLayer M; Define Ten 10; LayerPointRange M Ten 20",
         {"Invalid Paramater Type"}, nullptr},
        {"point range and sizes", "CreateLayer M; LayerPointRange M 10 -1; LayerSetPointSize M 0x10",
         {},
         [](FontData& d) {
             // Hex values are accepted as integers (0x10 = 16), and a negative maximum is stored
             // as given.
             EXPECT_EQ(Layer(d, "M").mMinPointSize, 10);
             EXPECT_EQ(Layer(d, "M").mMaxPointSize, -1);
             EXPECT_EQ(Layer(d, "M").mPointSize, 16);
         }},
        {"undefined layer shows two messages", "LayerSetAscent Nope 1", {"Undefined Layer", "Invalid Paramater Type"},
         nullptr},
        {"layer given as a list", "CreateLayer M; LayerSetAscent (M) 1", {"Invalid Paramater Type"}, nullptr},
        {"failing dereference in a string list", "CreateLayer M; LayerRequireTags M ('a' Undefined)",
         {"Unable to Dereference \"Undefined\"", "Invalid Paramater Type"}, nullptr},
        {"tags are upper-cased", "CreateLayer M; Define Style ('Big'); LayerRequireTags M ('bold' \"x y\");"
                                 "LayerExcludeTags M Style",
         {},
         [](FontData& d) {
             // Tags are upper-cased, a quoted tag keeps its inner space, and a defined list
             // (Style) is looked up.
             EXPECT_EQ(Layer(d, "M").mRequiredTags, (std::vector<std::string>{"BOLD", "X Y"}));
             EXPECT_EQ(Layer(d, "M").mExcludedTags, std::vector<std::string>{"BIG"});
         }},
        {"bare characters in a list name definitions", "CreateLayer M; LayerSetCharWidths M (a) (1)",
         {"Unable to Dereference \"a\"", "Invalid Paramater Type"}, nullptr},
        {"a string list may not nest", "CreateLayer M; LayerRequireTags M ('a' ('b'))", {"Invalid Paramater Type"},
         nullptr},
        {"widths, orders, offsets and spacing",
         "CreateLayer M; LayerSetCharWidths M ('a' 'b') (5 -6); LayerSetCharOrders M ('a') (3);"
         "LayerSetCharOffsets M ('a') ((1 -2)); LayerSetOffset M (4 5); LayerSetSpacing M -1;"
         "LayerSetBaseOrder M 7; LayerSetAscentPadding M 2; LayerSetLineSpacingOffset M -3",
         {},
         [](FontData& d) {
             // Negative widths and offsets are stored unchanged; each field is set by its own
             // command.
             FontLayer& m = Layer(d, "M");
             EXPECT_EQ(m.mCharData['a'].mWidth, 5);
             EXPECT_EQ(m.mCharData['b'].mWidth, -6);
             EXPECT_EQ(m.mCharData['a'].mOrder, 3);
             EXPECT_EQ(m.mCharData['a'].mOffsetX, 1);
             EXPECT_EQ(m.mCharData['a'].mOffsetY, -2);
             EXPECT_EQ(m.mOffsetX, 4);
             EXPECT_EQ(m.mOffsetY, 5);
             EXPECT_EQ(m.mSpacing, -1);
             EXPECT_EQ(m.mBaseOrder, 7);
             EXPECT_EQ(m.mAscentPadding, 2);
             EXPECT_EQ(m.mLineSpacingOffset, -3);
         }},
        {"offset of three numbers", "CreateLayer M; LayerSetOffset M (1 2 3)", {"Invalid Paramater Type"}, nullptr},
        {"copied layer keeps every field", "CreateLayer M; LayerSetImage M glyphs.png; LayerSetCharWidths M ('a') (9);"
                                           "LayerRequireTags M ('t'); CreateLayerFrom Copy m; LayerSetAscent Copy 4",
         {},
         [](FontData& d) {
             // The copy is found by its upper-cased name, which confirms that the copied layer
             // name is folded too.
             FontLayer& copy = Layer(d, "COPY");
             EXPECT_EQ(copy.mCharData['a'].mWidth, 9);
             EXPECT_EQ(copy.mRequiredTags, std::vector<std::string>{"T"});
             EXPECT_EQ(copy.mImage.GetImage(), Layer(d, "M").mImage.GetImage());
             // Both layers share one loaded image, so the shared count is 2; setting the copy's
             // ascent leaves the source at 0.
             EXPECT_EQ(copy.mImage.mShared->mRefCount.load(), 2);
             EXPECT_EQ(Layer(d, "M").mAscent, 0);
             // The copied layer points back to the FontData that owns it.
             EXPECT_EQ(d.mFontLayerList.back().mFontData, &d);
         }},
        {"missing image", "CreateLayer M; LayerSetImage M absent.png", {"Failed to Load Image"}, nullptr},
        {"the first failing command stops the file", "CreateLayer M; LayerSetAscent M x; LayerSetHeight M 3",
         {"Invalid Paramater Type"},
         [](FontData& d) { EXPECT_EQ(Layer(d, "M").mHeight, 0); }},
    };
    // Returned by reference to the static vector, which lives for the whole run.
    return cases;
}

// Each case gets a fresh host and FontData, while the descriptor file in the shared folder is
// overwritten; Load returns true even when commands fail, so mInitialized tells success apart.
TEST(FontDataTest, DescriptorCommands)
{
    TestSupport::TempDir folder;
    for (const FontDataCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        FakeFontHost host;
        host.AddImage("glyphs.png", 20, 10);
        folder.WriteFile("font.txt", c.descriptor);
        FontData data;
        EXPECT_TRUE(data.Load(&host, folder.File("font.txt")));
        EXPECT_EQ(host.Messages(), c.errors);
        EXPECT_EQ(data.mInitialized, c.errors.empty());
        if (c.check)
            c.check(data);
    }
}

TEST(FontDataTest, ErrorTextNamesFileLineAndCommand)
{
    TestSupport::TempDir folder;
    folder.WriteFile("font.txt", "CreateLayer M;\n# note\nLayerSetAscent M\n  (1 2);");
    FakeFontHost host;
    FontData data;
    data.Load(&host, folder.File("font.txt"));
    ASSERT_EQ(host.mErrors.size(), 1u);
    EXPECT_EQ(host.mErrors[0], "Font Descriptor Error in " + folder.File("font.txt")
                                   + "\r\nInvalid Paramater Type on Line 3:\r\n\r\nLayerSetAscent M\n(1 2)");
    EXPECT_FALSE(data.mInitialized);
    // The message went to the host, and the data's own error text is left empty.
    EXPECT_EQ(data.GetErrorText(), "");
}

TEST(FontDataTest, WithoutApplicationNothingIsShown)
{
    TestSupport::TempDir folder;
    folder.WriteFile("font.txt", "Bogus");
    FontData data;
    // With no host, Load still returns true and the unknown command only leaves the data
    // uninitialised.
    EXPECT_TRUE(data.Load(nullptr, folder.File("font.txt")));
    EXPECT_FALSE(data.mInitialized);
}

TEST(FontDataTest, LoadsOnlyOnce)
{
    TestSupport::TempDir folder;
    folder.WriteFile("a.txt", "CreateLayer A");
    folder.WriteFile("b.txt", "CreateLayer B");
    FakeFontHost host;
    FontData data;
    EXPECT_TRUE(data.Load(&host, folder.File("a.txt")));
    // A second load is refused and creates no layer B; a metrics file is refused too once a
    // descriptor has loaded.
    EXPECT_FALSE(data.Load(&host, folder.File("b.txt")));
    EXPECT_EQ(data.mFontLayerMap.count("B"), 0u);
    EXPECT_FALSE(data.LoadMetricsFile(nullptr, folder.File("a.txt")));
}

TEST(FontDataTest, ImagesResolveAgainstTheDescriptorFolderAndArePalettizedOnFirstLoad)
{
    // The descriptor lives in a folder of its own; images are found beside that folder.
    TestSupport::TempDir root;
    // The descriptor sits one folder down, so '../img' must be resolved from "fonts", not from the
    // working folder.
    MakeDirectories(root.Path() + "/fonts");
    root.WriteFile("fonts/font.txt", "CreateLayer A; LayerSetImage A '../img/glyphs.png'; CreateLayer B;"
                                     "Define Sheet \"../img/glyphs.png\"; LayerSetImage B Sheet");

    FakeFontHost host;
    MemoryImage* image = host.AddImage("glyphs.png", 4, 4);
    FontData data;
    data.Load(&host, root.File("fonts/font.txt"));
    EXPECT_TRUE(data.mInitialized);
    // A quoted path and a defined name holding the same path lead to the same full request, one
    // per LayerSetImage.
    EXPECT_EQ(host.mRequests,
              (std::vector<std::string>{root.Path() + "/img/glyphs.png", root.Path() + "/img/glyphs.png"}));
    // The loaded image is palettised, and layer A holds the very image the host served.
    EXPECT_TRUE(image->IsPalettized());
    EXPECT_EQ(data.mFontLayerMap["A"]->mImage.GetImage(), image);
}

// A descriptor of 1 + count definitions, each made by the pattern from the one before
// ("%" stands for its name); returns the texts shown and the data's definition count.
std::vector<std::string> ChainOfDefinitions(const std::string& first, const std::string& pattern, int count,
                                            int64_t* definedElements = nullptr)
{
    // D0 gets the given text; each later line replaces every "%" with the previous name, so "(%
    // %)" gives "Define D1 (D0 D0)".
    std::string descriptor = "Define D0 " + first;
    for (int i = 1; i <= count; ++i) {
        std::string value = pattern;
        for (size_t at; (at = value.find('%')) != std::string::npos;)
            value.replace(at, 1, "D" + std::to_string(i - 1));
        descriptor += ";\nDefine D" + std::to_string(i) + " " + value;
    }
    // The folder is local, so the files are removed when the function returns; only the error
    // texts and the count leave it.
    TestSupport::TempDir folder;
    folder.WriteFile("font.txt", descriptor);
    FakeFontHost host;
    FontData data;
    data.Load(&host, folder.File("font.txt"));
    if (definedElements != nullptr)
        *definedElements = data.mDefinedElementCount;
    return host.mErrors;
}

TEST(FontDataTest, DefinitionsCannotNestWithoutEnd)
{
    // Each definition holds the one before it, a level deeper.
    std::vector<std::string> errors = ChainOfDefinitions("x", "(%)", 80);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Lists Nested Too Deeply on Line 66:"), std::string::npos) << errors[0];
}

TEST(FontDataTest, DefinitionsCannotMultiplyWithoutEnd)
{
    // Each definition holds the one before it twice: 2^n elements after n lines.
    int64_t definedElements = 0;
    // Starting from two elements and doubling on each line, 40 lines would reach 2^41 elements;
    // loading must stop with "List Too Large" first.
    std::vector<std::string> errors = ChainOfDefinitions("(1 1)", "(% %)", 40, &definedElements);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("List Too Large on Line"), std::string::npos) << errors[0];
    // The running count of defined elements never passes the limit, so the limit holds before the
    // lists are built.
    EXPECT_LE(definedElements, FontData::kMaxDefinedElements);
}

TEST(FontDataTest, UnquoteKeepsDoubledQuotes)
{
    // A doubled quote of the enclosing kind becomes one quote, a quote of the other kind stays as
    // it is, and unquoted or empty text comes back unchanged.
    EXPECT_EQ(FontData::Unquote("'it''s'"), "it's");
    EXPECT_EQ(FontData::Unquote("\"a\""), "a");
    EXPECT_EQ(FontData::Unquote("'\"'"), "\"");
    EXPECT_EQ(FontData::Unquote("plain"), "plain");
    EXPECT_EQ(FontData::Unquote(""), "");
}

struct MetricsCase {
    const char* name;
    std::string metrics;
    bool loaded;
};

TEST(FontDataTest, MetricsFiles)
{
    // A metrics file needs the space width and ascent first; glyph letter and width pairs may then
    // run across any number of lines, and the strip of 18 = 5 + 6 + 7 fits the first case.
    const MetricsCase cases[] = {
        {"space width and ascent, then glyphs", "4 9\nA 5 B 6\nC 7\n", true},
        {"no glyphs", "4 9", true},
        {"first number missing", "x 9\nA 5", false},
        {"second number missing", "4\n", false},
        {"empty file", "", false},
    };
    TestSupport::TempDir folder;
    for (const MetricsCase& c : cases) {
        SCOPED_TRACE(c.name);
        folder.WriteFile("font.dat", c.metrics);
        MemoryImage strip;
        strip.Create(18, 12);
        FontData data;
        EXPECT_EQ(data.LoadMetricsFile(&strip, folder.File("font.dat")), c.loaded);
        EXPECT_EQ(data.mInitialized, c.loaded);
    }

    MemoryImage strip;
    strip.Create(18, 12);
    FontData data;
    // A missing file fails the load without throwing.
    EXPECT_FALSE(data.LoadMetricsFile(&strip, folder.File("absent.dat")));
}

TEST(FontDataTest, MetricsFileGlyphsLieSideBySide)
{
    TestSupport::TempDir folder;
    folder.WriteFile("font.dat", "4 9\nA 5 B 6\nC 7 d 2\n");
    MemoryImage strip;
    strip.Create(20, 12);
    FontData data;
    ASSERT_TRUE(data.LoadMetricsFile(&strip, folder.File("font.dat")));
    // A metrics file makes a single layer with an empty name, drawn from the strip passed in.
    FontLayer& layer = *data.mFontLayerMap.at("");
    EXPECT_EQ(layer.mImage.GetImage(), &strip);
    EXPECT_EQ(layer.mAscent, 9);
    // The default height is the strip's height of 12, not the ascent.
    EXPECT_EQ(layer.mDefaultHeight, 12);
    EXPECT_EQ(layer.mCharData[' '].mWidth, 4);
    EXPECT_EQ(layer.mCharData['A'].mImageRect, Rect(0, 0, 5, 12));
    // Glyphs are packed left to right from x 0: A at 0, B at 0 + 5 = 5, C at 5 + 6 = 11.
    EXPECT_EQ(layer.mCharData['B'].mImageRect, Rect(5, 0, 6, 12));
    EXPECT_EQ(layer.mCharData['C'].mImageRect, Rect(11, 0, 7, 12));
    EXPECT_EQ(layer.mCharData['d'].mWidth, 2);
    // Case folding both ways, only where one case is missing.
    EXPECT_EQ(data.mCharMap['a'], 'A');
    EXPECT_EQ(data.mCharMap['c'], 'C');
    EXPECT_EQ(data.mCharMap['D'], 'd');
    EXPECT_EQ(data.mCharMap['d'], 'd');
    EXPECT_EQ(data.mCharMap['e'], 'e');
}

TEST(FontDataTest, UpperCaseMetricsDrawLowerCaseText)
{
    TestSupport::TempDir folder;
    folder.WriteFile("font.dat", "4 9\nA 5 B 6\nC 7\n");
    MemoryImage strip;
    strip.Create(18, 12);
    ImageFont font(&strip, folder.File("font.dat"));
    ASSERT_TRUE(font.mFontData->mInitialized);
    // With lower case mapped to upper, "abc" is 5 + 6 + 7 = 18 wide, and "a b" is 5 + 4 (space) +
    // 6 = 15.
    EXPECT_EQ(font.StringWidth("abc"), 18);
    EXPECT_EQ(font.StringWidth("a b"), 15);

    MemoryImage target;
    target.Create(40, 20);
    Graphics g(&target);
    std::vector<Rect> lower;
    std::vector<Rect> upper;
    int width = 0;
    // The top of each glyph is y 10 minus the ascent of 9 = 1, and x starts at 1.
    font.DrawStringEx(&g, 1, 10, "cab", Color::White, nullptr, &lower, &width, false);
    EXPECT_EQ(width, 18);
    font.DrawStringEx(&g, 1, 10, "CAB", Color::White, nullptr, &upper, nullptr, false);
    EXPECT_EQ(lower, upper);
    // "cab" draws C, A and B at x 1, 1 + 7 = 8 and 8 + 5 = 13, the same rectangles as the
    // upper-case text.
    EXPECT_EQ(lower, (std::vector<Rect>{Rect(1, 1, 7, 12), Rect(8, 1, 5, 12), Rect(13, 1, 6, 12)}));
}

} // namespace
