/*
 * Reduces a fraction by the divisor that Euclid's remainder loop finds: 1920 / 1080 reduces by 120
 * to 16 / 9.
 */
#include "framework/files/Ratio.h"

namespace Zorva {

void Ratio::Set(int numerator, int denominator)
{
    int a = numerator;
    int b = denominator;
    while (b != 0) {
        int r = a % b;
        a = b;
        b = r;
    }
    if (a == 0) {
        mNumerator = 0;
        mDenominator = 1;
        return;
    }
    mNumerator = numerator / a;
    mDenominator = denominator / a;
}

} // namespace Zorva
