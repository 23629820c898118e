/*
 * A 3-D float vector with only construction and exact componentwise equality.
 */
#pragma once

namespace Zorva {

class Vector3 {
public:
    float x = 0;
    float y = 0;
    float z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
    constexpr bool operator==(const Vector3&) const = default;
};

} // namespace Zorva
