/*
 * Tests three per-tick value animators. LiveValue steps mCurrent toward mTarget by speed times the
 * step on each Update, and returns how far it passed the target on the tick it arrives.
 * SpringPoint accelerates a 2D point toward its target with damping, and snaps onto it when close
 * and slow. ValuePingPong moves a value between a start and an end, and reports arrival through
 * CheckArrived. The tests write public fields directly to set up the states they check.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/effects/LiveValue.h"
#include "game/effects/SpringPoint.h"
#include "game/effects/ValuePingPong.h"

namespace {

TEST(LiveValue, ConstructedWithSpeedZeroNeverMoves)
{
    // With a speed of 0 the value stays at its starting 0 even though the target is 5. It then
    // counts as neither moving nor just arrived.
    LiveValue value(5, 0);
    EXPECT_EQ(value.Update(1), 0.0f);
    EXPECT_EQ(value.mCurrent, 0.0f);
    EXPECT_FALSE(value.IsMoving());
    EXPECT_FALSE(value.JustArrived());
}

TEST(LiveValue, StepsUpAndReturnsOvershootOnArrival)
{
    // Target 1 at 0.3 per unit step goes 0.3, 0.6, 0.9, and then 0.9 + 0.3 = 1.2 is clamped to 1.
    // Update returns the 0.2 past the target, which is 0.200000048 in float. JustArrived is true
    // on that tick only.
    LiveValue value(1, 0.3f);
    const struct {
        float current;
        float returned;
        bool justArrived;
    } steps[] = {
        {0.300000012f, 0, false},
        {0.600000024f, 0, false},
        {0.900000036f, 0, false},
        {1.0f, 0.200000048f, true},
        {1.0f, 0, false},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(value.Update(1), step.returned);
        EXPECT_EQ(value.mCurrent, step.current);
        EXPECT_EQ(value.JustArrived(), step.justArrived) << step.current;
    }
    EXPECT_FALSE(value.IsMoving());
}

TEST(LiveValue, StepsDownWithNegativeOvershoot)
{
    LiveValue value(0, 0.3f);
    // Starting above the target makes the steps negative, so the amount returned on arrival is
    // negative too: 0.0999999642 − 0.3 passes 0 by 0.2.
    value.mCurrent = 1;
    const float expected[] = {0.699999988f, 0.399999976f, 0.0999999642f};
    for (float current : expected) {
        EXPECT_EQ(value.Update(1), 0.0f);
        EXPECT_EQ(value.mCurrent, current);
        EXPECT_TRUE(value.IsMoving());
    }
    EXPECT_EQ(value.Update(1), -0.200000048f);
    EXPECT_EQ(value.mCurrent, 0.0f);
    EXPECT_TRUE(value.JustArrived());
}

TEST(LiveValue, LandingExactlyReturnsZeroAndScalesByStep)
{
    // Update's argument multiplies the speed, so 0.25 × 2 moves 0.5 per call. Landing on the
    // target exactly still counts as arriving, with 0 returned.
    LiveValue value(1, 0.25f);
    EXPECT_EQ(value.Update(2), 0.0f);
    EXPECT_EQ(value.mCurrent, 0.5f);
    EXPECT_EQ(value.Update(2), 0.0f);
    EXPECT_EQ(value.mCurrent, 1.0f);
    EXPECT_TRUE(value.JustArrived());
}

TEST(LiveValue, NewTargetAtRestStartsMovingOnNextUpdate)
{
    LiveValue value(0, 0.5f);
    // The target is 0 and the start is 0, so one Update leaves the value at rest.
    value.Update(1);
    EXPECT_FALSE(value.IsMoving());
    // SetTargetInt stores the int as a float and marks the value as moving at once, before any
    // Update. From 0 at 0.5 per tick it takes four Updates to reach 2, and it arrives on the
    // fourth.
    value.SetTargetInt(2);
    EXPECT_EQ(value.mTarget, 2.0f);
    EXPECT_TRUE(value.IsMoving());
    EXPECT_FALSE(value.JustArrived());
    for (int i = 0; i < 3; ++i) {
        value.Update(1);
        EXPECT_FALSE(value.JustArrived());
    }
    value.Update(1);
    EXPECT_TRUE(value.JustArrived());
}

TEST(LiveValue, NaNTargetMovesNothing)
{
    // With a NaN target the value neither moves nor settles. Update returns 0 and leaves the value
    // at 0, while IsMoving stays true.
    LiveValue value(std::nanf(""), 1);
    EXPECT_EQ(value.Update(1), 0.0f);
    EXPECT_EQ(value.mCurrent, 0.0f);
    EXPECT_TRUE(value.IsMoving());
}

// Builds a point with the given damping, acceleration and snap distance. The point starts at the
// origin with a target of (0, 0) and no velocity.
SpringPoint MakeSpring(float damping, float acceleration, float snap)
{
    SpringPoint point;
    point.Init(damping, acceleration, snap);
    return point;
}

TEST(SpringPoint, AtRestOnTargetDoesNothing)
{
    SpringPoint point = MakeSpring(1.2f, 1.4f, 0.5f);
    EXPECT_FALSE(point.IsMoving());
    EXPECT_FALSE(point.Update(1));
    EXPECT_EQ(point.GetX(), 0.0f);
    EXPECT_EQ(point.mVelocityX, 0.0f);
}

TEST(SpringPoint, ChasesTarget)
{
    SpringPoint point = MakeSpring(1.2f, 1.4f, 0.5f);
    // Only the x target changes, so y and its velocity stay 0 while x speeds up on each step.
    point.mTargetX = 10;
    const struct {
        float x;
        float velocityX;
    } steps[] = {{0.0714285746f, 0.59523809f}, {0.207823142f, 1.13662124f}, {0.402795613f, 1.6247704f}};
    for (const auto& step : steps) {
        EXPECT_TRUE(point.Update(1));
        EXPECT_EQ(point.GetX(), step.x);
        EXPECT_EQ(point.GetY(), 0.0f);
        EXPECT_EQ(point.mVelocityX, step.velocityX);
        EXPECT_EQ(point.mVelocityY, 0.0f);
    }
    // Update returns false once the point stops, which ends the loop early. The 2000 cap keeps a
    // spring that never settles from hanging the test. At rest, x must be exactly 10.
    for (int i = 0; i < 2000 && point.Update(1); ++i) {
    }
    EXPECT_FALSE(point.IsMoving());
    EXPECT_EQ(point.GetX(), 10.0f);
}

TEST(SpringPoint, SnapsOnlyWhenCloseAndSlow)
{
    const struct {
        float distance;
        float velocity;
        bool snaps;
    } cases[] = {
        {0.4f, 0.5f, true},   // squared speed 0.25 below the snap distance
        {0.4f, 0.75f, false}, // close but fast: 0.5625 is not below 0.5
        {0.4f, 0.7f, true},   // 0.49 is below 0.5
        {0.5f, 0.0f, false},  // not closer than the snap distance
    };
    for (const auto& c : cases) {
        // Each case starts fresh at 3 − distance from a target of 3 with the given x velocity. A
        // snap puts the point on 3 with zero velocity, and Update returns false for it.
        SpringPoint point = MakeSpring(1.5f, 0.4f, 0.5f);
        point.mTargetX = 3;
        point.mX = 3 - c.distance;
        point.mVelocityX = c.velocity;
        EXPECT_EQ(point.Update(1), !c.snaps) << c.distance << " " << c.velocity;
        EXPECT_EQ(point.GetX() == 3.0f && point.mVelocityX == 0.0f, c.snaps);
    }
}

TEST(SpringPoint, CloseAtRestWithSmallSnapStaysFinite)
{
    // Closer than 1 with no velocity to follow: it heads for the target.
    SpringPoint point = MakeSpring(1.2f, 1.4f, 0.01f);
    point.mTargetX = 0.5f;
    point.mTargetY = 0.25f;
    EXPECT_TRUE(point.Update(1));
    // Both coordinates move toward their positive targets and stay finite.
    EXPECT_TRUE(std::isfinite(point.GetX()) && std::isfinite(point.GetY()));
    EXPECT_GT(point.GetX(), 0.0f);
    EXPECT_GT(point.GetY(), 0.0f);
}

TEST(SpringPoint, SnapAndImpulse)
{
    SpringPoint point = MakeSpring(1.12f, 2.8f, 1);
    point.mTargetX = 4;
    point.mTargetY = -2;
    // AddVelocity adds to the current velocity rather than replacing it: (3, 1) then (1, 1) gives
    // (4, 2).
    point.AddVelocity(3, 1);
    point.AddVelocity(1, 1);
    EXPECT_EQ(point.mVelocityX, 4.0f);
    EXPECT_EQ(point.mVelocityY, 2.0f);
    // SnapToTarget jumps to (4, −2) and leaves the point at rest even though it had velocity.
    point.SnapToTarget();
    EXPECT_EQ(point.GetX(), 4.0f);
    EXPECT_EQ(point.GetY(), -2.0f);
    EXPECT_FALSE(point.IsMoving());
}

TEST(ValuePingPong, ReportsArrivalAtEndOnce)
{
    // The arguments are start 0, end 1, then a speed of 0.01 toward the end and 0.02 toward the
    // start. The first speed is the one SetForwardSpeed replaces.
    ValuePingPong value(0, 1, 0.01f, 0.02f);
    EXPECT_EQ(value.mValue, 0.0f);
    EXPECT_FALSE(value.CheckArrived());

    value.mValue = 0.995f;
    value.SetDirection(ValuePingPong::TowardEnd);
    // 0.995 + 0.01 passes 1 and is clamped to the end. CheckArrived is true once, then false on
    // later ticks spent at the end.
    value.Update(1);
    EXPECT_EQ(value.mValue, 1.0f);
    EXPECT_TRUE(value.CheckArrived());
    value.Update(1);
    EXPECT_FALSE(value.CheckArrived());
    value.Update(1);
    EXPECT_FALSE(value.CheckArrived());
}

TEST(ValuePingPong, ReachingStartIsNotReported)
{
    ValuePingPong value(0, 1, 0.5f, 0.5f);
    value.mValue = 0.4f;
    value.SetDirection(ValuePingPong::TowardStart);
    // 0.4 − 0.5 is clamped to the start at 0, but arriving at the start is not reported.
    value.Update(1);
    EXPECT_EQ(value.mValue, 0.0f);
    EXPECT_FALSE(value.CheckArrived());
    // Stopping afterwards reports once, since it moved.
    value.SetDirection(ValuePingPong::Stopped);
    value.Update(1);
    EXPECT_EQ(value.mValue, 0.0f);
    EXPECT_TRUE(value.CheckArrived());
    value.Update(1);
    EXPECT_FALSE(value.CheckArrived());
}

TEST(ValuePingPong, NoSpeedCountsAsArrived)
{
    // With zero backward speed, turning toward the start reports arrival at once, before any
    // Update. After that, a forward speed of 0.5 over a step of 2 carries 0.25 to 1.25, which is
    // clamped to the end at 1.
    ValuePingPong value(0, 1, 0.25f, 0.0f);
    value.SetDirection(ValuePingPong::TowardEnd);
    value.Update(1);
    EXPECT_EQ(value.mValue, 0.25f);
    EXPECT_FALSE(value.CheckArrived());
    value.SetDirection(ValuePingPong::TowardStart);
    EXPECT_TRUE(value.CheckArrived());
    value.SetForwardSpeed(0.5f);
    value.SetDirection(ValuePingPong::TowardEnd);
    value.Update(2);
    EXPECT_EQ(value.mValue, 1.0f);
    EXPECT_TRUE(value.CheckArrived());
}

} // namespace
