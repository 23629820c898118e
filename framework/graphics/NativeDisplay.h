#pragma once

#include <cstdint>

namespace Zorva {

// The screen's pixel format, as the blitters and the native colour data of images see it.
// All zero until the display fills it.
class NativeDisplay {
public:
    int32_t mRGBBits = 0; // bits per pixel: 16 or 32 once set
    uint32_t mRedMask = 0;
    uint32_t mGreenMask = 0;
    uint32_t mBlueMask = 0;
    int32_t mRedBits = 0; // width of each channel in bits
    int32_t mGreenBits = 0;
    int32_t mBlueBits = 0;
    int32_t mRedShift = 0; // position of the lowest set bit of each mask
    int32_t mGreenShift = 0;
    int32_t mBlueShift = 0;

    NativeDisplay() = default;
    virtual ~NativeDisplay() = default;

    // Fills the format from the bits per pixel and the three channel masks.
    void SetPixelFormat(int32_t rgbBits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
};

} // namespace Zorva
