#pragma once

#include <cmath>
#include <limits>

namespace Zorva {

// Conversion toward zero, as a cast does, but saturating at the ends of int instead of
// overflowing; NaN gives 0.
inline int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    if (value >= 2147483647.0)
        return std::numeric_limits<int>::max();
    return int(value);
}

} // namespace Zorva
