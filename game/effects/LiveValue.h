#pragma once

// A float that walks toward its target at a constant speed (per update tick) and
// reports its arrival. Owners read and write the fields directly.
class LiveValue {
public:
    float mTarget = 0;
    float mCurrent = 0;
    // mCurrent before the last Update.
    float mPrevious = 0;
    // Distance per unit of update time; 0 freezes the value.
    float mSpeed = 0;

    LiveValue() = default;
    LiveValue(float target, float speed) : mTarget(target), mSpeed(speed) {}
    virtual ~LiveValue() = default;

    void SetTarget(const float& target) { mTarget = target; }
    void SetTargetInt(const int& target) { mTarget = float(target); }

    // Moves by dt * speed and stops on the target. Returns the signed distance it
    // would have passed the target by (positive moving up, negative moving down)
    // in the update that arrives, else 0. Owners driving a cycle carry it over.
    float Update(float dt);

    bool IsMoving() const { return mCurrent != mTarget && mSpeed != 0; }
    // True from the Update that lands on the target until the next one.
    bool JustArrived() const { return !IsMoving() && mPrevious != mCurrent; }
};
