/*
 * Defines opaque black and white, plus index access where unknown indexes share one per-thread
 * spare int.
 */
#include "framework/files/Color.h"

namespace Zorva {

const Color Color::Black(0, 0, 0);
const Color Color::White(255, 255, 255);

int& Color::Component(int index)
{
    static thread_local int spare = 0;
    switch (index) {
    case 0: return mRed;
    case 1: return mGreen;
    case 2: return mBlue;
    case 3: return mAlpha;
    default: return spare;
    }
}

} // namespace Zorva
