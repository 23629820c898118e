/*
 * Checks which pixels the software triangle rasterizer covers and that it never writes outside the
 * clip. Canvas draws white untextured strips into a 32-bit buffer, so every covered pixel becomes
 * non-zero. The small cases pin down the fill rule, and the meshes check that adjacent triangles
 * neither overlap nor leave gaps. The last tests push extreme fixed-point slopes, huge or NaN
 * floats and random strips through the routine table and the listed pixel formats, while watching
 * a marker frame around the clip. Throughout, the expectations match sampling each pixel at its
 * integer coordinate, with left and top edges inside and right and bottom edges outside.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "framework/rasterizer/SWTri.h"

using namespace Zorva;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

// A buffer of 32-bit pixels drawn through the untextured vertex-colour routine, so a
// covered pixel becomes opaque white.
struct Canvas {
    int width, height;
    std::vector<uint32_t> pixels;
    // The pixels start at zero, so At can treat any non-zero pixel as drawn.
    Canvas(int w, int h) : width(w), height(h), pixels(size_t(w) * h, 0) {}

    void Strip(const std::vector<SWTri_Vertex>& v, Rect clip)
    {
        // The pitch is in bytes, 4 per pixel for this 32-bit format.
        SWTri_DrawStrip(v.data(), int(v.size()), nullptr, Color::White, 0, clip, pixels.data(), width * 4,
            SWTri_FormatRGB32, false, true);
    }
    void Strip(const std::vector<SWTri_Vertex>& v) { Strip(v, Rect(0, 0, width, height)); }
    bool At(int x, int y) const { return pixels[size_t(y) * width + x] != 0; }
    int Count() const
    {
        int n = 0;
        for (uint32_t p : pixels)
            n += p != 0;
        return n;
    }
};

// A white vertex at (x, y) with texture coordinates 0.
SWTri_Vertex V(float x, float y) { return {x, y, 0, 0, kWhite}; }

class Coverage : public ::testing::Test {
protected:
    // SWTri_InitTable runs before each test, ahead of any drawing and any use of
    // SWTri_RoutineTable.
    void SetUp() override { SWTri_InitTable(); }
};

} // namespace

TEST_F(Coverage, RightTriangleCoversTenPixels)
{
    Canvas c(8, 8);
    c.Strip({V(0, 0), V(4, 0), V(0, 4)});
    // Row y holds the points with x + y < 4, giving 4 + 3 + 2 + 1 = 10 pixels; (4, 0) lies on the
    // right edge and stays out.
    EXPECT_EQ(c.Count(), 10);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(c.At(x, y), x < 4 - y) << x << "," << y;
}

TEST_F(Coverage, RowsBetweenRowCentresDrawNothing)
{
    Canvas c(32, 32);
    // All three vertices lie between rows 10 and 11, so no integer row is crossed.
    c.Strip({V(2, 10.2f), V(20, 10.5f), V(5, 10.9f)});
    EXPECT_EQ(c.Count(), 0);
    // This triangle spans exactly 10 to 11, so only row 10 is drawn; row 11 is its bottom edge.
    c.Strip({V(2, 10.0f), V(20, 10.0f), V(5, 11.0f)});
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            EXPECT_TRUE(!c.At(x, y) || y == 10) << x << "," << y;
    EXPECT_GT(c.Count(), 0);
}

TEST_F(Coverage, FlatTopAndFlatBottomTriangles)
{
    Canvas top(16, 16);
    top.Strip({V(2, 2), V(10, 2), V(6, 10)}); // no upper half
    // The flat top edge at y = 2 is inside; its right end and the bottom apex are not.
    EXPECT_TRUE(top.At(2, 2));
    EXPECT_FALSE(top.At(10, 2));
    EXPECT_TRUE(top.At(6, 9));
    EXPECT_FALSE(top.At(6, 10));
    Canvas bottom(16, 16);
    bottom.Strip({V(6, 2), V(10, 10), V(2, 10)}); // no lower half
    EXPECT_FALSE(bottom.At(6, 2)); // the apex is a single point
    EXPECT_TRUE(bottom.At(6, 3));
    EXPECT_TRUE(bottom.At(3, 9));
    // At y = 9 the left edge is at x = 2.5, so column 3 is in and column 2 is out.
    EXPECT_FALSE(bottom.At(2, 9));
    EXPECT_FALSE(bottom.At(6, 10));
}

TEST_F(Coverage, CollinearVerticesDrawNothing)
{
    Canvas c(16, 16);
    // Zero-area triangles draw nothing in either vertex order.
    c.Strip({V(1, 1), V(5, 5), V(9, 9)});
    c.Strip({V(1, 1), V(9, 9), V(5, 5)});
    EXPECT_EQ(c.Count(), 0);
}

TEST_F(Coverage, LastColumnAndRowOfTheClipStayUndrawn)
{
    Canvas c(100, 50);
    // The triangle covers the whole clip, yet column 99 and row 49 stay empty: the clip's last
    // column and row are not drawn.
    c.Strip({V(-10, -10), V(300, -10), V(-10, 300)}, Rect(0, 0, 100, 50));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x)
            EXPECT_EQ(c.At(x, y), x <= 98 && y <= 48) << x << "," << y;
}

TEST_F(Coverage, QuadStripCoversItsPixelsOnce)
{
    Canvas c(16, 16);
    // Four vertices make two triangles sharing a diagonal; together they fill exactly the 10 × 10
    // square from (2, 2) to (11, 11).
    c.Strip({V(2, 2), V(12, 2), V(2, 12), V(12, 12)});
    EXPECT_EQ(c.Count(), 100);
    for (int y = 2; y < 12; ++y)
        for (int x = 2; x < 12; ++x)
            EXPECT_TRUE(c.At(x, y));
}

// Triangles of a jittered mesh (small enough jitter that no cell folds) share their edges; drawn one by one, every pixel of the
// mesh's rectangle must be drawn exactly once, also where clipping cuts the mesh.
TEST_F(Coverage, MeshesSharingEdgesDrawEveryPixelOnce)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> jitter(-0.15f, 0.15f);
    std::uniform_real_distribution<float> frac(0.0f, 1.0f);
    constexpr int kSize = 64;
    constexpr int kCells = 6;
    // 150 rounds, each a mesh over a random rectangle; odd rounds also use a smaller random clip
    // that cuts the mesh.
    for (int round = 0; round < 150; ++round) {
        float x0 = 2 + frac(random) * 4, x1 = kSize - 6 + frac(random) * 4;
        float y0 = 2 + frac(random) * 4, y1 = kSize - 6 + frac(random) * 4;
        Rect clip(0, 0, kSize, kSize);
        if (round % 2 == 1)
            clip = Rect(int(frac(random) * 20), int(frac(random) * 20), 30 + int(frac(random) * 14), 30 + int(frac(random) * 14));
        float cell = (x1 - x0) / kCells, cellY = (y1 - y0) / kCells;
        SWTri_Vertex grid[kCells + 1][kCells + 1];
        for (int j = 0; j <= kCells; ++j)
            for (int i = 0; i <= kCells; ++i) {
                // Only inner vertices are jittered, by at most 15% of a cell, so the mesh's
                // outline stays the exact rectangle and no cell folds.
                bool inner = i > 0 && i < kCells && j > 0 && j < kCells;
                grid[j][i] = V(x0 + i * cell + (inner ? jitter(random) * cell : 0),
                    y0 + j * cellY + (inner ? jitter(random) * cellY : 0));
            }
        std::vector<int> counts(kSize * kSize, 0);
        Canvas c(kSize, kSize);
        auto draw = [&](const SWTri_Vertex& a, const SWTri_Vertex& b, const SWTri_Vertex& d) {
            // The canvas is cleared before each triangle and the counts add up per pixel, so a
            // pixel drawn by two triangles shows as 2 where the canvas alone would hide it.
            std::fill(c.pixels.begin(), c.pixels.end(), 0);
            c.Strip({a, b, d}, clip);
            for (int k = 0; k < kSize * kSize; ++k)
                counts[k] += c.pixels[k] != 0;
        };
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i) {
                // Alternate the diagonal and the winding.
                if ((i + j + round) % 2 == 0) {
                    draw(grid[j][i], grid[j][i + 1], grid[j + 1][i + 1]);
                    draw(grid[j + 1][i + 1], grid[j + 1][i], grid[j][i]);
                } else {
                    draw(grid[j][i], grid[j + 1][i], grid[j][i + 1]);
                    draw(grid[j][i + 1], grid[j + 1][i], grid[j + 1][i + 1]);
                }
            }
        // The expected area is the rectangle cut by the clip, minus the clip's last column and
        // row. Example: x0 = 3.2 and a clip starting at 10 with width 35 give left = 10 and right
        // = 44, so columns 10 to 43.
        float left = std::max(x0, float(clip.mX)), right = std::min(x1, float(clip.mX + clip.mWidth - 1));
        float top = std::max(y0, float(clip.mY)), bottom = std::min(y1, float(clip.mY + clip.mHeight - 1));
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                int expected = (x >= left && x < right && y >= top && y < bottom) ? 1 : 0;
                ASSERT_EQ(counts[y * kSize + x], expected) << "round " << round << " pixel " << x << "," << y;
            }
    }
}

TEST_F(Coverage, ExtremeSlopesNeverLeaveTheClipBox)
{
    // Called directly, without the clipper: slopes overflow their fixed-point form and
    // rows reach far outside, but only the box's pixels may be written (the sanitizers
    // check the rest).
    const int32_t extremes[][6] = {
        {0, 0, INT32_MAX, 1, INT32_MIN, 3 << 16},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 0, 5 << 16},
        {1 << 16, 0, (1 << 16) + 1, 40 << 16, 1 << 30, 20 << 16},
        {0, 0, 100 << 16, 1, -(100 << 16), 2},
        {-(1 << 30), 0, 1 << 30, 1, 0, 2 << 16},
    };
    // Every entry of the routine table gets each extreme vertex set, with the buffer pre-filled
    // with a marker.
    for (int entry = 0; entry < SWTri_TableSize; ++entry) {
        for (const auto& e : extremes) {
            std::vector<uint32_t> pixels(20 * 20, 0x12345678);
            SWTri_FixedVertex v[3] = {};
            for (int i = 0; i < 3; ++i) {
                v[i].x = e[i * 2];
                v[i].y = e[i * 2 + 1];
                v[i].alpha = v[i].red = v[i].green = v[i].blue = 0xFF0000;
                v[i].u = int32_t(0x80000000u + i * 12345u);
                v[i].v = INT32_MAX - i;
            }
            uint32_t texel = 0xFFFFFFFF;
            SWTri_TextureInfo tex{&texel, 1, 1};
            // The box is the middle 10 x 10 of the buffer; its frame must stay untouched.
            SWTri_ClipBox box{5, 5, 15, 15};
            // The pitch is in bytes for a 20-pixel row: 40 (2 bytes a pixel) for entries from 0x40
            // up and 80 (4 bytes) below. The frame is checked only for the 4-byte entries.
            int pitch = entry >= 0x40 ? 40 : 80;
            SWTri_RoutineTable[entry](v, pixels.data(), pitch, tex, SWTri_ColorARGB{}, box);
            if (entry < 0x40) {
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 20; ++x) {
                        bool frame = x < 5 || x >= 15 || y < 5 || y >= 15;
                        ASSERT_TRUE(!frame || pixels[y * 20 + x] == 0x12345678u) << entry << " " << x << "," << y;
                    }
            }
        }
    }
}

TEST_F(Coverage, HugeAndOddFloatCoordinatesAreSafe)
{
    // The clip is the middle 16 x 16 of a 24 x 24 buffer: its frame must stay untouched.
    Canvas c(24, 24);
    const Rect clip(4, 4, 16, 16);
    // Vertices at ±1e30 and ±3e9, then texture coordinates of 1e30, 1e20 and NaN, drawn in two
    // formats with the next-to-last flag off and on.
    c.Strip({V(-1e30f, -1e30f), V(1e30f, 3), V(4, 1e30f)}, clip);
    c.Strip({V(-3e9f, 2), V(3e9f, 2.5f), V(5, 14)}, clip);
    uint32_t texel = 0xFF00FF00;
    SWTri_Texture texture;
    texture.bits = &texel;
    texture.width = 1;
    texture.height = 1;
    SWTri_Vertex v[3] = {{0, 0, 1e30f, -1e30f}, {23, 0, std::nanf(""), 0}, {0, 23, 0, 1e20f}};
    for (int format : {0x8888, 0x888}) {
        SWTri_DrawStrip(v, 3, &texture, Color::White, 0, clip, c.pixels.data(), 24 * 4, format, false, false);
        SWTri_DrawStrip(v, 3, &texture, Color::White, 0, clip, c.pixels.data(), 24 * 4, format, true, false);
    }
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (!clip.Contains(x, y)) {
                ASSERT_FALSE(c.At(x, y)) << x << "," << y;
            }
    // Something must still be drawn inside the clip.
    EXPECT_GT(c.Count(), 0);
}

// Random strips of every kind into every format: nothing may be written outside the
// clip rectangle, which sits inside a larger buffer filled with a marker.
TEST_F(Coverage, RandomStripsStayInsideTheClip)
{
    std::mt19937 random(4321);
    std::uniform_real_distribution<float> coord(-40.0f, 80.0f), texcoord(-1.5f, 2.5f);
    std::vector<uint32_t> texels(7 * 5);
    for (uint32_t& t : texels)
        t = uint32_t(random());
    const int formats[] = {0x8888, 0x888, 0x565, 0x555};
    constexpr int kW = 40, kH = 30;
    int roundsThatDrew = 0;
    for (int round = 0; round < 2000; ++round) {
        const int format = formats[round % 4];
        // Formats cycle; the 565 and 555 formats take 2 bytes a pixel, the others 4.
        const int bytes = format == 0x565 || format == 0x555 ? 2 : 4;
        // Rows are padded by 0, 4 or 8 bytes, so the padding must keep its marker too.
        const int pitch = kW * bytes + 4 * (round % 3);
        std::vector<uint8_t> buffer(size_t(pitch) * kH, 0xA5);
        // The clip origin runs 0–9, the width 5–29 and the height 5–19, so the clip fits inside
        // the 40 × 30 buffer.
        Rect clip(int(random() % 10), int(random() % 10), 5 + int(random() % 25), 5 + int(random() % 15));
        SWTri_Vertex v[6];
        for (SWTri_Vertex& x : v)
            x = {coord(random), coord(random), texcoord(random), texcoord(random), uint32_t(random())};
        SWTri_Texture texture;
        texture.bits = texels.data();
        texture.width = 7;
        texture.height = 5;
        texture.hasAlpha = random() % 2 == 0;
        Color colour(int(random() % 256), int(random() % 256), int(random() % 256), int(random() % 256));
        if (round % 5 == 0)
            colour = Color::White;
        // Strips have 3 to 6 vertices; every 7th round is untextured, and both trailing flags are
        // random.
        SWTri_DrawStrip(v, 3 + int(random() % 4), round % 7 == 0 ? nullptr : &texture, colour, 0, clip,
            buffer.data(), pitch, format, random() % 2 == 0, random() % 2 == 0);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < pitch; ++x) {
                // The clip's columns are compared in bytes, which accounts for each format's pixel
                // size.
                bool inClip = y >= clip.mY && y < clip.mY + clip.mHeight && x >= clip.mX * bytes
                    && x < (clip.mX + clip.mWidth) * bytes;
                ASSERT_TRUE(inClip || buffer[size_t(y) * pitch + x] == 0xA5)
                    << "round " << round << " byte " << x << "," << y;
            }
        // A round counts as drawn if any byte lost its marker. More than 500 of the 2000 rounds
        // must draw, so the checks above are not passed by empty draws alone.
        roundsThatDrew += std::count(buffer.begin(), buffer.end(), uint8_t(0xA5)) != std::ptrdiff_t(buffer.size());
    }
    EXPECT_GT(roundsThatDrew, 500);
}
