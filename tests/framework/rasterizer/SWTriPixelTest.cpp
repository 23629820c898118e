// Per-pixel results of the scan converters, checked on one pixel of a triangle whose
// attributes are constant, so interpolation plays no part.

#include <gtest/gtest.h>

#include <random>

#include "framework/rasterizer/SWTriScan.h"
#include "tests/framework/rasterizer/SWTriTestSupport.h"

using namespace Zorva;
using namespace SWTriTest;

namespace {

// Channels that differ from one another, so a blend shows up separately in each one.
constexpr uint32_t kDest32 = 0x12345678; // top byte 0x12, red 52, green 86, blue 120
constexpr int32_t kCentre = 0x18000;     // texel coordinate 1.5
constexpr int32_t kPast = 100 << 16;     // far past a 4 x 4 texture

// Sets only the texture coordinates and leaves every other field at Constant's defaults.
Constant Texel(int32_t u = kCentre, int32_t v = kCentre)
{
    Constant c;
    c.u = u;
    c.v = v;
    return c;
}

// The alpha and channel values are 16.16 fixed point, as the cases show: 0xFF0000 is 255.0 and
// 0x80000 is 8.0.
Constant Vertex(uint32_t alpha, uint32_t channel = 0xFF0000)
{
    Constant c = Texel();
    c.alpha = alpha;
    c.red = c.green = c.blue = channel;
    return c;
}

// entry picks the scan converter that RunEntry runs on one pixel, texel fills the flat texture, at
// gives the constant attributes, colour is the global colour, and dest is the starting pixel.
struct Case {
    const char* what;
    int entry;
    uint32_t texel;
    Constant at;
    SWTri_ColorARGB colour;
    uint32_t dest;
    uint32_t expected;
};

// The fixture calls SWTri_InitTable before every test so that each starts from built tables.
class Pixels : public ::testing::Test {
protected:
    void SetUp() override { SWTri_InitTable(); }
};

const SWTri_ColorARGB kOpaqueWhite = Argb(255, 255, 255, 255);

} // namespace

TEST_F(Pixels, RGB32)
{
    // Across the texel-alpha, vertex-alpha and global-alpha entries, alpha 8 or less skips the
    // pixel, 240 or more overwrites it, and values between blend; the cases sit right at those
    // edges.
    const Case cases[] = {
        {"Tex writes a transparent texel opaque", 48, 0x00112233, Texel(), kOpaqueWhite, kDest32, 0xFF112233},
        {"Tex past the texture writes black", 48, 0xFFFFFFFF, Texel(kPast, kPast), kOpaqueWhite, kDest32, 0xFF000000},
        {"TexAlpha 8 skips", 56, 0x08FFFFFF, Texel(), kOpaqueWhite, kDest32, kDest32},
        {"TexAlpha 9 blends", 56, 0x09FFFFFF, Texel(), kOpaqueWhite, kDest32, 0xFF395A7B},
        {"TexAlpha 239 blends", 56, 0xEFFFFFFF, Texel(), kOpaqueWhite, kDest32, 0xFFF1F3F5},
        {"TexAlpha 240 overwrites", 56, 0xF0FFFFFF, Texel(), kOpaqueWhite, kDest32, 0xFFFFFFFF},
        {"TexAlpha past the texture skips", 56, 0xFFFFFFFF, Texel(kPast, 0), kOpaqueWhite, kDest32, kDest32},
        {"TexGlobal alpha 240 blends at 239", 50, 0xFFFFFFFF, Texel(), Argb(240, 255, 255, 255), kDest32, 0xFFF0F2F4},
        {"TexGlobal alpha 241 overwrites", 50, 0xFFFFFFFF, Texel(), Argb(241, 255, 255, 255), kDest32, 0xFFFEFEFE},
        {"TexGlobal alpha 0 still darkens", 50, 0xFFFFFFFF, Texel(), Argb(0, 255, 255, 255), kDest32, 0xFF335577},
        {"TexGlobal past the texture blends black", 50, 0xFFFFFFFF, Texel(kPast, kPast), Argb(128, 255, 255, 255), kDest32, 0xFF1A2B3C},
        {"TexVCol white lowers 128 to 127", 52, 0xFF808080, Vertex(0xFF0000), kOpaqueWhite, kDest32, 0xFF7F7F7F},
        {"TexVCol white lowers 255 to 254", 52, 0xFFFFFFFF, Vertex(0xFF0000), kOpaqueWhite, kDest32, 0xFFFEFEFE},
        {"TexVCol vertex alpha 0", 52, 0xFFFFFFFF, Vertex(0), kOpaqueWhite, kDest32, 0xFF335577},
        {"VCol 8.0 skips", 36, 0, Vertex(0x80000), kOpaqueWhite, kDest32, kDest32},
        {"VCol just above 8.0 blends", 36, 0, Vertex(0x80001), kOpaqueWhite, kDest32, 0xFF39597A},
        {"VCol 240.0 blends", 36, 0, Vertex(0xF00000), kOpaqueWhite, kDest32, 0xFFF2F4F6},
        {"VCol just above 240.0 overwrites", 36, 0, Vertex(0xF00001), kOpaqueWhite, kDest32, 0xFFFFFFFF},
        {"VColGlobal scales once", 38, 0, Vertex(0xFF0000), Argb(128, 128, 128, 128), kDest32, 0xFF596A7B},
        {"TexVColGlobal scales twice", 54, 0xFFFFFFFF, Vertex(0xFF0000), Argb(128, 128, 128, 128), kDest32, 0xFF364F69},
        {"TexVCol with 127.5", 52, 0xFFFFFFFF, Vertex(0x7F8000, 0x7F8000), kOpaqueWhite, kDest32, 0xFF58697A},
        {"TexAlphaBilinear on a centre", 57, 0xFFFFFFFF, Texel(), kOpaqueWhite, kDest32, 0xFFFDFDFD},
        {"TexAlphaBilinear between centres", 57, 0xFFFFFFFF, Texel(0x1C000, 0x1C000), kOpaqueWhite, kDest32, 0xFFFBFBFB},
        {"TexAlphaBilinear outside the texture skips", 57, 0xFFFFFFFF, Texel(0x8000, 0x8000), kOpaqueWhite, kDest32, kDest32},
        {"TexBilinear writes premultiplied, opaque", 49, 0x80FFFFFF, Texel(), kOpaqueWhite, kDest32, 0xFF7E7E7E},
        {"TexAlphaBilinear half alpha", 57, 0x80FFFFFF, Texel(), kOpaqueWhite, kDest32, 0xFF98A9BA},
        {"TexGlobalBilinear half global alpha", 51, 0xFFFFFFFF, Texel(), Argb(128, 255, 255, 255), kDest32, 0xFF98A9BA},
        {"top byte 0xAB blends alike", 56, 0x09FFFFFF, Texel(), kOpaqueWhite, 0xAB345678, 0xFF395A7B},
    };
    // A fresh FlatTexture is built from each case's texel; c.what labels any failure.
    for (const Case& c : cases) {
        FlatTexture tex(c.texel);
        EXPECT_EQ(RunEntry<uint32_t>(c.entry, c.dest, c.at, tex.info, c.colour), c.expected) << c.what;
    }
}

TEST_F(Pixels, ARGB)
{
    // Several expected values follow the over rule of the next test. For example, half white over
    // opaque black: D = 256 - (1 * 128 >> 8) = 256, S = 255 * 128 >> 8 = 127, so the channel is
    // 127 * 256 / 256 = 127 and the alpha is 255, giving 0xFF7F7F7F.
    const Case cases[] = {
        {"VCol alpha 8 skips", 0x04, 0, Vertex(0x80000), kOpaqueWhite, kDest32, kDest32},
        {"VCol alpha 241 overwrites", 0x04, 0, Vertex(0xF10000, 0x400000), kOpaqueWhite, kDest32, 0xFF404040},
        {"VCol alpha 240 blends", 0x04, 0, Vertex(0xF00000), kOpaqueWhite, 0xFF000000, 0xFFEFEFEF},
        {"half white over transparent", 0x18, 0x80FFFFFF, Texel(), kOpaqueWhite, 0x00000000, 0x7FFEFEFE},
        {"half white over opaque black", 0x18, 0x80FFFFFF, Texel(), kOpaqueWhite, 0xFF000000, 0xFF7F7F7F},
        {"TexAlpha 8 skips", 0x18, 0x08FFFFFF, Texel(), kOpaqueWhite, kDest32, kDest32},
        {"TexAlpha 240 overwrites", 0x18, 0xF0102030, Texel(), kOpaqueWhite, kDest32, 0xFF102030},
        {"TexGlobal 241 overwrites", 0x12, 0xFFFFFFFF, Texel(), Argb(241, 255, 255, 255), 0, 0xFFFEFEFE},
        {"TexGlobal 240 blends at 239", 0x12, 0xFFFFFFFF, Texel(), Argb(240, 255, 255, 255), 0xFF000000, 0xFFEDEDED},
        {"entry 0x10 writes alpha 255", 0x10, 0x00102030, Texel(), kOpaqueWhite, 0, 0xFF102030},
        {"entry 0x11 writes alpha 255", 0x11, 0x00102030, Texel(), kOpaqueWhite, 0, 0xFF000000},
        {"premultiplied overwrite keeps its scale", 0x1B, 0xFFFFFFFF, Texel(), Argb(250, 255, 255, 255), 0, 0xFFF6F6F6},
        // Nothing to compose: both alphas 0 leave the pixel as it is.
        {"source and destination alpha 0", 0x12, 0xFFFFFFFF, Texel(), Argb(0, 255, 255, 255), 0x00123456, 0x00123456},
        {"vertex alpha 0 over transparent", 0x14, 0xFFFFFFFF, Vertex(0), kOpaqueWhite, 0x00654321, 0x00654321},
        {"source alpha 0 over opaque", 0x12, 0xFFFFFFFF, Texel(), Argb(0, 255, 255, 255), 0xFF808080, 0xFE7F7F7F},
    };
    for (const Case& c : cases) {
        FlatTexture tex(c.texel);
        EXPECT_EQ(RunEntry<uint32_t>(c.entry, c.dest, c.at, tex.info, c.colour), c.expected) << c.what;
    }
}

// Texels of every blended alpha over opaque and nearly opaque destinations of random
// colours, against the over rule written out: D = 256 - ((256 - da)(256 - sa) >> 8), each
// channel ((dc * da >> 8) * (256 - sa) + 256 * S) / D with S = c * sa >> 8, alpha D - 1.
TEST_F(Pixels, ARGBOverOpaqueAndNearlyOpaque)
{
    // A fixed seed, so every run tests the same colours.
    std::mt19937 random(37);
    // 255 and 254 are opaque and nearly opaque destinations; 128 is also tried.
    for (const uint32_t da : {255u, 254u, 128u}) {
        // 9 to 239 is the blended range, since alpha 8 skips and alpha 240 overwrites.
        for (uint32_t sa = 9; sa < 240; ++sa) {
            const uint32_t texel = sa << 24 | (random() & 0xFFFFFF);
            const uint32_t dest = da << 24 | (random() & 0xFFFFFF);
            // For example, da = 128 and sa = 128 give 256 - (128 * 128 >> 8) = 192, so the
            // expected alpha is 191.
            const uint32_t coverage = 256 - (((256 - da) * (256 - sa)) >> 8);
            uint32_t expected = (coverage - 1) << 24;
            for (const int shift : {16, 8, 0}) {
                const uint32_t c = (texel >> shift) & 0xFF, dc = (dest >> shift) & 0xFF;
                // The & 0xFF keeps each channel inside its own byte before it is shifted into
                // place.
                expected |= ((((dc * da >> 8) * (256 - sa) + 256 * (c * sa >> 8)) / coverage) & 0xFF) << shift;
            }
            FlatTexture tex(texel);
            // ASSERT stops at the first mismatch rather than reporting hundreds of them.
            ASSERT_EQ(RunEntry<uint32_t>(0x18, dest, Texel(), tex.info, kOpaqueWhite), expected)
                << std::hex << "texel " << texel << " over " << dest;
        }
    }
}

namespace {

// The same as Case, but with a 16-bit destination; the result is compared field by field, with
// Fields565 or Fields555 splitting it into an Rgb.
struct Case16 {
    const char* what;
    int entry;
    uint32_t texel;
    Constant at;
    SWTri_ColorARGB colour;
    uint16_t dest;
    Rgb expected;
};

const uint16_t kBlack = 0;
const uint16_t kWhite565 = 0xFFFF;
// Bit 15 is clear here; one RGB555 case uses 0xFFFF to set it.
const uint16_t kWhite555 = 0x7FFF;

} // namespace

TEST_F(Pixels, RGB565)
{
    // Plain texture entries truncate each channel to the field width; for example grey 0x80 gives
    // 128 >> 3 = 16 and 128 >> 2 = 32, and white gives {31, 63, 31}.
    const Case16 cases[] = {
        {"Tex grey", 0x50, 0x00808080, Texel(), kOpaqueWhite, kBlack, {16, 32, 16}},
        {"Tex white", 0x50, 0x00FFFFFF, Texel(), kOpaqueWhite, kBlack, {31, 63, 31}},
        {"Tex past the texture", 0x50, 0xFFFFFFFF, Texel(kPast, kPast), kOpaqueWhite, kWhite565, {0, 0, 0}},
        {"TexAlpha 8 skips", 0x58, 0x08FFFFFF, Texel(), kOpaqueWhite, Make565(1, 2, 3), {1, 2, 3}},
        {"TexAlpha 9 over white", 0x58, 0x09FFFFFF, Texel(), kOpaqueWhite, kWhite565, {31, 63, 31}},
        {"TexAlpha 128 over black", 0x58, 0x80FFFFFF, Texel(), kOpaqueWhite, kBlack, {15, 31, 15}},
        {"TexAlpha 128 over white", 0x58, 0x80FFFFFF, Texel(), kOpaqueWhite, kWhite565, {31, 63, 31}},
        {"TexAlpha 239 over black", 0x58, 0xEFFFFFFF, Texel(), kOpaqueWhite, kBlack, {29, 59, 29}},
        {"TexAlpha 239 over white", 0x58, 0xEFFFFFFF, Texel(), kOpaqueWhite, kWhite565, {31, 63, 31}},
        {"TexAlpha 240 overwrites", 0x58, 0xF0FFFFFF, Texel(), kOpaqueWhite, kBlack, {31, 63, 31}},
        {"TexGlobal alpha 0 over white", 0x52, 0xFFFFFFFF, Texel(), Argb(0, 255, 255, 255), kWhite565, {31, 63, 31}},
        {"TexGlobal alpha 240 over black", 0x52, 0xFFFFFFFF, Texel(), Argb(240, 255, 255, 255), kBlack, {29, 59, 29}},
        {"TexGlobal alpha 241 over black", 0x52, 0xFFFFFFFF, Texel(), Argb(241, 255, 255, 255), kBlack, {31, 63, 31}},
        {"TexGlobal red with half green", 0x52, 0x00FF0000, Texel(), Argb(255, 128, 255, 255), kBlack, {15, 0, 0}},
        {"TexAlphaGlobal does not skip below 9", 0x5A, 0xC8FFFFFF, Texel(), Argb(10, 255, 255, 255), kWhite565, {31, 63, 31}},
        {"TexAlphaGlobal skips texel alpha 8", 0x5A, 0x08FFFFFF, Texel(), Argb(255, 255, 255, 255), kBlack, {0, 0, 0}},
        {"TexVCol 240 over black", 0x54, 0xFFFFFFFF, Vertex(0xF00000), kOpaqueWhite, kBlack, {29, 59, 29}},
        {"TexVCol 241 over black", 0x54, 0xFFFFFFFF, Vertex(0xF10000), kOpaqueWhite, kBlack, {31, 63, 31}},
        {"TexVCol 0 over white", 0x54, 0xFFFFFFFF, Vertex(0), kOpaqueWhite, kWhite565, {31, 63, 31}},
        {"VCol 8.0 skips", 0x44, 0, Vertex(0x80000), kOpaqueWhite, Make565(3, 4, 5), {3, 4, 5}},
        {"VCol above 8.0 over black", 0x44, 0, Vertex(0x80001), kOpaqueWhite, kBlack, {1, 2, 1}},
        {"VCol 240.0 over black", 0x44, 0, Vertex(0xF00000), kOpaqueWhite, kBlack, {29, 59, 29}},
        {"VCol 240.0 over white", 0x44, 0, Vertex(0xF00000), kOpaqueWhite, kWhite565, {31, 63, 31}},
        {"VCol above 240.0", 0x44, 0, Vertex(0xF00001), kOpaqueWhite, kBlack, {31, 63, 31}},
        {"TexBilinear on a centre", 0x51, 0xFFFFFFFF, Texel(), kOpaqueWhite, kBlack, {31, 63, 31}},
        {"TexBilinear between centres", 0x51, 0xFFFFFFFF, Texel(2 << 16, 2 << 16), kOpaqueWhite, kBlack, {31, 62, 31}},
        {"TexGlobalBilinear 241 on a centre", 0x53, 0xFFFFFFFF, Texel(), Argb(241, 255, 255, 255), kBlack, {29, 59, 29}},
        {"TexGlobalBilinear 241 between centres", 0x53, 0xFFFFFFFF, Texel(2 << 16, 2 << 16), Argb(241, 255, 255, 255), kBlack, {29, 58, 29}},
        {"TexGlobalBilinear 255 on a centre", 0x53, 0xFFFFFFFF, Texel(), kOpaqueWhite, kBlack, {31, 62, 31}},
        {"TexGlobalBilinear 255 between centres", 0x53, 0xFFFFFFFF, Texel(2 << 16, 2 << 16), kOpaqueWhite, kBlack, {31, 62, 31}},
        {"NoOp", 0x40, 0xFFFFFFFF, Vertex(0xFF0000), kOpaqueWhite, Make565(7, 8, 9), {7, 8, 9}},
    };
    // Fields565 splits the written pixel into red, green and blue fields for comparison.
    for (const Case16& c : cases) {
        FlatTexture tex(c.texel);
        EXPECT_EQ(Fields565(RunEntry<uint16_t>(c.entry, c.dest, c.at, tex.info, c.colour)), c.expected) << c.what;
    }
}

TEST_F(Pixels, RGB555)
{
    // All four components at 128, so alpha and every channel are halved.
    const SWTri_ColorARGB half = Argb(128, 128, 128, 128);
    const Case16 cases[] = {
        {"Tex", 0x70, 0xFF123456, Texel(), kOpaqueWhite, kBlack, {2, 6, 10}},
        {"Tex ignores alpha", 0x70, 0x00123456, Texel(), kOpaqueWhite, kBlack, {2, 6, 10}},
        {"Tex past the texture", 0x70, 0xFF123456, Texel(kPast, kPast), kOpaqueWhite, kWhite555, {0, 0, 0}},
        {"TexAlpha over white", 0x78, 0x80FF8040, Texel(), kOpaqueWhite, kWhite555, {31, 23, 19}},
        {"TexAlpha over white with bit 15", 0x78, 0x80FF8040, Texel(), kOpaqueWhite, 0xFFFF, {31, 23, 19}},
        {"TexAlpha over bit 15 alone", 0x78, 0x80FF8040, Texel(), kOpaqueWhite, 0x8000, {15, 8, 4}},
        {"TexAlpha 8 skips", 0x78, 0x08FFFFFF, Texel(), kOpaqueWhite, Make555(1, 2, 3), {1, 2, 3}},
        {"TexAlpha 9 over black", 0x78, 0x09FFFFFF, Texel(), kOpaqueWhite, kBlack, {1, 1, 1}},
        {"TexAlpha 9 over white", 0x78, 0x09FFFFFF, Texel(), kOpaqueWhite, kWhite555, {31, 31, 31}},
        {"TexAlpha 239 over black", 0x78, 0xEFFFFFFF, Texel(), kOpaqueWhite, kBlack, {29, 29, 29}},
        {"TexAlpha 239 over white", 0x78, 0xEFFFFFFF, Texel(), kOpaqueWhite, kWhite555, {31, 31, 31}},
        {"TexAlpha 240 overwrites", 0x78, 0xF0FFFFFF, Texel(), kOpaqueWhite, kBlack, {31, 31, 31}},
        {"TexGlobal 240 blends", 0x72, 0xFFFFFFFF, Texel(), Argb(240, 255, 255, 255), kBlack, {29, 29, 29}},
        {"TexGlobal 241 overwrites", 0x72, 0xFFFFFFFF, Texel(), Argb(241, 255, 255, 255), kBlack, {31, 31, 31}},
        {"TexGlobal 0 over white", 0x72, 0xFFFFFFFF, Texel(), Argb(0, 255, 255, 255), kWhite555, {31, 31, 31}},
        {"TexVCol 0 over white", 0x74, 0xFFFFFFFF, Vertex(0), kOpaqueWhite, kWhite555, {31, 31, 31}},
        {"VCol 8.0 skips", 0x64, 0, Vertex(0x80000), kOpaqueWhite, Make555(4, 5, 6), {4, 5, 6}},
        {"VCol above 8.0", 0x64, 0, Vertex(0x80001), kOpaqueWhite, kBlack, {1, 1, 1}},
        {"VCol 240.0", 0x64, 0, Vertex(0xF00000), kOpaqueWhite, kBlack, {29, 29, 29}},
        {"VCol above 240.0", 0x64, 0, Vertex(0xF00001), kOpaqueWhite, kBlack, {31, 31, 31}},
        {"TexGlobal half", 0x72, 0xFFFFFFFF, Vertex(0xFF0000), half, kBlack, {8, 8, 8}},
        {"TexVColGlobal half twice", 0x76, 0xFFFFFFFF, Vertex(0xFF0000), half, kBlack, {2, 2, 2}},
        {"VColGlobal half alpha", 0x66, 0, Vertex(0xFF0000), Argb(128, 255, 255, 255), kBlack, {15, 15, 15}},
        {"TexBilinear on a centre", 0x71, 0xFFFFFFFF, Texel(), kOpaqueWhite, kBlack, {31, 31, 31}},
        {"TexBilinear between centres", 0x71, 0xFFFFFFFF, Texel(0x1C000, 0x14000), kOpaqueWhite, kBlack, {31, 31, 31}},
        {"TexAlphaGlobal skips alpha 8 under full global alpha", 0x7A, 0x08FFFFFF, Texel(), kOpaqueWhite, Make555(9, 9, 9), {9, 9, 9}},
    };
    for (const Case16& c : cases) {
        FlatTexture tex(c.texel);
        uint16_t p = RunEntry<uint16_t>(c.entry, c.dest, c.at, tex.info, c.colour);
        EXPECT_EQ(Fields555(p), c.expected) << c.what;
        // Bit 15 should survive only when the pixel is left as it was and had the bit set; for
        // example the 0xFFFF destination blends to {31, 23, 19}, so bit 15 must read 0.
        EXPECT_EQ(p & 0x8000, c.expected == Fields555(c.dest) && c.dest == (c.dest | 0x8000) ? c.dest & 0x8000 : 0)
            << c.what;
    }
}

TEST(SWTriFetch, BilinearFetch)
{
    using SWTriScan::FetchBilinear;
    std::vector<uint32_t> white(16, 0xFFFFFFFF);
    // The texels, the row width and the total texel count; 4 and 16 here make a 4 x 4 texture.
    SWTri_TextureInfo tex{white.data(), 4, 16};
    // Four opaque white texels: alpha 252 to 254, channels 251 to 253.
    for (int32_t f : {0x18000, 0x1C000, 0x20000, 0x1A000, 0x1F001}) {
        uint32_t t = FetchBilinear(uint32_t(f), uint32_t(f), tex);
        EXPECT_GE(t >> 24, 252u);
        EXPECT_LE(t >> 24, 254u);
        EXPECT_GE(t & 0xFF, 251u);
        EXPECT_LE(t & 0xFF, 253u);
    }
    EXPECT_EQ(FetchBilinear(0x18000, 0x18000, tex), 0xFEFDFDFDu);
    // At u' = 0 nearly all weight lies left of column 0: on the previous row's last texel.
    std::vector<uint32_t> rows = {0xFF000000, 0xFF000000, 0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF,
        0xFF0000FF, 0xFF0000FF};
    // Four texels per row and eight in total: row 0 is black, black, black and red; row 1 is all
    // blue.
    SWTri_TextureInfo two{rows.data(), 4, 8};
    uint32_t t = FetchBilinear(0x8000, 0x18001, two); // u' = 0, v' just above row 1
    EXPECT_GE((t >> 16) & 0xFF, 250u); // red from texel 3 of row 0
    EXPECT_LE(t & 0xFF, 2u);
    // Before the first texel there is nothing: transparent.
    EXPECT_EQ(FetchBilinear(0x8000, 0x8000, two) >> 24, 0u);
    // Texels past the end read 0 and drop out of the filtered alpha.
    EXPECT_LT(FetchBilinear(0x3C000, 0x3C000, tex) >> 24, 200u);
}

// 0x18000 and 0x28000 are 1.5 and 2.5 texels, so the fetch reads column 1 of row 2, index 2 * 4 +
// 1 = 9, and returns 0xFF000009.
TEST(SWTriFetch, NearestShiftsLogically)
{
    using SWTriScan::FetchNearest;
    std::vector<uint32_t> texels(4 * 4);
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000 | i;
    SWTri_TextureInfo tex{texels.data(), 4, 16};
    EXPECT_EQ(FetchNearest(0x18000, 0x28000, tex), 0xFF000009u);
    // u = -0.5 texel reads index row * width + 65535: past the end here.
    EXPECT_EQ(FetchNearest(0xFFFF8000u, 0, tex), 0u);
    // With 70000 texels the index 1 * 4 + 65535 = 65539 lies inside the texture, so the same
    // wrapped coordinate reads a real texel.
    std::vector<uint32_t> big(70000, 0xFF00FF00);
    SWTri_TextureInfo wide{big.data(), 4, 70000};
    EXPECT_EQ(FetchNearest(0xFFFF8000u, 1 << 16, wide), 0xFF00FF00u); // a texel of a later row
}

// The vector filter must agree with the scalar filter bit for bit on random quads of texels.
TEST(SWTriFetch, VectorFilterMatchesTheScalarOne)
{
    std::mt19937 random(77);
    for (int round = 0; round < 4000; ++round) {
        uint32_t t[4];
        for (uint32_t& texel : t) {
            texel = uint32_t(random());
            if (round % 4 == 0)
                texel |= 0xFF000000; // opaque
            if (round % 7 == 0)
                texel &= 0x00FFFFFF; // transparent
        }
        // The fractions are always odd, from 1 to 65535, so they never reach 0 or 65536.
        uint32_t fu = (uint32_t(random()) & 0xFFFE) + 1, fv = (uint32_t(random()) & 0xFFFE) + 1;
        ASSERT_EQ(SWTriScan::FilterTexels(t[0], t[1], t[2], t[3], fu, fv),
            SWTriScan::FilterTexelsScalar(t[0], t[1], t[2], t[3], fu, fv))
            << std::hex << t[0] << " " << t[1] << " " << t[2] << " " << t[3] << " " << fu << " " << fv;
    }
}

TEST(SWTriFetch, FourFetchesMatchSingleOnes)
{
    std::mt19937 random(91);
    std::vector<uint32_t> texels(13 * 9);
    for (uint32_t& t : texels)
        t = uint32_t(random());
    SWTri_TextureInfo tex{texels.data(), 13, uint32_t(texels.size())};
    // Positions run from 2 texels before the 13 x 9 texture to past its end, so the out-of-range
    // reads are compared as well.
    std::uniform_int_distribution<int32_t> position(-2 << 16, 15 << 16), step(-3 << 16, 3 << 16);
    for (int round = 0; round < 4000; ++round) {
        uint32_t u = uint32_t(position(random)), v = uint32_t(position(random));
        uint32_t du = uint32_t(step(random)), dv = uint32_t(step(random) / 4);
        uint32_t four[4];
        // Must equal four single fetches at u + k * du and v + k * dv.
        SWTriScan::FetchBilinear4(u, du, v, dv, tex, four);
        for (uint32_t k = 0; k < 4; ++k)
            ASSERT_EQ(four[k], SWTriScan::FetchBilinear(u + k * du, v + k * dv, tex)) << round << " " << k;
    }
}

TEST(SWTriFetch, EightFetchesMatchSingleOnes)
{
    std::mt19937 random(5);
    std::vector<uint32_t> texels(17 * 11);
    for (int round = 0; round < 3000; ++round) {
        for (uint32_t& t : texels) {
            t = uint32_t(random());
            if (round % 2 == 0)
                t |= 0xF0000000; // mostly opaque, so the opaque store is taken too
        }
        SWTri_TextureInfo tex{texels.data(), 17, uint32_t(texels.size())};
        // The texture is refilled every round, and the even rounds set its top nibble so the
        // opaque path is exercised.
        std::uniform_int_distribution<int32_t> position(-2 << 16, 18 << 16), step(-2 << 16, 2 << 16);
        uint32_t u = uint32_t(position(random)), v = uint32_t(position(random) / 2);
        uint32_t du = uint32_t(step(random)), dv = uint32_t(step(random) / 8);
        uint32_t eight[8] = {}, opaque[8] = {};
        // Returns whether the results went to opaque; when it does, every one of the eight must
        // have an alpha of at least 240 and is stored with its alpha forced to 255, and otherwise
        // eight holds the plain fetches.
        bool stored = SWTriScan::FetchBilinear8(u, du, v, dv, tex, eight, opaque);
        for (uint32_t k = 0; k < 8; ++k) {
            uint32_t expected = SWTriScan::FetchBilinear(u + k * du, v + k * dv, tex);
            if (stored) {
                ASSERT_GE(expected >> 24, 240u);
                ASSERT_EQ(opaque[k], expected | 0xFF000000u) << round << " " << k;
            } else {
                ASSERT_EQ(eight[k], expected) << round << " " << k;
            }
        }
    }
}

// A textured triangle whose vertices share one colour is drawn by the global-colour member;
// every pixel must be the one the per-vertex walk draws. Random strips (clipped too),
// opaque and alpha textures, nearest and bilinear, every format, small textures (texel
// tables) and larger ones, colours white, clear and any, and strips of more colours.
TEST_F(Pixels, OneVertexColourDrawsAsPerVertexColours)
{
    std::mt19937 random(2718);
    const int formats[] = {SWTri_FormatRGB32, SWTri_FormatARGB, SWTri_FormatRGB565, SWTri_FormatRGB555};
    constexpr int kW = 72, kH = 64;
    // Counts the rounds that changed the destination, checked at the end.
    int drew = 0;
    for (int round = 0; round < 600; ++round) {
        const int format = formats[round % 4];
        const int bytes = format == SWTri_FormatRGB565 || format == SWTri_FormatRGB555 ? 2 : 4;
        const int side = round % 3 == 0 ? 40 : 16;
        std::vector<uint32_t> texels(size_t(side) * side);
        for (uint32_t& t : texels)
            t = random() % 3 == 0 ? uint32_t(random()) & 0x00FFFFFF : uint32_t(random());
        SWTri_Texture texture;
        texture.bits = texels.data();
        texture.width = side;
        texture.height = side;
        texture.hasAlpha = round % 5 != 0;
        const bool bilinear = round % 7 == 0;
        uint32_t colour = uint32_t(random());
        if (round % 6 == 0)
            colour = 0xFFFFFFFF;
        else if (round % 6 == 1)
            colour &= 0x00FFFFFF;
        // Some strips give their last vertex another green alone: not one colour.
        const int count = 3 + int(random() % 3);
        SWTri_Vertex v[5];
        for (int i = 0; i < count; ++i) {
            // Every fourth round flips one green bit on the last vertex, so the colours differ and
            // the two paths must still agree.
            const uint32_t c = round % 4 == 3 && i == count - 1 ? colour ^ 0x00004000 : colour;
            // Vertices reach up to 10 pixels outside the target, so clipping runs; texture
            // coordinates reach half a texture beyond each edge.
            std::uniform_real_distribution<float> x(-10.0f, kW + 10.0f), y(-10.0f, kH + 10.0f), t(-0.5f, 1.5f);
            v[i] = {x(random), y(random), t(random), t(random), c};
        }
        std::vector<uint8_t> folded(size_t(kW) * kH * bytes);
        // Random destination bytes, so blends meet arbitrary pixels.
        for (uint8_t& b : folded)
            b = uint8_t(random());
        const std::vector<uint8_t> before = folded;
        std::vector<uint8_t> walked = folded;
        SWTri_DrawStrip(v, count, &texture, Color::White, 0, Rect(0, 0, kW, kH), folded.data(), kW * bytes, format,
            bilinear, true);
        SWTriScan::AllowOneColourFold(false);
        SWTri_DrawStrip(v, count, &texture, Color::White, 0, Rect(0, 0, kW, kH), walked.data(), kW * bytes, format,
            bilinear, true);
        // The fold is switched back on before the assertion, so a failing ASSERT, which returns
        // from the test, does not leave it disabled for later tests.
        SWTriScan::AllowOneColourFold(true);
        ASSERT_EQ(folded, walked) << "round " << round << " format " << format << " colour " << std::hex << colour;
        drew += folded != before ? 1 : 0;
    }
    // More than half of the 600 rounds must have drawn something, so the equality is not won
    // mostly on empty draws.
    EXPECT_GT(drew, 300);
}
