/*
 * Plays a frame animation over the cels of an image. Update is called once per tick; when the tick
 * is a multiple of the current frame's delay, it steps the frame forward, backward, back and
 * forth, or in shuffled order, inside an optional range. It counts passes toward a repeat count or
 * the once flag, and can also finish after a set number of ticks. GetCurrentCel maps the logical
 * frame through an optional frame map. Every draw variant then draws that cel at the position plus
 * the offset, and some add a colour tint. SetImage sets the frame count, delays and mode from the
 * image's animation info, and Assign copies another animator's state.
 */
#include "game/effects/Animator.h"

#include "framework/files/MersenneTwister.h"
#include "framework/files/Transform2D.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Truncate.h"

#include <cstdlib>

namespace Zorva {

// Starts again at the first frame (the last when running backward) and drops the range and the
// pass count. Delays, mode and repeat count are kept.
void Animator::Reset()
{
    mStopped = false;
    mFinished = false;
    mPassesDone = 0;
    mTicksTowardStop = 0;
    mRangeOn = false;
    mRangeStart = 0;
    // The range end is exclusive, so the full range is [0, mFrameCount).
    mRangeEnd = mFrameCount;
    mFrame = mDirection < 0 ? mFrameCount - 1 : 0;
}

// Unlike Reset, this keeps the pass count and the frame range.
void Animator::Rewind()
{
    mStopped = false;
    mFinished = false;
    mTicksTowardStop = 0;
    if (mRangeOn)
        mFrame = mDirection < 0 ? mRangeEnd - 1 : mRangeStart;
    else
        mFrame = mDirection < 0 ? mFrameCount - 1 : 0;
}

void Animator::SetFrameRange(int start, int end)
{
    // Both ends are clamped to the cels: with 10 frames, SetFrameRange(-3, 12) gives [0, 10). If
    // the range is still empty, nothing changes.
    if (start < 0)
        start = 0;
    if (end > mFrameCount)
        end = mFrameCount;
    if (end <= start)
        return;
    mRangeOn = true;
    mRangeStart = start;
    mRangeEnd = end;
    // The frame moves to the start even when the direction is backward.
    mFrame = start;
}

void Animator::SetDirection(int direction, bool restart)
{
    mDirection = direction;
    if (!restart)
        return;
    if (mRangeOn)
        mFrame = direction < 0 ? mRangeEnd - 1 : mRangeStart;
    else
        mFrame = direction < 0 ? mFrameCount - 1 : 0;
}

void Animator::SetStopAfter(int ticks)
{
    mStopAfter = ticks;
    mTicksTowardStop = 0;
}

void Animator::SetColor(int red, int green, int blue, int alpha)
{
    mColorOn = true;
    mColor = Color(red, green, blue, alpha);
}

void Animator::SetCelCount(int count)
{
    // At least one frame, so the modulo in SetFrame and SetRandomFrame never divides by zero.
    mFrameCount = count < 1 ? 1 : count;
    mFrame = mDirection < 0 ? mFrameCount - 1 : 0;
    // Every per-frame delay goes back to the default, so custom delays are lost.
    mDelays.assign(size_t(mFrameCount), mDefaultDelay);
    // A range that no longer fits the new count is dropped.
    if (mRangeEnd > mFrameCount || mRangeStart >= mRangeEnd) {
        mRangeOn = false;
        mRangeStart = 0;
        mRangeEnd = mFrameCount;
    }
    if (mRandomOrder)
        SetRandomOrder(true);
}

void Animator::SetRandomOrder(bool on)
{
    mRandomOrder = on;
    if (!on)
        return;
    // The pool holds the frame indices not yet shown in the current shuffled pass.
    mShufflePool.clear();
    for (int i = 0; i < mFrameCount; ++i)
        mShufflePool.push_back(i);
}

void Animator::SetRepeatCount(int count)
{
    mRepeatCount = count;
    mPassesDone = 0;
}

void Animator::SetFrame(int n)
{
    // A negative n gives 0 and a larger one wraps: with 8 frames, SetFrame(10) gives 2.
    mFrame = n < 0 ? 0 : n % mFrameCount;
}

void Animator::SetRandomFrame()
{
    // Masked to 15 bits, so r is in 0..32767 whatever RAND_MAX is. For a range [2, 6), r % 4 + 2
    // gives 2..5.
    const int r = std::rand() & 0x7FFF;
    if (mRangeOn && mRangeEnd > mRangeStart)
        SetFrame(r % (mRangeEnd - mRangeStart) + mRangeStart);
    else
        SetFrame(r % mFrameCount);
}

void Animator::SetCelDelay(int delay, int frame)
{
    // The default delay changes even when the frame index is out of range, and later SetCelCount
    // calls spread it to every frame.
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
    // Cleared first, so a null image leaves the animator with no image at frame 0.
    mImage = nullptr;
    mFrame = 0;
    if (image == nullptr)
        return;
    // The count comes from the image's cels first; a frame map below may override it.
    SetCelCount(image->mCelCount);
    if (const AnimInfo* info = image->mAnimInfo.get()) {
        SetAllDelays(info->mFrameDelay);
        // A one-shot animation plays one pass. SetImage only ever turns ping-pong on, never off.
        if (info->mType == AnimType_Once)
            SetRepeatCount(1);
        else if (info->mType == AnimType_PingPong)
            mPingPong = true;
        // The map's entries become the logical frames: the map {0,1,2,1} gives 4 frames drawn as
        // cels 0, 1, 2 and 1.
        if (!info->mFrameMap.empty()) {
            SetCelCount(int(info->mFrameMap.size()));
            mFrameMap = info->mFrameMap;
        }
        if (!info->mPerFrameDelays.empty()) {
            // Each SetCelDelay also sets the default, so after the loop the default is the last
            // entry.
            mDelays.assign(info->mPerFrameDelays.size(), mDefaultDelay);
            for (size_t i = 0; i < info->mPerFrameDelays.size(); ++i)
                SetCelDelay(info->mPerFrameDelays[i], int(i));
        }
    }
    mImage = image;
}

void Animator::Assign(const Animator& other)
{
    if (&other == this)
        return;
    // The image is dropped first. SetImage further down applies the other image's animation info
    // again, so the fields copied after it override what SetImage set.
    mImage = nullptr;
    mStopAfter = other.mStopAfter;
    mTicksTowardStop = other.mTicksTowardStop;
    mTick = other.mTick;
    mPingPongDown = other.mPingPongDown;
    mFinished = other.mFinished;
    mFrameChanged = other.mFrameChanged;
    mDefaultDelay = other.mDefaultDelay;
    mFrameMap = other.mFrameMap;
    // SetCelCount rebuilds the delay table from the default just copied and moves the frame back
    // to the start.
    SetCelCount(other.mFrameCount);
    mStopped = other.mStopped;
    mPingPong = other.mPingPong;
    mOnce = other.mOnce;
    if (other.mImage != nullptr)
        SetImage(other.mImage);
    mRepeatCount = other.mRepeatCount;
    mPassesDone = other.mPassesDone;
    mRangeStart = other.mRangeStart;
    mRangeEnd = other.mRangeEnd;
    mDirection = other.mDirection;
    mStep = other.mStep;
    mRangeOn = other.mRangeOn;
    mOffsetX = other.mOffsetX;
    mOffsetY = other.mOffsetY;
    mColorOn = other.mColorOn;
    mColor = other.mColor;
    // The copied range is checked against this animator's own frame count and dropped if it does
    // not fit.
    if (mRangeEnd > mFrameCount || mRangeStart < 0 || mRangeStart >= mRangeEnd) {
        mRangeOn = false;
        mRangeStart = 0;
        mRangeEnd = mFrameCount;
    }
}

int Animator::CurrentDelay() const
{
    // A per-frame delay applies only with more than one frame. Values below 1 become 1, so the
    // modulo in Update is safe and 0 means every tick.
    int delay = mDefaultDelay;
    if (!mDelays.empty() && mFrameCount > 1 && mFrame >= 0 && mFrame < int(mDelays.size()))
        delay = mDelays[size_t(mFrame)];
    return delay < 1 ? 1 : delay;
}

// Counts a pass; true (and finished) when the play count is used up.
bool Animator::PassCounted()
{
    ++mPassesDone;
    // With the once flag, the first pass finishes; with a repeat count of 3, the third does.
    if (mOnce || (mRepeatCount > 0 && mPassesDone >= mRepeatCount)) {
        Finish();
        return true;
    }
    return false;
}

void Animator::ClampFrame(int lo, int hi)
{
    if (mFrame >= hi)
        mFrame = hi - 1;
    if (mFrame < lo)
        mFrame = lo;
}

void Animator::Update()
{
    // The tick counts even while stopped or finished, so delay phases follow total updates.
    ++mTick;
    // With mStopAfter 50, the 50th update after SetStopAfter finishes the animation, whatever pass
    // it is on.
    if (mStopAfter > 0 && !mStopped && !mFinished) {
        if (++mTicksTowardStop >= mStopAfter)
            Finish();
    }
    // With a delay of 4, the frame steps on ticks 4, 8, 12 and so on; the delay used is the
    // current frame's.
    if (!mStopped && !mFinished && mTick % CurrentDelay() == 0
        && !(mRepeatCount != 0 && mPassesDone > mRepeatCount)) {
        int lo = 0, hi = mFrameCount;
        // In ping-pong mode the range applies only from the third pass on; the first two passes
        // use every frame.
        if (mRangeOn && !(mPingPong && mPassesDone < 2) && mRangeStart >= 0 && mRangeEnd <= mFrameCount
            && mRangeStart < mRangeEnd) {
            lo = mRangeStart;
            hi = mRangeEnd;
        }
        const int step = mStep;
        // Set even if the step lands on the same frame. Single-frame animations clear it again at
        // the end.
        mFrameChanged = true;
        if (mRandomOrder) {
            // An empty pool ends a shuffled pass: it is counted and refilled before a frame is
            // drawn from it. Shuffled order ignores the range and the step.
            if (mShufflePool.empty()) {
                ++mPassesDone;
                if (mOnce || (mRepeatCount > 0 && mPassesDone >= mRepeatCount))
                    Finish();
                for (int i = 0; i < mFrameCount; ++i)
                    mShufflePool.push_back(i);
            }
            const size_t i = Random() % mShufflePool.size();
            mFrame = mShufflePool[i];
            // The chosen index is removed, so no frame repeats within one pass.
            mShufflePool.erase(mShufflePool.begin() + std::ptrdiff_t(i));
        } else if (mPingPong && !mPingPongDown) {
            mFrame += step;
            if (mFrame >= hi) {
                ++mPassesDone;
                // The bounce goes to the frame before the last: with hi 5, frame 5 becomes 3, so
                // frame 4 is not shown twice.
                mFrame = mFrameCount == 1 ? 0 : hi - 2;
                mPingPongDown = true;
                if (mRepeatCount > 0 && mPassesDone >= mRepeatCount)
                    Finish();
            }
        } else if (mPingPong) {
            mFrame -= step;
            if (mFrame < lo) {
                ++mPassesDone;
                // Going below lo returns to lo + 1; if that finishes the play count, the frame
                // rests on lo instead.
                mFrame = mFrameCount == 1 && lo == 0 ? 0 : lo + 1;
                mPingPongDown = false;
                if (mOnce || (mRepeatCount > 0 && mPassesDone >= mRepeatCount)) {
                    mFrame = lo;
                    Finish();
                }
            }
        } else if (mDirection >= 0) {
            mFrame += step;
            if (mFrame >= hi) {
                // Wraps to the range start and counts the pass.
                mFrame = lo;
                PassCounted();
            }
        } else {
            mFrame -= step;
            if (mFrame < lo) {
                // Going backward, wraps to the last frame of the range.
                mFrame = hi - 1;
                PassCounted();
            }
        }
        // A range of one frame bounces out of itself, and a step may overshoot.
        if (!mRandomOrder)
            ClampFrame(lo, hi);
    }
    // A single frame never reports a change.
    if (mFrameCount == 1)
        mFrameChanged = false;
}

bool Animator::TakeFrameChanged()
{
    // Read and clear: each change is reported to one caller once.
    const bool changed = mFrameChanged;
    mFrameChanged = false;
    return changed;
}

int Animator::GetCurrentCel() const
{
    if (mFrameCount == 1)
        return 0;
    if (!mFrameMap.empty()) {
        // A logical frame outside the map draws cel 0.
        if (mFrame >= 0 && mFrame < int(mFrameMap.size()))
            return mFrameMap[size_t(mFrame)];
        return 0;
    }
    return mFrame;
}

void Animator::BeginTint(Graphics* g) const
{
    if (!mColorOn)
        return;
    // The tint uses draw mode 1 with colorised images in mColor; EndTint sets mode 0 and turns
    // colorising off, but leaves the colour as it is.
    g->SetDrawMode(1);
    g->SetColor(mColor);
    g->SetColorizeImages(true);
}

void Animator::EndTint(Graphics* g) const
{
    if (!mColorOn)
        return;
    g->SetDrawMode(0);
    g->SetColorizeImages(false);
}

void Animator::Draw(Graphics* g, int x, int y)
{
    if (mImage == nullptr)
        return;
    BeginTint(g);
    // The offset is added in double and the sum goes through TruncToInt.
    g->DrawImageCel(mImage, TruncToInt(double(x) + mOffsetX), TruncToInt(double(y) + mOffsetY),
                    GetCurrentCel());
    EndTint(g);
}

void Animator::DrawF(Graphics* g, float x, float y, bool subPixel)
{
    if (mImage == nullptr)
        return;
    if (!subPixel) {
        // Without sub-pixel drawing, the call goes through the integer Draw path and its tint.
        Draw(g, TruncToInt(x), TruncToInt(y));
        return;
    }
    BeginTint(g);
    g->DrawImageF(mImage, x + mOffsetX, y + mOffsetY, mImage->GetCelRect(GetCurrentCel()));
    EndTint(g);
}

void Animator::DrawStretched(Graphics* g, float x, float y, int width, int height)
{
    if (mImage == nullptr)
        return;
    BeginTint(g);
    g->DrawImageCelStretched(mImage, Rect(TruncToInt(x + mOffsetX), TruncToInt(y + mOffsetY), width, height),
                             GetCurrentCel());
    EndTint(g);
}

void Animator::DrawScaled(Graphics* g, float x, float y, float scale)
{
    if (mImage == nullptr)
        return;
    // Scale multiplies the cel size: a 32x20 cel at 1.5 draws as 48x30.
    DrawStretched(g, x, y, TruncToInt(double(mImage->GetCelWidth()) * scale),
                  TruncToInt(double(mImage->GetCelHeight()) * scale));
}

void Animator::DrawRotated(Graphics* g, float x, float y, float angle, bool floatPositions, float centerX,
                           float centerY)
{
    if (mImage == nullptr)
        return;
    // The rotated path, like the mirrored and transformed ones, applies no tint.
    const Rect source = mImage->GetCelRect(GetCurrentCel());
    if (floatPositions)
        g->DrawImageRotatedF(mImage, x + mOffsetX, y + mOffsetY, angle, centerX, centerY, &source);
    else
        g->DrawImageRotated(mImage, TruncToInt(x + mOffsetX), TruncToInt(y + mOffsetY), angle,
                            TruncToInt(centerX), TruncToInt(centerY), &source);
}

void Animator::DrawMirrored(Graphics* g, float x, float y, bool mirror)
{
    if (mImage == nullptr)
        return;
    g->DrawImageMirror(mImage, TruncToInt(x + mOffsetX), TruncToInt(y + mOffsetY),
                       mImage->GetCelRect(GetCurrentCel()), mirror);
}

void Animator::DrawMirroredInt(Graphics* g, int x, int y, bool mirror)
{
    DrawMirrored(g, float(x), float(y), mirror);
}

void Animator::DrawTransformedXY(Graphics* g, float x, float y, float angle, float dx, float dy, float scaleX,
                                 float scaleY)
{
    if (mImage == nullptr)
        return;
    // Neither the offset fields nor the tint are used here; dx and dy are added as a separate
    // translation before the position.
    Transform2D transform;
    transform.RotateRad(angle);
    transform.Scale(scaleX, scaleY);
    transform.Translate(dx, dy);
    transform.Translate(x, y);
    g->DrawImageTransformed(mImage, transform, mImage->GetCelRect(GetCurrentCel()), 0, 0);
}

void Animator::DrawTransformed(Graphics* g, float x, float y, float angle, float dx, float dy, float scale)
{
    // Uniform scale on both axes.
    DrawTransformedXY(g, x, y, angle, dx, dy, scale, scale);
}

} // namespace Zorva
