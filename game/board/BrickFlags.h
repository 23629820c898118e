#pragma once

#include <cstdint>

// Brick ids with a meaning of their own; 1 to 10 are the colours.
constexpr int kBrickEmpty = 0;
constexpr int kBrickFirstColor = 1;
constexpr int kBrickLastColor = 10;
constexpr int kBrickWildcard = 18;
constexpr int kBrickKey = 19;

// Bits of a brick's flag word.
constexpr uint32_t kBrickChained = 1;
constexpr uint32_t kBrickDoubleChained = 2;
constexpr uint32_t kBrickBoxed = 4;
constexpr uint32_t kBrickEnergized = 8;

// Kind of a brick id: 1 colour, 2 wildcard, 4 special, 0 anything else.
int GetBrickKind(int id);
