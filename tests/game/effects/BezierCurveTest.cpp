/*
 * Checks the cubic and quadratic curves: points at given t, chord length, and that Clone gives an
 * independent copy. The cubic takes start, start control, end and end control, and the expected
 * points show each control as an offset from its own end point. The quadratic takes start, control
 * and end as plain points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/BezierCurve.h"
#include "game/effects/BezierCurve2.h"

namespace {

using Zorva::Vector2;

TEST(BezierCurve, EndPointsAndStraightMidpoint)
{
    BezierCurve curve(10, -4, 30, 12, 110, 50, -40, 7);
    EXPECT_EQ(curve.GetPoint(0), Vector2(10, -4));
    EXPECT_EQ(curve.GetPoint(1), Vector2(110, 50));

    BezierCurve straight(0, 0, 0, 0, 10, 20, 0, 0);
    // With zero offsets both controls sit on their end points. At t = 0.5 the four points are
    // weighted 1, 3, 3, 1 over 8, so x is (0 + 0 + 30 + 10) / 8 = 5.
    EXPECT_EQ(straight.GetPoint(0.5f), Vector2(5, 10));
}

TEST(BezierCurve, PointsAlongTheCurve)
{
    BezierCurve curve(10, -5, 30, 0, 110, 25, -40, 60);
    // 37.27 and 12.82 exactly; the last bit of a float depends on how the compiler
    // orders the sums.
    const Vector2 point = curve.GetPoint(0.3f);
    EXPECT_NEAR(point.x, 37.27f, 1e-4f);
    EXPECT_NEAR(point.y, 12.82f, 1e-4f);
    // t is not clamped: the cubic goes on past its ends (30 t^2 (1 - t) + 10 t^3 here).
    BezierCurve straight(0, 0, 0, 0, 10, 0, 0, 0);
    EXPECT_EQ(straight.GetPoint(2).x, -40.0f);
}

TEST(BezierCurve, ChordLength)
{
    // The chord length is the distance from start to end. dx 2.5 and dy −6.25 give √45.3125. When
    // the start equals the end it is 0, whatever the controls.
    EXPECT_EQ(BezierCurve(1, 4.25f, 0, 0, 3.5f, -2, 0, 0).GetChordLength(), 6.7314558f);
    EXPECT_EQ(BezierCurve(7, 7, 100, -3, 7, 7, 50, 50).GetChordLength(), 0.0f);
}

TEST(BezierCurve, CloneIsIndependent)
{
    auto original = std::make_unique<BezierCurve>(1, 2, 3, 4, 5, 6, 7, 8);
    std::unique_ptr<BezierCurve> clone = original->Clone();
    Vector2 before = original->GetPoint(0.4f);
    original->mEndX = 500;
    original->mStartControlY = -90;
    EXPECT_NE(original->GetPoint(0.4f), before);
    original.reset();
    EXPECT_EQ(clone->GetPoint(0.4f), before);
    EXPECT_EQ(clone->mEndX, 5.0f);
}

TEST(BezierCurve2, PointsAndClone)
{
    BezierCurve2 curve(0, 0, 50, 80, 100, 20);
    EXPECT_EQ(curve.GetPoint(0), Vector2(0, 0));
    EXPECT_EQ(curve.GetPoint(1), Vector2(100, 20));
    // At t = 0.25 the weights are 0.5625, 0.375 and 0.0625, so x is 0.375 × 50 + 0.0625 × 100 =
    // 25.
    EXPECT_EQ(curve.GetPoint(0.25f), Vector2(25, 31.25f));

    std::unique_ptr<BezierCurve2> clone = curve.Clone();
    curve.mControlY = 0;
    EXPECT_EQ(clone->GetPoint(0.25f), Vector2(25, 31.25f));
    EXPECT_NE(curve.GetPoint(0.25f), clone->GetPoint(0.25f));
}

} // namespace
