#pragma once

#include <cstdint>

namespace Zorva {

// MT19937 with its output cut to 31 bits (bit 31 cleared).
class MersenneTwister {
public:
    static constexpr int kStateSize = 624;

    MersenneTwister() { Seed(4357); }
    explicit MersenneTwister(uint32_t seed) { Seed(seed); }

    // A seed of 0 is replaced by 4357.
    void Seed(uint32_t seed);
    uint32_t Next();

private:
    uint32_t mState[kStateSize];
    uint32_t mIndex = kStateSize;
};

// The process-wide generator, seeded with 4357 before main.
void SeedRandom(uint32_t seed);
uint32_t Random();

} // namespace Zorva
