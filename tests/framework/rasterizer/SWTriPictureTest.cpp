// Draws a rotated, scaled, tinted image and a shaded triangle fan into each destination
// format and writes PNGs a person can look at: set ZORVA_PICTURE_DIR to keep them.

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/rasterizer/SWTri.h"
#include "tests/support/TempDir.h"

using namespace Zorva;

namespace {

// The destination's size in pixels; the fill loop and ToArgb index with kWidth, so each row's
// pitch is kWidth times the bytes per pixel.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Converts each ARGB word to RGBA byte order one row at a time, with red from bits 16 to 23 and
// alpha from the top byte; it returns false when the file cannot be opened or when libpng jumps
// back through setjmp, and in that case it closes the file first.
bool WritePng(const std::string& path, const std::vector<uint32_t>& argb, int w, int h)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // One row of four bytes per pixel, refilled and reused for every row.
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t p = argb[size_t(y) * w + x];
            row[x * 4 + 0] = uint8_t(p >> 16);
            row[x * 4 + 1] = uint8_t(p >> 8);
            row[x * 4 + 2] = uint8_t(p);
            row[x * 4 + 3] = uint8_t(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

// A 64 x 64 picture: colour gradients, a dark grid, and a soft round alpha edge.
std::vector<uint32_t> MakePicture()
{
    std::vector<uint32_t> t(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // The distance from (31.5, 31.5), the point between texels 31 and 32, so the round
            // edge is symmetric.
            double d = std::hypot(x - 31.5, y - 31.5);
            // Alpha is 255 inside radius 26 and 0 beyond 32, with a linear ramp between; for
            // example d = 29 gives 255 * 3 / 6 = 127.
            int alpha = d < 26 ? 255 : d > 32 ? 0 : int(255 * (32 - d) / 6);
            // Red and green rise with x and y (at most 252), and blue falls from 255 to 129.
            int r = x * 4, g = y * 4, b = 255 - x * 2;
            // Grid lines fall on columns and rows 0, 16, 32 and 48.
            if (x % 16 == 0 || y % 16 == 0)
                r = g = b = 30;
            t[y * 64 + x] = uint32_t(alpha) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    return t;
}

// Ties a format constant to the name used in the PNG file and to its bytes per pixel, which set
// the buffer size and the pitch.
struct Destination {
    int format;
    const char* name;
    int bytes;
};

// Widens a stored pixel to ARGB; i counts pixels, not bytes. The 16-bit layouts and RGB32 come
// back with alpha 255, and ARGB comes back exactly as stored.
uint32_t ToArgb(const std::vector<uint8_t>& pixels, int format, int x, int y)
{
    size_t i = size_t(y) * kWidth + x;
    if (format == SWTri_FormatRGB565 || format == SWTri_FormatRGB555) {
        uint16_t p = reinterpret_cast<const uint16_t*>(pixels.data())[i];
        int r, g, b;
        if (format == SWTri_FormatRGB565) {
            // Each field is scaled to 0..255 with truncation; for example a 565 red of 16 gives 16
            // * 255 / 31 = 131.
            r = (p >> 11) * 255 / 31;
            g = ((p >> 5) & 63) * 255 / 63;
            b = (p & 31) * 255 / 31;
        } else {
            r = ((p >> 10) & 31) * 255 / 31;
            g = ((p >> 5) & 31) * 255 / 31;
            b = (p & 31) * 255 / 31;
        }
        return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
    uint32_t p = reinterpret_cast<const uint32_t*>(pixels.data())[i];
    return format == SWTri_FormatRGB32 ? (p | 0xFF000000u) : p;
}

} // namespace

TEST(SWTriPicture, RotatedImageAndShadedFanInEveryFormat)
{
    // Called before any drawing, just as the pixel tests' fixture does.
    SWTri_InitTable();
    std::vector<uint32_t> picture = MakePicture();
    SWTri_Texture texture;
    // The texture points into picture, so picture must stay alive until the last draw.
    texture.bits = picture.data();
    texture.width = 64;
    texture.height = 64;
    texture.hasAlpha = true;

    TestSupport::TempDir temp;
    const char* keep = std::getenv("ZORVA_PICTURE_DIR");
    // The environment variable is used if it is set; otherwise the PNGs go into the test's
    // TempDir.
    std::string folder = keep != nullptr ? keep : temp.Path();

    const Destination destinations[] = {{SWTri_FormatARGB, "argb8888", 4}, {SWTri_FormatRGB32, "rgb888", 4},
        {SWTri_FormatRGB565, "rgb565", 2}, {SWTri_FormatRGB555, "rgb555", 2}};
    for (const Destination& d : destinations) {
        SCOPED_TRACE(d.name);
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * d.bytes);
        // A grey background; the ARGB picture is left transparent on its left half.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // A checkerboard of 16 x 16 squares.
                bool light = ((x / 16) + (y / 16)) % 2 == 0;
                size_t i = size_t(y) * kWidth + x;
                if (d.bytes == 2)
                    reinterpret_cast<uint16_t*>(pixels.data())[i] = d.format == SWTri_FormatRGB565
                        ? (light ? 0xC618 : 0x8410)
                        : (light ? 0x6318 : 0x4210);
                else
                    reinterpret_cast<uint32_t*>(pixels.data())[i] =
                        (d.format == SWTri_FormatARGB && x < kWidth / 2) ? 0 : light ? 0xFFC0C0C0 : 0xFF808080;
            }
        int pitch = kWidth * d.bytes;
        Rect clip(0, 0, kWidth, kHeight);

        // The picture turned by 30 degrees about (90, 120), scaled 2.2, tinted orange,
        // once nearest and once filtered.
        for (int filtered = 0; filtered < 2; ++filtered) {
            // The centre x is 80 for the nearest pass and 230 for the filtered pass, which are the
            // two points checked below.
            double angle = 30.0 * M_PI / 180.0, scale = 2.2, cx = 80 + filtered * 150.0, cy = 120;
            auto corner = [&](double px, double py, float u, float v) {
                // Rotates a texture-space offset (plus or minus 32, half the 64-texel side) by
                // angle, scales it by 2.2, and moves it to the centre.
                double x = (px * std::cos(angle) - py * std::sin(angle)) * scale + cx;
                double y = (px * std::sin(angle) + py * std::cos(angle)) * scale + cy;
                return SWTri_Vertex{float(x - 0.5), float(y - 0.5), u, v, 0xFFFFFFFF};
            };
            // The corners are in zigzag order (top-left, top-right, bottom-left, bottom-right), so
            // that drawn as a strip the two triangles meet on a diagonal and cover the quad.
            SWTri_Vertex quad[4] = {corner(-32, -32, 0, 0), corner(32, -32, 1, 0), corner(-32, 32, 0, 1),
                corner(32, 32, 1, 1)};
            SWTri_DrawStrip(quad, 4, &texture, Color(255, 190, 120, 235), 0, clip, pixels.data(), pitch, d.format,
                filtered != 0, false);
        }

        // A fan of shaded triangles around (160, 200), the rim half transparent.
        const uint32_t rim[] = {0xC0FF0000, 0xC0FFFF00, 0xC000FF00, 0xC000FFFF, 0xC00000FF, 0xC0FF00FF};
        // With 12 spokes and 6 rim colours, rim[i % 6] goes round the colours twice; at(12) lands
        // at angle 2 pi, the same point and colour as at(0), which closes the fan.
        const int spokes = 12;
        for (int k = 0; k < spokes; ++k) {
            auto at = [&](int i) {
                double a = 2 * M_PI * i / spokes;
                // An ellipse with radii 60 across and 34 down.
                return SWTri_Vertex{float(160 + 60 * std::cos(a)), float(200 + 34 * std::sin(a)), 0, 0, rim[i % 6]};
            };
            SWTri_Vertex tri[3] = {{160, 200, 0, 0, 0xFFFFFFFF}, at(k), at(k + 1)};
            SWTri_DrawStrip(tri, 3, nullptr, Color::White, 0, clip, pixels.data(), pitch, d.format, false, true);
        }

        std::vector<uint32_t> argb(size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                argb[size_t(y) * kWidth + x] = ToArgb(pixels, d.format, x, y);
        // The fan's centre is white, its rim tinted; the pictures' centres are tinted texels.
        uint32_t centre = argb[200 * kWidth + 160];
        EXPECT_GE((centre >> 16) & 0xFF, 240u);
        EXPECT_GE(centre & 0xFF, 240u);
        // The centres of the nearest and filtered pictures must not equal either background grey,
        // which shows that something was drawn there.
        for (int cx : {80, 230}) {
            uint32_t middle = argb[120 * kWidth + cx];
            EXPECT_NE(middle & 0xFFFFFF, 0xC0C0C0u);
            EXPECT_NE(middle & 0xFFFFFF, 0x808080u);
        }
        // Written whether or not the checks above passed, so a failing format can still be looked
        // at.
        EXPECT_TRUE(WritePng(folder + "/swtri-" + d.name + ".png", argb, kWidth, kHeight));
    }
}
