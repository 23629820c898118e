/*
 * Stores the screen's pixel format and derives each channel's bit width and position from its
 * mask.
 */
#include "framework/graphics/NativeDisplay.h"

#include <bit>

namespace Zorva {

void NativeDisplay::SetPixelFormat(int32_t rgbBits, uint32_t redMask, uint32_t greenMask, uint32_t blueMask)
{
    // countr_zero gives 32 for an empty mask, so an empty mask gets shift 0. Mask 0xF800 gives
    // shift 11 and, by popcount, 5 bits.
    auto shiftOf = [](uint32_t mask) { return mask ? int32_t(std::countr_zero(mask)) : 0; };
    mRGBBits = rgbBits;
    mRedMask = redMask;
    mGreenMask = greenMask;
    mBlueMask = blueMask;
    mRedBits = std::popcount(redMask);
    mGreenBits = std::popcount(greenMask);
    mBlueBits = std::popcount(blueMask);
    mRedShift = shiftOf(redMask);
    mGreenShift = shiftOf(greenMask);
    mBlueShift = shiftOf(blueMask);
}

} // namespace Zorva
