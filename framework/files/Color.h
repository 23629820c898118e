#pragma once

#include <cstdint>

namespace Zorva {

// A colour as four components from 0 to 255. Packed form is 0xAARRGGBB.
class Color {
public:
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    constexpr Color() = default;
    constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue) {}
    constexpr Color(int red, int green, int blue, int alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}

    // Unpacks 0xAARRGGBB. An alpha of 0 means opaque unless keepAlpha is set,
    // so plain 0xRRGGBB values are opaque colours.
    static constexpr Color FromARGB(uint32_t argb, bool keepAlpha = false)
    {
        Color c(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF), int(argb >> 24));
        if (c.mAlpha == 0 && !keepAlpha)
            c.mAlpha = 255;
        return c;
    }

    // Red, green and blue of another colour, fully opaque.
    constexpr void CopyRGB(const Color& other)
    {
        mRed = other.mRed;
        mGreen = other.mGreen;
        mBlue = other.mBlue;
        mAlpha = 255;
    }

    constexpr uint32_t ToInt() const
    {
        return (uint32_t(mAlpha) << 24) | (uint32_t(mRed) << 16) | (uint32_t(mGreen) << 8) | uint32_t(mBlue);
    }

    // Component 0 red, 1 green, 2 blue, 3 alpha; any other index gives a shared spare.
    int& Component(int index);

    int GetRed() const { return mRed; }
    int GetGreen() const { return mGreen; }
    int GetBlue() const { return mBlue; }
    int GetAlpha() const { return mAlpha; }

    constexpr bool operator==(const Color&) const = default;

    static const Color Black;
    static const Color White;
};

} // namespace Zorva
