/*
 * Draws text with a platform system font opened at a pixel height converted from points. Drawing
 * renders a line's coverage into a width-by-height byte mask and composites it, in one or more
 * offset layers, into straight-alpha pixels that are then drawn as an image. Init sets the font,
 * ascent and height that the other methods read; without an opened face, widths are 0 and nothing
 * draws.
 */
#include "framework/graphics/SysFont.h"

#include "framework/graphics/FontHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/fonts/SystemFont.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace Zorva {

namespace {

constexpr int kAnsiCharSet = 0;

// value * numerator / denominator rounded half away from zero, in 64 bits.
int MulDiv(int value, int numerator, int denominator)
{
    // A zero denominator gives -1 instead of dividing.
    if (denominator == 0)
        return -1;
    int64_t product = int64_t(value) * numerator;
    int64_t quotient = product / denominator;
    int64_t remainder = product % denominator;
    // Rounds half away from zero: 11 * 96 = 1056 over 72 is 14 remainder 48, and 96 >= 72 lifts it
    // to 15; 10 * 96 = 960 leaves remainder 24 and stays 13.
    if (2 * std::abs(remainder) >= std::abs(int64_t(denominator)))
        quotient += (product < 0) != (denominator < 0) ? -1 : 1;
    return int(std::clamp<int64_t>(quotient, INT32_MIN, INT32_MAX));
}

// Lays a layer of coverage in one colour over straight-alpha pixels, shifted by (dx, dy).
void DrawCoverage(std::vector<uint32_t>& pixels, const std::vector<uint8_t>& coverage, int width, int height, int dx,
                  int dy, const Color& color)
{
    for (int y = 0; y < height; ++y) {
        // Pixel (x, y) takes the coverage at (x - dx, y - dy), so positive offsets move a layer
        // right and down; pixels whose source falls outside the mask stay unchanged.
        int sy = y - dy;
        if (sy < 0 || sy >= height)
            continue;
        for (int x = 0; x < width; ++x) {
            int sx = x - dx;
            if (sx < 0 || sx >= width)
                continue;
            uint32_t alpha = coverage[size_t(sy) * width + sx];
            if (alpha == 0)
                continue;
            uint32_t& pixel = pixels[size_t(y) * width + x];
            uint32_t below = pixel >> 24;
            // The pixel below shows through only by the uncovered part. outAlpha is at least
            // alpha, which is above 0 here, so the division below never divides by zero; for alpha
            // 128 over an opaque pixel, belowWeight is 127 and outAlpha is 255.
            uint32_t belowWeight = below * (255 - alpha) / 255;
            uint32_t outAlpha = alpha + belowWeight;
            auto channel = [&](uint32_t top, int shift) {
                uint32_t under = (pixel >> shift) & 0xFF;
                // Each channel is the weighted mean of the text colour and the pixel below,
                // rounded by adding half the divisor.
                return (top * alpha + under * belowWeight + outAlpha / 2) / outAlpha;
            };
            uint32_t red = channel(uint32_t(color.mRed) & 0xFF, 16);
            uint32_t green = channel(uint32_t(color.mGreen) & 0xFF, 8);
            uint32_t blue = channel(uint32_t(color.mBlue) & 0xFF, 0);
            pixel = (outAlpha << 24) | (red << 16) | (green << 8) | blue;
        }
    }
}

} // namespace

SysFont::SysFont(FontHost* app, const std::string& faceName, int pointSize, int charSet, bool bold,
                 bool italic, bool underline)
{
    Init(app, faceName, pointSize, charSet, bold, italic, underline, true);
}

SysFont::SysFont(const std::string& faceName, int pointSize, bool bold, bool italic, bool underline)
{
    Init(GetAppFontHost(), faceName, pointSize, kAnsiCharSet, bold, italic, underline, false);
}

SysFont::SysFont(const SysFont& other) : mApp(other.mApp), mPixelHeight(other.mPixelHeight)
{
    // A new system font is opened from the other's face, pixel height and styles, since mHFont is
    // uniquely owned.
    if (other.mHFont)
        mHFont = Platform::SystemFont::Create(other.mHFont->FaceName(), other.mPixelHeight, other.mHFont->Bold(),
                                              other.mHFont->Italic(), other.mHFont->Underline());
    mHeight = other.mHeight;
    mAscent = other.mAscent;
}

SysFont::~SysFont() = default;

Font* SysFont::Duplicate()
{
    return new SysFont(*this);
}

void SysFont::Init(FontHost* app, const std::string& faceName, int pointSize, int, bool bold, bool italic,
                   bool underline, bool useScreenResolution)
{
    mApp = app;
    int resolution = useScreenResolution ? Platform::ScreenDotsPerInch() : 96;
    mPixelHeight = MulDiv(pointSize, resolution, 72);
    mHFont = Platform::SystemFont::Create(faceName, mPixelHeight, bold, italic, underline);
    mAscent = mHFont ? mHFont->Ascent() : 0;
    mHeight = mHFont ? mHFont->Height() : 0;
    mDrawShadow = false;
    mSimulateBold = false;
}

int SysFont::StringWidth(const std::string& text)
{
    return mHFont ? mHFont->MeasureText(text) : 0;
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color, const Rect&)
{
    if (!mHFont || g->mTarget->mWidth <= 0 || g->mTarget->mHeight <= 0)
        return;
    // The image is exactly as wide as the text: a shadow's or a bold copy's extra column
    // on the right is cut off.
    int width = StringWidth(text);
    int height = mHeight;
    if (width <= 0 || height <= 0 || !MemoryImage::IsValidSize(width, height, false))
        return;
    std::vector<uint8_t> coverage(size_t(width) * size_t(height), 0);
    // The baseline goes at row mAscent of the mask, whose rows are width bytes apart.
    mHFont->RenderText(text, 0, mAscent, coverage.data(), width, height, width);

    std::vector<uint32_t> pixels(coverage.size(), 0);
    // Layers go in painting order: black shadow copies first, then the text, then its bold copy,
    // so later layers lie over earlier ones.
    if (mDrawShadow) {
        DrawCoverage(pixels, coverage, width, height, 1, 1, Color::Black);
        if (mSimulateBold)
            DrawCoverage(pixels, coverage, width, height, 2, 1, Color::Black);
    }
    DrawCoverage(pixels, coverage, width, height, 0, 0, color);
    if (mSimulateBold)
        DrawCoverage(pixels, coverage, width, height, 1, 0, color);

    MemoryImage image;
    image.SetBits(pixels.data(), width, height, true);
    image.SetImageMode(true, true);
    // Moving up by the ascent makes y the baseline of the text.
    g->DrawImage(&image, x, y - mAscent);
}

} // namespace Zorva
