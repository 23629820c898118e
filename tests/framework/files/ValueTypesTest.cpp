/*
 * Tests the small value types (colour packing, integer rectangles near the int limits, reduced
 * ratios, a Mersenne Twister generator, and 3×3 matrices and 2D transforms) against hand-worked
 * numbers or against a second way of computing the same result. Rect results are checked against
 * DoubleRect, and Transform2D results against a Matrix3x3 built step by step. The only shared
 * state is the process-wide generator that SeedRandom reseeds.
 */
#include "framework/files/Color.h"
#include "framework/files/MersenneTwister.h"
#include "framework/files/Matrix3x3.h"
#include "framework/files/Ratio.h"
#include "framework/files/Rect.h"
#include "framework/files/Transform2D.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>

using namespace Zorva;

TEST(Color, FromARGBTreatsZeroAlphaAsOpaqueUnlessKept)
{
    // An alpha byte of 0 reads as opaque unless the second argument keeps it. 0x80102030 splits
    // into alpha 0x80=128, red 16, green 32 and blue 48, and ToInt packs them back with alpha in
    // the top byte.
    EXPECT_EQ(Color::FromARGB(0x00FF0000), Color(255, 0, 0, 255));
    EXPECT_EQ(Color::FromARGB(0x00FF0000, true), Color(255, 0, 0, 0));
    EXPECT_EQ(Color::FromARGB(0x80102030), Color(16, 32, 48, 128));
    EXPECT_EQ(Color(1, 2, 3, 4).ToInt(), 0x04010203u);
}

TEST(Color, ComponentOutOfRangeGivesASpareNotAChannel)
{
    Color c(1, 2, 3, 4);
    // Index 7 is out of range: the write lands somewhere other than a channel, so the colour is
    // unchanged, while index 2 reaches blue.
    c.Component(7) = 99;
    EXPECT_EQ(c, Color(1, 2, 3, 4));
    c.Component(2) = 9;
    EXPECT_EQ(c.mBlue, 9);
}

TEST(Rect, IntersectionKeepsTouchingEdgesAsZeroWidth)
{
    struct Case { Rect a, b, expected; };
    // Rects that share only an edge give a zero-width or zero-height result at the shared edge,
    // disjoint ones give all zeros, and the INT_MAX cases have far edges that would overflow an
    // int sum.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {0, 10, 10, 3}, {0, 10, 10, 0}},
        // Far edges past the int range.
        {{INT_MAX - 2, 0, 10, 10}, {0, 0, 100, 100}, {0, 0, 0, 0}},
        {{0, 0, 100, 100}, {INT_MAX - 2, 0, 10, 10}, {0, 0, 0, 0}},
        {{INT_MAX - 5, INT_MAX - 5, 10, 10}, {INT_MAX - 10, INT_MAX - 10, 8, 8}, {INT_MAX - 5, INT_MAX - 5, 3, 3}},
        {{-10, 0, INT_MAX, 5}, {5, 0, INT_MAX, 5}, {5, 0, INT_MAX - 15, 5}},
        {{INT_MIN, INT_MIN, 4, 4}, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MIN, INT_MIN, 4, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        // The double version must agree with the int one on every case, including those past the
        // int range.
        EXPECT_EQ(DoubleRect(c.a).Intersection(DoubleRect(c.b)), DoubleRect(c.expected));
        // Intersects is true only for a positive area, so touching edges do not intersect; both
        // argument orders are checked for symmetry.
        const bool overlap = c.expected.mWidth > 0 && c.expected.mHeight > 0;
        EXPECT_EQ(c.a.Intersects(c.b), overlap);
        EXPECT_EQ(c.b.Intersects(c.a), overlap);
    }
}

TEST(Rect, ContainsNearTheIntLimits)
{
    // The rect runs from INT_MAX-2 for ten columns, past INT_MAX, so INT_MAX itself is inside
    // while INT_MAX-3 is left of it.
    const Rect high(INT_MAX - 2, INT_MAX - 2, 10, 10);
    EXPECT_TRUE(high.Contains(INT_MAX, INT_MAX));
    EXPECT_TRUE(high.Contains(INT_MAX - 2, INT_MAX - 1));
    EXPECT_FALSE(high.Contains(INT_MAX - 3, INT_MAX));
    // Starting at INT_MIN with width INT_MAX, the last column is INT_MIN+INT_MAX-1 = -2, so -1 is
    // outside; height 1 excludes INT_MIN+1.
    const Rect low(INT_MIN, INT_MIN, INT_MAX, 1);
    EXPECT_TRUE(low.Contains(INT_MIN, INT_MIN));
    EXPECT_TRUE(low.Contains(-2, INT_MIN));
    EXPECT_FALSE(low.Contains(-1, INT_MIN));
    EXPECT_FALSE(low.Contains(INT_MIN, INT_MIN + 1));
}

TEST(Rect, CutAroundCoversExactlyTheRectangleOutsideTheHole)
{
    const Rect rect(10, 20, 30, 40);
    const Rect holes[] = {
        Rect(15, 25, 10, 10),  // inside: four pieces
        Rect(0, 0, 100, 100),  // covers all: none
        Rect(50, 50, 5, 5),    // apart: the rectangle itself
        Rect(0, 30, 100, 5),   // a band across: above and below
        Rect(35, 0, 20, 100),  // over the right edge: the left part
        Rect(10, 20, 30, 0),   // empty: the rectangle itself
    };
    for (const Rect& hole : holes) {
        Rect pieces[4];
        const int count = rect.CutAround(hole, pieces);
        ASSERT_LE(count, 4);
        // Every pixel of the rectangle lies in exactly one piece or in the hole, never both.
        for (int y = rect.mY - 2; y < rect.mY + rect.mHeight + 2; ++y) {
            for (int x = rect.mX - 2; x < rect.mX + rect.mWidth + 2; ++x) {
                // The scan reaches 2 pixels past each side, so it also catches pieces that spill
                // outside the rectangle.
                int in = 0;
                for (int i = 0; i < count; ++i)
                    in += pieces[i].Contains(x, y) ? 1 : 0;
                const bool outside = !rect.Contains(x, y) || hole.Contains(x, y);
                EXPECT_EQ(in, outside ? 0 : 1) << "(" << x << ", " << y << ") hole " << hole.mX << "," << hole.mY;
            }
        }
        // No pieces are produced exactly when the hole covers the whole rectangle.
        EXPECT_EQ(hole.ContainsRect(rect), count == 0);
    }
    // An empty rect counts as contained even though its height reaches past the container.
    EXPECT_TRUE(Rect(0, 0, 10, 10).ContainsRect(Rect(3, 3, 0, 50)));
    // The far edge INT_MAX-5+6 is past INT_MAX, so containment is refused rather than wrapping.
    EXPECT_FALSE(Rect(INT_MAX - 5, 0, 5, 5).ContainsRect(Rect(INT_MAX - 5, 0, 6, 5)));
}

TEST(Ratio, IsAlwaysReduced)
{
    // 1024/768 divided by their gcd of 256 gives 4/3, so equal ratios compare equal field by
    // field.
    EXPECT_EQ(Ratio(1024, 768), Ratio(4, 3));
    EXPECT_EQ(Ratio(1024, 768).mNumerator, 4);
    // A zero numerator, even over a zero denominator, ends with denominator 1.
    Ratio zero(0, 5);
    EXPECT_EQ(zero.mNumerator, 0);
    EXPECT_EQ(zero.mDenominator, 1);
    Ratio none(0, 0);
    EXPECT_EQ(none.mDenominator, 1);
}

TEST(MersenneTwister, MatchesReferenceWithBit31Cleared)
{
    MersenneTwister mt(5489);
    EXPECT_EQ(mt.Next(), 1351727964u);
    EXPECT_EQ(mt.Next(), 581869302u);
    // Seeds 0 and 4357 give the same first 1000 numbers, so a zero seed acts as 4357.
    MersenneTwister zero(0), other(4357);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(zero.Next(), other.Next());
}

TEST(MersenneTwister, ProcessGeneratorReseeds)
{
    // Reseeding the process generator with 5489 gives the same first value as a fresh
    // MersenneTwister(5489).
    SeedRandom(5489);
    EXPECT_EQ(Random(), 1351727964u);
}

TEST(Matrix3x3, RotateQuarterTurnMapsXAxisDown)
{
    Matrix3x3 m;
    // A positive quarter turn sends (1,0) to (0,-1), toward negative y.
    m.Rotate(float(std::numbers::pi / 2));
    Vector2 p = m.TransformPoint(Vector2(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, -1, 1e-6);
}

TEST(Matrix3x3, StepsApplyAfterExistingOnes)
{
    Matrix3x3 m;
    // (1,1) is scaled to (2,3) and then moved by (5,7) to (7,10): each step applies after the ones
    // already there.
    m.Scale(2, 3);
    m.Translate(5, 7);
    Vector2 p = m.TransformPoint(Vector2(1, 1));
    EXPECT_FLOAT_EQ(p.x, 7);
    EXPECT_FLOAT_EQ(p.y, 10);
}

namespace {
// The matrix built step by step, as the parts of a transform promise.
void ExpectSameMatrix(const Matrix3x3& a, const Matrix3x3& b)
{
    // Each of the nine entries must agree within 1e-5.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5) << r << "," << c;
}
} // namespace

TEST(Transform2D, PartsAgreeWithTheFullMatrix)
{
    // Rotating about (5,5) by translating there and back stays in the separate parts (the two
    // translations around the rotation) without building a full matrix.
    Transform2D t;
    t.Translate(-5, -5);
    t.RotateRad(1);
    t.Translate(5, 5);
    EXPECT_FALSE(t.mFullMatrix);
    EXPECT_EQ(t.mTransX1, -5);
    EXPECT_EQ(t.mTransX2, 5);
    Matrix3x3 expected;
    expected.Translate(-5, -5);
    expected.Rotate(1);
    expected.Translate(5, 5);
    ExpectSameMatrix(t.GetMatrix(), expected);

    // A scale after the rotation no longer fits the parts, so the transform switches to the full
    // matrix, which must still match.
    t.Scale(2, 2);
    EXPECT_TRUE(t.mFullMatrix);
    expected.Scale(2, 2);
    ExpectSameMatrix(t.GetMatrix(), expected);
}

TEST(Transform2D, MirrorStaysAPartOtherNegativeScalesDoNot)
{
    Transform2D mirror;
    // A plain mirror stays in the parts as a scale of -1, but any other negative scale switches to
    // the full matrix.
    mirror.Scale(-1, 1);
    EXPECT_FALSE(mirror.mFullMatrix);
    EXPECT_EQ(mirror.mScaleX, -1);

    Transform2D other;
    other.Scale(-2, 1);
    EXPECT_TRUE(other.mFullMatrix);
    Matrix3x3 expected;
    expected.Scale(-2, 1);
    ExpectSameMatrix(other.GetMatrix(), expected);
}

TEST(Transform2D, ScaleThenTranslateMatchesMatrix)
{
    Transform2D t;
    // A scale followed by a translation also stays in the parts.
    t.Scale(2, 3);
    t.Translate(10, 20);
    EXPECT_FALSE(t.mFullMatrix);
    Matrix3x3 expected;
    expected.Scale(2, 3);
    expected.Translate(10, 20);
    ExpectSameMatrix(t.GetMatrix(), expected);
}
