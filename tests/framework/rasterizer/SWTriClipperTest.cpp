#include <gtest/gtest.h>

#include <cstring>

#include "framework/rasterizer/SWTriClipper.h"

using namespace Zorva;

namespace {

struct Clipped {
    int n;
    const SWTri_Vertex* out[SWTri_ClipListSize];
};

Clipped Clip(const SWTri_Vertex* a, const SWTri_Vertex* b, const SWTri_Vertex* c, float l, float r, float t,
    float bot)
{
    Clipped result{};
    const SWTri_Vertex* tri[3] = {a, b, c};
    result.n = SWTri_ClipTriangle(tri, result.out, l, r, t, bot);
    return result;
}

} // namespace

TEST(SWTriClipper, InsideTrianglesComeBackUnchanged)
{
    SWTri_Vertex a{1, 1}, b{8, 2}, c{3, 9};
    Clipped r = Clip(&a, &b, &c, 0, 9, 0, 9);
    ASSERT_EQ(r.n, 3);
    EXPECT_EQ(r.out[0], &a);
    EXPECT_EQ(r.out[1], &b);
    EXPECT_EQ(r.out[2], &c);
    EXPECT_EQ(r.out[3], nullptr);
    EXPECT_EQ(SWTri_ClipPool.used, 0);
    // An edge lying on the left bound is inside.
    SWTri_Vertex d{0, 1}, e{0, 8}, f{5, 4};
    r = Clip(&d, &e, &f, 0, 9, 0, 9);
    ASSERT_EQ(r.n, 3);
    EXPECT_EQ(r.out[0], &d);
}

TEST(SWTriClipper, CornerCutsGiveFiveAndSevenVertices)
{
    // Cut by the left and top sides near their corner.
    SWTri_Vertex a{-4, 6}, b{6, -4}, c{8, 8};
    Clipped r = Clip(&a, &b, &c, 0, 9, 0, 9);
    EXPECT_EQ(r.n, 5);
    for (int i = 0; i < r.n; ++i) {
        EXPECT_GE(r.out[i]->x, 0.0f);
        EXPECT_GE(r.out[i]->y, 0.0f);
    }
    // A large triangle around a small square cut by all four sides.
    SWTri_Vertex d{-2, -1}, e{12, 3}, f{3, 13};
    r = Clip(&d, &e, &f, 0, 9, 0, 9);
    EXPECT_EQ(r.n, 7);
}

TEST(SWTriClipper, WhollyOutsideIsEmpty)
{
    SWTri_Vertex a{-9, 1}, b{-2, 1}, c{-5, 8};
    Clipped r = Clip(&a, &b, &c, 0, 9, 0, 9);
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(SWTri_ClipPool.used, 0); // stopped after the first pass
    // Touching a bound with one vertex leaves three copies of that point, never 1 or 2.
    SWTri_Vertex d{-5, 1}, e{0, 4}, f{-5, 8};
    r = Clip(&d, &e, &f, 0, 9, 0, 9);
    EXPECT_TRUE(r.n == 0 || r.n >= 3);
}

TEST(SWTriClipper, SharedEdgesGetBitIdenticalCrossings)
{
    // Two triangles share the edge p-q, which crosses the right bound; they list it in
    // opposite directions, and both must get the crossing made from q (outside) to p.
    SWTri_Vertex p{2.3f, 1.7f, 0.1f, 0.2f, 0x10203040}, q{13.9f, 7.1f, 0.9f, 0.7f, 0xF0E0D0C0};
    SWTri_Vertex r1{1.1f, 8.2f}, r2{8.8f, 0.3f};
    SWTri_Vertex expected;
    SWTri_IntersectX(q, p, expected, 9);
    auto contains = [&](const Clipped& c) {
        for (int i = 0; i < c.n; ++i)
            if (std::memcmp(c.out[i], &expected, sizeof(expected)) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(contains(Clip(&p, &q, &r1, 0, 9, 0, 9)));
    EXPECT_TRUE(contains(Clip(&q, &p, &r2, 0, 9, 0, 9)));
    EXPECT_TRUE(contains(Clip(&r2, &p, &q, 0, 9, 0, 9)));
}

TEST(SWTriClipper, IntersectionInterpolatesAndTruncatesColours)
{
    SWTri_Vertex a{0, 0, 0, 0, 0x00FF00FF}, b{10, 20, 1, 2, 0xFF00FF00}, r;
    SWTri_IntersectX(a, b, r, 5);
    EXPECT_EQ(r.x, 5.0f);
    EXPECT_EQ(r.y, 10.0f);
    EXPECT_EQ(r.u, 0.5f);
    EXPECT_EQ(r.v, 1.0f);
    EXPECT_EQ(r.colour, 0x7F7F7F7Fu); // 0 -> 255 and 255 -> 0 both give 127 at t = 0.5
    SWTri_IntersectY(b, a, r, 15);
    EXPECT_EQ(r.x, 7.5f);
    EXPECT_EQ(r.colour, 0xBF3FBF3Fu);
}

TEST(SWTriClipper, NotANumberCountsAsInside)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SWTri_Vertex a{nan, 1}, b{5, 1}, c{5, 5};
    const SWTri_Vertex* in[4] = {&a, &b, &c, nullptr};
    const SWTri_Vertex* out[SWTri_ClipListSize];
    EXPECT_EQ(SWTri_ClipLeft(out, in, 0), 3);
    EXPECT_EQ(SWTri_ClipRight(out, in, 9), 3);
}
