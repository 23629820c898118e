#pragma once

namespace Zorva {

// A reduced fraction, used for the display's aspect ratios.
class Ratio {
public:
    int mNumerator = 1;
    int mDenominator = 1;

    Ratio() = default;
    Ratio(int numerator, int denominator) { Set(numerator, denominator); }

    // Stores numerator / gcd and denominator / gcd. Both 0 stores 0 / 1, so no caller divides by zero.
    void Set(int numerator, int denominator);

    bool operator==(const Ratio&) const = default;
    bool operator<(const Ratio& other) const
    {
        return (long long)mNumerator * other.mDenominator < (long long)other.mNumerator * mDenominator;
    }
};

} // namespace Zorva
