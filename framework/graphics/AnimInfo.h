#pragma once

#include <cstdint>
#include <vector>

namespace Zorva {

enum AnimType : int32_t {
    AnimType_None = 0,
    AnimType_Once = 1,
    AnimType_PingPong = 2,
    AnimType_Loop = 3,
};

// How the cels of an image are animated. Delays are in the unit of the animation player
// that reads them.
class AnimInfo {
public:
    int32_t mType = AnimType_None;
    int32_t mFrameDelay = 1;              // delay of a frame without a delay of its own
    int32_t mCelCount = 1;                // number of frames, set by Compute
    std::vector<int32_t> mPerFrameDelays; // empty: every frame lasts mFrameDelay
    std::vector<int32_t> mFrameMap;       // frame number to cel index; empty: frame n shows cel n
    int32_t mTotalTime = 0;               // sum of all frame delays, set by Compute

    // Completes the description from the image's cel count and the delays of the first
    // and last frame (0 or less: none).
    void Compute(int celCount, int beginDelay, int endDelay);
};

} // namespace Zorva
