#include "game/effects/RandomFunctions.h"

#include <bit>

namespace {

uint32_t gRandomState = 0;

uint32_t NextState()
{
    gRandomState = gRandomState * 214013u + 2531011u;
    return gRandomState;
}

uint32_t Hashed(uint32_t s) { return s ^ (s >> 15); }

// The float nearest 1/65535, so that 65535 * k rounds to 1 and the top of the
// range is reachable.
const double kUnitStep = std::bit_cast<float>(uint32_t(0x37800080));

} // namespace

void SetRandomState(uint32_t seed) { gRandomState = seed; }

uint32_t GetRandomState() { return gRandomState; }

int RandomInt(int a, int b)
{
    uint32_t h = Hashed(NextState());
    uint32_t range = uint32_t(b) - uint32_t(a) + 1u;
    // The full int range wraps to 0: every h is then a valid offset.
    uint32_t offset = range == 0 ? h : h % range;
    return int(uint32_t(a) + offset);
}

int RandomBelow(int n)
{
    if (n == 0 || n == 1)
        return 0;
    return int(Hashed(NextState()) % uint32_t(n));
}

int RandomSign() { return (Hashed(NextState()) & 1u) ? 1 : -1; }

float RandomFloat(float a, float b)
{
    double high = double(NextState() >> 16);
    return float(double(a) + (double(b) - double(a)) * high * kUnitStep);
}

float RandomFloatUpTo(float x)
{
    double high = double(NextState() >> 16);
    return float(high * double(x) * kUnitStep);
}
