#pragma once

// Pixel access and colour arithmetic of the locked-surface routines of DDImage. All
// channel formulas are unsigned 32-bit: differences wrap and the final masks remove the
// borrows.

#include "framework/files/Color.h"
#include "framework/graphics/DDInterface.h"
#include "platform/display/Surface.h"

#include <algorithm>
#include <cstdint>

namespace Zorva {

// 16-bit layouts by the surface's green mask.
enum class Layout16 : uint8_t { Rgb565, Rgb555, Generic };

// The packed form of 5-6-5 and 5-5-5 pixels: red and blue stay in the low half, green moves
// to the high half, with guard bits between the fields, so one multiply scales all three.
constexpr uint32_t kPacked565 = 0x07E0F81F;
constexpr uint32_t kPacked555 = 0x03E07C1F;

inline uint32_t Spread(uint32_t value, uint32_t packed)
{
    value &= 0xFFFF;
    return (value | (value << 16)) & packed;
}

inline uint32_t Fold(uint32_t word)
{
    return (word | (word >> 16)) & 0xFFFF;
}

// A 24-bit RGB value (red in bits 16..23) in the packed 5-6-5 or 5-5-5 form.
inline uint32_t PackRGB(uint32_t s, Layout16 layout)
{
    if (layout == Layout16::Rgb565)
        return ((s & 0xFC00) << 11) | ((s >> 3) & 0x1F) | ((s >> 8) & 0xF800);
    return ((s >> 3) & 0x1F) | ((s >> 9) & 0x7C00) | ((s & 0xF800) << 10);
}

inline bool IsOpaqueWhite(const Color& c)
{
    return c.mRed == 255 && c.mGreen == 255 && c.mBlue == 255 && c.mAlpha == 255;
}

// A locked surface with the display's channel tables.
struct SurfaceTarget {
    uint8_t* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    uint32_t mask[3] = {}; // red, green, blue
    int shift[3] = {};
    int channelBits[3] = {};
    const int32_t* addTable[3] = {};
    int32_t addTableSize[3] = {};
    Layout16 layout16 = Layout16::Generic;
    uint32_t packed = 0; // kPacked565 or kPacked555 for those layouts
    bool colorOrderRGB = false;

    SurfaceTarget(const Platform::SurfaceLock& lock, const DDInterface& display)
        : bits(lock.pixels), pitch(lock.pitch), width(lock.width), height(lock.height),
          bitsPerPixel(lock.bitsPerPixel), mask{lock.redMask, lock.greenMask, lock.blueMask},
          shift{display.mRedShift, display.mGreenShift, display.mBlueShift},
          channelBits{display.mRedBits, display.mGreenBits, display.mBlueBits},
          addTable{display.mRedAddTable.data(), display.mGreenAddTable.data(), display.mBlueAddTable.data()},
          addTableSize{int32_t(display.mRedAddTable.size()), int32_t(display.mGreenAddTable.size()),
                       int32_t(display.mBlueAddTable.size())},
          colorOrderRGB(display.mColorOrderRGB)
    {
        if (lock.greenMask == 0x07E0) {
            layout16 = Layout16::Rgb565;
            packed = kPacked565;
        } else if (lock.greenMask == 0x03E0) {
            layout16 = Layout16::Rgb555;
            packed = kPacked555;
        }
    }

    bool Is16() const { return bitsPerPixel == 16; }
    bool Is32() const { return bitsPerPixel == 32; }
    bool IsPacked16() const { return Is16() && layout16 != Layout16::Generic; }

    uint16_t* Row16(int y) const { return reinterpret_cast<uint16_t*>(bits + int64_t(y) * pitch); }
    uint32_t* Row32(int y) const { return reinterpret_cast<uint32_t*>(bits + int64_t(y) * pitch); }
    uint32_t Get(int x, int y) const { return Is16() ? Row16(y)[x] : Row32(y)[x]; }
    void Put(int x, int y, uint32_t value) const
    {
        if (Is16())
            Row16(y)[x] = uint16_t(value);
        else
            Row32(y)[x] = value;
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // The saturated sum of native channel values (index up to twice the channel's maximum).
    uint32_t Add(int c, uint32_t index) const
    {
        const int32_t top = addTableSize[c] - 1;
        if (top < 0)
            return 0;
        return uint32_t(addTable[c][std::min<uint32_t>(index, uint32_t(top))]);
    }
    // Channel c of an 8-bit value v in the "plain" conversion: (v * m) >> 8 & m.
    uint32_t Plain(int c, uint32_t v) const { return ((v * mask[c]) >> 8) & mask[c]; }
    uint32_t PlainColor(const Color& k) const
    {
        return Plain(0, uint32_t(k.mRed)) | Plain(1, uint32_t(k.mGreen)) | Plain(2, uint32_t(k.mBlue));
    }
};

} // namespace Zorva
