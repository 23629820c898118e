#pragma once

#include <deque>
#include <list>
#include <memory>

namespace Zorva {
class Graphics;
}
class baseCallback;

// One transient visual effect. A GfxManager owns it, starts it on the first update tick
// that reaches it, steps it once per tick and interpolates and draws it once per frame.
// Effects that end hand their follow-up effects to the manager through AddChild.
class gfxBase {
public:
    // Update results.
    static constexpr int kFinished = -1; // delete me
    static constexpr int kHold = -2;     // keep me; the rest of the list waits this tick

    bool mStarted = false; // set by the manager once Start returned true

    gfxBase() = default;
    gfxBase(const gfxBase&) = delete;
    gfxBase& operator=(const gfxBase&) = delete;
    // Deletes every child still pending.
    virtual ~gfxBase();
    // Called once, on the first tick that reaches the effect; false drops it unrun.
    virtual bool Start() { return true; }
    // Once per update tick (10 ms): kFinished, kHold, or 0 to keep running.
    virtual int Update() { return kFinished; }
    // Once per drawn frame; frames is the frame's length in update ticks.
    virtual void UpdateFraction(float frames) { (void)frames; }
    virtual void Draw(Zorva::Graphics* g) { (void)g; }

    // Takes ownership; the manager moves pending children into its list after the tick.
    void AddChild(gfxBase* child);
    // The first pending child, now owned by the caller; null when none is left.
    gfxBase* PopChild();
    bool HasChildren() const { return !mChildren.empty(); }

private:
    std::deque<std::unique_ptr<gfxBase>> mChildren;
};

// An ordered list of owned effects. Main thread only. Callbacks run inside Update may add
// effects to the same list and may step it again from a nested main loop: an effect that
// a walk is stepping stops any nested walk in front of it and is never deleted by one;
// Clear from inside a walk drops such an effect once its step has returned.
class GfxManager {
public:
    GfxManager() = default;
    GfxManager(const GfxManager&) = delete;
    GfxManager& operator=(const GfxManager&) = delete;
    virtual ~GfxManager();

    // Takes ownership; atFront puts the effect before all others. Null is ignored.
    void Add(gfxBase* effect, bool atFront = false);
    // One update tick of the whole list.
    void Update();
    void UpdateFraction(float frames);
    // Draws the started effects in list order.
    void Draw(Zorva::Graphics* g);
    // Deletes every effect (and their pending children).
    void Clear();

    // Effects in the list, started or not.
    int Count() const;
    bool IsEmpty() const { return Count() == 0; }

private:
    struct Entry {
        gfxBase* mEffect = nullptr; // null: an emptied entry, skipped and unlinked later
        bool mBusy = false;         // a walk is inside this effect's Start or Update
        bool mDoomed = false;       // cleared while busy: deleted when its step returns
    };
    void Drop(Entry& entry);

    std::list<Entry> mEntries;
    int mWalkDepth = 0;
};

// The effect that draws nothing: it waits its time (counted by drawn frames), then runs
// its callback and/or hands its next effect to the list. A bare delay holds back every
// effect behind it in its list until its time has run out.
class GfxDelay : public gfxBase {
public:
    float mTime = 0;                       // seconds left
    baseCallback* mCallback = nullptr;     // owned
    gfxBase* mNext = nullptr;              // owned until fired
    bool mFiring = false;
    bool mKeepGoing = false;

    // Fires the callback when the time has run out; does not hold back the list.
    GfxDelay(float time, baseCallback* callback);
    // Bare delay: holds back the rest of the list until the time has run out.
    explicit GfxDelay(float time);
    // Hands next to the list when the time has run out; does not hold back the list.
    GfxDelay(float time, gfxBase* next);
    // keepGoing true: occupies the list for its time without holding anything back;
    // false: a bare delay.
    GfxDelay(float time, bool keepGoing);
    ~GfxDelay() override;

    bool Start() override;
    int Update() override;
    void UpdateFraction(float frames) override;

private:
    void Fire();
};
