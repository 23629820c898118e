#pragma once

#include <cstdint>

// A float that travels between a start and an end with a speed for each way, and
// reports once when it has come to rest at the end. Owners read and write mValue
// and read mForwardSpeed directly.
class ValuePingPong {
public:
    enum Direction : uint8_t { Stopped = 0, TowardEnd = 1, TowardStart = 2 };
    enum Arrival : uint8_t { Moved = 0, Reported = 1, Quiet = 2 };

    float mStart = 0;
    float mEnd = 0;
    float mValue = 0;
    // Per unit of update time, while the direction is TowardEnd.
    float mForwardSpeed = 0;
    // Per unit of update time, while the direction is TowardStart.
    float mBackSpeed = 0;
    uint8_t mArrivalState = Quiet;
    uint8_t mDirection = Stopped;

    ValuePingPong(float start, float end, float forwardSpeed, float backSpeed);
    virtual ~ValuePingPong() = default;

    void SetForwardSpeed(float speed) { mForwardSpeed = speed; }
    void SetDirection(uint8_t direction) { mDirection = direction; }

    // Moves toward the chosen end and stops exactly there.
    void Update(float dt);
    // True once after movement when the value rests at the end, or when it cannot
    // move (stopped, or no speed). Reaching the start is not reported.
    bool CheckArrived();
};
