#pragma once

#include <algorithm>

namespace Zorva {

namespace detail {
// Shared rule of the two rectangle kinds: rectangles that only touch give a zero-width
// or zero-height result at the touching line; disjoint ones give the empty rectangle.
template <typename R>
constexpr R IntersectRects(const R& a, const R& b)
{
    auto x = std::max(a.mX, b.mX);
    auto width = std::min(a.mX + a.mWidth, b.mX + b.mWidth) - x;
    if (width >= 0) {
        auto y = std::max(a.mY, b.mY);
        auto height = std::min(a.mY + a.mHeight, b.mY + b.mHeight) - y;
        if (height >= 0)
            return R(x, y, width, height);
    }
    return R();
}
} // namespace detail

class Rect {
public:
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    constexpr Rect() = default;
    constexpr Rect(int x, int y, int width, int height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    constexpr Rect Intersection(const Rect& other) const { return detail::IntersectRects(*this, other); }
    constexpr bool Intersects(const Rect& other) const
    {
        return other.mX + other.mWidth > mX && other.mY + other.mHeight > mY
            && other.mX < mX + mWidth && other.mY < mY + mHeight;
    }
    constexpr bool Contains(int x, int y) const
    {
        return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
    }
    constexpr bool operator==(const Rect&) const = default;
};

class DoubleRect {
public:
    double mX = 0;
    double mY = 0;
    double mWidth = 0;
    double mHeight = 0;

    constexpr DoubleRect() = default;
    constexpr DoubleRect(double x, double y, double width, double height)
        : mX(x), mY(y), mWidth(width), mHeight(height) {}
    constexpr explicit DoubleRect(const Rect& r) : mX(r.mX), mY(r.mY), mWidth(r.mWidth), mHeight(r.mHeight) {}

    constexpr DoubleRect Intersection(const DoubleRect& other) const { return detail::IntersectRects(*this, other); }
    constexpr bool operator==(const DoubleRect&) const = default;
};

} // namespace Zorva
