/*
 * Checks the seeded random helpers against fixed sequences. A draw advances a 32-bit state as s *
 * 214013 + 2531011, modulo 2^32. StateBefore runs that step backwards, so a test can choose the
 * exact state a draw will see.
 */
#include "game/effects/RandomFunctions.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;

// The state that the next draw turns into `next`.
uint32_t StateBefore(uint32_t next)
{
    // Inverse of the (odd) multiplier modulo 2^32 by Newton's iteration.
    uint32_t inverse = kMultiplier;
    // Five steps suffice. An odd number is its own inverse modulo 8, so the start is right in 3
    // low bits, and each step doubles that: 3, 6, 12, 24, 48, 96 ≥ 32.
    for (int i = 0; i < 5; ++i)
        inverse *= 2u - kMultiplier * inverse;
    // Undoes next = s * kMultiplier + kIncrement by taking off the increment and multiplying by
    // the inverse, with all arithmetic wrapping modulo 2^32.
    return (next - kIncrement) * inverse;
}

TEST(RandomFunctions, FirstDrawFromUnseededState)
{
    SetRandomState(0);
    // s = 2531011, h = s ^ (s >> 15) = 2530958.
    EXPECT_EQ(RandomInt(0, 9), 8);
    // The stored state is the raw step result, not the hashed value.
    EXPECT_EQ(GetRandomState(), 2531011u);
}

TEST(RandomFunctions, SequenceFromSeedIsReproducible)
{
    SetRandomState(12345);
    const int dice[] = {5, 2, 5, 2, 5, 5};
    for (int expected : dice)
        EXPECT_EQ(RandomInt(1, 6), expected);
    EXPECT_EQ(GetRandomState(), 3681394607u);
    const int below[] = {72, 83, 81, 79};
    for (int expected : below)
        EXPECT_EQ(RandomBelow(100), expected);
    const int signs[] = {1, -1, -1, -1};
    for (int expected : signs)
        EXPECT_EQ(RandomSign(), expected);
    EXPECT_EQ(RandomFloat(-2, 3), 1.22743571f);
    EXPECT_EQ(RandomFloat(-2, 3), -0.926070035f);
    EXPECT_EQ(RandomFloat(-2, 3), -0.324101627f);
    EXPECT_EQ(RandomFloatUpTo(10), 1.55886173f);
    EXPECT_EQ(RandomFloatUpTo(10), 8.97886658f);
    EXPECT_EQ(GetRandomState(), 3856336482u);
}

TEST(RandomFunctions, BelowZeroOrOneDoesNotAdvance)
{
    for (int n : {0, 1}) {
        SetRandomState(777);
        // With one possible answer, RandomBelow returns 0 without drawing. The state stays 777,
        // and the next draw matches a fresh draw from 777.
        EXPECT_EQ(RandomBelow(n), 0);
        EXPECT_EQ(GetRandomState(), 777u);
        int afterSkip = RandomInt(0, 1000);
        SetRandomState(777);
        EXPECT_EQ(RandomInt(0, 1000), afterSkip);
    }
}

TEST(RandomFunctions, FloatReachesBothEnds)
{
    const struct {
        float a;
        float b;
    } ranges[] = {{0, 1}, {0.1f, 0.7f}, {-3.3f, 1e6f}, {5, -5}};
    for (const auto& range : ranges) {
        // The next draw sees exactly 0xFFFF0000. The reversed range {5, -5} shows the result is b,
        // not the larger bound.
        SetRandomState(StateBefore(0xFFFF0000u));
        EXPECT_EQ(RandomFloat(range.a, range.b), range.b);
        SetRandomState(StateBefore(0x0000FFFFu));
        EXPECT_EQ(RandomFloat(range.a, range.b), range.a);
    }
    SetRandomState(StateBefore(0xFFFFFFFFu));
    EXPECT_EQ(RandomFloatUpTo(2.5f), 2.5f);
    SetRandomState(StateBefore(0x00001234u));
    EXPECT_EQ(RandomFloatUpTo(2.5f), 0.0f);
}

TEST(RandomFunctions, SignIsNeverZeroAndIntStaysInRange)
{
    SetRandomState(42);
    int plus = 0;
    for (int i = 0; i < 1000; ++i) {
        int sign = RandomSign();
        ASSERT_TRUE(sign == 1 || sign == -1);
        plus += sign == 1;
        int value = RandomInt(-3, 4);
        ASSERT_GE(value, -3);
        ASSERT_LE(value, 4);
    }
    // Over 1000 draws both signs must appear.
    EXPECT_GT(plus, 0);
    EXPECT_LT(plus, 1000);
}

TEST(RandomFunctions, FullIntRangeDoesNotDivideByZero)
{
    SetRandomState(0);
    // b - a + 1 wraps to 0 here: the hashed state itself is the offset.
    EXPECT_EQ(RandomInt(INT32_MIN, INT32_MAX), int(2530958u + 0x80000000u));
}

} // namespace
