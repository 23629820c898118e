#pragma once

// A 2-D point that chases its target with acceleration and damping, and snaps
// onto it once both the distance and the squared speed are below the snap
// distance. Owners write the target directly. Call Init before use.
struct SpringPoint {
    float mTargetX = 0;
    float mTargetY = 0;
    // The velocity is divided by this after every step.
    float mDamping = 1;
    // The distance to the target divided by this adds to the push.
    float mAcceleration = 1;
    float mSnapDistance = 0;
    float mX = 0;
    float mY = 0;
    float mVelocityX = 0;
    float mVelocityY = 0;

    // Target, position and velocity become 0.
    void Init(float damping, float acceleration, float snapDistance);

    bool IsMoving() const;
    float GetX() const { return mX; }
    float GetY() const { return mY; }
    void SnapToTarget();
    void AddVelocity(float vx, float vy);

    // One step. The push and the damping apply once per call; only the position
    // step is scaled by dt. False when the point was at rest or has just snapped.
    bool Update(float dt);
};
