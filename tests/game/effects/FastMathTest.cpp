/*
 * Pins the exact float outputs of the approximate maths helpers: sine and cosine with their phase
 * wrapping, blends, square roots, ceiling, angles, 1D noise, a few vector helpers, and
 * byte-to-float colour conversion. Named cases are run in one loop so that a failure names its
 * case. Results are compared bit for bit, except in the huge-phase check, which allows 0.01.
 */
#include "game/effects/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <climits>
#include <cmath>
#include <functional>

#include "game/effects/ColorF.h"

namespace {

struct FloatCase {
    const char* name;
    std::function<float()> compute;
    float expected;
};

// Exact results: motions are tuned to these approximations, so a change in the
// last bit is a change in behaviour.
TEST(FastMath, FloatResults)
{
    // FastSin wraps by whole float turns of 6.2831855: 7 loses one turn, and 100 loses sixteen
    // (100 − 16 × 6.2831855 ≈ −0.53). π itself is left unwrapped, which gives −2.5e-7 rather than
    // 0. QuadraticBlend weights its three values by (1 − t)², 2t(1 − t) and t², so at 0.5 it gives
    // 0 × 0.25 + 10 × 0.5 + 4 × 0.25 = 6. Atan2F takes y first, so (1, −1) gives 3π/4. CeilF
    // returns 3e9 unchanged even though it is beyond int range.
    const FloatCase cases[] = {
        {"FastSin(0)", [] { return FastSin(0); }, 0.0f},
        {"FastSin(pi/2)", [] { return FastSin(1.5707964f); }, 0.99999994f},
        {"FastSin(-pi/2)", [] { return FastSin(-1.5707964f); }, -0.99999994f},
        {"FastSin(0.5)", [] { return FastSin(0.5f); }, 0.535298586f},
        {"FastSin(-0.5)", [] { return FastSin(-0.5f); }, -0.535298586f},
        {"FastSin(pi) is not wrapped", [] { return FastSin(3.1415927f); }, -2.53046096e-07f},
        {"FastSin(7) wraps once", [] { return FastSin(7); }, 0.704431891f},
        {"FastSin(-7) wraps once", [] { return FastSin(-7); }, -0.704431891f},
        {"FastSin(100) wraps 16 times", [] { return FastSin(100); }, -0.561794102f},
        {"FastSinPrecise(pi/2)", [] { return FastSinPrecise(1.5707964f); }, 0.99999988f},
        {"FastSinPrecise(0.5)", [] { return FastSinPrecise(0.5f); }, 0.479328901f},
        {"FastSinPrecise(2)", [] { return FastSinPrecise(2); }, 0.909795761f},
        {"FastCos(0)", [] { return FastCos(0); }, 0.99999994f},
        {"FastCos(1)", [] { return FastCos(1); }, 0.594714999f},
        {"FastCosPrecise(1)", [] { return FastCosPrecise(1); }, 0.540483475f},
        {"CosineBlend at 0", [] { return CosineBlend(10, 20, 0); }, 10.0f},
        {"CosineBlend at 1", [] { return CosineBlend(10, 20, 1); }, 20.0f},
        {"CosineBlend at 0.5", [] { return CosineBlend(10, 20, 0.5f); }, 15.0f},
        {"CosineBlend at 0.25", [] { return CosineBlend(0, 1, 0.25f); }, 0.12500006f},
        {"QuadraticBlend at 0.5", [] { return QuadraticBlend(0, 10, 4, 0.5f); }, 6.0f},
        {"QuadraticBlend at 0.3", [] { return QuadraticBlend(1, 2, 3, 0.3f); }, 1.60000002f},
        {"FastAbs(-2.5)", [] { return FastAbs(-2.5f); }, 2.5f},
        {"FastInvSqrt(1)", [] { return FastInvSqrt(1); }, 0.99839735f},
        {"FastInvSqrt(4)", [] { return FastInvSqrt(4); }, 0.499198675f},
        {"FastInvSqrt(100)", [] { return FastInvSqrt(100); }, 0.09985587f},
        {"FastSqrt(2)", [] { return FastSqrt(2); }, 1.41386008f},
        {"FastSqrt(100)", [] { return FastSqrt(100); }, 9.98448849f},
        {"CeilF(-1.5)", [] { return CeilF(-1.5f); }, -1.0f},
        {"CeilF(2)", [] { return CeilF(2); }, 2.0f},
        {"CeilF(2.25)", [] { return CeilF(2.25f); }, 3.0f},
        {"CeilF(-0.5)", [] { return CeilF(-0.5f); }, 0.0f},
        {"CeilF(3e9)", [] { return CeilF(3e9f); }, 3e9f},
        {"Atan2F(1, -1)", [] { return Atan2F(1, -1); }, 2.3561945f},
        {"Noise1D at 0", [] { return Noise1D(0, 0); }, 0.0f},
        {"Noise1D at 3", [] { return Noise1D(3, 5); }, 0.0f},
        {"Noise1D at -2", [] { return Noise1D(-2, 9); }, 0.0f},
        {"Noise1D cell 0", [] { return Noise1D(0.5f, 0); }, -0.286022425f},
        {"Noise1D cell 0, seed 7", [] { return Noise1D(0.25f, 7); }, -0.122525446f},
        {"Noise1D cell 2", [] { return Noise1D(2.5f, 1); }, 0.214531794f},
        {"Noise1D cell -1", [] { return Noise1D(-0.5f, 0); }, 0.305410892f},
        {"Noise1D cell -2", [] { return Noise1D(-1.75f, 3); }, 0.544800103f},
    };
    for (const FloatCase& c : cases)
        EXPECT_EQ(c.compute(), c.expected) << c.name;
}

TEST(FastMath, IntSqrt)
{
    const struct {
        int n;
        int expected;
    } cases[] = {{INT_MIN, 0}, {-5, 0}, {0, 0}, {1, 1}, {3, 1}, {4, 2}, {99, 9}, {100, 10},
                 {46340 * 46340, 46340}, {46340 * 46340 - 1, 46339}, {INT_MAX, 46340}};
    // IntSqrt is the floor of the square root, and any negative input gives 0. 46340² = 2147395600
    // is the largest square that fits in an int, so INT_MAX gives 46340 and one less than that
    // square gives 46339.
    for (const auto& c : cases)
        EXPECT_EQ(IntSqrt(c.n), c.expected) << c.n;
}

TEST(FastMath, SinWrapsOneTurnAtATime)
{
    // Wrapping gives the same bits as subtracting the float turn by hand, once for 7 and three
    // times for 20.
    EXPECT_EQ(FastSin(7), FastSin(7 - 6.2831855f));
    EXPECT_EQ(FastSin(-7), FastSin(-7 + 6.2831855f));
    EXPECT_EQ(FastSin(20), FastSin(20 - 6.2831855f - 6.2831855f - 6.2831855f));
}

TEST(FastMath, SinOfHugeOrInfinitePhasesReturns)
{
    // A float wrap one turn at a time would never end for these. Phases wrap by the same
    // float turn the step-wise wrap uses.
    EXPECT_TRUE(std::isnan(FastSin(std::numeric_limits<float>::infinity())));
    EXPECT_TRUE(std::isnan(FastCos(-std::numeric_limits<float>::infinity())));
    for (float phase : {1.4e8f, -3.0e20f, 65537.0f}) {
        float s = FastSinPrecise(phase);
        EXPECT_LE(std::fabs(s), 1.01f) << phase;
        EXPECT_NEAR(s, float(std::sin(std::fmod(double(phase), double(6.2831855f)))), 0.01) << phase;
    }
}

TEST(FastMath, NoiseIsZeroAtEveryWholeNumber)
{
    // Every seed gives exactly 0 at each integer from −50 to 50.
    for (int x = -50; x <= 50; ++x)
        for (uint32_t seed : {0u, 1u, 12345u})
            EXPECT_EQ(Noise1D(float(x), seed), 0.0f) << x << " seed " << seed;
}

TEST(FastMath, VectorOperations)
{
    Zorva::Vector2 v(3, 4);
    // Vector2Rotate and Vector2Perpendicular change their argument in place and return it. (3, −2)
    // becomes (2, 3), which is (x, y) → (−y, x).
    EXPECT_EQ(&Vector2Rotate(v, 0.5f), &v);
    EXPECT_EQ(v, Zorva::Vector2(0.715045512f, 4.94860697f));

    Zorva::Vector2 p(3, -2);
    EXPECT_EQ(&Vector2Perpendicular(p), &p);
    EXPECT_EQ(p, Zorva::Vector2(2, 3));

    // With one vector, the angle is its direction from the x axis. With two, it is the angle
    // between them found through approximate normalisation: perpendicular vectors give π/2
    // exactly, but opposite ones give 3.0615 rather than π.
    EXPECT_EQ(Vector2Angle(Zorva::Vector2(-1, 1)), 2.3561945f);
    const Zorva::Vector2 up(0, 2);
    EXPECT_EQ(Vector2Angle(Zorva::Vector2(1, 0), &up), 1.57079637f);
    const Zorva::Vector2 left(-1, 0);
    EXPECT_EQ(Vector2Angle(Zorva::Vector2(1, 0), &left), 3.06153727f);
    const Zorva::Vector2 diagonal(1, 1);
    EXPECT_EQ(Vector2Angle(Zorva::Vector2(1, 0), &diagonal), 0.787145078f);
    // The approximate normalisation puts equal vectors a little apart.
    const Zorva::Vector2 same(3, 4);
    EXPECT_EQ(Vector2Angle(Zorva::Vector2(3, 4), &same), 0.0759197772f);
}

TEST(FastMath, AngleCosineIsClamped)
{
    // Here the approximate normalisation overshoots and the cosine comes out as
    // 1.0002: clamped, the angle is 0 rather than NaN.
    const Zorva::Vector2 same(29.39f, 0);
    EXPECT_EQ(Vector2Angle(Zorva::Vector2(29.39f, 0), &same), 0.0f);
}

TEST(ColorF, FromBytesReordersAndScales)
{
    // 0xFF8000FF stored little-endian: alpha 1, red 0.502, green 0, blue 1.
    const unsigned char bytes[4] = {0xFF, 0x00, 0x80, 0xFF};
    // FromBytes divides each byte by 255 and reorders them: byte 3 goes to f0, byte 0 to f1, byte
    // 1 to f2 and byte 2 to f3. So 0x80 gives 128/255 in f3, and a lone 1 in byte 0 gives 1/255 in
    // f1.
    ColorF color;
    color.FromBytes(bytes);
    EXPECT_EQ(color.f0, 1.0f);          // alpha
    EXPECT_EQ(color.f1, 1.0f);          // blue
    EXPECT_EQ(color.f2, 0.0f);          // green
    EXPECT_EQ(color.f3, 0.501960814f);  // red
    const unsigned char one[4] = {1, 0, 0, 0};
    color.FromBytes(one);
    EXPECT_EQ(color.f1, 0.00392156886f);
}

} // namespace
