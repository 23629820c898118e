#pragma once

#include <cstdint>

// The game's own pseudo-random generator: one global 32-bit state, 0 until seeded.
// Its sequence is reproducible from the seed, so the order in which code draws
// numbers is part of that code's behaviour. Main thread only; no lock.
// (The framework's Zorva::Random is a separate generator.)

void SetRandomState(uint32_t seed);
uint32_t GetRandomState();

// Every function below first advances the state (s = s * 214013 + 2531011)
// and derives its result from the new state.

// a + (h mod (b - a + 1)) with h = s ^ (s >> 15); callers pass b >= a.
int RandomInt(int a, int b);
// h mod n; n of 0 or 1 gives 0 without advancing the state.
int RandomBelow(int n);
// +1 or -1 from bit 0 of h.
int RandomSign();
// From a to b, both ends included, in 65536 steps.
float RandomFloat(float a, float b);
// From 0 to x, both ends included.
float RandomFloatUpTo(float x);
