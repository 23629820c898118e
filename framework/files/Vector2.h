/*
 * A plain 2-D float vector with componentwise addition, subtraction and negation, scaling by a
 * float, and compound forms that change it in place.
 */
#pragma once

namespace Zorva {

// A 2-D float vector for positions and motion.
class Vector2 {
public:
    float x = 0;
    float y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float ax, float ay) : x(ax), y(ay) {}

    constexpr Vector2 operator+(const Vector2& o) const { return Vector2(x + o.x, y + o.y); }
    constexpr Vector2 operator-(const Vector2& o) const { return Vector2(x - o.x, y - o.y); }
    constexpr Vector2 operator-() const { return Vector2(-x, -y); }
    constexpr Vector2 operator*(float f) const { return Vector2(x * f, y * f); }
    // Division by zero follows float rules and gives infinities or NaN.
    constexpr Vector2 operator/(float f) const { return Vector2(x / f, y / f); }
    constexpr Vector2& operator+=(const Vector2& o) { x += o.x; y += o.y; return *this; }
    constexpr Vector2& operator-=(const Vector2& o) { x -= o.x; y -= o.y; return *this; }
    constexpr Vector2& operator*=(float f) { x *= f; y *= f; return *this; }
    // Comparison is exact and componentwise, with no tolerance.
    constexpr bool operator==(const Vector2&) const = default;
};

} // namespace Zorva
