// The locked-surface routines of DDImage: fills, lines, anti-aliased lines, blits (plain,
// mirrored, additive) and the coverage span fill, written straight into the surface in its
// 16-bit or 32-bit layout. Each locks the surface once, draws and unlocks. Rectangles are
// cut to the surface and the source image, so a careless caller cannot write outside them.
#include "framework/graphics/DDImage.h"

#include "framework/graphics/BlendKernels.h"
#include "framework/graphics/Compositing.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/SurfacePixelFunctions.h"
#include "framework/graphics/Truncate.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Zorva {

namespace {

// Holds the image's lock for a routine.
class LockScope {
public:
    // Locks in the constructor. The destructor unlocks only if that lock succeeded, and copying is
    // deleted so the unlock happens once.
    explicit LockScope(DDImage& image) : mImage(image), mLocked(image.Lock()) {}
    ~LockScope()
    {
        if (mLocked)
            mImage.Unlock();
    }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;
    explicit operator bool() const { return mLocked; }

private:
    DDImage& mImage;
    bool mLocked;
};

bool Drawable(const Platform::SurfaceLock& lock)
{
    // A surface is drawn only if it has pixels and a depth of 16 or 32 bits.
    return lock.pixels != nullptr && (lock.bitsPerPixel == 16 || lock.bitsPerPixel == 32);
}

// The frame of the routines: a no-lock image draws nothing (where the routine honours the
// flag), else the surface is locked once, drawn by draw(target) and unlocked.
template <typename Draw>
void DrawLocked(DDImage& image, bool honourNoLock, Draw draw)
{
    // Routines that draw through a no-lock image pass false and skip this test.
    if (honourNoLock && image.mNoLock)
        return;
    LockScope scope(image);
    // The scope releases the lock whether or not the locked surface turns out to be drawable.
    if (scope && Drawable(image.mLockDesc))
        draw(SurfaceTarget(image.mLockDesc, *image.mDisplay));
}

// The part of a blit that lies inside both the source image and the surface: source columns
// srcX .. srcX + width - 1 of rows srcY .., the first of them landing on column destX of row
// destY; mirrored blits write each row from destX leftward.
struct BlitSpan {
    int srcX = 0, srcY = 0, width = 0, height = 0;
    int destX = 0, destY = 0;
    bool mirror = false;
    // When mirrored, t counts leftward from destX: destX = 99 and t = 3 give column 96.
    int DestColumn(int t) const { return mirror ? destX - t : destX + t; }
};

// Clips a blit of srcRect placed at (x, y) to the source image and to the destination, and fills
// out; returns false when nothing is left. j runs over the columns of srcRect and i over its rows,
// in 64 bits.
bool ClipBlit(int x, int y, const Rect& srcRect, int srcWidth, int srcHeight, int destWidth, int destHeight,
              bool mirror, BlitSpan& out)
{
    const int64_t w = srcRect.mWidth, h = srcRect.mHeight;
    int64_t j0 = std::max<int64_t>(0, -int64_t(srcRect.mX));
    int64_t j1 = std::min<int64_t>(w, int64_t(srcWidth) - srcRect.mX);
    // When mirrored, column j lands at x + w - 1 - j, which must lie in 0 .. destWidth - 1. With x
    // = 90, w = 20 and destWidth 100, columns 10 to 19 remain, and column 10 lands on 99.
    if (mirror) {
        j0 = std::max<int64_t>(j0, int64_t(x) + w - destWidth);
        j1 = std::min<int64_t>(j1, int64_t(x) + w);
    } else {
        j0 = std::max<int64_t>(j0, -int64_t(x));
        j1 = std::min<int64_t>(j1, int64_t(destWidth) - x);
    }
    // Rows are cut by srcRect's own offset, by the source height and by the destination height
    // alike.
    const int64_t i0 = std::max({int64_t(0), -int64_t(srcRect.mY), -int64_t(y)});
    const int64_t i1 = std::min({h, int64_t(srcHeight) - srcRect.mY, int64_t(destHeight) - y});
    if (j1 <= j0 || i1 <= i0)
        return false;
    out.srcX = int(srcRect.mX + j0);
    out.srcY = int(srcRect.mY + i0);
    out.width = int(j1 - j0);
    out.height = int(i1 - i0);
    // When unmirrored, the first kept column lands at x + j0.
    out.destX = int(mirror ? x + w - 1 - j0 : x + j0);
    out.destY = int(y + i0);
    out.mirror = mirror;
    return true;
}

// Native colour words of a source pixel (through the palette for a palettised source).
struct NativeSource {
    const uint32_t* native = nullptr;
    const uint8_t* indices = nullptr;
    int64_t stride = 0;
    // For a palettised source, the index is looked up in the native table; otherwise it reads the
    // native word itself.
    uint32_t At(int64_t index) const { return indices != nullptr ? native[indices[index]] : native[index]; }
};

// Fails when the image has no native colour data, or when its palettised form has no indices.
bool GetNativeSource(MemoryImage* src, DDInterface* display, NativeSource& out)
{
    out.native = src->GetNativeColorData(display);
    if (out.native == nullptr)
        return false;
    out.indices = src->mNativeFromPalette ? src->mPaletteIndices.get() : nullptr;
    if (src->mNativeFromPalette && out.indices == nullptr)
        return false;
    out.stride = src->mWidth;
    return true;
}

// Premultiplied colour channels c × A / 255.
struct ColorParts {
    uint32_t A = 255;
    uint32_t p[3] = {}; // red, green, blue premultiplied
    uint32_t v[3] = {}; // red, green, blue
    explicit ColorParts(const Color& c)
        : A(uint32_t(c.mAlpha)), v{uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue)}
    {
        // For example, red 255 at A = 128 gives p = 128.
        for (int k = 0; k < 3; ++k)
            p[k] = v[k] * A / 255;
    }
    // True when the three premultiplied channels are equal, so one factor serves all of them.
    bool Grey() const { return p[0] == p[1] && p[1] == p[2]; }
};

// Walks a line with the display's Bresenham rule and plots each pixel reached.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, Plot plot)
{
    // The axis with the longer extent is the major one; on a tie, y is major.
    const bool yMajor = std::fabs(x2 - x1) <= std::fabs(y2 - y1);
    double sMajor = yMajor ? y1 : x1, sMinor = yMajor ? x1 : y1;
    double eMajor = yMajor ? y2 : x2, eMinor = yMajor ? x2 : y2;
    // The ends are swapped so that the major coordinate only increases.
    if (eMajor < sMajor) {
        std::swap(sMajor, eMajor);
        std::swap(sMinor, eMinor);
    }
    const double dMajor = std::fabs(eMajor - sMajor), dMinor = std::fabs(eMinor - sMinor);
    const int64_t stepD = int64_t(2 * dMinor);
    const int64_t stepBack = int64_t(2 * (dMinor - dMajor));
    const double fraction = sMinor - std::trunc(sMinor);
    // The error starts at 2 * dMinor - dMajor, plus the minor start's fraction times stepD. From
    // (0, 0) to (4, 2) it starts at 0, and the walk plots (0,0), (1,0), (2,1), (3,1) and (4,2).
    int64_t e = int64_t(fraction * double(stepD) + double(int64_t(2 * dMinor - dMajor)));
    int64_t major = int64_t(sMajor), minor = int64_t(sMinor);
    const int64_t minorDir = eMinor >= sMinor ? 1 : -1;
    const int64_t minorLow = int64_t(std::min(sMinor, eMinor)), minorHigh = int64_t(std::max(sMinor, eMinor));
    // Plotting continues while major is at most the end, so both whole ends are plotted.
    while (double(major) <= eMajor) {
        if (yMajor)
            plot(minor, major);
        else
            plot(major, minor);
        // While the error is below 1 the minor coordinate stays; otherwise it steps and the error
        // is pulled back by stepBack.
        if (e < 1) {
            e += stepD;
        } else {
            const int64_t next = minor + minorDir;
            // The minor coordinate never leaves the range between the ends; a step past it ends
            // the walk.
            if (next < minorLow || next > minorHigh)
                break;
            minor = next;
            e += stepBack;
        }
        ++major;
    }
}

// The three channels of a 32-bit surface are the three low bytes, in any order.
bool ByteChannels(const SurfaceTarget& t)
{
    // Each mask must be one of the three low bytes, and together they must cover all three, so
    // each byte holds exactly one channel.
    for (const uint32_t m : t.mask) {
        if (m != 0xFF && m != 0xFF00 && m != 0xFF0000)
            return false;
    }
    return (t.mask[0] | t.mask[1] | t.mask[2]) == 0xFFFFFF;
}

// Each channel of a 16-bit surface is one run of at most eight bits.
bool ContiguousChannels16(const SurfaceTarget& t, BlendKernels::Channels16& out)
{
    // Fills out with each channel's shift and maximum: mask 0xF800 gives shift 11 and max 31. max
    // & (max + 1) is 0 only when max is a run of ones from bit 0, so a mask with gaps fails.
    for (int k = 0; k < 3; ++k) {
        const uint32_t m = t.mask[k];
        if (m == 0 || m > 0xFFFF)
            return false;
        out.shift[k] = std::countr_zero(m);
        out.max[k] = m >> out.shift[k];
        if ((out.max[k] & (out.max[k] + 1)) != 0 || out.max[k] > 0xFF)
            return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Rectangle fills

void DDImage::NormalFillRectToSurface(const Rect& rect, const Color& color)
{
    // Fills rect with color, honouring the no-lock flag. An opaque colour is written straight, and
    // any other colour is added to the destination scaled by 256 - A.
    DrawLocked(*this, true, [&](const SurfaceTarget& t) {
        const Rect r = rect.Intersection(Rect(0, 0, t.width, t.height));
        // The rectangle is cut to the surface, and an empty result draws nothing.
        if (r.mWidth <= 0 || r.mHeight <= 0)
            return;
        const Color c = ClampColor(color);
        const uint32_t rgb[3] = {uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue)};
        const uint32_t A = uint32_t(c.mAlpha);
        if (A == 255) {
            uint32_t value = 0;
            for (int k = 0; k < 3; ++k)
                value |= t.Is16() ? (((rgb[k] + 1) * t.mask[k]) >> 8) & t.mask[k] : t.Plain(k, rgb[k]);
            for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
                if (t.Is16())
                    std::fill_n(t.Row16(y) + r.mX, r.mWidth, uint16_t(value));
                else
                    std::fill_n(t.Row32(y) + r.mX, r.mWidth, value);
            }
            return;
        }
        // The colour is premultiplied with a rounding term that depends on depth, then scaled to
        // each mask; p holds all three channels.
        const uint32_t round = t.Is16() ? 128 : 127;
        uint32_t p = 0;
        for (int k = 0; k < 3; ++k)
            p |= (((((A * rgb[k] + round) >> 8) + 1) * t.mask[k]) >> 8) & t.mask[k];
        const uint32_t keep = 256 - A;
        BlendKernels::Channels16 channels16;
        // Row kernels handle byte channels and 16-bit masks of contiguous bits; any other layout
        // is blended pixel by pixel.
        if (t.Is32() && ByteChannels(t)) {
            const uint32_t channelMask = t.mask[0] | t.mask[1] | t.mask[2];
            for (int y = r.mY; y < r.mY + r.mHeight; ++y)
                BlendKernels::FillKeepRow32(t.Row32(y) + r.mX, r.mWidth, p, keep, channelMask);
            return;
        }
        if (t.Is16() && ContiguousChannels16(t, channels16)) {
            for (int y = r.mY; y < r.mY + r.mHeight; ++y)
                BlendKernels::FillKeepRow16(t.Row16(y) + r.mX, r.mWidth, p, keep, channels16);
            return;
        }
        for (int y = r.mY; y < r.mY + r.mHeight; ++y) {
            for (int x = r.mX; x < r.mX + r.mWidth; ++x) {
                const uint32_t d = t.Get(x, y);
                uint32_t out = p;
                for (int k = 0; k < 3; ++k)
                    out += (((d & t.mask[k]) * keep + (t.Is16() ? t.mask[k] : 0)) >> 8) & t.mask[k];
                t.Put(x, y, out);
            }
        }
    });
}

namespace {

// The additive rule of fills and lines for one pixel.
uint32_t AddColor(const SurfaceTarget& t, const ColorParts& c, uint32_t d)
{
    // Each channel adds v * A / 255, brought to the channel's width, to the destination field.
    // t.Add maps each sum to the stored value, and the fields are ORed together.
    uint32_t out = 0;
    for (int k = 0; k < 3; ++k) {
        const int down = 8 - t.channelBits[k];
        const uint32_t amount = down >= 0 ? (c.v[k] * c.A / 255) >> down : (c.v[k] * c.A / 255) << -down;
        out |= t.Add(k, amount + ((d & t.mask[k]) >> t.shift[k])) << t.shift[k];
    }
    return out;
}

} // namespace

void DDImage::AdditiveFillRectToSurface(const Rect& rect, const Color& color)
{
    DrawLocked(*this, true, [&](const SurfaceTarget& t) {
        // An empty intersection leaves both loops without a single pass.
        const Rect r = rect.Intersection(Rect(0, 0, t.width, t.height));
        const ColorParts c(ClampColor(color));
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                t.Put(x, y, AddColor(t, c, t.Get(x, y)));
    });
}

// ---------------------------------------------------------------------------------------
// Lines

void DDImage::NormalDrawLineToSurface(double x1, double y1, double x2, double y2, const Color& color)
{
    // Plots each pixel that WalkLine reaches, writing p where A is 255 and blending p over the
    // destination otherwise.
    DrawLocked(*this, true, [&](const SurfaceTarget& t) {
        const Color c = ClampColor(color);
        const uint32_t rgb[3] = {uint32_t(c.mRed), uint32_t(c.mGreen), uint32_t(c.mBlue)};
        const uint32_t A = uint32_t(c.mAlpha);
        uint32_t p = 0;
        for (int k = 0; k < 3; ++k) {
            const uint32_t m = t.mask[k];
            // The colour is scaled to each mask with half the mask added for rounding; for a
            // translucent colour, it is premultiplied first.
            p |= A == 255 ? (((m >> 1) + rgb[k] * m) >> 8) & m : (((m >> 1) + m * ((A * rgb[k] + 128) >> 8)) >> 8) & m;
        }
        WalkLine(x1, y1, x2, y2, [&](int64_t x, int64_t y) {
            // WalkLine does not clip, so each point is tested against the surface.
            if (!t.Inside(int(x), int(y)))
                return;
            if (A == 255) {
                t.Put(int(x), int(y), p);
                return;
            }
            const uint32_t d = t.Get(int(x), int(y));
            uint32_t out = p;
            for (int k = 0; k < 3; ++k)
                out += (((t.mask[k] >> 1) + (d & t.mask[k]) * (256 - A)) >> 8) & t.mask[k];
            t.Put(int(x), int(y), out);
        });
    });
}

void DDImage::AdditiveDrawLineToSurface(double x1, double y1, double x2, double y2, const Color& color)
{
    DrawLocked(*this, true, [&](const SurfaceTarget& t) {
        const ColorParts c(ClampColor(color));
        // Each plotted pixel takes the same additive rule as the additive fill.
        WalkLine(x1, y1, x2, y2, [&](int64_t x, int64_t y) {
            if (t.Inside(int(x), int(y)))
                t.Put(int(x), int(y), AddColor(t, c, t.Get(int(x), int(y))));
        });
    });
}

void DDImage::NormalDrawLineAAToSurface(double x1, double y1, double x2, double y2, const Color& color)
{
    // Draws an anti-aliased line even through a no-lock image. It walks the major axis with a
    // 16.16 fraction and shares each step between two pixels on the minor side.
    DrawLocked(*this, false, [&](const SurfaceTarget& t) {
        const Color c = ClampColor(color);
        const uint32_t k = t.PlainColor(c);
        const uint32_t A = uint32_t(c.mAlpha);

        auto blend = [&](int64_t px, int64_t py, uint32_t w) {
            if (!t.Inside(int(px), int(py)))
                return;
            // The colour's alpha scales the coverage: A = 127 with w = 255 gives 128 * 255 >> 8 =
            // 127.
            if (A < 255)
                w = ((A + 1) * w) >> 8;
            const uint32_t d = t.Get(int(px), int(py));
            uint32_t out = 0;
            // On a packed 16-bit surface, colour and destination are each spread, scaled in 32
            // steps, masked and folded back, then summed.
            if (t.IsPacked16()) {
                out = Fold(((Spread(k, t.packed) * (w >> 3)) >> 5) & t.packed)
                      + Fold(((Spread(d, t.packed) * ((256 - w) >> 3)) >> 5) & t.packed);
            } else {
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t m = t.mask[ch];
                    out |= (((k & m) * w + (d & m) * (256 - w)) >> 8) & m;
                }
            }
            t.Put(int(px), int(py), out);
        };

        // The start is the end with the smaller whole y.
        double sx = x1, sy = y1, ex = x2, ey = y2;
        // The ends are compared by their whole y, so the walk runs downward.
        if (int64_t(ey) < int64_t(sy)) {
            std::swap(sx, ex);
            std::swap(sy, ey);
        }
        int64_t x = int64_t(sx), y = int64_t(sy);
        const int64_t endX = int64_t(ex), endY = int64_t(ey);
        const int64_t dirX = endX >= x ? 1 : -1;
        const int64_t extentX = std::abs(endX - x), extentY = endY - y;
        // On a tie, x is major.
        const bool yMajor = extentX < extentY;
        // The starting fraction is the product of the start's fractional x and fractional y, in
        // 16.16.
        uint32_t a = uint32_t(std::fabs(sy - std::trunc(sy)) * std::fabs(sx - std::trunc(sx)) * 65536.0);
        blend(x, y, 255 - (a >> 8));
        const int64_t majorExtent = yMajor ? extentY : extentX;
        if (majorExtent > 0) {
            // The minor advance per major step, in 16.16: 5 over 10 gives 32768.
            const uint32_t step = uint32_t(double(yMajor ? extentX : extentY) / double(majorExtent) * 65536.0);
            // These are the interior pixels: majorExtent - 1 steps between the two ends, which are
            // blended separately.
            for (int64_t i = 0; i < majorExtent - 1; ++i) {
                if (yMajor)
                    ++y;
                else
                    x += dirX;
                a += step;
                // Once the fraction passes 0xFFFF, the minor coordinate steps and the fraction
                // wraps.
                if (a > 0xFFFF) {
                    if (yMajor)
                        x += dirX;
                    else
                        ++y;
                    a &= 0xFFFF;
                }
                // The main pixel gets 255 minus the fraction's top byte and its minor-side
                // neighbour gets the top byte, so the two weights sum to 255.
                blend(x, y, 255 - (a >> 8));
                if (yMajor)
                    blend(x + dirX, y, a >> 8);
                else
                    blend(x, y + 1, a >> 8);
            }
        }
        // The end pixel takes its weight from the last fraction reached.
        blend(endX, endY, 255 - (a >> 8));
    });
}

void DDImage::AdditiveDrawLineAAToSurface(double, double, double, double, const Color&) {}

// ---------------------------------------------------------------------------------------
// Blits

namespace {

// The palette blend of an unpremultiplied source value s with alpha a onto d.
uint32_t PaletteBlendPixel(const SurfaceTarget& t, uint32_t d, uint32_t s)
{
    // Moves d toward s by a / 256 (a / 32 on the packed form). Three paths exist: packed 16-bit
    // RGB, 32-bit RGB with red and blue under one mask and green under another, and a per-channel
    // path for any other layout.
    const uint32_t a = s >> 24;
    if (t.Is16() && t.colorOrderRGB && t.IsPacked16()) {
        const uint32_t sd = Spread(d, t.packed);
        return Fold((sd + (((PackRGB(s, t.layout16) - sd) * (a >> 3)) >> 5)) & t.packed);
    }
    if (t.Is32() && t.colorOrderRGB) {
        uint32_t out = 0;
        for (const uint32_t m : {0xFF00FFu, 0xFF00u})
            out |= ((d & m) + ((((s & m) - (d & m)) * a) >> 8)) & m;
        return out;
    }
    uint32_t out = 0;
    const uint32_t s8[3] = {(s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF};
    for (int k = 0; k < 3; ++k) {
        const uint32_t m = t.mask[k];
        if (t.Is16())
            out |= (((d & m) * (256 - a) + (s8[k] * a * m) / 256 + (m >> 1)) >> 8) & m;
        else
            out |= (((d & m) * (256 - a) + m * ((s8[k] * a) / 256) + (m >> 1)) >> 8) & m;
    }
    return out;
}

// The run-based normal blend of one native source value s onto d. opaqueRun: the pixel is in
// a run of alpha 255.
struct RunBlend {
    // The target is held by reference, so it must outlive the blend.
    const SurfaceTarget& t;
    ColorParts c;
    bool white;
    bool grey;

    RunBlend(const SurfaceTarget& target, const Color& color)
        : t(target), c(color), white(IsOpaqueWhite(color)), grey(ColorParts(color).Grey())
    {
    }

    uint32_t Partial(uint32_t d, uint32_t s) const
    {
        // Blends one source word whose run is not fully opaque; a is the word's own alpha.
        const uint32_t a = s >> 24;
        // For white, the source is taken as premultiplied and added over the destination scaled by
        // 256 - a.
        if (white) {
            if (t.IsPacked16())
                return Fold(((Spread(d, t.packed) * ((256 - a) >> 3)) >> 5) & t.packed) + s;
            if (t.Is16()) {
                uint32_t out = s;
                for (int k = 0; k < 3; ++k)
                    out += (((d & t.mask[k]) * (256 - a)) >> 8) & t.mask[k];
                return out;
            }
            return s + ((((d & 0xFF00FF) * (256 - a)) >> 8) & 0xFF00FF) + ((((d & 0xFF00) * (256 - a)) >> 8) & 0xFF00);
        }
        // The source alpha times the colour's alpha: a = 255 at A = 128 gives 128.
        const uint32_t a2 = a * c.A / 255;
        // Grey has one factor for every channel, so the whole spread or two-lane word is scaled at
        // once.
        if (grey && t.IsPacked16()) {
            const uint32_t f = c.p[0] >> 3;
            return Fold(((Spread(s, t.packed) * f + Spread(d, t.packed) * ((256 - a2) >> 3)) >> 5) & t.packed);
        }
        if (grey && t.Is32()) {
            const uint32_t i = 256 - a2, cR = c.p[0];
            return ((((d & 0xFF00) * i + (s & 0xFF00) * cR) >> 8) & 0xFF00)
                   | ((((d & 0xFF00FF) * i + (s & 0xFF00FF) * cR) >> 8) & 0xFF00FF);
        }
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k) {
            const uint32_t m = t.mask[k];
            // The destination times 256 - a2, plus the source times its premultiplied colour
            // channel.
            out |= (((d & m) * (256 - a2) + (s & m) * c.p[k]) >> 8) & m;
        }
        return out;
    }

    // A pixel of an alpha-255 run.
    uint32_t Opaque(uint32_t d, uint32_t s) const
    {
        // Opaque white copies the word; a 16-bit surface keeps its low half.
        if (white)
            return t.Is16() ? (s & 0xFFFF) : s;
        // A translucent colour still blends with the destination, even inside an opaque run.
        if (c.A != 255)
            return Partial(d, s);
        if (grey && t.IsPacked16())
            return Fold(((Spread(s, t.packed) * (c.p[0] >> 3)) >> 5) & t.packed);
        if (grey && t.Is32()) {
            const uint32_t cR = c.p[0];
            return ((((s & 0xFF00) * cR) >> 8) & 0xFF00) | ((((s & 0xFF00FF) * cR) >> 8) & 0xFF00FF);
        }
        // For an opaque colour, the source is scaled by the colour and the destination is not
        // read.
        uint32_t out = 0;
        for (int k = 0; k < 3; ++k)
            out |= (((s & t.mask[k]) * c.p[k]) >> 8) & t.mask[k];
        return out;
    }
};

// Walks the source rows of a blit run by run (runs[] as the alpha-run or black-run bytes)
// and hands each run to draw(row, first column offset, length, first source index).
template <typename Draw>
void WalkRuns(const BlitSpan& span, int64_t stride, const uint8_t* runs, Draw draw)
{
    // The byte at each pixel is read as the length of the run starting there, at least 1 and cut
    // to the span. In a span 10 wide, bytes 4, 0 and 20 at columns 0, 4 and 5 give runs of 4, 1
    // and 5.
    for (int i = 0; i < span.height; ++i) {
        const int64_t rowStart = int64_t(span.srcY + i) * stride + span.srcX;
        int t = 0;
        while (t < span.width) {
            const int length = std::min<int>(std::max<int>(runs[rowStart + t], 1), span.width - t);
            draw(span.destY + i, t, length, rowStart + t);
            t += length;
        }
    }
}

// Calls draw(dy, t, length, index) for the parts of each row of an unmirrored span that
// lie between the source's long clear stretches: length pixels from span column t, whose
// first is source pixel index.
template <typename Draw>
void WalkUnclearParts(const BlitSpan& span, int64_t stride, const MemoryImage::ClearSpans& clear, Draw draw)
{
    // The stretches of row sy are indices first[sy] up to first[sy + 1], each a begin and end pair
    // in bounds. For left 0 and right 100, long stretches [10, 40) and [80, 120) give parts 0 to
    // 10 and 40 to 80.
    const int left = span.srcX, right = span.srcX + span.width;
    for (int i = 0; i < span.height; ++i) {
        const int sy = span.srcY + i;
        const int64_t rowStart = int64_t(sy) * stride;
        auto part = [&](int from, int end) {
            if (end > from)
                draw(span.destY + i, from - left, end - from, rowStart + from);
        };
        // The row's first clear stretch that ends past the left edge.
        size_t k = clear.first[size_t(sy)], last = clear.first[size_t(sy) + 1];
        // A binary search over the row's stretches that halves n while the middle stretch ends at
        // or before left.
        for (size_t n = last - k; n > 0;) {
            const size_t half = n / 2;
            if (clear.bounds[2 * (k + half) + 1] <= left) {
                k += half + 1;
                n -= half + 1;
            } else {
                n = half;
            }
        }
        int pending = left;
        for (; k < last && clear.bounds[2 * k] < right; ++k) {
            const int begin = std::max(clear.bounds[2 * k], left), end = std::min(clear.bounds[2 * k + 1], right);
            // A stretch shorter than kMinLength after clipping is drawn through rather than
            // stepped over.
            if (end - begin < MemoryImage::ClearSpans::kMinLength)
                continue;
            part(pending, begin);
            pending = end;
        }
        // The part after the last long stretch, which is empty when a stretch reaches right.
        part(pending, right);
    }
}

// Asks the caches for a part's words kRowsAhead rows below (see PrefetchWords), in the
// source and on the surface: count pixels from span column first of surface row dy, whose
// first is source pixel index (as WalkUnclearParts hands them over).
void PrefetchPartAhead(const SurfaceTarget& t, const BlitSpan& span, const NativeSource& native, int dy, int first,
    int count, int64_t index)
{
    // Skipped when the row ahead lies past the span, or when the source is palettised, since its
    // index does not address the native words.
    if (dy + BlendKernels::kRowsAhead >= span.destY + span.height || native.indices != nullptr)
        return;
    BlendKernels::PrefetchWords(native.native + index + BlendKernels::kRowsAhead * native.stride, count);
    BlendKernels::PrefetchWords<true>(t.Row32(dy + BlendKernels::kRowsAhead) + span.destX + first, count);
}

} // namespace

// Blits srcRect at (x, y), taking the first path that fits: a surface copy, a palette blend, an
// opaque white copy, clear-span row kernels, and finally runs of equal alpha.
void DDImage::NormalBlitToSurface(Image* source, int x, int y, const Rect& srcRect, const Color& color)
{
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (src == nullptr)
        return;
    src->mDrawn = true;
    src->CommitBits();
    const Color c = ClampColor(color);
    const bool white = IsOpaqueWhite(c);
    auto* surfaceSource = dynamic_cast<DDImage*>(src);
    const bool sourceOnSurface = surfaceSource != nullptr && surfaceSource->mSurface != nullptr;
    const bool thisInVideo = mSurface != nullptr ? mSurface->IsVideoMemory() : mVideoMemory;
    // The surface copy is used only for an opaque, untinted source that has its own surface, and
    // not when this image is in system memory while the source is in video memory. The routine
    // returns here even if clipping leaves nothing.
    if (!src->mHasAlpha && white && sourceOnSurface && !(!thisInVideo && surfaceSource->mSurface->IsVideoMemory())) {
        BlitSpan span;
        if (mDisplay != nullptr && ClipBlit(x, y, srcRect, src->mWidth, src->mHeight, mWidth, mHeight, false, span))
            SurfaceCopy(surfaceSource, Rect(span.destX, span.destY, span.width, span.height),
                        Rect(span.srcX, span.srcY, span.width, span.height));
        return;
    }
    // The no-lock flag is checked only after the surface copy, which does not lock this image.
    if (mNoLock)
        return;
    LockScope scope(*this);
    if (!scope || !Drawable(mLockDesc))
        return;
    const SurfaceTarget t(mLockDesc, *mDisplay);
    BlitSpan span;
    if (!ClipBlit(x, y, srcRect, src->mWidth, src->mHeight, t.width, t.height, false, span))
        return;

    // The palette blend reads the image's own colours with alpha, not its native form, and blends
    // them pixel by pixel.
    if (src->mPaletteBlend && white && !sourceOnSurface) {
        const uint32_t* palette = src->IsPalettized() ? src->mPalette.get() : nullptr;
        const uint8_t* indices = palette != nullptr ? src->mPaletteIndices.get() : nullptr;
        const uint32_t* bits = palette != nullptr ? nullptr : src->GetBits();
        if (palette == nullptr && bits == nullptr)
            return;
        for (int i = 0; i < span.height; ++i) {
            const int64_t row = int64_t(span.srcY + i) * src->mWidth + span.srcX;
            for (int j = 0; j < span.width; ++j) {
                const uint32_t s = palette != nullptr ? palette[indices[row + j]] : bits[row + j];
                const int dx = span.destX + j, dy = span.destY + i;
                t.Put(dx, dy, PaletteBlendPixel(t, t.Get(dx, dy), s));
            }
        }
        return;
    }

    NativeSource native;
    if (!GetNativeSource(src, mDisplay, native))
        return;
    if (!src->mHasAlpha && white) {
        // With transparency, pixels of alpha 0 are left undrawn, so the straight copies are only
        // for images without it.
        const bool skipClear = src->mHasTransparency;
        // 16-bit rows copied straight from the image's 16-bit form of its native data.
        const uint16_t* native16 =
            t.Is16() && !skipClear && native.indices == nullptr ? src->GetNativeColorData16(mDisplay) : nullptr;
        if (native16 != nullptr) {
            for (int i = 0; i < span.height; ++i) {
                const int64_t row = int64_t(span.srcY + i) * native.stride + span.srcX;
                std::memcpy(t.Row16(span.destY + i) + span.destX, native16 + row, size_t(span.width) * 2);
            }
            return;
        }
        for (int i = 0; i < span.height; ++i) {
            const int64_t row = int64_t(span.srcY + i) * native.stride + span.srcX;
            if (t.Is32() && !skipClear && native.indices == nullptr) {
                // The row's hidden run (drawing to come covers it) is not copied.
                uint32_t* out = t.Row32(span.destY + i) + span.destX;
                const uint32_t* in = native.native + row;
                int64_t from = span.width, to = span.width, left = 0, right = 0;
                // With destX 0, width 100 and a hidden run from 30 to 60, columns 0 to 29 and 60
                // to 99 are copied. Without a run, from and to both equal width, so the first copy
                // takes the whole row and the second copies nothing.
                if (HiddenRowRun(int64_t(span.destY) + i, left, right)) {
                    from = std::clamp<int64_t>(left - span.destX, 0, span.width);
                    to = std::clamp<int64_t>(right - span.destX, from, span.width);
                }
                PrefetchPartAhead(t, span, native, span.destY + i, 0, span.width, row);
                std::memcpy(out, in, size_t(from) * 4);
                std::memcpy(out + to, in + to, size_t(span.width - to) * 4);
                continue;
            }
            if (t.Is32()) {
                uint32_t* out = t.Row32(span.destY + i) + span.destX;
                for (int j = 0; j < span.width; ++j) {
                    const uint32_t s = native.At(row + j);
                    if (!skipClear || (s >> 24) != 0)
                        out[j] = s;
                }
            } else if (!skipClear && native.indices == nullptr) {
                // The colour sits in the low half of each native word.
                BlendKernels::NarrowRow16(t.Row16(span.destY + i) + span.destX, native.native + row, span.width);
            } else {
                uint16_t* out = t.Row16(span.destY + i) + span.destX;
                for (int j = 0; j < span.width; ++j) {
                    const uint32_t s = native.At(row + j);
                    if (!skipClear || (s >> 24) != 0)
                        out[j] = uint16_t(s);
                }
            }
        }
        return;
    }

    // A colour onto byte channels: the factors by byte.
    BlendKernels::Tint tint{uint32_t(c.mAlpha), {}};
    bool tinted = !white && t.Is32();
    for (int k = 0; k < 3 && tinted; ++k) {
        tinted = t.shift[k] % 8 == 0 && t.shift[k] < 24 && t.mask[k] == (0xFFu << t.shift[k]);
        if (tinted)
            tint.byte[t.shift[k] / 8] = ColorParts(c).p[k];
    }
    tinted = tinted && (t.mask[0] | t.mask[1] | t.mask[2]) == 0x00FFFFFF;
    if ((white || tinted) && t.Is32()) {
        const MemoryImage::ClearSpans* clear = src->GetClearSpans();
        // Without clear spans, this path draws nothing.
        if (clear == nullptr)
            return;
        // A row at a time through one kernel, which leaves clear pixels alone: the image's
        // long clear stretches are stepped over. A palettised row is spelt out first.
        thread_local std::vector<uint32_t> spelt;
        // The thread-local buffer only grows, to the span's width.
        if (native.indices != nullptr && spelt.size() < size_t(span.width))
            spelt.resize(size_t(span.width));
        WalkUnclearParts(span, src->mWidth, *clear, [&](int dy, int first, int count, int64_t index) {
            uint32_t* out = t.Row32(dy) + span.destX + first;
            const uint32_t* in = native.native + index;
            if (native.indices != nullptr) {
                BlendKernels::SpellOutRow(spelt.data(), native.native, native.indices + index, count);
                in = spelt.data();
            }
            PrefetchPartAhead(t, span, native, dy, first, count, index);
            if (white)
                BlendKernels::NativeOverKeepClearRow32(out, in, count);
            else
                BlendKernels::NativeTintRow32(out, in, count, tint);
        });
        return;
    }
    // Every remaining case is blended run by run from the alpha-run bytes.
    const uint8_t* runs = src->GetAlphaRunData();
    if (runs == nullptr)
        return;
    const RunBlend blend(t, c);
    WalkRuns(span, src->mWidth, runs, [&](int dy, int first, int length, int64_t index) {
        // Each run is taken as sharing its first pixel's alpha: 0 skips the run, and 255 applies
        // the opaque rule to every pixel in it.
        const uint32_t a = native.At(index) >> 24;
        if (a == 0)
            return;
        // White from an unpalettised source sends whole runs through the kernel for the layout;
        // any other 16-bit layout falls through to the per-pixel loop.
        if (blend.white && native.indices == nullptr) {
            const uint32_t* in = native.native + index;
            const int dx = span.destX + first;
            if (a == 255 && t.Is32()) {
                std::memcpy(t.Row32(dy) + dx, in, size_t(length) * 4);
                return;
            }
            if (a == 255 && t.Is16()) {
                BlendKernels::NarrowRow16(t.Row16(dy) + dx, in, length);
                return;
            }
            if (t.Is32()) {
                BlendKernels::NativeOverRow32(t.Row32(dy) + dx, in, length);
                return;
            }
            if (t.layout16 == Layout16::Rgb565) {
                BlendKernels::NativeOverRow565(t.Row16(dy) + dx, in, length);
                return;
            }
            if (t.layout16 == Layout16::Rgb555) {
                BlendKernels::NativeOverRow555(t.Row16(dy) + dx, in, length);
                return;
            }
        }
        for (int j = 0; j < length; ++j) {
            const int dx = span.destX + first + j;
            const uint32_t s = native.At(index + j);
            const uint32_t d = t.Get(dx, dy);
            t.Put(dx, dy, a == 255 ? blend.Opaque(d, s) : blend.Partial(d, s));
        }
    });
}

void DDImage::NormalBlitMirrorToSurface(Image* source, int x, int y, const Rect& srcRect, const Color& color)
{
    // The mirrored blit has only the run-based path: every pixel goes through RunBlend and is
    // placed by DestColumn.
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (mNoLock || src == nullptr)
        return;
    src->mDrawn = true;
    src->CommitBits();
    DrawLocked(*this, true, [&](const SurfaceTarget& t) {
        BlitSpan span;
        NativeSource native;
        if (!ClipBlit(x, y, srcRect, src->mWidth, src->mHeight, t.width, t.height, true, span)
            || !GetNativeSource(src, mDisplay, native))
            return;
        const uint8_t* runs = src->GetAlphaRunData();
        if (runs == nullptr)
            return;
        const RunBlend blend(t, ClampColor(color));
        WalkRuns(span, src->mWidth, runs, [&](int dy, int first, int length, int64_t index) {
            const uint32_t a = native.At(index) >> 24;
            if (a == 0)
                return;
            for (int j = 0; j < length; ++j) {
                const int dx = span.DestColumn(first + j);
                const uint32_t s = native.At(index + j);
                const uint32_t d = t.Get(dx, dy);
                t.Put(dx, dy, a == 255 ? blend.Opaque(d, s) : blend.Partial(d, s));
            }
        });
    });
}

namespace {

// The additive blit of native source values, black runs skipped.
void AdditiveBlit(DDImage& image, Image* source, int x, int y, const Rect& srcRect, const Color& color, bool mirror)
{
    // The alpha channel is not used; a run is skipped when its first word has no colour bits.
    auto* src = dynamic_cast<MemoryImage*>(source);
    if (src == nullptr)
        return;
    src->mDrawn = true;
    src->CommitBits();
    DrawLocked(image, true, [&](const SurfaceTarget& t) {
        DDInterface* display = image.mDisplay;
        BlitSpan span;
        NativeSource native;
        if (!ClipBlit(x, y, srcRect, src->mWidth, src->mHeight, t.width, t.height, mirror, span)
            || !GetNativeSource(src, display, native))
            return;
        const uint8_t* runs = src->GetBlackRunData(display);
        if (runs == nullptr)
            return;
        const Color c = ClampColor(color);
        const bool white = IsOpaqueWhite(c);
        const ColorParts parts(c);
        // Byte channels of a 32-bit surface: whole runs through the row kernel, each
        // channel's factor at its byte (256 adds it unscaled).
        BlendKernels::AddFactors factors{};
        // The row kernels write left to right, so mirrored blits take the per-pixel path.
        bool byteChannels = t.Is32() && !mirror;
        for (int k = 0; k < 3 && byteChannels; ++k) {
            byteChannels = t.shift[k] % 8 == 0 && t.shift[k] < 24 && t.mask[k] == (0xFFu << t.shift[k]) &&
                           t.addTableSize[k] == 511;
            if (byteChannels)
                factors.byte[t.shift[k] / 8] = white ? 256 : parts.p[k];
        }
        byteChannels = byteChannels && (t.mask[0] | t.mask[1] | t.mask[2]) == 0x00FFFFFF;
        if (byteChannels) {
            // Whole rows but for the long clear stretches (clear words are black), through
            // one kernel that leaves the pixels under black words alone. A palettised row
            // is spelt out first.
            if (const MemoryImage::ClearSpans* clear = src->GetClearSpans()) {
                thread_local std::vector<uint32_t> spelt;
                if (native.indices != nullptr && spelt.size() < size_t(span.width))
                    spelt.resize(size_t(span.width));
                WalkUnclearParts(span, src->mWidth, *clear, [&](int dy, int first, int length, int64_t index) {
                    const uint32_t* in = native.native + index;
                    if (native.indices != nullptr) {
                        BlendKernels::SpellOutRow(spelt.data(), native.native, native.indices + index, length);
                        in = spelt.data();
                    }
                    PrefetchPartAhead(t, span, native, dy, first, length, index);
                    // Words black in their low 24 bits leave the destination alone.
                    BlendKernels::AddKeepRow32(t.Row32(dy) + span.destX + first, in, length, factors, 0x00FFFFFF);
                });
                return;
            }
            // Without clear spans, runs still go through AddRow32, but only for an unpalettised
            // source, since AddRow32 reads native words directly.
            byteChannels = native.indices == nullptr;
        }
        WalkRuns(span, src->mWidth, runs, [&](int dy, int first, int length, int64_t index) {
            // A run whose first word has no colour bits is taken as black and skipped.
            if ((native.At(index) & 0x00FFFFFF) == 0)
                return;
            if (byteChannels) {
                // byteChannels holds only when unmirrored, so DestColumn(first) is destX + first.
                BlendKernels::AddRow32(t.Row32(dy) + span.DestColumn(first), native.native + index, length, factors);
                return;
            }
            for (int j = 0; j < length; ++j) {
                const int dx = span.DestColumn(first + j);
                const uint32_t s = native.At(index + j);
                const uint32_t d = t.Get(dx, dy);
                uint32_t out = 0;
                for (int k = 0; k < 3; ++k) {
                    const uint32_t m = t.mask[k];
                    const int sh = t.shift[k];
                    // White adds the two channel fields; a colour first scales the source field by
                    // p[k] / 256, and t.Add maps the sum to the stored value.
                    const uint32_t sum = white ? ((d & m) + (s & m)) >> sh
                                               : ((d & m) >> sh) + (((s & m) >> sh) * parts.p[k]) / 256;
                    out |= t.Add(k, sum) << sh;
                }
                t.Put(dx, dy, out);
            }
        });
    });
}

} // namespace

void DDImage::AdditiveBlitToSurface(Image* source, int x, int y, const Rect& srcRect, const Color& color)
{
    // The unmirrored additive blit.
    AdditiveBlit(*this, source, x, y, srcRect, color, false);
}

void DDImage::AdditiveBlitMirrorToSurface(Image* source, int x, int y, const Rect& srcRect, const Color& color)
{
    // The mirrored additive blit, whose rows are written leftward from the clipped destX.
    AdditiveBlit(*this, source, x, y, srcRect, color, true);
}

// ---------------------------------------------------------------------------------------
// Coverage spans

void DDImage::SurfaceSpanFill(const Span* spans, int count, const Color& color, const uint8_t* coverage,
                              int coverX, int coverY, int coverStride)
{
    // Blends color over each span, one surface row high, with each pixel weighed by its coverage
    // byte; without coverage nothing is drawn.
    if (coverage == nullptr)
        return;
    DrawLocked(*this, false, [&](const SurfaceTarget& t) {
        const Color c = ClampColor(color);
        const uint32_t k = t.PlainColor(c);
        const uint32_t A = uint32_t(c.mAlpha);
        for (int i = 0; i < count; ++i) {
            const Span& span = spans[i];
            // Each span is cut to the surface, and a span that falls off it is skipped.
            const Rect r = Rect(span.mX, span.mY, span.mWidth, 1).Intersection(Rect(0, 0, t.width, t.height));
            if (r.mWidth <= 0 || r.mHeight <= 0)
                continue;
            // Offset so that cover[x] reads coverage column x - coverX of coverage row r.mY -
            // coverY.
            const uint8_t* cover = coverage + (int64_t(r.mY) - coverY) * coverStride - coverX;
            for (int x = r.mX; x < r.mX + r.mWidth; ++x) {
                // The coverage byte scaled by the colour's alpha: cover 255 with A = 255 gives 256
                // * 255 >> 8 = 255, and cover 0 gives 0.
                const uint32_t F = ((uint32_t(cover[x]) + 1) * A) >> 8;
                const uint32_t d = t.Get(x, r.mY);
                uint32_t out = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    const uint32_t m = t.mask[ch];
                    // The destination keeps 256 - F of itself and the colour adds F, channel by
                    // channel.
                    out |= (((d & m) * (256 - F) + (k & m) * F) >> 8) & m;
                }
                t.Put(x, r.mY, out);
            }
        }
    });
}

} // namespace Zorva
