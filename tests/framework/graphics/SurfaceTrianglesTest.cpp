// Textured, vertex-coloured, partly transparent triangles drawn onto a display surface of
// each layout give the pixels that the same triangles give on a 32-bit MemoryImage, to
// within the rounding of the surface's channel widths.
#include "framework/graphics/DDImage.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SWTri.h"

#include "tests/framework/graphics/DisplayTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using namespace Zorva;
using DisplayTest::TestDisplay;
using Platform::PixelLayout;

namespace {

constexpr int kTriSurfaceWidth = 40;
constexpr int kTriSurfaceHeight = 32;

// A soft white disc as particle textures have it: alpha falls off from the centre and the
// faintest texels carry black colour.
std::unique_ptr<MemoryImage> SoftDiscTexture()
{
    auto image = std::make_unique<MemoryImage>();
    image->Create(16, 16);
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8) / 8;
            const uint32_t alpha = uint32_t(std::clamp(255 * (1 - d), 0.0, 255.0));
            bits[y * 16 + x] = alpha << 24 | (alpha < 40 ? 0u : 0xFFFFFFu);
        }
    }
    image->BitsChanged();
    return image;
}

// An 8-bit channel as a field of the given width (nearest value), and back.
int64_t TriNarrow(int64_t value, int bits)
{
    const int64_t top = (int64_t(1) << bits) - 1;
    return (value * top + 127) / 255;
}

uint32_t TriWiden(int64_t field, int bits)
{
    return uint32_t(bits == 8 ? field : (field << (8 - bits)) | (field >> (2 * bits - 8)));
}

class SurfaceTrianglesTest : public ::testing::TestWithParam<PixelLayout> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(mDisplay.Init(), DDInterface::RESULT_OK);
        mSurfaceImage = mDisplay.SurfaceImage(kTriSurfaceWidth, kTriSurfaceHeight);
        ASSERT_TRUE(mMemory.Create(kTriSurfaceWidth, kTriSurfaceHeight));
        PaintBackground();
    }

    void PaintBackground()
    {
        // A dusky background of varied pixels; the memory image holds each surface pixel
        // widened to 8 bits per channel.
        uint32_t* bits = mMemory.GetBits();
        for (int y = 0; y < kTriSurfaceHeight; ++y) {
            for (int x = 0; x < kTriSurfaceWidth; ++x) {
                const int64_t wanted[3] = {(x * 7 + y * 3) % 256, (x * 3 + y * 11) % 256, (x * 5 + y * 5 + 40) % 256};
                int64_t fields[3];
                uint32_t memory = 0xFF000000u;
                for (int c = 0; c < 3; ++c) {
                    fields[c] = wanted[c] >> (8 - mFormat.bits[c]);
                    memory |= TriWiden(fields[c], mFormat.bits[c]) << (16 - 8 * c);
                }
                DisplayTest::SetPixel(*mSurfaceImage->mSurface, x, y, mFormat.Compose(fields));
                bits[y * kTriSurfaceWidth + x] = memory;
            }
        }
        mMemory.BitsChanged();
    }

    TestDisplay mDisplay{GetParam()};
    DisplayTest::ChannelFormat mFormat{GetParam()};
    std::unique_ptr<DDImage> mSurfaceImage;
    MemoryImage mMemory;
};

TEST_P(SurfaceTrianglesTest, SameTrianglesSamePixelsAsMemoryImage)
{
    auto texture = SoftDiscTexture();
    // A quad as two triangles, its corners in different tints and alphas, drawn twice over
    // itself as overlapping particles are.
    const TriVertex a{3.0f, 2.0f, 0, 0, 0, 0xC0FFFFFFu};
    const TriVertex b{37.0f, 4.0f, 0, 1, 0, 0x60F0F8FFu};
    const TriVertex c{2.0f, 30.0f, 0, 0, 1, 0xFFFFFFFFu};
    const TriVertex d{36.0f, 29.0f, 0, 1, 1, 0x30E0FFE8u};
    const TriVertex quad[6] = {a, b, c, b, d, c};
    const Rect clip(0, 0, kTriSurfaceWidth, kTriSurfaceHeight);
    for (bool linear : {true, false}) {
        SCOPED_TRACE(linear ? "bilinear" : "nearest");
        PaintBackground();
        for (int layer = 0; layer < 2; ++layer) {
            mSurfaceImage->BlitTrianglesTex(texture.get(), quad, 2, clip, Color::White, 0, 0, 0, linear);
            mMemory.BlitTrianglesTex(texture.get(), quad, 2, clip, Color::White, 0, 0, 0, linear);
        }
        const uint32_t* memory = mMemory.GetBits();
        int failures = 0;
        int changed = 0;
        for (int y = 0; y < kTriSurfaceHeight; ++y) {
            for (int x = 0; x < kTriSurfaceWidth; ++x) {
                const uint32_t want = memory[y * kTriSurfaceWidth + x];
                const uint32_t got = DisplayTest::Pixel(*mSurfaceImage->mSurface, x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    const int64_t expected = TriNarrow((want >> (16 - 8 * ch)) & 0xFF, mFormat.bits[ch]);
                    const int64_t field = mFormat.Field(got, ch);
                    // Each layer may round one way on one target and the other way on the
                    // other: one unit of an 8-bit channel per layer, one field unit on 16 bits.
                    const int64_t tolerance = mFormat.bits[ch] == 8 ? 2 : 1;
                    if (std::llabs(field - expected) > tolerance && ++failures <= 5)
                        ADD_FAILURE() << "pixel " << x << "," << y << " channel " << ch << ": surface " << field
                                      << ", memory image " << expected;
                }
                const int64_t wantedRed = (x * 7 + y * 3) % 256;
                changed += TriWiden(wantedRed >> (8 - mFormat.bits[0]), mFormat.bits[0]) != ((want >> 16) & 0xFF);
            }
        }
        EXPECT_GT(changed, 200) << "the triangles should cover much of the image";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceTrianglesTest,
                         ::testing::Values(PixelLayout::Rgb565, PixelLayout::Rgb555, PixelLayout::Xrgb8888),
                         [](const ::testing::TestParamInfo<PixelLayout>& info) {
                             return std::string(DisplayTest::LayoutName(info.param));
                         });

} // namespace
