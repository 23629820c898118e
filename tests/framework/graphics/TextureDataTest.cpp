/*
 * Checks how TextureData splits an image into power-of-two texture pieces, picks a texel format
 * from the device caps and the image's flags, converts pixels to and from texels, and uploads to
 * and reads back from a fake 3D device. The device caps are one shared value reached through
 * TextureData::DeviceCaps(). The fixture therefore saves that value, installs known limits for
 * each test and writes the saved value back afterwards. FakeDevice3D records created textures and
 * their texels, and it can be told to fail texture creation or locking, which the failure tests
 * rely on. After CreateTextures, the pieces are laid out as CalcPieces lays them.
 */
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "platform/display/FakeDevice3D.h"

#include <gtest/gtest.h>

using namespace Zorva;
using Platform::FakeDevice3D;

namespace {

// Limits of a roomy device: 1 to 1024 pixels a side, any aspect; restored after each test.
class TextureDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // DeviceCaps returns a reference to shared state. Without the restore in TearDown, a test
        // that narrows the formats or the aspect limit would change the tests after it.
        saved = TextureData::DeviceCaps();
        TextureData::DeviceCaps() = TextureCaps{Platform::kTextureA8R8G8B8 | Platform::kTextureA4R4G4B4
                                                    | Platform::kTextureR5G6B5,
                                                1, 1, 1024, 1024, 65536};
    }
    void TearDown() override { TextureData::DeviceCaps() = saved; }

    TextureCaps saved;
    FakeDevice3D device;
};

TEST_F(TextureDataTest, GoodSizesWasteAtMost64PixelsOrCutIntoPieces)
{
    // Sizes up to 64 above n stay a single texture (65 → 128 wastes 63, 200 → 256 wastes 56).
    // Where the next power of two would waste more, a smaller size comes back and n is cut into
    // pieces: 129 gives 128 rather than 256, which would waste 127.
    const struct {
        int n, size;
    } cases[] = {{0, 1},     {1, 1},     {63, 64},   {64, 64},   {65, 128},  {100, 128},  {129, 128}, {200, 256},
                 {300, 256}, {500, 512}, {600, 64},  {700, 128}, {800, 256}, {900, 128}, {1000, 1024}, {1023, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(TextureData::GoodSize(c.n), c.size) << c.n;
}

TEST_F(TextureDataTest, PieceLayouts)
{
    // Each row gives the piece size and grid, then the sizes of the last column's, the last row's
    // and the corner piece. Example: 800 × 600 with 256 × 64 pieces needs 4 columns and 10 rows;
    // the last column holds 800 − 768 = 32 pixels and the last row 600 − 576 = 24, each in a
    // 32-pixel piece.
    const struct {
        int width, height, flags;
        int pieceWidth, pieceHeight, columns, rows;
        int lastColumnWidth, lastColumnHeight, lastRowWidth, lastRowHeight, cornerWidth, cornerHeight;
    } cases[] = {
        {800, 600, 0, 256, 64, 4, 10, 32, 64, 256, 32, 32, 32},
        {640, 480, 0, 512, 512, 2, 1, 128, 512, 512, 512, 128, 512},
        {100, 100, 0, 128, 128, 1, 1, 128, 128, 128, 128, 128, 128},
        {256, 256, 0, 256, 256, 1, 1, 256, 256, 256, 256, 256, 256},
        {130, 70, 0, 128, 128, 2, 1, 2, 128, 128, 128, 2, 128},
        {800, 600, TextureData::kMinSubdivide, 1024, 1024, 1, 1, 1024, 1024, 1024, 1024, 1024, 1024},
        {100, 100, TextureData::kFixed64, 64, 64, 2, 2, 64, 64, 64, 64, 64, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " flags " << c.flags);
        TextureData data(&device);
        data.CalcPieces(c.width, c.height, c.flags);
        EXPECT_EQ(data.mPieceWidth, c.pieceWidth);
        EXPECT_EQ(data.mPieceHeight, c.pieceHeight);
        ASSERT_EQ(data.mColumns, c.columns);
        ASSERT_EQ(data.mRows, c.rows);
        ASSERT_EQ(data.mPieces.size(), size_t(c.columns * c.rows));
        // The last column and last row are checked on their own only when the grid has more than
        // one row or column; otherwise they are the corner piece.
        if (c.rows > 1) {
            EXPECT_EQ(data.PieceAt(c.columns - 1, 0).width, c.lastColumnWidth);
            EXPECT_EQ(data.PieceAt(c.columns - 1, 0).height, c.lastColumnHeight);
        }
        if (c.columns > 1) {
            EXPECT_EQ(data.PieceAt(0, c.rows - 1).width, c.lastRowWidth);
            EXPECT_EQ(data.PieceAt(0, c.rows - 1).height, c.lastRowHeight);
        }
        EXPECT_EQ(data.PieceAt(c.columns - 1, c.rows - 1).width, c.cornerWidth);
        EXPECT_EQ(data.PieceAt(c.columns - 1, c.rows - 1).height, c.cornerHeight);
        // The U extent is the image width measured in piece widths, e.g. 800 / 256 = 3.125.
        EXPECT_FLOAT_EQ(data.mUExtent, float(c.width) / float(c.pieceWidth));
    }
}

TEST_F(TextureDataTest, AspectLimitDoublesTheShortSide)
{
    // With at most 2:1 allowed, the 16-pixel side doubles until it reaches 256 / 2 = 128.
    TextureData::DeviceCaps().maxAspect = 2;
    int w = 256, h = 16;
    TextureData::FitSize(w, h, true, true, 0);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
}

TEST_F(TextureDataTest, FormatChoice)
{
    using namespace Platform;
    const uint32_t all = kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5;
    // Without alpha or transparency, R5G6B5 is chosen; transparency or kNeedAlpha gives A8R8G8B8.
    // On an alpha image, kPreferA4R4G4B4 gives A4R4G4B4 unless the device lists only A8R8G8B8. An
    // alpha image on a device without A8R8G8B8 gets A4R4G4B4.
    const struct {
        bool alpha, transparency;
        int flags;
        uint32_t formats;
        int expected;
    } cases[] = {
        {false, false, 0, all, kTextureR5G6B5},
        {false, false, TextureData::kNeedAlpha, all, kTextureA8R8G8B8},
        {false, false, 0, kTextureA8R8G8B8, kTextureA8R8G8B8},
        {false, true, 0, all, kTextureA8R8G8B8},
        {true, false, TextureData::kPreferA4R4G4B4, all, kTextureA4R4G4B4},
        {true, false, TextureData::kPreferA4R4G4B4, kTextureA8R8G8B8, kTextureA8R8G8B8},
        {true, false, TextureData::kPreferA4R4G4B4, kTextureR5G6B5, kTextureA4R4G4B4},
        {true, false, 0, kTextureA4R4G4B4 | kTextureR5G6B5, kTextureA4R4G4B4},
    };
    for (const auto& c : cases) {
        // Only the format set changes from row to row; the fixture restores it after the test.
        TextureData::DeviceCaps().formats = c.formats;
        MemoryImage image;
        image.mHasAlpha = c.alpha;
        image.mHasTransparency = c.transparency;
        image.mTextureFlags = c.flags;
        EXPECT_EQ(TextureData::ChooseFormat(image), c.expected)
            << c.alpha << c.transparency << " flags " << c.flags << " formats " << c.formats;
    }
}

TEST_F(TextureDataTest, UploadRepeatsTheLastColumnAndRowInsideTheTexture)
{
    MemoryImage image;
    ASSERT_TRUE(image.Create(100, 100));
    uint32_t* pixels = image.GetBits();
    // Each pixel carries its own position, y in the second byte and x in the lowest, so (37, 12)
    // reads 0x80000C25.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            pixels[y * 100 + x] = 0x80000000u | uint32_t(y) << 8 | uint32_t(x);
    image.BitsChanged();

    TextureData data(&device);
    data.CreateTextures(&image);
    ASSERT_EQ(data.mFormat, int(Platform::kTextureA8R8G8B8));
    ASSERT_EQ(data.mPieces.size(), 1u);
    const auto texture = data.mPieces[0].texture;
    EXPECT_EQ(device.Texel(texture, 37, 12), 0x80000C25u);
    // The 100 × 100 image sits in a 128 × 128 texture (128 × 128 × 4 bytes of texture memory); the
    // column and row just past the image repeat its last ones.
    EXPECT_EQ(device.Texel(texture, 100, 12), device.Texel(texture, 99, 12)); // repeated column
    for (int x = 0; x <= 100; ++x)
        EXPECT_EQ(device.Texel(texture, x, 100), device.Texel(texture, x, 99)) << x; // repeated row
    EXPECT_EQ(data.mTextureMemory, 128 * 128 * 4);
    EXPECT_EQ(data.mImageChangeCount, image.mChangeCount);

    // Only new pixels: the same texture is filled again.
    pixels = image.GetBits();
    pixels[0] = 0x12345678;
    image.BitsChanged();
    // After BitsChanged, the next call refills the existing texture instead of creating another,
    // so the creation count stays at 1.
    data.CreateTextures(&image);
    EXPECT_EQ(data.mPieces[0].texture, texture);
    EXPECT_EQ(device.Texel(texture, 0, 0), 0x12345678u);
    EXPECT_EQ(device.texturesCreated, 1);
}

TEST_F(TextureDataTest, FailedTextureLeavesNoFormat)
{
    MemoryImage image;
    ASSERT_TRUE(image.Create(16, 16));
    // When creation fails with out-of-memory, the format is left at 0; the next successful call
    // builds everything again.
    device.createTextureResult = Platform::Result3D::OutOfMemory;
    TextureData data(&device);
    data.CreateTextures(&image);
    EXPECT_EQ(data.mFormat, 0);
    device.createTextureResult = Platform::Result3D::Ok;
    data.CreateTextures(&image); // starts over
    EXPECT_NE(data.mFormat, 0);
}

TEST_F(TextureDataTest, TexelConversions)
{
    using namespace Platform;
    EXPECT_EQ(TextureData::ToTexel(0xFFABCDEF, kTextureA8R8G8B8), 0xFFABCDEFu);
    // The 16-bit alpha format keeps the top nibble of each channel: A1 B2 C3 D4 → A B C D.
    EXPECT_EQ(TextureData::ToTexel(0xA1B2C3D4, kTextureA4R4G4B4), 0xABCDu);
    EXPECT_EQ(TextureData::ToTexel(0xFFFFFFFF, kTextureR5G6B5), 0xFFFFu);
    // Green 255 fills the 6 middle bits of R5G6B5: 0x3F << 5 = 0x07E0.
    EXPECT_EQ(TextureData::ToTexel(0xFF00FF00, kTextureR5G6B5), 0x07E0u);
    // Reading back keeps the alpha nibble of the 16-bit alpha format.
    EXPECT_EQ(TextureData::FromTexel(0xABCD, kTextureA4R4G4B4), 0xA0B0C0D0u);
    // Reading back shifts each field up without filling the low bits, so 0xFFFF gives F8 FC F8;
    // R5G6B5 comes back with alpha 0xFF.
    EXPECT_EQ(TextureData::FromTexel(0xFFFF, kTextureR5G6B5), 0xFFF8FCF8u);
    EXPECT_EQ(TextureData::FromTexel(0x0000, kTextureR5G6B5), 0xFF000000u);
    EXPECT_EQ(TextureData::FromTexel(0x12345678, kTextureA8R8G8B8), 0x12345678u);
}

TEST_F(TextureDataTest, ReadBackRebuildsThePixelsOfEveryPiece)
{
    MemoryImage image;
    ASSERT_TRUE(image.Create(130, 70));
    uint32_t* pixels = image.GetBits();
    // A scrambled pattern with alpha 0x40, so pixels placed in the wrong piece or position would
    // show.
    for (int i = 0; i < 130 * 70; ++i)
        pixels[i] = 0x40000000u | uint32_t(i * 2654435761u >> 8);
    image.BitsChanged();
    std::vector<uint32_t> original(pixels, pixels + 130 * 70);

    TextureData data(&device);
    data.CreateTextures(&image);
    // 130 × 70 splits into a 128-wide piece and a 2-wide one, and ReadBack must put both back in
    // their places.
    ASSERT_EQ(data.mPieces.size(), 2u);
    std::vector<uint32_t> back(130 * 70, 0);
    ASSERT_TRUE(data.ReadBack(back.data()));
    EXPECT_EQ(back, original);

    // A failed lock makes ReadBack report false.
    device.lockResult = Platform::Result3D::Failed;
    EXPECT_FALSE(data.ReadBack(back.data()));
}

TEST_F(TextureDataTest, GetPieceCutsAtPieceEdges)
{
    TextureData data(&device);
    data.CalcPieces(130, 70, 0);
    int w = 10, h = 5;
    float u0, v0, u1, v1;
    // A 10 × 5 request at (124, 3) in the first 128 × 128 piece is cut to 128 − 124 = 4 wide.
    // Texture coordinates are pixel offsets over 128, so v1 = (3 + 5) / 128.
    data.GetPiece(124, 3, w, h, u0, v0, u1, v1);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 5);
    EXPECT_FLOAT_EQ(u0, 124.0f / 128);
    EXPECT_FLOAT_EQ(u1, 1.0f);
    EXPECT_FLOAT_EQ(v0, 3.0f / 128);
    EXPECT_FLOAT_EQ(v1, 8.0f / 128);
    w = 10;
    // At x = 128 the request falls in the second column, whose piece is 2 wide, so u1 reaches 1
    // there as well.
    data.GetPiece(128, 0, w, h, u0, v0, u1, v1);
    EXPECT_EQ(w, 2); // the last column's piece is 2 wide
    EXPECT_FLOAT_EQ(u1, 1.0f);
}

} // namespace
