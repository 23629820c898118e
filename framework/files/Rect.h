#pragma once

#include <algorithm>
#include <cstdint>

namespace Zorva {

namespace detail {
// Far edges of int rectangles in 64 bits: x + width may lie past the int range.
constexpr int64_t FarEdge(int start, int size) { return int64_t(start) + size; }
constexpr double FarEdge(double start, double size) { return start + size; }

// Shared rule of the two rectangle kinds: rectangles that only touch give a zero-width
// or zero-height result at the touching line; disjoint ones give the empty rectangle.
// A non-empty result lies inside both, so its size fits the coordinate type.
template <typename R>
constexpr R IntersectRects(const R& a, const R& b)
{
    auto x = std::max(a.mX, b.mX);
    auto width = std::min(FarEdge(a.mX, a.mWidth), FarEdge(b.mX, b.mWidth)) - x;
    if (width >= 0) {
        auto y = std::max(a.mY, b.mY);
        auto height = std::min(FarEdge(a.mY, a.mHeight), FarEdge(b.mY, b.mHeight)) - y;
        if (height >= 0)
            return R(x, y, static_cast<decltype(a.mWidth)>(width), static_cast<decltype(a.mHeight)>(height));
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
        return detail::FarEdge(other.mX, other.mWidth) > mX && detail::FarEdge(other.mY, other.mHeight) > mY
            && other.mX < detail::FarEdge(mX, mWidth) && other.mY < detail::FarEdge(mY, mHeight);
    }
    constexpr bool Contains(int x, int y) const
    {
        return x >= mX && x < detail::FarEdge(mX, mWidth) && y >= mY && y < detail::FarEdge(mY, mHeight);
    }
    // Whether other lies wholly inside; an empty other lies inside any rectangle.
    constexpr bool ContainsRect(const Rect& other) const
    {
        return other.mWidth <= 0 || other.mHeight <= 0
            || (other.mX >= mX && other.mY >= mY
                && detail::FarEdge(other.mX, other.mWidth) <= detail::FarEdge(mX, mWidth)
                && detail::FarEdge(other.mY, other.mHeight) <= detail::FarEdge(mY, mHeight));
    }
    // The parts of this rectangle outside hole, at most four, into pieces: the bands above
    // and below the hole across the whole width, then the parts left and right of it.
    // Returns how many; this rectangle itself when they do not overlap.
    constexpr int CutAround(const Rect& hole, Rect pieces[4]) const
    {
        const Rect inside = Intersection(hole);
        if (inside.mWidth <= 0 || inside.mHeight <= 0) {
            pieces[0] = *this;
            return mWidth > 0 && mHeight > 0 ? 1 : 0;
        }
        int count = 0;
        auto add = [&](int x, int y, int64_t width, int64_t height) {
            if (width > 0 && height > 0)
                pieces[count++] = Rect(x, y, int(width), int(height));
        };
        const int64_t right = detail::FarEdge(mX, mWidth), bottom = detail::FarEdge(mY, mHeight);
        const int64_t insideRight = detail::FarEdge(inside.mX, inside.mWidth);
        const int64_t insideBottom = detail::FarEdge(inside.mY, inside.mHeight);
        add(mX, mY, mWidth, int64_t(inside.mY) - mY);
        add(mX, int(insideBottom), mWidth, bottom - insideBottom);
        add(mX, inside.mY, int64_t(inside.mX) - mX, inside.mHeight);
        add(int(insideRight), inside.mY, right - insideRight, inside.mHeight);
        return count;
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
