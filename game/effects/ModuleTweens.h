#pragma once

#include <list>

// Time-driven modules: an object owns an ordered list of modules and runs them once per
// frame; each module starts once, then updates until it finishes or makes everything
// behind it wait. Delays and value tweens count seconds of game time, read from the
// timer hooks once per frame. Main thread only.

// The hooks through which the modules read the game clock, in their table's order; the
// game clock fills them in when it starts. A hook left null reads as 0 (time stands still).
struct ModuleTimerHooks {
    bool (*always)() = nullptr;
    double (*timeStep)() = nullptr; // the last frame's length in seconds
    int (*tickStep)() = nullptr;
    int (*tickTotal)() = nullptr;
    int (*enabled)() = nullptr;
};
extern ModuleTimerHooks gModuleTimerHooks;

// The last frame's length in seconds, through the hooks.
float ModuleTimeStep();

class baseObject;

class baseModule {
public:
    baseObject* mOwner = nullptr; // the object that runs it; set when added

    baseModule() = default;
    baseModule(const baseModule&) = delete;
    baseModule& operator=(const baseModule&) = delete;
    virtual ~baseModule() = default;
};

// A module the runner starts and updates. Update results as for effects: -1 finished
// (deleted), -2 hold (it and everything behind it wait this frame), else keep running.
class mutBase : public baseModule {
public:
    static constexpr int kFinished = -1;
    static constexpr int kHold = -2;

    bool mStarted = false;

    virtual bool Start() { return true; }
    virtual int Update() { return kFinished; }
    // A fresh module of the same class with the same construction values.
    virtual mutBase* Clone() const = 0;
};

// Owns and runs an ordered list of modules.
class baseObject : public baseModule {
public:
    ~baseObject() override;

    // Takes ownership; front puts the module before all others. Null is ignored.
    void AddModule(mutBase* module, bool front = false);
    // The first module of the list, or null.
    baseModule* FirstModule() const;
    // One frame: 1 when a module held the rest of the list, else 0.
    virtual int UpdateModules();
    // Deletes every module. From inside a module's update, that module goes once its
    // update has returned.
    void ClearModules();
    int ModuleCount() const;

private:
    std::list<mutBase*> mModules; // null: an emptied entry, removed by the next run
    mutBase* mRunning = nullptr;   // the module whose Start or Update is running
    bool mRunningCleared = false;
};

// Waits its time, holding every module behind it. With wait-for-turn it also waits until
// it is the first module of its owner, so a zero-time delay with wait-for-turn is a
// barrier between two groups of modules (dropped unrun when nothing is ahead of it).
class mutDelay : public mutBase {
public:
    float mTime = 0; // seconds left
    bool mWaitForTurn = false;

    mutDelay(float time, bool waitForTurn) : mTime(time), mWaitForTurn(waitForTurn) {}
    bool Start() override;
    int Update() override;
    mutBase* Clone() const override { return new mutDelay(mTime, mWaitForTurn); }
};

// A clock from 0 to 1 over a duration in seconds.
class mutLerpTo : public mutBase {
public:
    float mT = 0;
    float mDuration = 0;
    float mElapsed = 0;

    explicit mutLerpTo(float duration) : mDuration(duration) {}
    int Update() override;
    mutBase* Clone() const override { return new mutLerpTo(mDuration); }
};

// Drives the value behind a pointer from what it holds at its start to an end value; the
// last frame writes the end value exactly. The value must outlive the module.
template <typename T>
class mutValueTo : public mutLerpTo {
public:
    T* mTarget;
    T mDelta; // the end value until Start
    T mStartValue{};

    mutValueTo(T* target, T endValue, float duration) : mutLerpTo(duration), mTarget(target), mDelta(endValue) {}
    bool Start() override
    {
        mStartValue = *mTarget;
        mDelta = mDelta - mStartValue;
        return true;
    }
    int Update() override
    {
        const int result = mutLerpTo::Update();
        *mTarget = mDelta * mT + mStartValue;
        return result;
    }
    mutBase* Clone() const override { return new mutValueTo(mTarget, mDelta, mDuration); }
};

// The global module holder the game clock starts, clears every frame and clears at
// shutdown; nothing adds modules to it.
class moduleRoot : public baseObject {
public:
    bool Start() { return true; }
    void Clear() { ClearModules(); }
    bool Shutdown()
    {
        Clear();
        return true;
    }
    int Tick()
    {
        Clear();
        return 0;
    }
};
moduleRoot& GetModuleRoot();
