#pragma once

#include <cstdint>

namespace Zorva {

// Registry value types, numbered as the values are stored.
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

} // namespace Zorva
