/*
 * Steps a SpringPoint toward its target with push, damping and snapping, holding all of its state
 * in the struct's fields.
 */
#include "game/effects/SpringPoint.h"

#include <cmath>

namespace {

constexpr float kStepFactor = 0.1f;

} // namespace

void SpringPoint::Init(float damping, float acceleration, float snapDistance)
{
    mDamping = damping;
    mAcceleration = acceleration;
    mSnapDistance = snapDistance;
    mTargetX = mTargetY = 0;
    mX = mY = 0;
    mVelocityX = mVelocityY = 0;
}

bool SpringPoint::IsMoving() const
{
    return mX != mTargetX || mY != mTargetY || mVelocityX != 0 || mVelocityY != 0;
}

void SpringPoint::SnapToTarget()
{
    mX = mTargetX;
    mY = mTargetY;
    mVelocityX = mVelocityY = 0;
}

void SpringPoint::AddVelocity(float vx, float vy)
{
    mVelocityX += vx;
    mVelocityY += vy;
}

bool SpringPoint::Update(float dt)
{
    if (!IsMoving())
        return false;

    // ex and ey point from the target to the point, so the heading toward the target is their
    // negation.
    double ex = double(mX) - double(mTargetX);
    double ey = double(mY) - double(mTargetY);
    float distance = float(std::sqrt(ex * ex + ey * ey));
    double vx = mVelocityX;
    double vy = mVelocityY;
    double speedSquared = vx * vx + vy * vy;
    // The squared speed is compared with the plain snap distance.
    if (distance < mSnapDistance && speedSquared < double(mSnapDistance)) {
        SnapToTarget();
        return false;
    }

    double speed = std::sqrt(speedSquared);
    double nx;
    double ny;
    // Near the target, a moving point keeps its heading, which also avoids dividing by a distance
    // near 0.
    if (distance < 1 && speed > 0) {
        // Close in: keep the current heading.
        nx = vx / speed;
        ny = vy / speed;
    } else {
        // Toward the target (also when close in but at rest, where no heading exists).
        nx = -ex / double(distance);
        ny = -ey / double(distance);
    }

    // Example: after Init(2, 4, 0.5), with target (10, 0) and the point at rest at 0, push is 2.5
    // and velocity becomes 0.25. At dt 1, x moves 0.025, then the velocity halves to 0.125.
    double push = speed + double(distance) / double(mAcceleration);
    mVelocityX = float(vx + nx * push * double(kStepFactor));
    mVelocityY = float(vy + ny * push * double(kStepFactor));
    mX = float(double(mX) + double(dt) * double(mVelocityX) * double(kStepFactor));
    mY = float(double(mY) + double(dt) * double(mVelocityY) * double(kStepFactor));
    // A damping of 1 keeps the velocity, and larger values slow the point.
    double damping = 1.0 / double(mDamping);
    mVelocityX = float(double(mVelocityX) * damping);
    mVelocityY = float(double(mVelocityY) * damping);
    return true;
}
