#pragma once

// Plain pictures standing in for the board's art in drawing tests: solid squares of known
// colours, so a drawn board can be compared with rectangles filled by hand.

#include "game/board/BoardArt.h"

#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SWTri.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <memory>
#include <vector>

namespace BoardArtFixture {

inline std::unique_ptr<Zorva::MemoryImage> Solid(int width, int height, uint32_t pixel, int cols = 1)
{
    auto image = std::make_unique<Zorva::MemoryImage>();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), pixel);
    image->SetBits(pixels.data(), width, height, true);
    image->mCelCols = cols;
    image->mCelCount = cols;
    return image;
}

// Brick colour of an id in the fixture: opaque and easy to tell apart.
inline uint32_t BrickPixel(int id)
{
    return 0xFF000000u | uint32_t((id * 40) & 0xFF) << 16 | uint32_t((255 - id * 20) & 0xFF) << 8 | 0x30u;
}

constexpr uint32_t kCoverPixel = 0xFFC08040;
constexpr int kBrickSize = 44;

// Installs itself on construction and uninstalls on destruction.
struct Art {
    std::vector<std::unique_ptr<Zorva::MemoryImage>> mOwned;
    BoardArt mArt;

    Zorva::MemoryImage* Keep(std::unique_ptr<Zorva::MemoryImage> image)
    {
        mOwned.push_back(std::move(image));
        return mOwned.back().get();
    }

    Art()
    {
        // Turned and scaled pictures go through the triangle rasterizer, whose tables the
        // application sets up at start.
        Zorva::SWTri_InitTable();
        for (int id = 1; id <= 10; ++id)
            mArt.mBricks[id] = Keep(Solid(kBrickSize, kBrickSize, BrickPixel(id)));
        mArt.mBricks[19] = Keep(Solid(kBrickSize * 4, kBrickSize, 0xFFFFFFFF, 4));
        mArt.mBoardCells = Keep(Solid(450, 450, kCoverPixel));
        mArt.mCellRect = Keep(Solid(45, 45, 0xFFFFFFFF));
        mArt.mWayBorder = Keep(Solid(4, 44, 0xFFFFFFFF));
        Install();
    }
    ~Art() { SetBoardArt(nullptr); }

    void Install() { SetBoardArt(&mArt); }
};

// Every pixel of one image has a pixel within reach (0 or 1 pixel) of the same place in
// the other whose channels differ by at most the tolerance; counts the pixels that do not.
inline int CountUnmatched(Zorva::MemoryImage& drawn, Zorva::MemoryImage& reference, int tolerance, int reach = 1)
{
    const uint32_t* a = drawn.GetBits();
    const uint32_t* b = reference.GetBits();
    int width = drawn.mWidth;
    int height = drawn.mHeight;
    auto close = [tolerance](uint32_t p, uint32_t q) {
        for (int shift = 0; shift < 32; shift += 8)
            if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance)
                return false;
        return true;
    };
    auto matchedIn = [&](const uint32_t* image, const uint32_t* other, int x, int y) {
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx) {
                int nx = x + dx;
                int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < width && ny < height &&
                    close(image[size_t(y) * size_t(width) + size_t(x)], other[size_t(ny) * size_t(width) + size_t(nx)]))
                    return true;
            }
        return false;
    };
    int unmatched = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!matchedIn(a, b, x, y) || !matchedIn(b, a, x, y))
                ++unmatched;
    return unmatched;
}

// Writes the image as a PPM file when BOARD_TEST_PICTURES names a folder, for a person to
// look at what a failing test drew.
inline void Keep(Zorva::MemoryImage& image, const char* name)
{
    const char* folder = std::getenv("BOARD_TEST_PICTURES");
    if (!folder)
        return;
    std::string path = std::string(folder) + "/" + name + ".ppm";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    std::fprintf(file, "P6\n%d %d\n255\n", image.mWidth, image.mHeight);
    const uint32_t* bits = image.GetBits();
    for (int i = 0; i < image.mWidth * image.mHeight; ++i) {
        unsigned char rgb[3] = {uint8_t(bits[i] >> 16), uint8_t(bits[i] >> 8), uint8_t(bits[i])};
        std::fwrite(rgb, 1, 3, file);
    }
    std::fclose(file);
}

} // namespace BoardArtFixture
