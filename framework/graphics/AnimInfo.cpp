/*
 * Completes an animation description from an image's cel count. A ping-pong animation gets a frame
 * map that runs up and back, and the frame count then follows the map. The first and last frame
 * delays are set, missing delays take the common one, and the total time is their sum, capped at
 * INT32_MAX.
 */
#include "framework/graphics/AnimInfo.h"

#include <algorithm>
#include <climits>

namespace Zorva {

void AnimInfo::Compute(int celCount, int beginDelay, int endDelay)
{
    mCelCount = celCount > 0 ? celCount : 1;
    if (mFrameDelay <= 0)
        mFrameDelay = 1;

    if (mType == AnimType_PingPong && mCelCount > 1) {
        mFrameMap.clear();
        for (int i = 0; i < mCelCount; ++i)
            mFrameMap.push_back(i);
        // Four cels give 0 1 2 3 2 1: the end cels are not repeated, so the cycle has 2n - 2
        // frames.
        for (int i = mCelCount - 2; i >= 1; --i)
            mFrameMap.push_back(i);
    }
    if (!mFrameMap.empty())
        mCelCount = int32_t(mFrameMap.size());

    if (beginDelay > 0) {
        if (mPerFrameDelays.empty())
            mPerFrameDelays.resize(1);
        mPerFrameDelays[0] = beginDelay;
    }
    if (endDelay > 0) {
        if (int(mPerFrameDelays.size()) < mCelCount)
            mPerFrameDelays.resize(size_t(mCelCount));
        mPerFrameDelays[size_t(mCelCount - 1)] = endDelay;
    }

    if (!mPerFrameDelays.empty()) {
        mPerFrameDelays.resize(size_t(mCelCount));
        int64_t total = 0;
        for (int32_t& delay : mPerFrameDelays) {
            if (delay <= 0)
                delay = mFrameDelay;
            total += delay;
        }
        mTotalTime = int32_t(std::min<int64_t>(total, INT32_MAX));
    } else {
        mTotalTime = int32_t(std::min<int64_t>(int64_t(mCelCount) * mFrameDelay, INT32_MAX));
    }

    if (!mFrameMap.empty())
        mFrameMap.resize(size_t(mCelCount));
}

} // namespace Zorva
