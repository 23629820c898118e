#pragma once

#include "framework/files/Color.h"
#include "framework/files/Transform2D.h"

#include <list>
#include <string>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

class ActionObject;
class ActionScript;

// One timed command of a scripted sprite. Durations are in update ticks of 10 ms.
class BaseAction {
public:
    // What Update tells the object to do with the command.
    enum Result {
        kKeep = 0,     // keep it, run the next one
        kDone = 1,     // delete it, run the next one
        kHold = 2,     // keep it, the ones behind it wait for the next update
        kReplaced = 3, // delete it; the cursor already stands on the commands that replaced it
    };

    ActionObject* mOwner = nullptr;
    bool mStarted = false;

    BaseAction() = default;
    BaseAction(const BaseAction&) = delete;
    BaseAction& operator=(const BaseAction&) = delete;
    virtual ~BaseAction() = default;

    // The same command with the same parameters, not started, without owner.
    virtual BaseAction* Clone() const = 0;
    // Called once before the first update; false drops the command without an update.
    virtual bool Start() { return mOwner != nullptr; }
    virtual int Update(float dt);
};

// Runs for a time (0: for ever); keeps the part of each step that was inside the time.
class mutatorLerp : public BaseAction {
public:
    float mRemaining;
    float mStep = 0;

    explicit mutatorLerp(float time) : mRemaining(time) {}
    int Update(float dt) override;
};

// Runs for a duration and keeps the progress t in [0, 1].
class mutatorLerpTo : public BaseAction {
public:
    float mDuration;
    float mElapsed = 0;
    float mT = 0;

    explicit mutatorLerpTo(float duration) : mDuration(duration) {}
    int Update(float dt) override;
};

class mutatorMove : public mutatorLerp {
public:
    float mDirX, mDirY, mSpeed, mTime;

    mutatorMove(float x, float y, float speed, float time)
        : mutatorLerp(time), mDirX(x), mDirY(y), mSpeed(speed), mTime(time)
    {
    }
    BaseAction* Clone() const override { return new mutatorMove(mDirX, mDirY, mSpeed, mTime); }
    int Update(float dt) override;
};

class mutatorMoveTo : public mutatorLerpTo {
public:
    float mTargetX, mTargetY;
    float mStartX = 0, mStartY = 0, mDeltaX = 0, mDeltaY = 0;

    mutatorMoveTo(float x, float y, float duration) : mutatorLerpTo(duration), mTargetX(x), mTargetY(y) {}
    BaseAction* Clone() const override { return new mutatorMoveTo(mTargetX, mTargetY, mDuration); }
    bool Start() override;
    int Update(float dt) override;
};

class mutatorMoveOffset : public mutatorLerpTo {
public:
    float mOffsetX, mOffsetY;
    float mStartX = 0, mStartY = 0;

    mutatorMoveOffset(float x, float y, float duration) : mutatorLerpTo(duration), mOffsetX(x), mOffsetY(y) {}
    BaseAction* Clone() const override { return new mutatorMoveOffset(mOffsetX, mOffsetY, mDuration); }
    bool Start() override;
    int Update(float dt) override;
};

class mutatorScaleTo : public mutatorLerpTo {
public:
    float mTargetX, mTargetY;
    float mStartX = 1, mStartY = 1, mDeltaX = 0, mDeltaY = 0;

    mutatorScaleTo(float x, float y, float duration) : mutatorLerpTo(duration), mTargetX(x), mTargetY(y) {}
    BaseAction* Clone() const override { return new mutatorScaleTo(mTargetX, mTargetY, mDuration); }
    bool Start() override;
    int Update(float dt) override;
};

class mutatorRotateTo : public mutatorLerpTo {
public:
    float mTarget;
    float mStart = 0, mDelta = 0;

    mutatorRotateTo(float radians, float duration) : mutatorLerpTo(duration), mTarget(radians) {}
    BaseAction* Clone() const override { return new mutatorRotateTo(mTarget, mDuration); }
    bool Start() override;
    int Update(float dt) override;
};

// Channels are fractions of full intensity (1 is 255).
class mutatorColorTo : public mutatorLerpTo {
public:
    float mTargetA, mTargetR, mTargetG, mTargetB;
    float mStart[4] = {}; // alpha, red, green, blue
    float mDelta[4] = {};

    mutatorColorTo(float a, float r, float g, float b, float duration)
        : mutatorLerpTo(duration), mTargetA(a), mTargetR(r), mTargetG(g), mTargetB(b)
    {
    }
    BaseAction* Clone() const override { return new mutatorColorTo(mTargetA, mTargetR, mTargetG, mTargetB, mDuration); }
    bool Start() override;
    int Update(float dt) override;
};

class mutatorSetTexture : public BaseAction {
public:
    std::string mImageId;

    explicit mutatorSetTexture(std::string imageId) : mImageId(std::move(imageId)) {}
    BaseAction* Clone() const override { return new mutatorSetTexture(mImageId); }
    bool Start() override;
};

// Replaces itself by the named command list of its object's script.
class mutatorAddMutators : public BaseAction {
public:
    std::string mListName;

    explicit mutatorAddMutators(std::string listName) : mListName(std::move(listName)) {}
    BaseAction* Clone() const override { return new mutatorAddMutators(mListName); }
    bool Start() override;
    int Update(float) override { return kReplaced; }
};

// With the wait-for-earlier flag a barrier: holds everything behind it until it is first,
// then counts its own time.
class mutatorWait : public BaseAction {
public:
    float mRemaining;
    bool mWaitForEarlier;

    mutatorWait(float time, bool waitForEarlier) : mRemaining(time), mWaitForEarlier(waitForEarlier) {}
    BaseAction* Clone() const override { return new mutatorWait(mRemaining, mWaitForEarlier); }
    bool Start() override;
    int Update(float dt) override;
};

// Holds the list until the object's tick counter reaches the value.
class mutatorWaitTick : public BaseAction {
public:
    float mTick;

    explicit mutatorWaitTick(float tick) : mTick(tick) {}
    BaseAction* Clone() const override { return new mutatorWaitTick(mTick); }
    bool Start() override;
    int Update(float dt) override;
};

class mutatorResetTick : public BaseAction {
public:
    float mTick;

    explicit mutatorResetTick(float tick) : mTick(tick) {}
    BaseAction* Clone() const override { return new mutatorResetTick(mTick); }
    bool Start() override;
};

// One sprite of a script: an image with position, scale, rotation and colour, driven by
// an ordered list of owned commands run from the front on every update.
class ActionObject {
public:
    // Commands one object may insert from named lists within one update; a list that adds
    // itself again without ever holding back stops there instead of growing without end.
    static constexpr int kMaxInsertionsPerUpdate = 4096;

    std::string mName;
    ActionScript* mScript; // not owned
    std::list<BaseAction*> mMutators;
    std::list<BaseAction*>::iterator mCursor;
    Zorva::Image* mImage = nullptr; // not owned
    Zorva::Color mColor = Zorva::Color(255, 255, 255, 255);
    float mX = 0, mY = 0;
    float mScaleX = 1, mScaleY = 1;
    float mRotation = 0;
    float mTick = 0;
    int mInsertedThisUpdate = 0;
    Zorva::Transform2D mTransform;

    ActionObject(ActionScript* script, std::string name);
    ActionObject(const ActionObject&) = delete;
    ActionObject& operator=(const ActionObject&) = delete;
    virtual ~ActionObject();

    // Stores a clone of the command, owned by this object: mode 0 at the back, 1 at the
    // front, 2 just before the cursor (the cursor then stands on the clone). The caller
    // keeps the one it passed.
    void AddMutator(const BaseAction* mutator, int mode);
    BaseAction* FirstMutator() const { return mMutators.empty() ? nullptr : mMutators.front(); }
    void Update(float dt);
    void Draw(Zorva::Graphics* g, float x, float y, float scale);
    // A fresh object of the same name and commands for another script.
    ActionObject* CloneFor(ActionScript* script) const;
};
