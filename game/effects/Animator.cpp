#include "game/effects/Animator.h"

#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"

namespace Zorva {

void Animator::Reset()
{
    mStopped = false;
    mFinished = false;
    mPassesDone = 0;
    mFrame = mDirection < 0 ? mFrameCount - 1 : 0;
}

void Animator::SetCelCount(int count)
{
    mFrameCount = count < 1 ? 1 : count;
    mFrame = mDirection < 0 ? mFrameCount - 1 : 0;
    mDelays.assign(size_t(mFrameCount), mDefaultDelay);
}

void Animator::SetRepeatCount(int count)
{
    mRepeatCount = count;
    mPassesDone = 0;
}

void Animator::SetCelDelay(int delay, int frame)
{
    if (frame >= 0 && frame < int(mDelays.size()))
        mDelays[size_t(frame)] = delay;
    mDefaultDelay = delay;
}

void Animator::SetAllDelays(int delay)
{
    mDefaultDelay = delay;
    for (int& d : mDelays)
        d = delay;
}

void Animator::SetImage(Image* image)
{
    mImage = nullptr;
    mFrame = 0;
    if (image == nullptr)
        return;
    SetCelCount(image->mCelCount);
    if (const AnimInfo* info = image->mAnimInfo.get()) {
        SetAllDelays(info->mFrameDelay);
        if (info->mType == AnimType_Once)
            SetRepeatCount(1);
        else if (info->mType == AnimType_PingPong)
            mPingPong = true;
        if (!info->mFrameMap.empty()) {
            SetCelCount(int(info->mFrameMap.size()));
            mFrameMap = info->mFrameMap;
        }
        if (!info->mPerFrameDelays.empty()) {
            mDelays.assign(info->mPerFrameDelays.size(), mDefaultDelay);
            for (size_t i = 0; i < info->mPerFrameDelays.size(); ++i)
                SetCelDelay(info->mPerFrameDelays[i], int(i));
        }
    }
    mImage = image;
}

void Animator::CountPass()
{
    ++mPassesDone;
    if (mOnce || (mRepeatCount > 0 && mPassesDone >= mRepeatCount))
        mStopped = mFinished = true;
}

void Animator::Update()
{
    ++mTick;
    if (!mStopped && !mFinished) {
        int delay = mDefaultDelay;
        if (!mDelays.empty() && mFrameCount > 1 && mFrame >= 0 && mFrame < int(mDelays.size()))
            delay = mDelays[size_t(mFrame)];
        if (delay < 1)
            delay = 1;
        const bool due = mTick % delay == 0 && !(mRepeatCount != 0 && mPassesDone > mRepeatCount);
        if (due) {
            mFrameChanged = true;
            const int lo = 0, hi = mFrameCount;
            if (mPingPong) {
                if (!mPingPongDown) {
                    mFrame += mStep;
                    if (mFrame >= hi) {
                        mFrame = mFrameCount == 1 ? 0 : hi - 2;
                        mPingPongDown = true;
                        ++mPassesDone;
                        if (mRepeatCount > 0 && mPassesDone >= mRepeatCount)
                            mStopped = mFinished = true;
                    }
                } else {
                    mFrame -= mStep;
                    if (mFrame < lo) {
                        mFrame = mFrameCount == 1 ? 0 : lo + 1;
                        mPingPongDown = false;
                        ++mPassesDone;
                        if (mOnce || (mRepeatCount > 0 && mPassesDone >= mRepeatCount)) {
                            mFrame = lo;
                            mStopped = mFinished = true;
                        }
                    }
                }
            } else if (mDirection >= 0) {
                mFrame += mStep;
                if (mFrame >= hi) {
                    mFrame = lo;
                    CountPass();
                }
            } else {
                mFrame -= mStep;
                if (mFrame < lo) {
                    mFrame = hi - 1;
                    CountPass();
                }
            }
        }
    }
    if (mFrameCount == 1)
        mFrameChanged = false;
}

bool Animator::TakeFrameChanged()
{
    const bool changed = mFrameChanged;
    mFrameChanged = false;
    return changed;
}

int Animator::GetCurrentCel() const
{
    if (mFrameCount == 1)
        return 0;
    if (!mFrameMap.empty() && mFrame >= 0 && mFrame < int(mFrameMap.size()))
        return mFrameMap[size_t(mFrame)];
    return mFrame;
}

void Animator::Draw(Graphics* g, int x, int y)
{
    if (mImage == nullptr)
        return;
    g->DrawImageCel(mImage, x + int(mOffsetX), y + int(mOffsetY), GetCurrentCel());
}

} // namespace Zorva
