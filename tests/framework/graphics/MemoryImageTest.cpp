/*
 * Tests MemoryImage and the types around it: animation timing tables, cel grids, the flags and
 * derived buffers built from pixels, palettes, purging and rebuilding, host registration and
 * SharedImageRef counting. Most tests set pixels through SetBits, which commits them and works out
 * the transparency and alpha flags. They then read lazily built data (alpha and black runs, native
 * colours, opaque core and runs), which stays cached until BitsChanged raises mChangeCount and
 * drops it. Images built with a host register on it for life, and SharedImageRefTest installs its
 * host globally for the length of each test. The last test draws pictures every supported way,
 * before and after each kind of change, to show that no stale derived data survives.
 */
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/NativeDisplay.h"
#include "framework/graphics/SharedImageRef.h"
#include "framework/graphics/TextureData.h"
#include "platform/display/FakeDevice3D.h"
#include "tests/framework/graphics/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>
#include <vector>

using namespace Zorva;

namespace {

// Wraps SetBits in ASSERT_TRUE so a refused call fails the test. As a gtest fatal assertion inside
// a helper, it returns only from this function, and the calling test carries on.
void SetPixels(MemoryImage& image, const std::vector<uint32_t>& pixels, int width, int height)
{
    ASSERT_TRUE(image.SetBits(pixels.data(), width, height, true));
}

// Copies the first count bytes of a run buffer into a vector, so that EXPECT_EQ compares contents
// and prints them on failure.
std::vector<uint8_t> RunBytes(const uint8_t* runs, int count)
{
    return std::vector<uint8_t>(runs, runs + count);
}

} // namespace

TEST(AnimInfo, ComputeTable)
{
    // One row of inputs (type, base delay, frame map, per-frame delays, cel count, begin and end
    // delays) and the count, map, delays and total that Compute must leave behind.
    struct Case {
        int32_t type;
        int32_t frameDelay;
        std::vector<int32_t> frameMap;
        std::vector<int32_t> delays;
        int cels, begin, end;
        int32_t expectedCount;
        std::vector<int32_t> expectedMap;
        std::vector<int32_t> expectedDelays;
        int32_t expectedTotal;
    };
    // Worked rows: ping-pong over 4 cels plays 0,1,2,3,2,1, so 6 frames × 10 = 60. One cel needs
    // no map. A begin delay of 50 replaces the first frame's delay (50+10+10 = 70), and an end
    // delay replaces the last. Zero cels still count as one frame with a total of at least 1. A
    // given frame map sets the count (5 × 5 = 25). Per-frame delays are cut to the cel count, and
    // 0 or negative entries become the base delay, so {0,7,-3} gives {5,7,5}, a total of 17.
    const Case cases[] = {
        {AnimType_PingPong, 10, {}, {}, 4, 0, 0, 6, {0, 1, 2, 3, 2, 1}, {}, 60},
        {AnimType_PingPong, 10, {}, {}, 1, 0, 0, 1, {}, {}, 10},
        {AnimType_Loop, 10, {}, {}, 3, 50, 0, 3, {}, {50, 10, 10}, 70},
        {AnimType_Loop, 10, {}, {}, 3, 0, 80, 3, {}, {10, 10, 80}, 100},
        {AnimType_Once, 0, {}, {}, 0, 0, 0, 1, {}, {}, 1},
        {AnimType_Loop, 5, {2, 0, 1, 1, 2}, {}, 3, 0, 0, 5, {2, 0, 1, 1, 2}, {}, 25},
        {AnimType_Loop, 5, {}, {0, 7, -3, 9}, 3, 0, 0, 3, {}, {5, 7, 5}, 17},
        {AnimType_Loop, 4, {}, {}, 2, 6, 8, 2, {}, {6, 8}, 14},
    };
    for (const Case& c : cases) {
        // A fresh AnimInfo for each row, so that no map or delay left over from an earlier row can
        // change the result.
        AnimInfo info;
        info.mType = c.type;
        info.mFrameDelay = c.frameDelay;
        info.mFrameMap = c.frameMap;
        info.mPerFrameDelays = c.delays;
        info.Compute(c.cels, c.begin, c.end);
        // The streamed cel count only labels which row failed.
        EXPECT_EQ(info.mCelCount, c.expectedCount) << "cels " << c.cels;
        EXPECT_EQ(info.mFrameMap, c.expectedMap) << "cels " << c.cels;
        EXPECT_EQ(info.mPerFrameDelays, c.expectedDelays) << "cels " << c.cels;
        EXPECT_EQ(info.mTotalTime, c.expectedTotal) << "cels " << c.cels;
    }
}

TEST(Image, CelGridOfZeroCountsAsOne)
{
    MemoryImage image;
    image.Create(40, 20);
    // Zero columns and rows act as one, so the single cel is the whole 40 × 20 image.
    image.mCelCols = 0;
    image.mCelRows = 0;
    EXPECT_EQ(image.GetCelWidth(), 40);
    EXPECT_EQ(image.GetCelHeight(), 20);
    EXPECT_EQ(image.GetCelRect(0), Rect(0, 0, 40, 20));
    image.mCelCols = 4;
    image.mCelRows = 2;
    // A 4 × 2 grid of a 40 × 20 image has 10 × 10 cels. Cel 5 is row 5/4 = 1 and column 5%4 = 1,
    // so it starts at (10, 10).
    EXPECT_EQ(image.GetCelRect(5), Rect(10, 10, 10, 10));
}

TEST(Image, CopyAttributesTakesADeepCopyOfTheAnimation)
{
    MemoryImage source;
    source.mCelCols = 3;
    source.mCelRows = 2;
    source.mCelCount = 5;
    source.mAnimInfo = std::make_unique<AnimInfo>();
    source.mAnimInfo->mFrameMap = {1, 2};
    MemoryImage copy;
    // The target already holds its own AnimInfo, so the checks below show it is replaced by a copy
    // of the source's.
    copy.mAnimInfo = std::make_unique<AnimInfo>();
    copy.CopyAttributes(&source);
    ASSERT_TRUE(copy.mAnimInfo);
    // A different pointer with an equal frame map shows a deep copy rather than a shared object.
    EXPECT_NE(copy.mAnimInfo.get(), source.mAnimInfo.get());
    EXPECT_EQ(copy.mAnimInfo->mFrameMap, source.mAnimInfo->mFrameMap);
    EXPECT_EQ(copy.mCelCols, 3);
    EXPECT_EQ(copy.mCelRows, 2);
    EXPECT_EQ(copy.mCelCount, 5);
    MemoryImage plain;
    // A source with no AnimInfo clears the target's, rather than leaving the old one in place.
    copy.CopyAttributes(&plain);
    EXPECT_FALSE(copy.mAnimInfo);
}

TEST(MemoryImage, CommitBitsFindsTransparencyAndAlpha)
{
    MemoryImage image;
    // Alpha 0 marks transparency. Only 0x00 and 0xFF alphas occur, so no partial alpha is
    // reported.
    SetPixels(image, {0xFF000000, 0x00123456, 0xFFFFFFFF}, 3, 1);
    EXPECT_TRUE(image.mHasTransparency);
    EXPECT_FALSE(image.mHasAlpha);
    // An alpha of 0x80 sets mHasAlpha, and here it leaves mHasTransparency false.
    SetPixels(image, {0xFF000000, 0x80123456, 0xFFFFFFFF}, 3, 1);
    EXPECT_FALSE(image.mHasTransparency);
    EXPECT_TRUE(image.mHasAlpha);

    // Neither pixels nor palette: everything may be transparent.
    MemoryImage empty;
    empty.mPixelsChanged = true;
    empty.CommitBits();
    EXPECT_TRUE(empty.mHasTransparency);
    EXPECT_FALSE(empty.mHasAlpha);

    // Fixed modes survive changes.
    image.SetImageMode(false, false);
    // After SetImageMode(false, false), even a fully clear pixel leaves the flags as fixed, while
    // the pixels are still marked as changed.
    SetPixels(image, {0x00000000}, 1, 1);
    EXPECT_FALSE(image.mHasTransparency);
    EXPECT_TRUE(image.mPixelsChanged);
}

TEST(MemoryImage, AlphaRunData)
{
    MemoryImage row;
    // Each byte is the number of pixels from that one to the end of its run of like alpha (clear,
    // opaque or partial), counting down. The three clear pixels give 3,2,1, the two opaque pixels
    // 2,1 and the half-alpha pixel 1.
    SetPixels(row, {0x00000000, 0x00FFFFFF, 0x00000000, 0xFF000000, 0xFF00FF00, 0x80000000}, 6, 1);
    EXPECT_EQ(RunBytes(row.GetAlphaRunData(), 6), (std::vector<uint8_t>{3, 2, 1, 2, 1, 1}));

    // A 300-wide row shows that run bytes cap at 255, and row 1 breaks its opaque run with one
    // clear pixel.
    std::vector<uint32_t> opaque(2 * 300, 0xFF112233);
    opaque[300 + 150] = 0x00000000; // second row: 150 opaque, 1 clear, 149 opaque
    MemoryImage wide;
    SetPixels(wide, opaque, 300, 2);
    const uint8_t* runs = wide.GetAlphaRunData();
    // Row 0's run is 300 long, so bytes read 255 until 255 pixels remain: index 45 is the last 255
    // (300-45) and index 46 is 254.
    EXPECT_EQ(runs[0], 255);
    EXPECT_EQ(runs[44], 255);
    EXPECT_EQ(runs[45], 255);
    EXPECT_EQ(runs[46], 254);
    EXPECT_EQ(runs[297], 3);
    EXPECT_EQ(runs[299], 1);
    // Row 1 starts at index 300: 150 opaque pixels (150 down to 1), the clear one at 450, then
    // 149.
    EXPECT_EQ(runs[300], 150);
    EXPECT_EQ(runs[450], 1);
    EXPECT_EQ(runs[451], 149);

    MemoryImage column;
    // Runs never cross rows. In a one-pixel-wide column every byte is 1, even where neighbouring
    // rows are both opaque.
    SetPixels(column, {0xFF000000, 0xFF000000, 0x00000000, 0x80000000}, 1, 4);
    EXPECT_EQ(RunBytes(column.GetAlphaRunData(), 4), (std::vector<uint8_t>{1, 1, 1, 1}));
}

TEST(MemoryImage, RunDataOfAPalettizedImageMatchesItsPixels)
{
    std::vector<uint32_t> pixels = {0x00000000, 0x00000000, 0xFF0000FF, 0x7F00FF00, 0x7F00FF00, 0xFF000000};
    MemoryImage plain;
    SetPixels(plain, pixels, 3, 2);
    MemoryImage palettized;
    SetPixels(palettized, pixels, 3, 2);
    // Run data built from the palette must match run data built from the same pixels held
    // directly.
    ASSERT_TRUE(palettized.Palettize());
    EXPECT_EQ(RunBytes(palettized.GetAlphaRunData(), 6), RunBytes(plain.GetAlphaRunData(), 6));
    NativeDisplay* display = GetImageHost()->GetNativeDisplay();
    EXPECT_EQ(RunBytes(palettized.GetBlackRunData(display), 6), RunBytes(plain.GetBlackRunData(display), 6));
    // Row 0 is two black pixels then blue, and row 1 is two green then black. The bytes 2,1,1 and
    // 2,1,1 fit runs of pixels that agree on being black, counted down within each row.
    EXPECT_EQ(RunBytes(plain.GetBlackRunData(display), 6), (std::vector<uint8_t>{2, 1, 1, 2, 1, 1}));
}

TEST(MemoryImage, NativeColorData)
{
    NativeDisplay argb;
    argb.SetPixelFormat(32, 0x00FF0000, 0x0000FF00, 0x000000FF);
    NativeDisplay rgb565;
    // A 5-6-5 layout: the green mask 0x07E0 spans 6 bits, and red sits 11 bits up.
    rgb565.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(rgb565.mGreenBits, 6);
    EXPECT_EQ(rgb565.mRedShift, 11);

    MemoryImage image;
    SetPixels(image, {0x80FF0000, 0xFFFFFFFF}, 2, 1);
    // Native colours are premultiplied with alpha kept on top: red 0xFF at alpha 0x80 becomes
    // 0x80, giving 0x80800000. White at full alpha is unchanged.
    EXPECT_EQ(image.GetNativeColorData(&argb)[0], 0x80800000u);
    EXPECT_EQ(image.GetNativeColorData(&argb)[1], 0xFFFFFFFFu);
    // Drops the cached 32-bit native data, so the following call builds it for the 16-bit display.
    image.BitsChanged();
    // In 16-bit form the low half holds the packed colour and the top byte the alpha: white gives
    // 0xFF00FFFF. Premultiplied red 0x80 shifted right 3 is 0x10, and at shift 11 that is 0x8000.
    EXPECT_EQ(image.GetNativeColorData(&rgb565)[1], 0xFF00FFFFu);
    EXPECT_EQ(image.GetNativeColorData(&rgb565)[0], 0x80008000u);
}

TEST(MemoryImage, GetBitsRoundTrips)
{
    // Each entry is either fully opaque or all zero, so premultiplying leaves every value
    // unchanged and the round trips below can expect exact equality.
    const std::vector<uint32_t> opaque = {0xFF102030, 0xFFFFFFFF, 0xFF000000, 0xFF808080, 0x00000000, 0xFFA0B0C0};

    // Through the palette.
    MemoryImage palettized;
    SetPixels(palettized, opaque, 3, 2);
    ASSERT_TRUE(palettized.Palettize());
    // Palettizing frees the direct pixel array. GetBits must rebuild it from the palette and then
    // drop the palettized form.
    EXPECT_FALSE(palettized.mPixels);
    uint32_t* bits = palettized.GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 6), opaque);
    // One guard word follows the last pixel of the buffer GetBits returns.
    EXPECT_EQ(bits[6], MemoryImage::kGuardWord);
    EXPECT_FALSE(palettized.IsPalettized());

    // Through native colour data after a purge (software drawing).
    MemoryImage purged;
    SetPixels(purged, opaque, 3, 2);
    // With no 3D textures, PurgeBits frees the pixels and records the request. GetBits then
    // rebuilds them from the native colour data.
    purged.PurgeBits();
    EXPECT_FALSE(purged.mPixels);
    EXPECT_TRUE(purged.mPurgeRequested);
    bits = purged.GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 6), opaque);

    // Nothing left: transparent black.
    MemoryImage created;
    ASSERT_TRUE(created.Create(4, 3));
    bits = created.GetBits();
    // A created image with no other source comes back as transparent black, and both flags are
    // set, since any pixel may then be clear or partial.
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 12), std::vector<uint32_t>(12, 0));
    EXPECT_EQ(bits[12], MemoryImage::kGuardWord);
    EXPECT_TRUE(created.mHasAlpha);
    EXPECT_TRUE(created.mHasTransparency);
}

TEST(MemoryImage, PaletteOfTwoHundredFiftySixColoursButNotMore)
{
    std::vector<uint32_t> pixels;
    // Each i*0x010101 is distinct, and XOR with a constant keeps values distinct, so this gives
    // exactly 256 different opaque colours.
    for (uint32_t i = 0; i < 256; ++i)
        pixels.push_back(0xFF000000 | (i * 0x010101u ^ 0x5A5A5A));
    // The 257th pixel repeats colour 3, so the palette still fits and index 256 points back at
    // entry 3.
    pixels.push_back(pixels[3]);
    MemoryImage fits;
    SetPixels(fits, pixels, 257, 1);
    ASSERT_TRUE(fits.Palettize());
    EXPECT_TRUE(fits.mPalettizeRequested);
    // Entries in order of first appearance.
    EXPECT_EQ(fits.mPalette[0], pixels[0]);
    EXPECT_EQ(fits.mPalette[255], pixels[255]);
    EXPECT_EQ(fits.mPaletteIndices[256], 3);
    // Asking again on an image that is already palettized still succeeds.
    EXPECT_TRUE(fits.Palettize());

    // Every palette colour has three equal bytes, which 0x123457 does not, so this makes a 257th
    // distinct colour.
    pixels.back() = 0xFF123457;
    MemoryImage tooMany;
    SetPixels(tooMany, pixels, 257, 1);
    tooMany.mPalettizeRequested = true;
    // Overflowing the palette fails, clears the pending request and keeps the direct pixels
    // untouched.
    EXPECT_FALSE(tooMany.Palettize());
    EXPECT_FALSE(tooMany.mPalettizeRequested);
    EXPECT_FALSE(tooMany.IsPalettized());
    ASSERT_TRUE(tooMany.mPixels);
    EXPECT_EQ(tooMany.mPixels[256], 0xFF123457u);
}

// Given its own pixel array, an image changes nothing: not the change count, not the array,
// not what was made from the pixels. Edits made in place wait for BitsChanged.
TEST(MemoryImage, SetBitsWithItsOwnPixelsChangesNothing)
{
    MemoryImage image;
    SetPixels(image, {0xFF000000, 0xFF000000, 0x00000000, 0xFF000000}, 2, 2);
    // The derived data is built now, so the loop can check that the cached pointers and values
    // survive unchanged.
    const uint8_t* runs = image.GetAlphaRunData();
    ASSERT_NE(runs, nullptr);
    // Only pixel 2 (row 1, column 0) is clear, so the opaque core is column 1 alone.
    ASSERT_EQ(image.GetOpaqueCore(), Rect(1, 0, 1, 2));
    const int32_t count = image.mChangeCount;
    uint32_t* const pixels = image.GetBits();
    // An in-place edit the image has not been told about: it makes pixel 2 opaque.
    pixels[2] = 0xFF123456;

    struct Case { int width, height; bool result; };
    // The same pointer at the same size returns true. Any other shape returns false, including 4 ×
    // 1 with the same pixel count. Neither outcome changes anything.
    for (const Case c : {Case{2, 2, true}, Case{4, 1, false}, Case{1, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(image.SetBits(pixels, c.width, c.height, true), c.result);
        EXPECT_EQ(image.mChangeCount, count);
        EXPECT_EQ(image.mPixels.get(), pixels);
        EXPECT_EQ(image.mWidth, 2);
        EXPECT_EQ(image.mHeight, 2);
        EXPECT_EQ(image.GetAlphaRunData(), runs);
        EXPECT_EQ(image.GetOpaqueCore(), Rect(1, 0, 1, 2));
        EXPECT_TRUE(image.mHasTransparency);
    }

    image.BitsChanged();
    // Only after BitsChanged and a commit is the edit seen: one more change, and the core grows to
    // the whole 2 × 2 image.
    image.CommitBits();
    EXPECT_EQ(image.mChangeCount, count + 1);
    EXPECT_EQ(image.GetOpaqueCore(), Rect(0, 0, 2, 2));
    EXPECT_FALSE(image.mHasTransparency);
}

TEST(MemoryImage, SizesAreCheckedBeforeAnythingIsAllocated)
{
    MemoryImage image;
    SetPixels(image, {1, 2, 3, 4}, 2, 2);
    std::vector<uint32_t> one(1);
    struct Size { int width, height; };
    // Negative sides, a side over kMaxSide, a very large area and a side of INT32_MAX must all be
    // refused before the existing 2 × 2 pixels are touched.
    const Size refused[] = {{-1, 5}, {5, -1}, {MemoryImage::kMaxSide + 1, 1}, {16384, 16384}, {INT32_MAX, 2}};
    for (const Size& s : refused) {
        EXPECT_FALSE(image.Create(s.width, s.height)) << s.width << "x" << s.height;
        EXPECT_FALSE(image.SetBits(one.data(), s.width, s.height, false)) << s.width << "x" << s.height;
        EXPECT_EQ(image.mWidth, 2);
        EXPECT_EQ(image.mHeight, 2);
        // The old pixels survive each refusal; pixel 3 is still 4.
        EXPECT_EQ(image.GetBits()[3], 4u);
    }
    EXPECT_FALSE(image.SetBits(nullptr, 1, 1, false));
    // A 0 × 0 image is allowed. Its buffer holds only the guard word.
    EXPECT_TRUE(image.Create(0, 0));
    EXPECT_EQ(image.GetBits()[0], MemoryImage::kGuardWord);
}

TEST(MemoryImage, BitsChangedDropsDerivedData)
{
    MemoryImage image;
    SetPixels(image, {0xFF000000, 0x80FFFFFF}, 2, 1);
    image.GetAlphaRunData();
    // Building both run buffers also leaves native colour data built, as the next assertion
    // requires.
    image.GetBlackRunData(nullptr);
    ASSERT_TRUE(image.mNativeData && image.mAlphaRunData && image.mBlackRunData);
    int32_t count = image.mChangeCount;
    image.BitsChanged();
    EXPECT_EQ(image.mChangeCount, count + 1);
    EXPECT_TRUE(image.mPixelsChanged);
    // BitsChanged counts the change, marks the pixels changed and drops all three derived buffers.
    EXPECT_FALSE(image.mNativeData || image.mAlphaRunData || image.mBlackRunData);

    image.Clear();
    // Clear sets pixels to zero. Pixel 1 was 0x80FFFFFF before.
    EXPECT_EQ(image.GetBits()[1], 0u);
}

namespace {

// A host that draws through a 3D device whose textures give back a fixed colour.
class TextureHost : public ImageHost {
public:
    bool Is3DAccelerated() override { return true; }
    bool ReadBackTextures(MemoryImage* image, uint32_t* pixels) override
    {
        ++mReadBacks;
        // The 64-bit product keeps width × height from overflowing int for large images.
        for (int64_t i = 0; i < int64_t(image->mWidth) * image->mHeight; ++i)
            pixels[i] = 0xFF445566;
        return true;
    }
    void RemoveImageFromDisplay(MemoryImage*) override { ++mRemovals; }
    int mReadBacks = 0;
    int mRemovals = 0;
};

} // namespace

TEST(MemoryImage, PurgeUnder3DKeepsPixelsUntilTexturesExist)
{
    TextureHost host;
    {
        // Constructing with a host registers the image on it until destruction.
        MemoryImage image(&host);
        EXPECT_TRUE(host.IsMemoryImageRegistered(&image));
        SetPixels(image, {0xFF000000, 0xFFFFFFFF}, 2, 1);
        image.PurgeBits();
        // Without textures, a purge under a 3D host keeps the pixels, since nothing else could
        // rebuild them.
        EXPECT_TRUE(image.mPixels);

        image.mTextureData = reinterpret_cast<TextureData*>(&host); // only tested for presence
        ASSERT_TRUE(image.Palettize());
        // With textures present, the purge frees both the pixels and the palette.
        image.PurgeBits();
        EXPECT_FALSE(image.mPixels);
        EXPECT_FALSE(image.IsPalettized());
        // GetBits now rebuilds through the host's texture read-back, which fills the fixed colour.
        EXPECT_EQ(image.GetBits()[1], 0xFF445566u);
        EXPECT_EQ(host.mReadBacks, 1);
        image.mTextureData = nullptr;

        // DeleteExtraBuffers asks the host to take the image off the display once. Destruction
        // asks a second time and unregisters the image, as checked after the block.
        image.DeleteExtraBuffers();
        EXPECT_EQ(host.mRemovals, 1);
    }
    EXPECT_TRUE(host.mMemoryImages.empty());
    EXPECT_EQ(host.mRemovals, 2);
}

TEST(MemoryImage, ReInitRepeatsRequestedConversions)
{
    MemoryImage image;
    SetPixels(image, {0xFF000000, 0xFFFFFFFF}, 2, 1);
    ASSERT_TRUE(image.Palettize());
    // GetBits turns the palettized image back into direct pixels, but the earlier palettize
    // request is still recorded.
    image.GetBits();
    EXPECT_FALSE(image.IsPalettized());
    image.PurgeBits();
    // ReInit repeats the recorded conversions: the image is palettized again, and the direct
    // pixels are gone.
    EXPECT_TRUE(image.ReInit());
    EXPECT_TRUE(image.IsPalettized());
    EXPECT_FALSE(image.mPixels);
}

TEST(MemoryImage, HostWalksEveryRegisteredImage)
{
    ImageHost host;
    MemoryImage first(&host);
    MemoryImage second(&host);
    SetPixels(first, {0xFF000000}, 1, 1);
    SetPixels(second, {0xFF000000}, 1, 1);
    first.GetNativeColorData(nullptr);
    second.GetNativeColorData(nullptr);
    // The host clears native data on every image registered with it, and the images stay
    // registered.
    host.DeleteImagesNativeData();
    EXPECT_FALSE(first.mNativeData);
    EXPECT_FALSE(second.mNativeData);
    EXPECT_EQ(host.mMemoryImages.size(), 2u);
}

namespace {

class SharedImageRefTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Installs the fixture's host as the global one before the entry's image registers on it.
        SetImageHost(&mHost);
        mEntry.mImage = new MemoryImage(&mHost);
    }
    void TearDown() override
    {
        // Deletes the image while its host is still installed, then removes the global host.
        delete mEntry.mImage;
        SetImageHost(nullptr);
    }
    ImageHost mHost;
    SharedImage mEntry;
};

} // namespace

TEST_F(SharedImageRefTest, CountsCopiesAndAsksForCleanupAtZero)
{
    {
        SharedImageRef first(&mEntry);
        EXPECT_EQ(mEntry.mRefCount, 1);
        // Copying adds a reference. GetSharedImage returns the entry's image for refs backed by an
        // entry.
        SharedImageRef second(first);
        EXPECT_EQ(mEntry.mRefCount, 2);
        EXPECT_EQ(second.GetImage(), mEntry.mImage);
        EXPECT_EQ(second.GetSharedImage(), mEntry.mImage);
        // Assigning a ref that already shares the same entry keeps the count at 2.
        second = first;
        EXPECT_EQ(mEntry.mRefCount, 2);
        second.Release();
        EXPECT_EQ(mEntry.mRefCount, 1);
        // Dropping to a nonzero count does not mark the host's shared images dirty.
        EXPECT_FALSE(mHost.TakeSharedImagesDirty());
        first.Release();
        EXPECT_EQ(mEntry.mRefCount, 0);
        // At zero the host is marked dirty. TakeSharedImagesDirty reports this once and clears it,
        // as the release and check just below show.
        EXPECT_TRUE(mHost.TakeSharedImagesDirty());
        // Releasing an already released ref changes nothing.
        first.Release();
        EXPECT_EQ(mEntry.mRefCount, 0);
        EXPECT_FALSE(mHost.TakeSharedImagesDirty());

        // Assigning an entry pointer takes a reference again. That reference is released when the
        // scope ends, which sets dirty once more.
        first = &mEntry;
        EXPECT_EQ(mEntry.mRefCount, 1);
    }
    EXPECT_EQ(mEntry.mRefCount, 0);
    EXPECT_TRUE(mHost.TakeSharedImagesDirty());
}

TEST_F(SharedImageRefTest, PlainImages)
{
    MemoryImage plain(&mHost);
    SharedImageRef ref(&mEntry);
    // Assigning a plain image releases the entry. GetSharedImage is null for plain images.
    ref = &plain;
    EXPECT_EQ(mEntry.mRefCount, 0);
    EXPECT_EQ(ref.GetImage(), &plain);
    EXPECT_EQ(ref.GetSharedImage(), nullptr);
    // The copy constructor copies the plain image without taking ownership of it.
    SharedImageRef copy(ref);
    EXPECT_EQ(copy.GetImage(), &plain);
    EXPECT_FALSE(copy.mOwnsPlainImage);
    copy = ref; // assignment takes the entry only
    EXPECT_EQ(copy.GetImage(), nullptr);

    SharedImageRef owner;
    // Host images now: the fixture's entry image, plain and this one, giving 3.
    owner = new MemoryImage(&mHost);
    owner.mOwnsPlainImage = true;
    EXPECT_EQ(mHost.mMemoryImages.size(), 3u);
    // An owning ref deletes its plain image on release, which unregisters it, and then holds
    // nothing.
    owner.Release();
    EXPECT_EQ(mHost.mMemoryImages.size(), 2u);
    EXPECT_EQ(owner.GetImage(), nullptr);
}

TEST_F(SharedImageRefTest, CountsFromManyThreads)
{
    SharedImageRef root(&mEntry);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Four threads each copy and assign 2000 times. The count must come back to 1, so no
        // increment or decrement may be lost between threads.
        threads.emplace_back([&root] {
            for (int i = 0; i < 2000; ++i) {
                SharedImageRef copy(root);
                SharedImageRef other;
                other = copy;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mEntry.mRefCount, 1);
}

TEST(MemoryImage, OpaqueCoreIsTheLargestOpaqueRectangleAroundTheMiddle)
{
    // A 40 x 30 frame picture: clear corners of 3 pixels, a half-clear rim of one pixel,
    // and a half-clear notch in the top edge's middle, 2 deep and 6 wide.
    constexpr int kWidth = 40, kHeight = 30;
    // Builds the picture described above. dx and dy are the distances to the nearest left or right
    // and top or bottom edge, and the notch is written after the rim, so it overrides it.
    auto picture = [&](bool hole) {
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0xFF336699u);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                uint32_t& p = pixels[size_t(y) * kWidth + size_t(x)];
                const int dx = std::min(x, kWidth - 1 - x), dy = std::min(y, kHeight - 1 - y);
                if (dx < 3 && dy < 3)
                    p = 0;
                else if (dx == 0 || dy == 0)
                    p = 0x80336699u;
                if (y >= 1 && y < 3 && x >= 17 && x < 23)
                    p = 0x80336699u;
                // With hole set, the centre pixel (20, 15) becomes 0xFE, just short of opaque.
                if (hole && x == kWidth / 2 && y == kHeight / 2)
                    p = 0xFE336699u;
            }
        }
        return pixels;
    };
    MemoryImage image;
    SetPixels(image, picture(false), kWidth, kHeight);
    // Below the notch and above the bottom corners, inside the rim: 38 x 24 beats the
    // 34 x 26 between the corners.
    EXPECT_EQ(image.GetOpaqueCore(), Rect(1, 3, 38, 24));
    // Palettised, read from the palette.
    ASSERT_TRUE(image.Palettize());
    // 38 × 24 = 912 pixels beats 34 × 26 = 884. Palettizing must give the same core.
    EXPECT_EQ(image.GetOpaqueCore(), Rect(1, 3, 38, 24));
    // New bits: found again; a middle pixel not quite opaque leaves no core.
    SetPixels(image, picture(true), kWidth, kHeight);
    // The centre pixel is not opaque, so the core, which must contain the middle, is empty. So is
    // the core of an image with no pixels.
    EXPECT_EQ(image.GetOpaqueCore(), Rect());
    MemoryImage empty;
    EXPECT_EQ(empty.GetOpaqueCore(), Rect());
}

// Each row's longest run of opaque pixels, the first of equal ones; rows without are
// (0, 0), and a picture without opaque pixels has no runs. New bits are read again.
TEST(MemoryImage, OpaqueRunsAreEachRowsLongestOpaqueRun)
{
    constexpr int kWidth = 12;
    const uint32_t o = 0xFF102030u, h = 0x80102030u, c = 0;
    const std::vector<uint32_t> rows = {
        o, o, h, o, o, o, c, o, o, o, o, h, // the second run is longer
        h, o, o, o, h, o, o, o, h, c, c, c, // equal runs: the first
        c, c, c, c, c, c, c, c, c, c, c, h, // none
        o, o, o, o, o, o, o, o, o, o, o, o, // the whole row
        h, h, h, h, h, h, h, h, h, h, h, o, // the last pixel
    };
    MemoryImage image;
    SetPixels(image, rows, kWidth, 5);
    // Pairs are start and end (exclusive) per row. Row 0 runs 7–11, row 1 1–4 (runs 1–4 and 5–8
    // tie, so the first wins), row 2 (0, 0), row 3 0–12 and row 4 11–12.
    EXPECT_EQ(image.GetOpaqueRuns(), (std::vector<int32_t>{7, 11, 1, 4, 0, 0, 0, 12, 11, 12}));
    ASSERT_TRUE(image.Palettize());
    EXPECT_EQ(image.GetOpaqueRuns(), (std::vector<int32_t>{7, 11, 1, 4, 0, 0, 0, 12, 11, 12}));
    // All pixels half clear: no row has an opaque run, so the list is empty.
    SetPixels(image, std::vector<uint32_t>(rows.size(), h), kWidth, 5);
    EXPECT_TRUE(image.GetOpaqueRuns().empty());
    MemoryImage empty;
    EXPECT_TRUE(empty.GetOpaqueRuns().empty());
}

// Pictures changed every way, drawn every way.
namespace ChangedPictures {

using Platform::PixelLayout;

constexpr int kPictureWidth = 40, kPictureHeight = 24;

// The first picture: its left half clear (long clear stretches), its right half opaque
// (the opaque core and runs), a few pixels half clear.
std::vector<uint32_t> FirstBits(std::mt19937& random)
{
    std::vector<uint32_t> bits(size_t(kPictureWidth) * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // Alpha 0 for x < 20. Elsewhere alpha is 0x80 where (x + y) % 13 == 0 and 0xFF
            // otherwise, each with a random colour.
            const uint32_t alpha = x < 20 ? 0 : (x + y) % 13 == 0 ? 0x80 : 0xFF;
            bits[size_t(y) * kPictureWidth + size_t(x)] = alpha << 24 | (random() & 0xFFFFFF);
        }
    return bits;
}

// The second: opaque where the first was clear, a clear hole in the middle.
std::vector<uint32_t> SecondBits(std::mt19937& random)
{
    std::vector<uint32_t> bits(size_t(kPictureWidth) * kPictureHeight);
    for (int y = 0; y < kPictureHeight; ++y)
        for (int x = 0; x < kPictureWidth; ++x) {
            // A 6 × 4 clear hole at x 17–22, y 10–13. Everything else is opaque with a random
            // colour.
            const bool hole = x >= 17 && x < 23 && y >= 10 && y < 14;
            bits[size_t(y) * kPictureWidth + size_t(x)] = (hole ? 0u : 0xFF000000u) | (random() & 0xFFFFFF);
        }
    return bits;
}

std::vector<uint32_t> AllOpaque(std::vector<uint32_t> bits)
{
    for (uint32_t& bit : bits)
        bit |= 0xFF000000u;
    return bits;
}

std::vector<uint32_t> BitsOf(MemoryImage& image)
{
    const uint32_t* bits = image.GetBits();
    // Reads through GetBits, so pixels held only in a palette, on a surface or as native data are
    // rebuilt first.
    return std::vector<uint32_t>(bits, bits + size_t(image.mWidth) * size_t(image.mHeight));
}

// A display to draw on: a 32-bit or 16-bit screen, or a 3D device whose textures are read
// back. One at a time: each is the process's application while it lives.
struct DrawingDisplay {
    DisplayTest::TestDisplay test;
    // Saves the global texture caps before the display starts, and the destructor puts them back
    // for the next route's display.
    TextureCaps savedCaps = TextureData::DeviceCaps();

    DrawingDisplay(PixelLayout layout, bool threeD) : test(layout)
    {
        // The 3D flag and fake device factory must be set before Init, which runs next.
        if (threeD) {
            test.display->mIs3D = true;
            test.display->mD3DInterface->SetDeviceFactory(
                [] { return std::unique_ptr<Platform::Device3D>(std::make_unique<Platform::FakeDevice3D>()); });
        }
        EXPECT_EQ(test.Init(), DDInterface::RESULT_OK);
    }
    ~DrawingDisplay() { TextureData::DeviceCaps() = savedCaps; }
    std::unique_ptr<DDImage> Screen()
    {
        // A 64 × 48 surface filled with one colour, so pixels the picture leaves alone compare
        // equal between two draws.
        std::unique_ptr<DDImage> screen = test.SurfaceImage(64, 48);
        Graphics g(screen.get());
        g.SetColor(40, 90, 140);
        g.FillRect(0, 0, 64, 48);
        return screen;
    }
};

std::vector<uint32_t> ScreenPixels(DDImage& screen)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < screen.mHeight; ++y)
        for (int x = 0; x < screen.mWidth; ++x)
            pixels.push_back(DisplayTest::Pixel(*screen.mSurface, x, y) & 0xFFFFFF); // the colour
    return pixels;
}

// A way of drawing a picture that reads data made from its pixels; what it gives.
struct Route {
    const char* name;
    PixelLayout layout;
    bool threeD;
    std::function<std::vector<uint32_t>(DrawingDisplay&, MemoryImage&)> draw;
};

const Route kRoutes[] = {
    // The native colours, the alpha runs and the clear stretches.
    {"blit onto a 32-bit screen", PixelLayout::Xrgb8888, false,
     [](DrawingDisplay& d, MemoryImage& picture) {
         auto screen = d.Screen();
         Graphics(screen.get()).DrawImage(&picture, 7, 5);
         return ScreenPixels(*screen);
     }},
    // The native colours' 16-bit form.
    {"blit onto a 16-bit screen", PixelLayout::Rgb565, false,
     [](DrawingDisplay& d, MemoryImage& picture) {
         auto screen = d.Screen();
         Graphics(screen.get()).DrawImage(&picture, 7, 5);
         return ScreenPixels(*screen);
     }},
    // The black runs.
    {"added onto a 16-bit screen", PixelLayout::Rgb565, false,
     [](DrawingDisplay& d, MemoryImage& picture) {
         auto screen = d.Screen();
         Graphics g(screen.get());
         // Draw mode 1 is the mode this route uses to read the black runs.
         g.SetDrawMode(1);
         g.DrawImage(&picture, 7, 5);
         return ScreenPixels(*screen);
     }},
    // The opaque core and runs: what the picture covers is left out below it.
    {"cover over a picture", PixelLayout::Xrgb8888, false,
     [](DrawingDisplay& d, MemoryImage& picture) {
         auto screen = d.Screen();
         // A fixed seed, so the background drawn under both pictures is identical.
         std::mt19937 random(7);
         MemoryImage below(&d.test.app);
         std::vector<uint32_t> bits(64 * 48);
         for (uint32_t& bit : bits)
             bit = 0xFF000000u | (random() & 0xFFFFFF);
         below.SetBits(bits.data(), 64, 48, true);
         Graphics g(screen.get());
         {
             // While under is in scope, drawing below leaves out what the picture will cover. The
             // picture is then drawn on top.
             HiddenUnder under(g, &picture, 7, 5);
             g.DrawImage(&below, 0, 0);
         }
         g.DrawImage(&picture, 7, 5);
         return ScreenPixels(*screen);
     }},
    // The rasterizer's texel tables.
    {"triangles", PixelLayout::Xrgb8888, false,
     [](DrawingDisplay& d, MemoryImage& picture) {
         auto screen = d.Screen();
         auto corner = [](float x, float y, float u, float v) { return TriVertex{x, y, 0, u, v, 0}; };
         // Two triangles covering x 2–62 and y 2–46 with texture coordinates across the whole
         // picture, so every texel can show.
         TriVertex triangles[] = {corner(2, 2, 0, 0),   corner(62, 2, 1, 0), corner(2, 46, 0, 1),
                                  corner(62, 2, 1, 0),  corner(62, 46, 1, 1), corner(2, 46, 0, 1)};
         Graphics(screen.get()).DrawTexturedTriangles(&picture, triangles, 2);
         return ScreenPixels(*screen);
     }},
    // The clear stretches as the resampling blits see them.
    {"turned", PixelLayout::Xrgb8888, false,
     [](DrawingDisplay& d, MemoryImage& picture) {
         auto screen = d.Screen();
         Graphics(screen.get()).DrawImageRotatedF(&picture, 10.5f, 6.25f, 0.4, 20, 12);
         return ScreenPixels(*screen);
     }},
    // The 3D device's textures, kept with the change count they were made at.
    {"3D textures", PixelLayout::Xrgb8888, true,
     [](DrawingDisplay& d, MemoryImage& picture) {
         D3DInterface& d3d = *d.test.display->mD3DInterface;
         // The texture is made from the picture and read back at the picture's size. Its saved
         // change count is what a later change must invalidate.
         EXPECT_TRUE(d3d.CreateImageTexture(&picture));
         std::vector<uint32_t> back(size_t(picture.mWidth) * size_t(picture.mHeight));
         EXPECT_TRUE(d3d.ReadBackTexture(&picture, back.data()));
         return back;
     }},
};

// A way of changing a picture's pixels; it gives the pixels the picture holds after.
struct WritePath {
    const char* name;
    bool onSurface; // the picture is an opaque picture of the display, held on a surface
    std::function<std::vector<uint32_t>(DrawingDisplay&, MemoryImage&, std::mt19937&)> write;
};

void CopyIn(MemoryImage& picture, const std::vector<uint32_t>& bits)
{
    std::copy(bits.begin(), bits.end(), picture.GetBits());
}

const WritePath kWritePaths[] = {
    {"edited in place, then BitsChanged", false,
     [](DrawingDisplay&, MemoryImage& picture, std::mt19937& random) {
         // Writes over the existing buffer, then reports the change.
         CopyIn(picture, SecondBits(random));
         picture.BitsChanged();
         return BitsOf(picture);
     }},
    {"given other pixels", false,
     [](DrawingDisplay&, MemoryImage& picture, std::mt19937& random) {
         EXPECT_TRUE(picture.SetBits(SecondBits(random).data(), kPictureWidth, kPictureHeight, false));
         return BitsOf(picture);
     }},
    {"given pixels of another shape", false,
     [](DrawingDisplay&, MemoryImage& picture, std::mt19937& random) {
         // Width and height are swapped, giving a 24 × 40 picture with the same pixel count.
         EXPECT_TRUE(picture.SetBits(SecondBits(random).data(), kPictureHeight, kPictureWidth, true));
         return BitsOf(picture);
     }},
    {"made anew, then filled", false,
     [](DrawingDisplay&, MemoryImage& picture, std::mt19937& random) {
         EXPECT_TRUE(picture.Create(kPictureWidth, kPictureHeight));
         CopyIn(picture, SecondBits(random));
         picture.BitsChanged();
         return BitsOf(picture);
     }},
    {"drawn into in software", false,
     [](DrawingDisplay&, MemoryImage& picture, std::mt19937&) {
         Graphics g(&picture);
         g.SetColor(200, 30, 60);
         g.FillRect(0, 0, 20, kPictureHeight);
         // Clears a rect placed like the second picture's hole.
         picture.ClearRect(Rect(17, 10, 6, 4));
         return BitsOf(picture);
     }},
    {"cleared", false,
     [](DrawingDisplay&, MemoryImage& picture, std::mt19937&) {
         picture.Clear();
         return BitsOf(picture);
     }},
    {"drawn into on its surface", true,
     [](DrawingDisplay& d, MemoryImage& picture, std::mt19937& random) {
         MemoryImage patch(&d.test.app);
         // Forced opaque, matching the pictures these surface paths work on.
         const std::vector<uint32_t> bits = AllOpaque(SecondBits(random));
         patch.SetBits(bits.data(), kPictureWidth, kPictureHeight, true);
         Graphics g(&picture);
         g.SetColor(200, 30, 60);
         g.FillRect(0, 0, 20, kPictureHeight);
         g.DrawImage(&patch, 25, 3);
         return BitsOf(picture);
     }},
    {"given another surface", true,
     [](DrawingDisplay& d, MemoryImage& picture, std::mt19937& random) {
         DDImage other(d.test.display);
         const std::vector<uint32_t> bits = AllOpaque(SecondBits(random));
         other.SetBits(bits.data(), kPictureWidth, kPictureHeight, true);
         EXPECT_TRUE(other.CreateSurfaceFromBits());
         // Only onSurface paths reach here, where the picture was built as a DDImage. The expected
         // pixels are read from the other image.
         static_cast<DDImage&>(picture).SetSurface(other.mSurface);
         return BitsOf(other);
     }},
};

} // namespace ChangedPictures

// Every way of changing a picture's pixels drops what was made from the old ones: drawn
// before and after the change, each way that reads such data, the picture comes out as a
// new picture of the same pixels does.
TEST(MemoryImage, AChangedPictureDrawsAsANewOneOfTheSamePixels)
{
    using namespace ChangedPictures;
    for (const Route& route : kRoutes) {
        // A display is created for each route, one at a time, as DrawingDisplay requires.
        DrawingDisplay display(route.layout, route.threeD);
        for (const WritePath& path : kWritePaths) {
            SCOPED_TRACE(std::string(route.name) + ", " + path.name);
            // A fresh seed per path, so the first picture and the later random pixels repeat
            // exactly.
            std::mt19937 random(60);
            std::unique_ptr<MemoryImage> picture;
            std::vector<uint32_t> first = FirstBits(random);
            if (path.onSurface) {
                auto onSurface = std::make_unique<DDImage>(display.test.display);
                first = AllOpaque(first);
                onSurface->SetBits(first.data(), kPictureWidth, kPictureHeight, true);
                // Outside 3D, the pixels move onto a surface and all other copies are dropped, so
                // the surface is the only source.
                if (!route.threeD) {
                    ASSERT_TRUE(onSurface->CreateSurfaceFromBits());
                    onSurface->DeleteAllNonSurfaceData();
                }
                picture = std::move(onSurface);
            } else {
                picture = std::make_unique<MemoryImage>(&display.test.app);
                picture->SetBits(first.data(), kPictureWidth, kPictureHeight, true);
            }
            // The first draw builds and caches whatever the route reads, so the check below shows
            // the change really drops it.
            route.draw(display, *picture);
            const int32_t changes = picture->mChangeCount;
            const std::vector<uint32_t> bits = path.write(display, *picture, random);
            // Every write path must change the count that cached data is checked against.
            EXPECT_NE(picture->mChangeCount, changes);
            MemoryImage fresh(&display.test.app);
            ASSERT_TRUE(fresh.SetBits(bits.data(), picture->mWidth, picture->mHeight, true));
            // A fresh image of the same pixels has no cache, so the two draws must match exactly.
            EXPECT_EQ(route.draw(display, *picture), route.draw(display, fresh));
        }
    }
}
