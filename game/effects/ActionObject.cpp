/*
 * Mutators cloned into an ActionObject's list change its position, scale, rotation, colour, image
 * or tick over time, and ActionObject::Update runs them in list order each frame. A mutator's
 * Start runs once, before its first Update, and a false result drops it. Update returns kKeep to
 * go on, kDone or kReplaced to be removed, and kHold to end the pass so that later mutators wait.
 * mCursor marks the pass's position, so a mutator can insert a list at the cursor while the pass
 * runs. Draw renders the image with the object's colour and transform.
 */
#include "game/effects/ActionObject.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/effects/ActionScript.h"
#include "game/effects/EffectImages.h"

#include <cmath>

using namespace Zorva;

namespace {

// A colour channel from a fraction of full intensity, cut toward zero; values from a file
// may be anything, so the result is held to 0..255.
int ChannelFromFraction(float fraction)
{
    // For example, 0.5 gives 127.5, which is cut to 127, and -0.2 gives 0; a NaN fails the
    // comparison and also gives 0.
    const float value = fraction * 255.0f;
    if (!(value > 0.0f)) // NaN too
        return 0;
    if (value >= 255.0f)
        return 255;
    return int(value);
}

} // namespace

int BaseAction::Update(float)
{
    // A plain action finishes on its first update, so one that acts only in Start is removed after
    // one frame.
    return kDone;
}

// mRemaining is the time left and mStep is the part of this frame's dt that falls within it. A
// remaining of 0 means the mutator runs without end at step dt.
int mutatorLerp::Update(float dt)
{
    mStep = dt;
    if (mRemaining == 0.0f)
        return kKeep;
    mRemaining -= dt;
    if (mRemaining > 0.0f)
        return kKeep;
    // For example, with 0.05 left and dt 0.1, remaining becomes -0.05 and the step is 0.05, so the
    // last movement stops at the exact length.
    mStep = dt + mRemaining;
    mRemaining = 0.0f;
    return kDone;
}

int mutatorLerpTo::Update(float dt)
{
    mElapsed += dt;
    // A duration of 0 or less jumps straight to the end. For example, duration 0.5 and elapsed 0.2
    // give t = 0.4.
    mT = mDuration > 0.0f ? mElapsed / mDuration : 1.0f;
    if (mT >= 1.0f) {
        mT = 1.0f;
        return kDone;
    }
    return kKeep;
}

int mutatorMove::Update(float dt)
{
    // The base runs first so mStep holds this frame's share before the move uses it.
    const int result = mutatorLerp::Update(dt);
    mOwner->mX += mSpeed * mDirX * mStep;
    mOwner->mY += mSpeed * mDirY * mStep;
    return result;
}

bool mutatorMoveTo::Start()
{
    if (mOwner == nullptr)
        return false;
    // The start is taken at the first update, not at creation, so the move begins wherever earlier
    // mutators left the object.
    mStartX = mOwner->mX;
    mStartY = mOwner->mY;
    mDeltaX = mTargetX - mStartX;
    mDeltaY = mTargetY - mStartY;
    return true;
}

int mutatorMoveTo::Update(float dt)
{
    const int result = mutatorLerpTo::Update(dt);
    mOwner->mX = mStartX + mT * mDeltaX;
    mOwner->mY = mStartY + mT * mDeltaY;
    return result;
}

bool mutatorMoveOffset::Start()
{
    if (mOwner == nullptr)
        return false;
    mStartX = mOwner->mX;
    mStartY = mOwner->mY;
    return true;
}

int mutatorMoveOffset::Update(float dt)
{
    const int result = mutatorLerpTo::Update(dt);
    mOwner->mX = mStartX + mT * mOffsetX;
    mOwner->mY = mStartY + mT * mOffsetY;
    return result;
}

bool mutatorScaleTo::Start()
{
    if (mOwner == nullptr)
        return false;
    mStartX = mOwner->mScaleX;
    mStartY = mOwner->mScaleY;
    mDeltaX = mTargetX - mStartX;
    mDeltaY = mTargetY - mStartY;
    return true;
}

int mutatorScaleTo::Update(float dt)
{
    const int result = mutatorLerpTo::Update(dt);
    mOwner->mScaleX = mStartX + mT * mDeltaX;
    mOwner->mScaleY = mStartY + mT * mDeltaY;
    return result;
}

bool mutatorRotateTo::Start()
{
    if (mOwner == nullptr)
        return false;
    mStart = mOwner->mRotation;
    mDelta = mTarget - mStart;
    return true;
}

int mutatorRotateTo::Update(float dt)
{
    const int result = mutatorLerpTo::Update(dt);
    mOwner->mRotation = mStart + mT * mDelta;
    return result;
}

bool mutatorColorTo::Start()
{
    if (mOwner == nullptr)
        return false;
    const Color& c = mOwner->mColor;
    // The stored 0..255 channels become fractions in the order A, R, G, B, matching the targets.
    const float current[4] = {float(c.mAlpha) / 255.0f, float(c.mRed) / 255.0f, float(c.mGreen) / 255.0f,
                              float(c.mBlue) / 255.0f};
    const float target[4] = {mTargetA, mTargetR, mTargetG, mTargetB};
    for (int i = 0; i < 4; ++i) {
        mStart[i] = current[i];
        mDelta[i] = target[i] - current[i];
    }
    return true;
}

int mutatorColorTo::Update(float dt)
{
    const int result = mutatorLerpTo::Update(dt);
    Color& c = mOwner->mColor;
    // Every channel is written each frame through ChannelFromFraction, so a target outside 0..1
    // ends up clamped to 0..255.
    c.mAlpha = ChannelFromFraction(mStart[0] + mT * mDelta[0]);
    c.mRed = ChannelFromFraction(mStart[1] + mT * mDelta[1]);
    c.mGreen = ChannelFromFraction(mStart[2] + mT * mDelta[2]);
    c.mBlue = ChannelFromFraction(mStart[3] + mT * mDelta[3]);
    return result;
}

bool mutatorSetTexture::Start()
{
    if (mOwner == nullptr)
        return false;
    mOwner->mImage = GetEffectImage(mImageId);
    return true;
}

bool mutatorAddMutators::Start()
{
    if (mOwner == nullptr || mOwner->mScript == nullptr)
        return false;
    // Mode 2 inserts at the cursor, which during Update stands on this mutator, so the inserted
    // list runs next in the same pass.
    return mOwner->mScript->InsertMutatorList(mOwner, mListName, 2);
}

bool mutatorWait::Start()
{
    if (mOwner == nullptr)
        return false;
    // Waiting for earlier mutators with no time set needs one ahead of it; when this mutator is
    // first, Start fails and it is dropped.
    if (mWaitForEarlier && mRemaining == 0.0f) {
        BaseAction* first = mOwner->FirstMutator();
        if (first == nullptr || first == this)
            return false;
    }
    return true;
}

int mutatorWait::Update(float dt)
{
    // Holding ends the pass, so every mutator after this one waits until those ahead of it are
    // gone and its time has run out.
    if (mWaitForEarlier && mOwner->FirstMutator() != this)
        return kHold;
    mRemaining -= dt;
    return mRemaining > 0.0f ? kHold : kDone;
}

bool mutatorWaitTick::Start()
{
    // A tick of 0 or less, or one the object has already reached, drops the mutator at once.
    return mOwner != nullptr && mTick > 0.0f && mOwner->mTick < mTick;
}

int mutatorWaitTick::Update(float)
{
    return mOwner->mTick >= mTick ? kDone : kHold;
}

bool mutatorResetTick::Start()
{
    if (mOwner == nullptr)
        return false;
    mOwner->mTick = mTick;
    return true;
}

ActionObject::ActionObject(ActionScript* script, std::string name)
    : mName(std::move(name)), mScript(script), mCursor(mMutators.end())
{
}

ActionObject::~ActionObject()
{
    // The object owns its mutators, which AddMutator made as clones.
    for (BaseAction* mutator : mMutators)
        delete mutator;
}

void ActionObject::AddMutator(const BaseAction* mutator, int mode)
{
    if (mutator == nullptr)
        return;
    // The list keeps a clone, so the caller's mutator stays its own; mode 1 puts it at the front,
    // mode 2 at the cursor, any other mode at the back.
    BaseAction* clone = mutator->Clone();
    clone->mOwner = this;
    if (mode == 1)
        mMutators.push_front(clone);
    else if (mode == 2)
        mCursor = mMutators.insert(mCursor, clone);
    else
        mMutators.push_back(clone);
}

void ActionObject::Update(float dt)
{
    mTick += dt;
    mInsertedThisUpdate = 0;
    mCursor = mMutators.begin();
    while (mCursor != mMutators.end()) {
        const auto self = mCursor;
        BaseAction* mutator = *self;
        // Takes the command out; the cursor moves on only when it stood on it.
        auto remove = [&] {
            delete mutator;
            // An insertion at the cursor during Start or Update moves the cursor onto the new
            // entry; the cursor then stays there so that entry runs next.
            if (mCursor == self)
                mCursor = mMutators.erase(self);
            else
                mMutators.erase(self);
        };
        if (mutator == nullptr) {
            mCursor = mMutators.erase(self);
            continue;
        }
        if (!mutator->mStarted) {
            if (!mutator->Start()) {
                remove();
                continue;
            }
            mutator->mStarted = true;
        }
        const int result = mutator->Update(dt);
        if (result == BaseAction::kDone || result == BaseAction::kReplaced) {
            remove();
        } else if (result == BaseAction::kHold) {
            break;
        } else if (mCursor == self) {
            ++mCursor;
        }
    }
    // Outside a pass the cursor is at the end, so a mode 2 insertion then appends.
    mCursor = mMutators.end();
}

void ActionObject::Draw(Graphics* g, float x, float y, float scale)
{
    // An object without an image, with almost zero scale or fully transparent draws nothing.
    if (mImage == nullptr || std::fabs(mScaleX) < 0.001f || std::fabs(mScaleY) < 0.001f || mColor.mAlpha == 0)
        return;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(mColor);
    // The order is rotate, scale, then translate. The draw scale multiplies the object's position
    // but not the x, y offset: scale 2 with mX 10 moves by 20, then by x.
    mTransform.Reset();
    if (std::fabs(mRotation) > 0.001f)
        mTransform.RotateRad(mRotation);
    if (scale == 1.0f) {
        mTransform.Scale(mScaleX, mScaleY);
        mTransform.Translate(mX, mY);
    } else {
        mTransform.Scale(scale * mScaleX, scale * mScaleY);
        mTransform.Translate(scale * mX, scale * mY);
    }
    mTransform.Translate(x, y);
    g->DrawImageTransformedF(mImage, mTransform, mImage->GetCelRect(0), 0.0f, 0.0f);
    g->PopState();
}

ActionObject* ActionObject::CloneFor(ActionScript* script) const
{
    // Only the name and the mutators, in their current state, are copied; the caller owns the new
    // object.
    auto* clone = new ActionObject(script, mName);
    for (const BaseAction* mutator : mMutators)
        clone->AddMutator(mutator, 0);
    return clone;
}
