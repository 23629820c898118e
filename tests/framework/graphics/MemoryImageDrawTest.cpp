#include "framework/files/MersenneTwister.h"
#include "framework/graphics/Compositing.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

using namespace Zorva;

namespace {

// An image of the given size filled with one pixel value, its flags committed.
std::unique_ptr<MemoryImage> Filled(int width, int height, uint32_t pixel)
{
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> pixels(size_t(width) * height, pixel);
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

std::unique_ptr<MemoryImage> FromPixels(const std::vector<uint32_t>& pixels, int width, int height)
{
    auto image = std::make_unique<MemoryImage>();
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

uint32_t At(MemoryImage& image, int x, int y)
{
    return image.GetBits()[size_t(y) * image.mWidth + x];
}

// The pixels that differ from the background, as (x, y) pairs.
std::set<std::pair<int, int>> Touched(MemoryImage& image, uint32_t background)
{
    std::set<std::pair<int, int>> touched;
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (At(image, x, y) != background)
                touched.insert({x, y});
    return touched;
}

const Color kWhite(255, 255, 255, 255);

} // namespace

TEST(MemoryImageFill, ExactOverRuleTable)
{
    struct Case {
        Color color;
        uint32_t dest;
        uint32_t expected;
    };
    const Case cases[] = {
        {{10, 20, 30, 255}, 0x00000000, 0xFF0A141E},
        {{10, 20, 30, 128}, 0x00000000, 0x8009131D}, // m = 255: the colour nearly as is
        {{200, 100, 50, 128}, 0xFF102030, 0xFF6C4231},
        {{255, 255, 255, 1}, 0xFF000000, 0xFF000000},
        {{10, 20, 30, 0}, 0x12345678, 0x12345678},
        {{300, -5, 30, 128}, 0x00000000, 0x80FE001D}, // components out of range are clamped
    };
    for (const Case& c : cases) {
        auto image = Filled(3, 2, c.dest);
        image->FillRect(Rect(1, 0, 2, 2), c.color, 1);
        EXPECT_EQ(At(*image, 0, 0), c.dest);
        EXPECT_EQ(At(*image, 1, 0), c.expected) << std::hex << c.expected;
        EXPECT_EQ(At(*image, 2, 1), c.expected) << std::hex << c.expected;
    }
}

TEST(MemoryImageFill, HalfTransparentDestination)
{
    // na = 128 + 127 * 64 / 255 = 159, m = 255 * 64 / 159 = 102.
    auto image = Filled(1, 1, 0x80204060);
    image->FillRect(Rect(0, 0, 1, 1), Color(255, 0, 100, 64), 0);
    uint32_t r = (0x20 * (256 - 102) + 255 * 102) >> 8;
    uint32_t g = (0x40 * (256 - 102) + 0 * 102) >> 8;
    uint32_t b = (0x60 * (256 - 102) + 100 * 102) >> 8;
    EXPECT_EQ(At(*image, 0, 0), (159u << 24) | (r << 16) | (g << 8) | b);
}

TEST(MemoryImageFill, ClearAndOutOfImageRectangles)
{
    auto image = Filled(4, 4, 0xFF112233);
    image->ClearRect(Rect(1, 1, 2, 2));
    EXPECT_EQ(At(*image, 1, 1), 0u);
    EXPECT_EQ(At(*image, 3, 3), 0xFF112233u);
    // A careless rectangle reaching past the image only touches pixels inside it.
    image->FillRect(Rect(-2, 3, 10, 5), Color(1, 2, 3), 0);
    EXPECT_EQ(At(*image, 0, 3), 0xFF010203u);
    EXPECT_EQ(At(*image, 3, 3), 0xFF010203u);
    EXPECT_EQ(image->GetBits()[16], MemoryImage::kGuardWord);
}

TEST(MemoryImageFill, ScanLinesWithCoverage)
{
    auto image = Filled(4, 2, 0xFF000000);
    const uint8_t coverage[] = {0, 127, 255, 9, 255, 255, 255, 255};
    const Span spans[] = {{1, 0, 3}};
    // Coverage row for y = 1 starts at coverage[(1 - 1) * 4 - 0]; x indexes into it.
    image->FillScanLinesWithCoverage(spans, 1, Color(255, 255, 255), 0, coverage, 0, 1, 4, 2);
    EXPECT_EQ(At(*image, 0, 1), 0xFF000000u);    // (255 * 1) >> 8 = 0: untouched
    EXPECT_EQ(At(*image, 1, 1), 0xFF7E7E7Eu);    // alpha (255 * 128) >> 8 = 127
    EXPECT_EQ(At(*image, 2, 1), 0xFFFEFEFEu);    // full coverage, m = 255
    EXPECT_EQ(At(*image, 3, 1), 0xFF000000u);    // outside the span
    EXPECT_EQ(At(*image, 1, 0), 0xFF000000u);
}

TEST(MemoryImageBlit, OpaqueDestinationCopiesLongRunsAndSkipsClearOnes)
{
    std::vector<uint32_t> row(700);
    for (int i = 0; i < 300; ++i)
        row[size_t(i)] = 0xFF000000 | uint32_t(i * 977);
    for (int i = 300; i < 600; ++i)
        row[size_t(i)] = 0x00FFFFFF; // clear, with a colour that must not show
    row[600] = 0x800000FF;
    for (int i = 601; i < 700; ++i)
        row[size_t(i)] = 0xFF00FF00;
    auto source = FromPixels(row, 700, 1);
    auto dest = Filled(700, 2, 0xFFFF0000);
    ASSERT_FALSE(dest->mHasAlpha || dest->mHasTransparency);

    dest->Blit(source.get(), 0, 1, Rect(0, 0, 700, 1), kWhite, 0);
    EXPECT_TRUE(source->mDrawn);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(At(*dest, i, 1), row[size_t(i)]) << i;
    EXPECT_EQ(At(*dest, 450, 1), 0xFFFF0000u);
    // Over an opaque destination with weight 128: red (255 * 128) >> 8, blue likewise.
    EXPECT_EQ(At(*dest, 600, 1), 0xFF7F007Fu);
    EXPECT_EQ(At(*dest, 650, 1), 0xFF00FF00u);
    EXPECT_EQ(At(*dest, 650, 0), 0xFFFF0000u);

    // Starting inside a run and stopping inside another.
    auto part = Filled(700, 1, 0xFF0000FF);
    part->Blit(source.get(), 10, 0, Rect(250, 0, 400, 1), kWhite, 0);
    EXPECT_EQ(At(*part, 9, 0), 0xFF0000FFu);
    EXPECT_EQ(At(*part, 10, 0), row[250]);
    EXPECT_EQ(At(*part, 59, 0), row[299]);
    EXPECT_EQ(At(*part, 60, 0), 0xFF0000FFu);
    EXPECT_EQ(At(*part, 360, 0), 0xFF0000FEu);
    EXPECT_EQ(At(*part, 409, 0), 0xFF00FF00u);
    EXPECT_EQ(At(*part, 410, 0), 0xFF0000FFu);
}

// The wide paths (four pixels at a time) against the per-pixel rules, on random pixels and
// on widths that leave every possible tail.
TEST(MemoryImageFill, WidePathsMatchThePixelRule)
{
    MersenneTwister random(3);
    for (int width = 1; width <= 11; ++width) {
        std::vector<uint32_t> pixels;
        for (int i = 0; i < width * 3; ++i)
            pixels.push_back(0xFF000000 | random.Next());
        if (width == 11)
            pixels[5] = 0x7F000000 | (pixels[5] & 0xFFFFFF); // one row that is not opaque
        for (int alpha : {1, 77, 128, 254}) {
            auto image = FromPixels(pixels, width, 3);
            const Color color(int(random.Next() % 256), int(random.Next() % 256), int(random.Next() % 256), alpha);
            image->FillRect(Rect(0, 0, width, 3), color, 0);
            for (int i = 0; i < width * 3; ++i) {
                uint32_t d = pixels[size_t(i)];
                uint32_t expected = BlendOverExact(d, color.ToInt(), GetOverWeights(uint32_t(alpha), d >> 24));
                ASSERT_EQ(image->GetBits()[i], expected) << "width " << width << " alpha " << alpha << " pixel " << i;
            }
        }
    }
}

TEST(MemoryImageBlit, WideRunBlendsMatchThePixelRule)
{
    MersenneTwister random(4);
    for (int width : {1, 3, 4, 5, 8, 13, 300}) {
        std::vector<uint32_t> source;
        for (int i = 0; i < width * 4; ++i) {
            uint32_t alpha = i % 29 < 3 ? 0 : i % 29 < 6 ? 255 : random.Next() % 256;
            source.push_back(alpha << 24 | (random.Next() & 0xFFFFFF));
        }
        std::vector<uint32_t> dest;
        for (int i = 0; i < width * 4; ++i)
            dest.push_back(0xFF000000 | random.Next());
        auto src = FromPixels(source, width, 4);
        auto image = FromPixels(dest, width, 4);
        image->Blit(src.get(), 0, 0, Rect(0, 0, width, 4), kWhite, 0);
        for (int i = 0; i < width * 4; ++i) {
            uint32_t s = source[size_t(i)];
            uint32_t a = s >> 24;
            uint32_t expected = a == 0 ? dest[size_t(i)] : a == 255 ? s : BlendOverOpaque(dest[size_t(i)], s, a);
            ASSERT_EQ(image->GetBits()[i], expected) << "width " << width << " pixel " << i;
        }
    }
}

TEST(MemoryImageBlit, DestinationWithAlphaUsesTheOverRule)
{
    auto source = Filled(1, 1, 0xFFFFFFFF);
    auto dest = Filled(1, 1, 0x80000000);
    ASSERT_TRUE(dest->mHasAlpha);
    dest->Blit(source.get(), 0, 0, Rect(0, 0, 1, 1), kWhite, 0);
    EXPECT_EQ(At(*dest, 0, 0), 0xFFFEFEFEu);

    // Onto transparent black a half-transparent pixel keeps its alpha and nearly its colour.
    auto half = Filled(1, 1, 0x80FF8040);
    auto clear = Filled(1, 1, 0x00000000);
    clear->Blit(half.get(), 0, 0, Rect(0, 0, 1, 1), kWhite, 0);
    EXPECT_EQ(At(*clear, 0, 0), 0x80FE7F3Fu);
}

TEST(MemoryImageBlit, TintsAndAdditiveTable)
{
    struct Case {
        uint32_t source;
        Color color;
        int mode;
        uint32_t dest;
        uint32_t expected;
    };
    const Case cases[] = {
        // Grey: red and blue scaled by k, then weighted.
        {0xFF804020, {128, 128, 128, 255}, 0, 0xFF000000, 0xFF3F1F0F},
        // Other colours: each channel scaled by its own factor.
        {0xFF808080, {255, 0, 128, 255}, 0, 0xFF000000, 0xFF7F003F},
        // Colour alpha lowers the effective alpha: 255 * 0 / 255 = 0 leaves the pixel.
        {0xFFFFFFFF, {255, 0, 0, 0}, 0, 0xFF123456, 0xFF123456},
        // A clear source pixel changes nothing in either tint.
        {0x00FFFFFF, {100, 100, 100, 255}, 0, 0xFF123456, 0xFF123456},
        // Additive: saturates and keeps the destination alpha.
        {0xFFFFFFFF, {255, 255, 255, 255}, 1, 0x80FFFFFF, 0x80FFFFFF},
        {0xFF102030, {255, 255, 255, 255}, 1, 0x40F00000, 0x40FF2030},
        // Without partial alpha a clear pixel still adds its colour.
        {0x00102030, {255, 255, 255, 255}, 1, 0xFF000000, 0xFF102030},
        // Colour: k = channel * alpha / 255; amount (s * k) >> 8.
        {0xFF808080, {255, 128, 0, 255}, 1, 0xFF000000, 0xFF7F4000},
    };
    for (const Case& c : cases) {
        auto source = Filled(1, 1, c.source);
        auto dest = Filled(1, 1, c.dest);
        dest->Blit(source.get(), 0, 0, Rect(0, 0, 1, 1), c.color, c.mode);
        EXPECT_EQ(At(*dest, 0, 0), c.expected) << std::hex << c.expected;
    }
}

TEST(MemoryImageBlit, AdditiveWeighsByPartialAlpha)
{
    // A source with partial alpha weighs each channel by its alpha.
    auto source = FromPixels({0x80FF8040, 0xFFFFFFFF}, 2, 1);
    ASSERT_TRUE(source->mHasAlpha);
    auto dest = Filled(2, 1, 0xFF000000);
    dest->Blit(source.get(), 0, 0, Rect(0, 0, 2, 1), kWhite, 1);
    EXPECT_EQ(At(*dest, 0, 0), 0xFF7F4020u);
    dest = Filled(2, 1, 0xFF000000);
    dest->Blit(source.get(), 0, 0, Rect(0, 0, 2, 1), Color(255, 255, 255, 128), 1);
    // k = 128: red and green (s * k * a) >> 16, blue ((s * k) >> 8) * a >> 8.
    EXPECT_EQ(At(*dest, 0, 0), 0xFF3F2010u);
}

TEST(MemoryImageBlit, OtherModesDrawNothing)
{
    auto source = Filled(2, 2, 0xFFFFFFFF);
    auto dest = Filled(2, 2, 0xFF000000);
    int32_t count = dest->mChangeCount;
    dest->Blit(source.get(), 0, 0, Rect(0, 0, 2, 2), kWhite, 2);
    EXPECT_EQ(At(*dest, 0, 0), 0xFF000000u);
    EXPECT_EQ(dest->mChangeCount, count);
    EXPECT_TRUE(source->mDrawn);

    Image notMemory;
    dest->Blit(&notMemory, 0, 0, Rect(0, 0, 2, 2), kWhite, 0);
    EXPECT_TRUE(notMemory.mDrawn);
    EXPECT_EQ(dest->mChangeCount, count);
}

TEST(MemoryImageBlit, PalettizedSourceDrawsLikeItsPixels)
{
    std::vector<uint32_t> pixels;
    for (int i = 0; i < 64; ++i)
        pixels.push_back(uint32_t(i % 4 * 85) << 24 | uint32_t(i * 0x030507));
    for (int mode = 0; mode < 2; ++mode) {
        for (const Color& color : {kWhite, Color(90, 90, 90, 200), Color(10, 200, 30, 255)}) {
            auto plain = FromPixels(pixels, 8, 8);
            auto palettized = FromPixels(pixels, 8, 8);
            ASSERT_TRUE(palettized->Palettize());
            auto a = Filled(10, 10, 0xFF204080);
            auto b = Filled(10, 10, 0xFF204080);
            a->Blit(plain.get(), 1, 2, Rect(1, 1, 7, 6), color, mode);
            b->Blit(palettized.get(), 1, 2, Rect(1, 1, 7, 6), color, mode);
            EXPECT_EQ(std::vector<uint32_t>(a->GetBits(), a->GetBits() + 100),
                      std::vector<uint32_t>(b->GetBits(), b->GetBits() + 100));
            EXPECT_TRUE(palettized->IsPalettized());
        }
    }
}

TEST(MemoryImageLine, HorizontalAndVerticalLinesAreFills)
{
    auto image = Filled(12, 12, 0xFF000000);
    image->DrawLine(9.2, 7, 2.5, 7, kWhite, 0);
    std::set<std::pair<int, int>> expected;
    for (int x = 2; x <= 9; ++x)
        expected.insert({x, 7});
    EXPECT_EQ(Touched(*image, 0xFF000000), expected);
    EXPECT_EQ(At(*image, 5, 7), 0xFFFFFFFFu);

    image = Filled(12, 12, 0xFF000000);
    image->DrawLineAA(3, 10.5, 3, 1, Color(255, 0, 0), 0);
    expected.clear();
    for (int y = 1; y <= 10; ++y)
        expected.insert({3, y});
    EXPECT_EQ(Touched(*image, 0xFF000000), expected);
}

TEST(MemoryImageLine, BresenhamPixels)
{
    auto image = Filled(12, 8, 0xFF000000);
    image->DrawLine(0, 0, 10, 5, kWhite, 0);
    const std::set<std::pair<int, int>> shallow = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2},
                                                   {6, 3}, {7, 3}, {8, 4}, {9, 4}, {10, 5}};
    EXPECT_EQ(Touched(*image, 0xFF000000), shallow);
    EXPECT_EQ(At(*image, 4, 2), 0xFFFEFEFEu);

    // The same line given backwards covers the same pixels.
    image = Filled(12, 8, 0xFF000000);
    image->DrawLine(10, 5, 0, 0, kWhite, 0);
    EXPECT_EQ(Touched(*image, 0xFF000000), shallow);

    image = Filled(8, 8, 0xFF000000);
    image->DrawLine(5, 0, 0, 5, kWhite, 0);
    std::set<std::pair<int, int>> diagonal;
    for (int i = 0; i <= 5; ++i)
        diagonal.insert({5 - i, i});
    EXPECT_EQ(Touched(*image, 0xFF000000), diagonal);
}

TEST(MemoryImageLine, LineColoursTable)
{
    struct Case {
        Color color;
        int mode;
        uint32_t dest;
        uint32_t expected;
    };
    const Case cases[] = {
        {{255, 255, 255, 255}, 0, 0x00000000, 0xFFFEFEFE},
        {{10, 20, 30, 255}, 0, 0x00000000, 0xFF0A141E},
        // Source part (255 * ((a * v + 128) >> 8) + 127) >> 8 plus (d * (256 - a) + 127) >> 8.
        {{255, 0, 0, 128}, 0, 0xFF0000FF, 0xFF7F007F},
        // Additive: amount a * v / 255, alpha 255 written.
        {{255, 128, 0, 128}, 1, 0x40F01010, 0xFFFF5010},
        {{255, 255, 255, 255}, 2, 0x12345678, 0x12345678},
    };
    for (const Case& c : cases) {
        auto image = Filled(4, 4, c.dest);
        image->DrawLine(0, 0, 3, 3, c.color, c.mode);
        EXPECT_EQ(At(*image, 1, 1), c.expected) << std::hex << c.expected;
        EXPECT_EQ(At(*image, 2, 1), c.dest);
    }
}

TEST(MemoryImageLine, AntiAliasedWeights)
{
    auto image = Filled(6, 4, 0x00000000);
    image->DrawLineAA(4, 2, 0, 0, kWhite, 0);
    // x-major, step 0.5 per column: weights 255 | 127 128 | 255 | 127 128 | 127 at the end.
    EXPECT_EQ(At(*image, 0, 0), 0xFFFEFEFEu);
    EXPECT_EQ(At(*image, 1, 0), 0x7FFEFEFEu);
    EXPECT_EQ(At(*image, 1, 1), 0x80FEFEFEu);
    EXPECT_EQ(At(*image, 2, 1), 0xFFFEFEFEu);
    EXPECT_EQ(At(*image, 2, 2), 0x00000000u);
    EXPECT_EQ(At(*image, 3, 1), 0x7FFEFEFEu);
    EXPECT_EQ(At(*image, 3, 2), 0x80FEFEFEu);
    EXPECT_EQ(At(*image, 4, 2), 0x7FFEFEFEu);
    EXPECT_EQ(Touched(*image, 0).size(), 7u);

    // Other modes draw nothing but still mark the image changed.
    int32_t count = image->mChangeCount;
    image->DrawLineAA(0, 3, 5, 0, kWhite, 1);
    EXPECT_EQ(Touched(*image, 0).size(), 7u);
    EXPECT_EQ(image->mChangeCount, count + 1);
}

TEST(MemoryImageLine, AntiAliasedNeighboursStayInsideTheImage)
{
    // Neighbour pixels (and pixels the accumulator drifts to) outside the image are not
    // written: not past the last row (the sanitizer watches), and not at x = -1 or x = width,
    // which in memory are pixels of the rows next to them.
    struct Case {
        double x1, y1, x2, y2;
        std::vector<std::pair<int, int>> untouched;
    };
    const Case cases[] = {
        {0, 2.5, 9, 3.9, {}},                        // x-major, neighbours below the last row
        {1.9, 0.9, 0.0, 3.0, {{9, 0}, {9, 1}, {8, 1}}}, // drifts left past x = 0
        {8.9, 0.9, 9.9, 3.9, {{0, 2}, {0, 3}}},         // neighbours right of the last column
    };
    for (const Case& c : cases) {
        auto image = Filled(10, 4, 0xFF000000);
        image->DrawLineAA(c.x1, c.y1, c.x2, c.y2, Color(255, 255, 255, 200), 0);
        EXPECT_EQ(image->GetBits()[40], MemoryImage::kGuardWord);
        EXPECT_FALSE(Touched(*image, 0xFF000000).empty());
        for (auto [x, y] : c.untouched)
            EXPECT_EQ(At(*image, x, y), 0xFF000000u) << x << "," << y;
    }
}
