#pragma once

#include <cstdint>

// Cell types: a slot outside the playing area, or a cell of it.
constexpr int kCellTypeNone = 0;
constexpr int kCellTypeCell = 1;

// Bits of a cell's flag word.
constexpr uint32_t kCellKeyWay = 1;
constexpr uint32_t kCellKeyStart = 2;
constexpr uint32_t kCellKeyhole = 4;
constexpr uint32_t kCellBreakable = 8;
constexpr uint32_t kCellGroupMark = 16;
