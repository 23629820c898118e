/*
 * Tests for the image loaders and the PNG writer, run against files whose bytes the fixture
 * helpers build. The loaders covered are PNG, JPEG, GIF, TGA and JPEG 2000, plus the extension
 * search, the alpha companions and lookups inside an archive. Each test writes its inputs into a
 * temporary folder through Write and reads them back through LoadImageFile or a format's own
 * loader. It then compares the decoded pixels as ARGB words. The fixture puts its own PakInterface
 * in place for the length of each test and loads the JPEG 2000 codec that two of the tests need.
 * The last test corrupts valid files at random and only asks that any image that still loads is
 * well formed.
 */
#include "framework/files/MersenneTwister.h"
#include "framework/files/PakArchiveWriter.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/ImageLib.h"
#include "tools/imagefiles/ImageFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace Zorva;
using namespace ImageFixtures;
using ImageLib::LoadImageFile;

namespace {

// Copies width * height words from the image's bits. The size is computed in size_t, so the
// product does not overflow int.
std::vector<uint32_t> Pixels(ImageLib::Image& image)
{
    return std::vector<uint32_t>(image.GetBits(), image.GetBits() + size_t(image.mWidth) * image.mHeight);
}

// A small picture with distinct colours and alphas.
std::vector<uint32_t> TestPattern(int width, int height)
{
    // Each pixel gets alpha (x*37 + y*11) & 0xFF, red x*40, green y*30 and blue (x+y)*9. For
    // example, x = 1, y = 2 gives 0x3B283C1B.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(uint32_t((x * 37 + y * 11) & 0xFF) << 24 | uint32_t(x * 40) << 16 | uint32_t(y * 30) << 8
                             | uint32_t((x + y) * 9));
    return pixels;
}

// Forces every alpha to 0xFF, so the comparisons expect fully opaque pixels from the JPEG 2000
// round trips.
std::vector<uint32_t> Opaque(std::vector<uint32_t> pixels)
{
    for (uint32_t& p : pixels)
        p |= 0xFF000000;
    return pixels;
}

// Loaders read through a file layer of the test's own, which falls back to the disk.
class ImageLibTest : public testing::Test {
protected:
    // mLayer is declared before mPrevious, so it is already constructed when its address is handed
    // to SetPakInterface. The interface that was active before is kept so it can be restored.
    ImageLibTest() : mPrevious(SetPakInterface(&mLayer)) { ImageLib::LoadJ2KCodec(); }
    // Puts back the earlier interface before mLayer is destroyed with the fixture, so later tests
    // never read through a dead layer.
    ~ImageLibTest() override { SetPakInterface(mPrevious); }

    // Stores the bytes under a name relative to the temporary folder and returns that file's full
    // path, ready to pass to a loader.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        mDir.WriteFile(name, bytes);
        return mDir.File(name);
    }

    TestSupport::TempDir mDir;
    PakInterface mLayer;
    PakInterface* mPrevious;
};

// Returns the largest absolute difference over the four 8-bit channels. For example, 0xFF0000FF
// against 0xFF0000FB gives 4. This is the tolerance used for lossy JPEG output.
uint32_t ChannelDistance(uint32_t a, uint32_t b)
{
    uint32_t worst = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        worst = std::max<uint32_t>(worst, uint32_t(std::abs(d)));
    }
    return worst;
}

} // namespace

TEST_F(ImageLibTest, ExtensionSearchOrder)
{
    std::vector<uint32_t> red(16, 0xFFFF0000);
    std::vector<uint32_t> blue(16, 0xFF0000FF);
    Write("images/foo.png", PngOfPixels(4, 4, red));
    Write("images/foo.jpg", JpegBytes(4, 4, blue, false));
    const std::string base = mDir.File("images/foo");

    // With no extension given, the search tries .jpg before .png, so the blue JPEG is loaded even
    // though a red PNG of the same name exists.
    auto image = LoadImageFile(base, false);
    ASSERT_TRUE(image);
    EXPECT_LE(ChannelDistance(image->GetBits()[0], 0xFF0000FF), 4u) << "the JPEG comes before the PNG";

    // An extension in upper case still reaches foo.png. PNG is lossless, so the red can be
    // compared exactly.
    image = LoadImageFile(base + ".PNG", false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[5], 0xFFFF0000u);

    // A named extension whose file does not exist fails; the search does not fall back to the
    // other files.
    EXPECT_FALSE(LoadImageFile(base + ".bmp", false));
    EXPECT_FALSE(LoadImageFile(base + ".gif", false));
    EXPECT_FALSE(LoadImageFile(mDir.File("images/missing"), false));

    // A dot in a folder name is not an extension.
    Write("dot.dir/bar.png", PngOfPixels(4, 4, red));
    EXPECT_TRUE(LoadImageFile(mDir.File("dot.dir/bar"), false));
}

TEST_F(ImageLibTest, AlphaCompanions)
{
    std::vector<uint32_t> colour(4, 0xFF336699);
    std::vector<uint32_t> alpha = {0xFF000010, 0xFF0000FF, 0xFF123400, 0xFFFFFF80};
    Write("images/foo.png", PngOfPixels(2, 2, colour));
    Write("images/_foo.png", PngOfPixels(2, 2, alpha));
    auto image = LoadImageFile(mDir.File("images/foo.png"), true);
    ASSERT_TRUE(image);
    // Only the companion's low (blue) byte becomes alpha, while colour comes from the main file.
    // The third mask pixel has blue 0, so its result is fully clear.
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0x10336699, 0xFF336699, 0x00336699, 0x80336699}));
    // Without looking for alpha the companion is not used.
    image = LoadImageFile(mDir.File("images/foo.png"), false);
    EXPECT_EQ(image->GetBits()[0], 0xFF336699u);

    // A companion of another size is left out.
    Write("images/odd.png", PngOfPixels(2, 2, colour));
    Write("images/_odd.png", PngOfPixels(1, 1, alpha));
    // The companion is matched both when the name has no extension and when it ends in .png.
    image = LoadImageFile(mDir.File("images/odd"), true);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), colour);

    // A companion alone ("name_") becomes the picture, in the colour asked for.
    Write("images/mask_.png", PngOfPixels(2, 2, alpha));
    // With only "mask_" present, the picture is the asked colour, white by default, with the
    // mask's blue bytes as alpha.
    image = LoadImageFile(mDir.File("images/mask"), true);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0x10FFFFFF, 0xFFFFFFFF, 0x00FFFFFF, 0x80FFFFFF}));
    // A colour of 0x00FF0000 gives red. Its own alpha is ignored in favour of the mask's 0x80.
    image = LoadImageFile(mDir.File("images/mask"), true, 0x00FF0000);
    EXPECT_EQ(image->GetBits()[3], 0x80FF0000u);
    // A name with an extension finds no "name_" companion.
    EXPECT_FALSE(LoadImageFile(mDir.File("images/mask.png"), true));
}

TEST_F(ImageLibTest, LoadsThroughTheArchive)
{
    std::vector<uint32_t> colour(4, 0xFF336699);
    std::vector<uint32_t> alpha(4, 0xFF000080);
    std::string png = PngOfPixels(2, 2, colour);
    std::string mask = PngOfPixels(2, 2, alpha);
    std::string gif = GifBytes(2, 1, {0, 1}, {0x102030, 0x405060});
    PakArchiveWriter writer;
    ASSERT_TRUE(writer.AddFile("Images\\Foo.png", std::vector<uint8_t>(png.begin(), png.end()), 0));
    ASSERT_TRUE(writer.AddFile("Images\\_Foo.png", std::vector<uint8_t>(mask.begin(), mask.end()), 0));
    ASSERT_TRUE(writer.AddFile("Images\\Anim.gif", std::vector<uint8_t>(gif.begin(), gif.end()), 0));
    ASSERT_TRUE(writer.WriteFile(mDir.File("test.pak")));
    // The archive is registered with the fixture's layer, so the plain names below are looked up
    // inside it rather than on disk.
    ASSERT_TRUE(mLayer.AddPakFile(mDir.File("test.pak")));

    // Backslashes and a different letter case still match "Images\\Foo.png" and its "_Foo"
    // companion. The result is alpha 0x80, taken from the mask's blue.
    auto image = LoadImageFile("images\\foo", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0x80336699u);
    // Forward slashes and upper case work too, and the GIF is found by the extension search.
    image = LoadImageFile("IMAGES/anim", true);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF102030, 0xFF405060}));
}

TEST_F(ImageLibTest, PngLayoutsComeOutAsArgb)
{
    struct Case {
        const char* name;
        PngOptions options;
        std::vector<std::string> rows;
        std::vector<uint32_t> expected;
    };
    PngOptions rgb;
    rgb.colorType = PNG_COLOR_TYPE_RGB;
    PngOptions grey;
    grey.colorType = PNG_COLOR_TYPE_GRAY;
    PngOptions greyAlpha;
    greyAlpha.colorType = PNG_COLOR_TYPE_GRAY_ALPHA;
    PngOptions palette;
    palette.colorType = PNG_COLOR_TYPE_PALETTE;
    palette.palette = {{10, 20, 30}, {200, 100, 50}};
    palette.paletteAlpha = {0, 128};
    PngOptions deep;
    deep.bitDepth = 16;
    PngOptions greyLow;
    greyLow.colorType = PNG_COLOR_TYPE_GRAY;
    greyLow.bitDepth = 2;
    // Grey-alpha keeps the grey byte and uses the next byte as alpha. Palette entries take their
    // alpha from paletteAlpha, 0 and 128. At 16 bits only the high byte of each sample survives: R
    // 0x12, G 0x56, B 0x9A, A 0xDE. The 2-bit byte 0x1B starts with the samples 0 and 1, and 1 *
    // 85 gives 0x55.
    const Case cases[] = {
        {"rgb", rgb, {std::string("\x01\x02\x03\xF0\xE0\xD0", 6)}, {0xFF010203, 0xFFF0E0D0}},
        {"grey", grey, {std::string("\x00\x80", 2)}, {0xFF000000, 0xFF808080}},
        {"grey alpha", greyAlpha, {std::string("\x40\x00\x80\xFF", 4)}, {0x00404040, 0xFF808080}},
        {"palette", palette, {std::string("\x00\x01", 2)}, {0x000A141E, 0x80C86432}},
        {"16 bits", deep, {std::string("\x12\x34\x56\x78\x9A\xBC\xDE\xF0\xFF\xFF\x00\x00\x80\x00\x40\x00", 16)},
         {0xDE12569A, 0x40FF0080}},
        {"2-bit grey", greyLow, {std::string("\x1B", 1)}, {0xFF000000, 0xFF555555}},
    };
    for (const Case& c : cases) {
        // Each case is written as its own 2x1 file and decoded directly with LoadPNG, bypassing
        // the extension search.
        std::string path = Write(std::string("layout_") + c.name + ".png", PngBytes(2, 1, c.rows, c.options));
        auto image = ImageLib::LoadPNG(path);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->mWidth, 2) << c.name;
        EXPECT_EQ(Pixels(*image), c.expected) << c.name;
    }
}

TEST_F(ImageLibTest, InterlacedPngMatchesThePlainOne)
{
    std::vector<uint32_t> pixels = TestPattern(13, 9);
    auto plain = ImageLib::LoadPNG(Write("plain.png", PngOfPixels(13, 9, pixels)));
    // The extra true argument makes the fixture write the same pixels interlaced. Both decodes
    // must reproduce the source exactly, including odd 13x9 edges.
    auto interlaced = ImageLib::LoadPNG(Write("adam7.png", PngOfPixels(13, 9, pixels, true)));
    ASSERT_TRUE(plain && interlaced);
    EXPECT_EQ(Pixels(*plain), pixels);
    EXPECT_EQ(Pixels(*interlaced), pixels);
}

TEST_F(ImageLibTest, WritePngRoundTrip)
{
    const std::vector<uint32_t> pixels = {0x80FF0000, 0xFF00FF00, 0x000000FF, 0x12345678};
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(2, 2));
    std::copy(pixels.begin(), pixels.end(), image.GetBits());
    const std::string path = mDir.File("out.png");
    ASSERT_TRUE(ImageLib::WritePNG(path, &image));
    // After a successful write no file with the ".part" suffix is left beside the output.
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // The file is read back without ImageLib to check its layout: 8-bit RGBA with bytes in R, G,
    // B, A order. For example, 0x12345678 is stored as 34 56 78 12.
    PngContents raw = ReadPngRaw(path);
    EXPECT_EQ(raw.width, 2u);
    EXPECT_EQ(raw.bitDepth, 8);
    EXPECT_EQ(raw.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    ASSERT_EQ(raw.rows.size(), 2u);
    EXPECT_EQ(raw.rows[0], std::string("\xFF\x00\x00\x80\x00\xFF\x00\xFF", 8));
    EXPECT_EQ(raw.rows[1], std::string("\x00\x00\xFF\x00\x34\x56\x78\x12", 8));

    auto back = ImageLib::LoadPNG(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(Pixels(*back), pixels);

    // Writing fails when the folder is missing. An image that was never allocated also fails and
    // leaves no file behind.
    EXPECT_FALSE(ImageLib::WritePNG(mDir.File("no/such/folder/out.png"), &image));
    ImageLib::Image empty;
    EXPECT_FALSE(ImageLib::WritePNG(mDir.File("empty.png"), &empty));
    EXPECT_FALSE(std::filesystem::exists(mDir.File("empty.png")));
}

TEST_F(ImageLibTest, Jpeg)
{
    std::vector<uint32_t> pixels(64, 0xFFC86432);
    // Quality 100 keeps every channel within 3 of the flat colour.
    auto colour = ImageLib::LoadJPEG(Write("colour.jpg", JpegBytes(8, 8, pixels, false, 100)));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->mWidth, 8);
    for (uint32_t p : Pixels(*colour))
        EXPECT_LE(ChannelDistance(p, 0xFFC86432), 3u);
    // Greyscale output must have equal R, G and B, opaque alpha, and a level within 3 of 0xC8.
    auto grey = ImageLib::LoadJPEG(Write("grey.jpg", JpegBytes(8, 8, pixels, true, 100)));
    ASSERT_TRUE(grey);
    uint32_t g = grey->GetBits()[0];
    EXPECT_EQ(g >> 24, 0xFFu);
    EXPECT_EQ(g & 0xFF, (g >> 8) & 0xFF);
    EXPECT_EQ(g & 0xFF, (g >> 16) & 0xFF);
    EXPECT_LE(ChannelDistance(g, 0xFFC8C8C8), 3u);

    // A cut file gives what was decoded, an empty one nothing.
    std::string bytes = JpegBytes(32, 32, TestPattern(32, 32), false);
    // Dropping the last 20 bytes still yields an image of the full 32 rows. An empty file or a
    // text file yields nothing.
    auto cut = ImageLib::LoadJPEG(Write("cut.jpg", bytes.substr(0, bytes.size() - 20)));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->mHeight, 32);
    EXPECT_FALSE(ImageLib::LoadJPEG(Write("empty.jpg", "")));
    EXPECT_FALSE(ImageLib::LoadJPEG(Write("text.jpg", "not a jpeg at all")));
}

TEST_F(ImageLibTest, GifTransparencyAndPalette)
{
    GifOptions options;
    options.transparent = 1;
    std::vector<uint32_t> palette = {0x102030, 0x405060, 0x708090};
    auto image = ImageLib::LoadGIF(Write("t.gif", GifBytes(4, 1, {0, 1, 2, 3}, palette, options)));
    ASSERT_TRUE(image);
    // Index 1 is transparent; index 3 lies outside the three colours given (the table of
    // four has a black fourth entry, so a fourth index is black but opaque).
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF102030, 0x00000000, 0xFF708090, 0xFF000000}));

    // The same palette is stored as the image's local table instead of the global one, and
    // transparency still applies to index 1.
    options.localTable = true;
    image = ImageLib::LoadGIF(Write("local.gif", GifBytes(4, 1, {2, 2, 0, 1}, palette, options)));
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFF708090, 0xFF708090, 0xFF102030, 0x00000000}));
}

TEST_F(ImageLibTest, GifInterlacedRowsLandInOrder)
{
    const int width = 3, height = 11;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> palette;
    for (int y = 0; y < height; ++y) {
        // Row y uses palette entry y (red y*20, blue y), so a row placed in the wrong slot shows a
        // colour that belongs to another row.
        palette.push_back(uint32_t(y * 20) << 16 | uint32_t(y));
        for (int x = 0; x < width; ++x)
            indices.push_back(uint8_t(y));
    }
    GifOptions options;
    options.interlaced = true;
    auto image = ImageLib::LoadGIF(Write("i.gif", GifBytes(width, height, indices, palette, options)));
    ASSERT_TRUE(image);
    for (int y = 0; y < height; ++y)
        EXPECT_EQ(image->GetBits()[y * width + 1], 0xFF000000 | palette[size_t(y)]) << "row " << y;
}

TEST_F(ImageLibTest, GifLzwSpecialCaseAndFullTable)
{
    // Long runs of one index make codes that are defined by their own use.
    std::vector<uint8_t> runs(257, 1);
    // The row holds 200 pixels of index 3 followed by 57 of index 1. Pixel 199 is the last 3 and
    // pixel 256 the last 1.
    std::fill_n(runs.begin(), 200, uint8_t(3));
    std::vector<uint32_t> palette = {0x000000, 0x111111, 0x222222, 0x333333};
    auto image = ImageLib::LoadGIF(Write("runs.gif", GifBytes(257, 1, runs, palette)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], 0xFF333333u);
    EXPECT_EQ(image->GetBits()[199], 0xFF333333u);
    EXPECT_EQ(image->GetBits()[256], 0xFF111111u);

    // Noise fills the 4096-entry table; decoding goes on after it is full, with and without
    // the clear code that usually follows.
    MersenneTwister random(5);
    std::vector<uint8_t> noise(160 * 100);
    for (uint8_t& index : noise)
        index = uint8_t(random.Next() % 16);
    std::vector<uint32_t> sixteen;
    for (uint32_t i = 0; i < 16; ++i)
        sixteen.push_back(i * 0x0F0F0F);
    // The same noise is encoded once with a clear code after the table fills and once without, and
    // both must decode to the same pixels.
    for (bool clearWhenFull : {true, false}) {
        GifOptions options;
        options.clearWhenFull = clearWhenFull;
        auto noisy = ImageLib::LoadGIF(Write("noise.gif", GifBytes(160, 100, noise, sixteen, options)));
        ASSERT_TRUE(noisy);
        std::vector<uint32_t> expected;
        for (uint8_t index : noise)
            expected.push_back(0xFF000000 | sixteen[index]);
        EXPECT_EQ(Pixels(*noisy), expected) << "clear when full: " << clearWhenFull;
    }
}

TEST_F(ImageLibTest, GifDefectsFailCleanly)
{
    std::vector<uint32_t> palette = {0x102030, 0x405060};
    std::vector<uint8_t> indices = {0, 1, 1, 0, 0, 1, 1, 0};
    const std::string good = GifBytes(4, 2, indices, palette);
    ASSERT_TRUE(ImageLib::LoadGIF(Write("good.gif", good)));

    // Minimum code sizes of 1 and 9 are both rejected.
    for (int size : {1, 9}) {
        GifOptions options;
        options.minimumCodeSize = size;
        EXPECT_FALSE(ImageLib::LoadGIF(Write("size.gif", GifBytes(4, 2, indices, palette, options)))) << size;
    }
    EXPECT_FALSE(ImageLib::LoadGIF(Write("sig.gif", "GIF88a" + good.substr(6))));
    // A 14-byte file with a header and a trailer but no image in between fails.
    EXPECT_FALSE(ImageLib::LoadGIF(Write("trailer.gif", std::string("GIF89a\x02\x00\x01\x00\x00\x00\x00;", 14))));
    std::string zeroWidth = good;
    // The search starts at offset 13, past the 6-byte signature and the 7-byte screen descriptor,
    // to find the image separator. Width is at +5..+6 and height at +7..+8, both little-endian.
    size_t descriptor = good.find(',', 13);
    zeroWidth[descriptor + 5] = 0;
    zeroWidth[descriptor + 6] = 0;
    EXPECT_FALSE(ImageLib::LoadGIF(Write("zero.gif", zeroWidth)));

    // Data that stops early gives the rows decoded so far; the rest stays 0.
    MersenneTwister random(9);
    std::vector<uint8_t> tall(16 * 16);
    for (uint8_t& index : tall)
        index = uint8_t(random.Next() % 2);
    std::string full = GifBytes(16, 16, tall, palette);
    // Only 30 bytes are cut from the end, so the first pixel is decoded. The last pixel stays 0,
    // with no colour and no alpha.
    auto cut = ImageLib::LoadGIF(Write("cut.gif", full.substr(0, full.size() - 30)));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetBits()[0], 0xFF102030u);
    EXPECT_EQ(cut->GetBits()[255], 0u);

    // More pixels in the data than the picture holds: decoding stops at its end.
    std::string longer = GifBytes(16, 16, tall, palette);
    size_t at = longer.find(',', 13);
    longer[at + 7] = 2; // height 16 -> 2
    auto shorter = ImageLib::LoadGIF(Write("short.gif", longer));
    ASSERT_TRUE(shorter);
    EXPECT_EQ(shorter->mHeight, 2);
    // Pixel 17 is row 1, column 1, and it must match the source index at that position.
    EXPECT_EQ(shorter->GetBits()[17], 0xFF000000 | palette[tall[17]]);
}

TEST_F(ImageLibTest, TgaRunsMatchRawAndRowsFlip)
{
    const int width = 300, height = 3;
    // The first 140 pixels of each row are identical, which gives the run-length encoder long
    // runs. The rest vary per column.
    std::vector<uint32_t> rows;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows.push_back(x < 140 ? 0x80FF0000 | uint32_t(y) : uint32_t(x) * 0x01020304u);
    auto raw = ImageLib::LoadTGA(Write("raw.tga", TgaBytes(width, height, rows, 32, false, 0x08)));
    auto runs = ImageLib::LoadTGA(Write("runs.tga", TgaBytes(width, height, rows, 32, true, 0x08)));
    ASSERT_TRUE(raw && runs);
    EXPECT_EQ(Pixels(*raw), Pixels(*runs));
    // Descriptor bit 3 flips: the file's first row is the picture's last.
    EXPECT_EQ(raw->GetBits()[0], 0x80FF0002u);
    EXPECT_EQ(raw->GetBits()[2 * width], 0x80FF0000u);

    // Descriptor 0x20 with 24 bits: rows stay in file order and alpha becomes 0xFF.
    auto topDown = ImageLib::LoadTGA(Write("top.tga", TgaBytes(width, height, rows, 24, true, 0x20)));
    ASSERT_TRUE(topDown);
    EXPECT_EQ(topDown->GetBits()[0], 0xFFFF0000u);
    // Pixel width + 299 is row 1's last pixel, keeping only the low 24 bits of the source value.
    EXPECT_EQ(topDown->GetBits()[width + 299], 0xFF000000u | (299u * 0x01020304u & 0xFFFFFF));
}

TEST_F(ImageLibTest, TgaSixteenBitsAndDefects)
{
    // A header built by hand: image type 2, width 2, height 1, 16 bits per pixel.
    std::string sixteen(18, '\0');
    sixteen[2] = 2;
    sixteen[12] = 2;
    sixteen[14] = 1;
    sixteen[16] = 16;
    // Little-endian 0x7FFF has all three 5-bit fields at 31, and 31 << 3 = 0xF8. 0x001F sets only
    // blue, so it gives 0xFF0000F8.
    sixteen += std::string("\xFF\x7F\x1F\x00", 4);
    auto image = ImageLib::LoadTGA(Write("16.tga", sixteen));
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), (std::vector<uint32_t>{0xFFF8F8F8, 0xFF0000F8}));

    const std::vector<uint32_t> rows(20, 0xFF123456);
    const std::string raw = TgaBytes(5, 4, rows, 24, false, 0);
    const std::string runs = TgaBytes(5, 4, rows, 24, true, 0);
    // Removing one byte from either encoding, or keeping only 10 header bytes, fails.
    EXPECT_FALSE(ImageLib::LoadTGA(Write("short.tga", raw.substr(0, raw.size() - 1))));
    EXPECT_FALSE(ImageLib::LoadTGA(Write("shortruns.tga", runs.substr(0, runs.size() - 1))));
    EXPECT_FALSE(ImageLib::LoadTGA(Write("header.tga", raw.substr(0, 10))));
    std::string eightBits = raw;
    // Byte 16 is the bits per pixel. 8 bits is rejected, and so is 16 bits in the run-length type.
    eightBits[16] = 8;
    EXPECT_FALSE(ImageLib::LoadTGA(Write("8.tga", eightBits)));
    std::string runsOf16 = runs;
    runsOf16[16] = 16;
    EXPECT_FALSE(ImageLib::LoadTGA(Write("16runs.tga", runsOf16)));
    std::string noWidth = raw;
    noWidth[12] = 0;
    EXPECT_FALSE(ImageLib::LoadTGA(Write("zero.tga", noWidth)));

    // A run packet that reaches past the picture stops at its end.
    std::string over(18, '\0');
    over[2] = 10;
    over[12] = 3;
    over[14] = 1;
    over[16] = 24;
    over += std::string("\xFF\x01\x02\x03", 4); // 128 copies of one pixel
    image = ImageLib::LoadTGA(Write("over.tga", over));
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), std::vector<uint32_t>(3, 0xFF030201));
}

TEST_F(ImageLibTest, Jpeg2000)
{
    std::vector<uint32_t> pixels = Opaque(TestPattern(9, 7));
    // A bare codestream and a boxed file of the same pixels are both found by the extension
    // search.
    ASSERT_TRUE(WriteJ2K(mDir.File("pic.j2k"), 9, 7, pixels, false));
    ASSERT_TRUE(WriteJ2K(mDir.File("box.jp2"), 9, 7, pixels, true));
    auto stream = LoadImageFile(mDir.File("pic"), false);
    ASSERT_TRUE(stream);
    EXPECT_EQ(Pixels(*stream), pixels);
    auto boxed = LoadImageFile(mDir.File("box"), false);
    ASSERT_TRUE(boxed);
    EXPECT_EQ(Pixels(*boxed), pixels);

    // Once the codec is freed, even an explicit .j2k path fails. The codec is loaded again before
    // the last check.
    ImageLib::FreeJ2KCodec();
    EXPECT_FALSE(LoadImageFile(mDir.File("pic.j2k"), false));
    ImageLib::LoadJ2KCodec();
    // Bytes that do not form a valid codestream fail to load.
    EXPECT_FALSE(ImageLib::LoadJ2K(Write("bad.j2k", "\xFF\x4F\xFF\x51 nonsense")));
}

TEST_F(ImageLibTest, MutatedFilesFailCleanly)
{
    std::vector<uint32_t> pixels = TestPattern(12, 10);
    std::vector<uint8_t> indices;
    // Indices are p % 7, so each one falls inside the seven-entry palette given below.
    for (uint32_t p : pixels)
        indices.push_back(uint8_t(p % 7));
    ASSERT_TRUE(WriteJ2K(mDir.File("seed.j2k"), 12, 10, Opaque(pixels), false));
    ASSERT_TRUE(WriteJ2K(mDir.File("seed.jp2"), 12, 10, Opaque(pixels), true));
    PngOptions paletted;
    paletted.colorType = PNG_COLOR_TYPE_PALETTE;
    paletted.palette = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    paletted.paletteAlpha = {0, 100};
    GifOptions interlaced;
    interlaced.interlaced = true;
    interlaced.transparent = 2;
    struct Seed {
        const char* extension;
        std::string bytes;
    };
    const Seed seeds[] = {
        {".png", PngOfPixels(12, 10, pixels)},
        {".png", PngOfPixels(12, 10, pixels, true)},
        {".png", PngBytes(3, 1, {std::string("\x00\x01\x02", 3)}, paletted)},
        {".jpg", JpegBytes(12, 10, pixels, false)},
        {".jpg", JpegBytes(12, 10, pixels, true)},
        {".gif", GifBytes(12, 10, indices, {1, 2, 3, 4, 5, 6, 7})},
        {".gif", GifBytes(12, 10, indices, {1, 2, 3, 4, 5, 6, 7}, interlaced)},
        {".tga", TgaBytes(12, 10, pixels, 32, true, 8)},
        {".tga", TgaBytes(12, 10, pixels, 24, false, 0)},
        {".j2k", ReadFile(mDir.File("seed.j2k"))},
        {".jp2", ReadFile(mDir.File("seed.jp2"))},
    };
    // A fixed seed keeps the mutations the same on every run.
    MersenneTwister random(20240611);
    const int rounds = 300;
    int loaded = 0;
    for (const Seed& seed : seeds) {
        ASSERT_FALSE(seed.bytes.empty()) << seed.extension;
        // Each seed must load before it is mutated, so every failure below comes from a mutation
        // and not from a bad seed.
        ASSERT_TRUE(LoadImageFile(Write(std::string("seed") + seed.extension, seed.bytes), false))
            << seed.extension;
        const std::string path = mDir.File(std::string("mutant") + seed.extension);
        for (int round = 0; round < rounds; ++round) {
            std::string bytes = seed.bytes;
            switch (random.Next() % 4) {
            case 0: // a few bytes changed
                for (uint32_t n = 1 + random.Next() % 4; n > 0; --n)
                    bytes[random.Next() % bytes.size()] = char(random.Next());
                break;
            case 1: // bits flipped
                for (uint32_t n = 1 + random.Next() % 8; n > 0; --n)
                    bytes[random.Next() % bytes.size()] ^= char(1 << (random.Next() % 8));
                break;
            case 2: // cut short
                // Truncates to a random length below the original size, possibly zero bytes.
                bytes.resize(random.Next() % bytes.size());
                break;
            default: // a run of bytes repeated or dropped
            {
                size_t at = random.Next() % bytes.size();
                // The run length is clipped so it never reaches past the end of the string.
                size_t length = std::min<size_t>(1 + random.Next() % 16, bytes.size() - at);
                if (random.Next() % 2)
                    bytes.insert(at, bytes.substr(at, length));
                else
                    bytes.erase(at, length);
            }
            }
            // Each round overwrites the same path for its extension, so the extension search picks
            // the matching loader.
            WriteFile(path, bytes);
            // A mutant may fail to load. One that loads must have positive dimensions and pixel
            // storage.
            if (auto image = LoadImageFile(path, false)) {
                ++loaded;
                EXPECT_GT(image->mWidth, 0);
                EXPECT_GT(image->mHeight, 0);
                EXPECT_TRUE(image->GetBits());
            }
        }
    }
    // At least one mutant must load, so the checks above are actually exercised.
    EXPECT_GT(loaded, 0);
}
