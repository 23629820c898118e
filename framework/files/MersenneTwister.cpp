/*
 * A 31-bit MT19937 generator. Seed fills the 624-word state and marks it as used up. Next
 * regenerates the whole state in place each time every word has been handed out, then tempers one
 * word.
 */
#include "framework/files/MersenneTwister.h"

namespace Zorva {

void MersenneTwister::Seed(uint32_t seed)
{
    if (seed == 0)
        seed = 4357;
    mState[0] = seed;
    for (int i = 1; i < kStateSize; ++i)
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + uint32_t(i);
    // Forces Next to regenerate the state before its first output.
    mIndex = kStateSize;
}

uint32_t MersenneTwister::Next()
{
    constexpr uint32_t kUpper = 0x80000000u, kLower = 0x7FFFFFFFu, kMatrixA = 0x9908B0DFu;
    if (mIndex >= kStateSize) {
        for (int i = 0; i < kStateSize; ++i) {
            uint32_t y = (mState[i] & kUpper) | (mState[(i + 1) % kStateSize] & kLower);
            mState[i] = mState[(i + 397) % kStateSize] ^ (y >> 1) ^ ((y & 1) ? kMatrixA : 0);
        }
        mIndex = 0;
    }
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y & 0x7FFFFFFFu;
}

namespace {
MersenneTwister& ProcessGenerator()
{
    // Made on the first call to SeedRandom or Random, and shared by both.
    static MersenneTwister generator(4357);
    return generator;
}
} // namespace

void SeedRandom(uint32_t seed) { ProcessGenerator().Seed(seed); }
uint32_t Random() { return ProcessGenerator().Next(); }

} // namespace Zorva
