/*
 * Checks that the image-font loader survives damaged input and keeps its rescaling within limits.
 * One test makes random edits to a descriptor that uses every command, and another edits a small
 * metrics file; each result must either load or end in an error through the host, and drawing and
 * measuring with whatever loaded must not crash. A further test checks the largest allowed layer
 * scale factor, the error past it, and the pixel budget shared by one font's rescaled sheets.
 * FakeFontHost serves the glyph sheet and collects the error texts that the assertions read.
 */
#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "tests/framework/graphics/FontTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <cstdint>
#include <string>

using namespace Zorva;
using FontTesting::FakeFontHost;

namespace {

// A descriptor that uses every command.
const char* const kDescriptor =
    "# test font\n"
    "SetDefaultPointSize 16;\n"
    "Define Chars ('a' 'b' \"c\" \"'\");\n"
    "Define Widths (9 11 7 3);\n"
    "CreateHorzSpanRectList Rects (0 0 0 16) (8 10 6 2);\n"
    "CreateLayer Main; LayerSetImage Main \"glyphs.png\"; LayerSetPointSize Main 16;\n"
    "LayerSetImageMap Main Chars Rects; LayerSetCharWidths Main Chars Widths;\n"
    "LayerSetCharOffsets Main ('a' 'b') ((1 2) (-1 -2)); LayerSetKerningPairs Main ('ab' 'ba') (-2 200);\n"
    "LayerSetAscent Main 12; LayerSetAscentPadding Main 2; LayerSetHeight Main 16;\n"
    "LayerSetLineSpacingOffset Main 1; LayerSetSpacing Main 1; LayerSetBaseOrder Main 0;\n"
    "LayerSetCharOrders Main ('a') (3); LayerSetColorMult Main (1 1 1 1); LayerSetColorAdd Main 0x10;\n"
    "CreateLayerFrom Outline Main; LayerSetBaseOrder Outline -1; LayerSetOffset Outline (-1 -1);\n"
    "LayerSetDrawMode Outline 1; LayerRequireTags Outline ('outline'); LayerExcludeTags Main ('plain');\n"
    "LayerPointRange Outline 8 -1;\n"
    "SetCharMap ('A' 'B') ('a' 'b');\n";

// Applies one or two random edits at random positions. Each edit does one of five things:
// overwrites a character with a random byte, inserts one character from kInteresting, erases 1 to
// 8 characters, inserts a copy of up to 40 characters taken from elsewhere in the text, or inserts
// a run of 1 to 100 copies of one of the first three characters of kInteresting. The same
// generator state always gives the same edits.
std::string Mutate(std::string text, std::mt19937& random)
{
    // These characters carry meaning in descriptors, and '(' appears several times so that it is
    // picked more often. The default case repeats only the first three: '(', ')' and ';'.
    const char kInteresting[] = "();'\"\\#\n ,-0x9(((";
    int edits = 1 + int(random() % 2);
    for (int i = 0; i < edits; ++i) {
        // On empty text the position is 0, which insert accepts; the overwrite and erase cases
        // check for emptiness themselves because index 0 does not exist then.
        size_t at = text.empty() ? 0 : random() % text.size();
        switch (random() % 5) {
        case 0:
            if (!text.empty())
                text[at] = char(random());
            break;
        case 1:
            // sizeof counts the terminating null, so subtracting 1 keeps the null out of the
            // choice.
            text.insert(at, 1, kInteresting[random() % (sizeof(kInteresting) - 1)]);
            break;
        case 2:
            if (!text.empty())
                text.erase(at, 1 + random() % 8);
            break;
        case 3: {
            size_t from = text.empty() ? 0 : random() % text.size();
            // substr clamps the length too, so near the end fewer than 40 characters are copied;
            // from is at most the size, so substr does not throw, even on empty text.
            text.insert(at, text.substr(from, 1 + random() % 40));
            break;
        }
        default:
            text.insert(at, std::string(size_t(1 + random() % 100), kInteresting[random() % 3]));
            break;
        }
    }
    return text;
}

// Mutated descriptors end in a clean error or a font; measuring and drawing with whatever
// loaded never crashes.
TEST(FontMutationTest, MutatedDescriptors)
{
    TestSupport::TempDir folder;
    // A fixed seed makes the 2000 mutations the same on every run, so a failing round can be
    // reproduced.
    std::mt19937 random(20240611);
    FakeFontHost host;
    host.AddImage("glyphs.png", 40, 20);
    MemoryImage target;
    target.Create(64, 32);
    {
        // The unmutated descriptor must load first, so any failure in the loop comes from the
        // mutations and not from the base text; if it fails, the first error shown is printed.
        folder.WriteFile("font.txt", kDescriptor);
        ImageFont font(&host, folder.File("font.txt"));
        ASSERT_TRUE(font.mFontData->mInitialized) << (host.mErrors.empty() ? "" : host.mErrors[0]);
    }
    int loaded = 0;
    for (int round = 0; round < 2000; ++round) {
        folder.WriteFile("font.txt", Mutate(kDescriptor, random));
        // Cleared each round so the error list does not grow over 2000 rounds.
        host.mErrors.clear();
        ImageFont font(&host, folder.File("font.txt"));
        // A font that failed to load must not keep half-parsed command text in mCurrentLine.
        if (font.mFontData->mInitialized)
            ++loaded;
        else if (!font.mFontData->mCurrentLine.empty())
            ADD_FAILURE() << "command text left behind";
        // Point sizes 8 to 24 vary around the descriptor's 16; the outline tag switches on the
        // layer that requires it and the main layer excludes 'plain'.
        font.SetPointSize(8 + int(random() % 17));
        if (random() % 2 == 0)
            font.AddTag("outline");
        Graphics g(&target);
        // The string mixes characters mapped directly, characters remapped through SetCharMap,
        // unmapped ones, and the kerned pairs ab and ba.
        font.DrawString(&g, 2, 20, "abc'AB ab", Color::White, Rect());
        font.StringWidth("ba'c");
    }
    // Some mutations must still load; otherwise the rounds would test only the error path.
    EXPECT_GT(loaded, 50);
}

// Rescaling is bounded: a layer scaled past the largest factor is not used, and the
// rescaled sheets of one font stop at a pixel budget; both end in a font error, fast.
TEST(FontMutationTest, OversizedRescalesEndInAnError)
{
    // A layer made for the given point size with glyphs 'a', 'b', ... cut from the 200 x 200
    // image. Thin glyphs make large sheets that cost little stretching.
    auto layer = [](const std::string& name, int pointSize, const std::vector<std::string>& rects) {
        std::string chars, list;
        for (size_t i = 0; i < rects.size(); ++i) {
            // Each rectangle gets the next letter, starting at 'a', written as a quoted character.
            chars += std::string(" '") + char('a' + i) + "'";
            list += " (" + rects[i] + ")";
        }
        return "CreateLayer " + name + "; LayerSetImage " + name + " \"glyphs.png\"; LayerSetPointSize " + name
            + " " + std::to_string(pointSize) + "; LayerSetImageMap " + name + " (" + chars + ") (" + list + ");"
            + "LayerSetCharWidths " + name + " ('a') (40); LayerSetAscent " + name + " 20;\n";
    };
    // Default size 256 over a 16-point layer gives factor 16, so the 40 x 20 glyph becomes 640 x
    // 320.
    const std::string fits = layer("L0", 16, {"0 0 40 20"}); // 640 x 320 at factor 16
    // 2928 x 2912 at factor 16: one fits the budget, two do not.
    const std::string large = layer("L1", 16, {"0 0 182 1", "0 0 1 182"}) + "CreateLayerFrom L2 L1;\n";
    // The static asserts tie the sizes these cases assume to the loader's constant, so the cases
    // break at compile time if the budget moves.
    static_assert(2928 * 2912 < ImageFont::kMaxRescaledPixels && 2 * 2928 * 2912 > ImageFont::kMaxRescaledPixels);
    // 6416 x 3200, past the budget on its own.
    const std::string tooLarge = layer("L1", 16, {"0 0 200 1", "0 0 200 1", "0 0 1 200"});
    static_assert(6416 * 3200 > ImageFont::kMaxRescaledPixels);
    // Each case gives a descriptor, the scaled sheet sizes expected in the active layer list, in
    // order, and the single error message expected, if any. 256 / 16 is 16, the largest factor
    // accepted; 257 or 2000000000 over 16, or 256 over -8 (factor -32), drop the layer.
    const struct {
        const char* what;
        std::string descriptor;
        std::vector<int64_t> sheetPixels; // of the layers in use
        const char* error;                // or null
    } cases[] = {
        {"largest factor", "SetDefaultPointSize 256;\n" + fits, {640 * 320}, nullptr},
        {"factor past it", "SetDefaultPointSize 257;\n" + fits, {}, "Layer Scale Too Large"},
        {"huge factor", "SetDefaultPointSize 2000000000;\n" + fits, {}, "Layer Scale Too Large"},
        {"negative factor past it", "SetDefaultPointSize 256;\n" + layer("L0", -8, {"0 0 40 20"}), {},
         "Layer Scale Too Large"},
        {"one sheet past the budget", "SetDefaultPointSize 256;\n" + fits + tooLarge, {640 * 320},
         "Rescaled Layers Too Large"},
        {"budget over two layers", "SetDefaultPointSize 256;\n" + large + fits,
         {2928 * 2912, 640 * 320}, "Rescaled Layers Too Large"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestSupport::TempDir folder;
        FakeFontHost host;
        host.AddImage("glyphs.png", 200, 200);
        folder.WriteFile("font.txt", c.descriptor);
        ImageFont font(&host, folder.File("font.txt"));
        // Rescaling errors do not stop the font from loading, so every case must still come out
        // initialized.
        ASSERT_TRUE(font.mFontData->mInitialized) << (host.mErrors.empty() ? "" : host.mErrors[0]);
        if (c.error == nullptr) {
            EXPECT_TRUE(host.mErrors.empty());
        } else {
            // Messages strips the header and the " on Line " suffix, so only the bare message is
            // compared.
            EXPECT_EQ(host.Messages(), std::vector<std::string>{c.error});
        }
        std::vector<int64_t> pixels;
        // Only the layers that were rescaled and kept appear here; their sheet sizes must match
        // the case's list in order.
        for (const ActiveFontLayer& active : font.mActiveLayerList)
            pixels.push_back(int64_t(active.mScaledImage->mWidth) * active.mScaledImage->mHeight);
        EXPECT_EQ(pixels, c.sheetPixels);
        // Measuring and drawing go on with the layers that are left.
        MemoryImage target;
        ASSERT_TRUE(target.Create(64, 32));
        Graphics g(&target);
        font.DrawString(&g, 2, 20, "aa", Color::White, Rect());
        // The char width 40 scaled by 16 gives 640 while any layer is left; with none left, the
        // width is 0.
        EXPECT_EQ(font.StringWidth("a"), c.sheetPixels.empty() ? 0 : 40 * 16);
    }
}

// Mutates a small metrics file 500 times and loads each version against a 30 x 10 strip instead of
// a host; nothing is asserted, so a round fails only by crashing.
TEST(FontMutationTest, MutatedMetricsFiles)
{
    TestSupport::TempDir folder;
    std::mt19937 random(7);
    MemoryImage strip;
    strip.Create(30, 10);
    MemoryImage target;
    target.Create(64, 32);
    for (int round = 0; round < 500; ++round) {
        folder.WriteFile("font.dat", Mutate("4 9\nA 5 B 6\nc 7 d 2\n", random));
        ImageFont font(&strip, folder.File("font.dat"));
        Graphics g(&target);
        font.DrawString(&g, 0, 10, "AbCd", Color::White, Rect());
    }
}

} // namespace
