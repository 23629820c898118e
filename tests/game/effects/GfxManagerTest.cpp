/*
 * Checks GfxManager, the list that starts, steps, moves and draws effects derived from gfxBase.
 * Probe writes each call into the fixture's log and counts live instances, so each test compares
 * the ordered calls, and TearDown checks that Clear deleted every effect. Update is the tick that
 * starts new effects and steps them; Frame runs UpdateFraction and then Draw. The tests pin the
 * rules for finished, refused and holding effects, for delays, for children released by their
 * parent, and for calls made back into the list while a walk is running.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/common/Callbacks.h"
#include "game/effects/GfxManager.h"

namespace {

// An effect that writes every call into a shared log and counts the live effects.
struct Probe : gfxBase {
    // Raised in the constructor and lowered in the destructor, so a nonzero value after Clear
    // means an effect was never deleted.
    static inline int sLive = 0;
    std::string mName;
    // Not owned. It must outlive the probe because the destructor writes to it.
    std::vector<std::string>* mLog;
    bool mStartResult = true;
    int mUpdatesLeft; // -1: run for ever
    int mResult = 0;  // returned while running
    // Runs inside Update after the log entry, so a test can call back into the manager in the
    // middle of a walk.
    std::function<void()> mOnUpdate;

    Probe(std::string name, std::vector<std::string>* log, int updates = -1)
        : mName(std::move(name)), mLog(log), mUpdatesLeft(updates)
    {
        ++sLive;
    }
    ~Probe() override
    {
        --sLive;
        mLog->push_back(mName + ".delete");
    }
    bool Start() override
    {
        mLog->push_back(mName + ".start");
        return mStartResult;
    }
    int Update() override
    {
        mLog->push_back(mName + ".update");
        if (mOnUpdate)
            mOnUpdate();
        // A count of n finishes the effect on its nth update; with -1 this branch never finishes
        // it.
        if (mUpdatesLeft > 0 && --mUpdatesLeft == 0)
            return kFinished;
        // Lets a test return a value such as gfxBase::kHold on every update that does not finish.
        return mResult;
    }
    void UpdateFraction(float) override { mLog->push_back(mName + ".frac"); }
    void Draw(Zorva::Graphics*) override { mLog->push_back(mName + ".draw"); }
};

// Wraps a lambda as a baseCallback; Clone builds a new callback holding a copy of the same
// function.
struct FunctionCallback : baseCallback {
    std::function<void()> mFunction;
    explicit FunctionCallback(std::function<void()> function) : mFunction(std::move(function)) {}
    void Invoke() override { mFunction(); }
    baseCallback* Clone() const override { return new FunctionCallback(mFunction); }
};

class GfxManagerTest : public ::testing::Test {
protected:
    // sLive is shared by all tests, so each test starts it from zero.
    void SetUp() override { Probe::sLive = 0; }
    void TearDown() override
    {
        // Clear deletes whatever the test left behind, which the count must then show.
        manager.Clear();
        EXPECT_EQ(Probe::sLive, 0);
    }
    // Allocated with new; the manager, or the parent effect it is added to, deletes it, as the
    // TearDown count checks.
    Probe* Make(const std::string& name, int updates = -1) { return new Probe(name, &log, updates); }
    void Frame()
    {
        manager.UpdateFraction(1.0f);
        manager.Draw(nullptr);
    }
    // Returns the log so far and empties it, so each expectation covers only the calls since the
    // previous Take.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    using Log = std::vector<std::string>;
    Log log;
    // Declared after log, so it is destroyed first and effects deleted then still write into a
    // live log.
    GfxManager manager;
};

TEST_F(GfxManagerTest, EmptyListDoesNothing)
{
    manager.Update();
    Frame();
    EXPECT_TRUE(manager.IsEmpty());
    EXPECT_TRUE(log.empty());
}

TEST_F(GfxManagerTest, StartsStepsAndDrawsInListOrder)
{
    manager.Add(Make("b"));
    // true inserts at the front, so a runs ahead of b and c.
    manager.Add(Make("a"), true);
    manager.Add(Make("c"));
    Frame();
    EXPECT_EQ(Take(), Log{}) << "nothing is drawn before a tick has started it";
    manager.Update();
    EXPECT_EQ(Take(), (Log{"a.start", "a.update", "b.start", "b.update", "c.start", "c.update"}));
    Frame();
    // UpdateFraction runs over the whole list before any Draw.
    EXPECT_EQ(Take(), (Log{"a.frac", "b.frac", "c.frac", "a.draw", "b.draw", "c.draw"}));
    EXPECT_EQ(manager.Count(), 3);
}

// An effect whose Start returns false is deleted at once and never updated, moved or drawn.
TEST_F(GfxManagerTest, RefusedStartDeletesWithoutAnyOtherCall)
{
    Probe* refused = Make("r");
    refused->mStartResult = false;
    manager.Add(refused);
    manager.Update();
    Frame();
    EXPECT_EQ(Take(), (Log{"r.start", "r.delete"}));
    EXPECT_TRUE(manager.IsEmpty());
}

TEST_F(GfxManagerTest, FinishedEffectIsDeletedAndItsChildrenStartNextTick)
{
    Probe* parent = Make("p", 1);
    parent->AddChild(Make("c1"));
    parent->AddChild(Make("c2"));
    manager.Add(parent);
    manager.Add(Make("x"));
    manager.Update();
    // p finishes on its first update and is deleted in that walk; its children are not stepped in
    // that walk.
    EXPECT_EQ(Take(), (Log{"p.start", "p.update", "p.delete", "x.start", "x.update"}));
    Frame();
    EXPECT_EQ(Take(), (Log{"x.frac", "x.draw"})) << "released children wait for their start";
    manager.Update();
    // The children join after x, in the order they were added.
    EXPECT_EQ(Take(), (Log{"x.update", "c1.start", "c1.update", "c2.start", "c2.update"}));
}

TEST_F(GfxManagerTest, HoldStopsTheWalkButStillReleasesChildren)
{
    Probe* holder = Make("h");
    holder->mResult = gfxBase::kHold;
    holder->AddChild(Make("child"));
    manager.Add(holder);
    manager.Add(Make("behind"));
    manager.Update();
    // kHold ends the walk after h, so behind is never started.
    EXPECT_EQ(Take(), (Log{"h.start", "h.update"}));
    // The count of 3 is h, its released child and behind, although only h is stepped while it
    // holds.
    EXPECT_EQ(manager.Count(), 3);
    manager.Update();
    EXPECT_EQ(Take(), (Log{"h.update"}));
}

TEST_F(GfxManagerTest, BareDelayHoldsEverythingBehindItUntilItsTimeRunsOut)
{
    manager.Add(Make("early"));
    manager.Update();
    manager.Add(new GfxDelay(0.5f), true);
    manager.Add(Make("a"));
    manager.Add(Make("b"));
    manager.Add(Make("c"));
    // Throws away early's start and first update.
    Take();
    int frames = 0;
    for (; frames < 100; ++frames) {
        manager.Update();
        const Log ticked = Take();
        // The first tick that logs more than one call is the one where the delay releases early
        // and a, b and c start.
        if (ticked.size() > 1)
            break;
        EXPECT_TRUE(ticked.empty()) << ticked.front();
        Frame();
        EXPECT_EQ(Take(), (Log{"early.frac", "early.draw"})) << "held effects still move and draw";
    }
    // The bounds fit about 100 ticks per delay second: 0.5 gives 50 or 51 held ticks.
    EXPECT_GE(frames, 50);
    EXPECT_LE(frames, 51);
    // The expired delay is gone; early, a, b and c remain.
    EXPECT_EQ(manager.Count(), 4);
}

TEST_F(GfxManagerTest, BareDelayReleasesInTheSameWalk)
{
    // A zero delay expires on its first step and is removed in that walk, so a and b start right
    // behind it.
    manager.Add(new GfxDelay(0.0f));
    manager.Add(Make("a"));
    manager.Add(Make("b"));
    manager.Update();
    EXPECT_EQ(Take(), (Log{"a.start", "a.update", "b.start", "b.update"}));
    EXPECT_EQ(manager.Count(), 2);
}

TEST_F(GfxManagerTest, DelayWithNextEffectDoesNotBlockAndAppendsItWhenDone)
{
    manager.Add(new GfxDelay(1.0f, static_cast<gfxBase*>(Make("next"))));
    manager.Add(Make("x"));
    // The delay keeps the list running; on the tick it ends, next joins at the end and
    // starts on the tick after.
    manager.Update();
    EXPECT_EQ(Take(), (Log{"x.start", "x.update"}));
    Frame();
    Take();
    Log previous;
    int ticks = 1;
    for (; ticks < 200; ++ticks) {
        manager.Update();
        Log ticked = Take();
        if (ticked.size() > 1) {
            EXPECT_EQ(ticked, (Log{"x.update", "next.start", "next.update"}));
            break;
        }
        previous = ticked;
        Frame();
        Take();
    }
    // 1.0 seconds comes to about 100 ticks; the range leaves room for the tick the delay ends on
    // and the tick next starts on.
    EXPECT_GE(ticks, 100);
    EXPECT_LE(ticks, 102);
    // The tick before next started stepped only x.
    EXPECT_EQ(previous, Log{"x.update"});
    // x and next remain, and the delay is gone.
    EXPECT_EQ(manager.Count(), 2);
}

TEST_F(GfxManagerTest, KeepGoingDelayOccupiesTheListWithoutHolding)
{
    // true keeps the walk going past the delay, while the delay itself keeps the list non-empty
    // until its 0.02 seconds run out.
    manager.Add(new GfxDelay(0.02f, true));
    manager.Add(Make("x", 1));
    manager.Update();
    EXPECT_EQ(Take(), (Log{"x.start", "x.update", "x.delete"}));
    EXPECT_FALSE(manager.IsEmpty());
    Frame();
    Frame();
    manager.Update();
    EXPECT_TRUE(manager.IsEmpty());
}

TEST_F(GfxManagerTest, CallbackAppendsAreSteppedInTheSameWalkFrontInsertsWaitForTheNext)
{
    manager.Add(new GfxDelay(0.0f, new FunctionCallback([this] {
        manager.Add(Make("back"));
        manager.Add(Make("front"), true);
    })));
    manager.Update();
    // The callback fires while the delay is stepped. The appended back is reached later in the
    // same walk, but front waits.
    EXPECT_EQ(Take(), (Log{"back.start", "back.update"}));
    manager.Update();
    // front now heads the list.
    EXPECT_EQ(Take(), (Log{"front.start", "front.update", "back.update"}));
}

TEST_F(GfxManagerTest, CallbackRunsOnceAndIsDeleted)
{
    int calls = 0;
    manager.Add(new GfxDelay(0.0f, new FunctionCallback([&calls] { ++calls; })));
    manager.Update();
    manager.Update();
    // The callback fires once although the list is stepped twice, and the delay is removed after
    // firing.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(manager.IsEmpty());
}

TEST_F(GfxManagerTest, NestedWalkFromAFiringDelayStopsAtTheDelay)
{
    manager.Add(Make("a", 2));
    manager.Add(new GfxDelay(0.0f, new FunctionCallback([this] { manager.Update(); })));
    manager.Add(Make("b"));
    manager.Update();
    // The nested walk steps (and ends) a, stops at the firing delay and never reaches b
    // twice; the delay itself is removed by the outer walk afterwards.
    EXPECT_EQ(Take(), (Log{"a.start", "a.update", "a.update", "a.delete", "b.start", "b.update"}));
    // Only b remains.
    EXPECT_EQ(manager.Count(), 1);
}

TEST_F(GfxManagerTest, EffectSteppingItsOwnListIsNeverDeletedByTheNestedWalk)
{
    Probe* runner = Make("r", 1); // ends on its first update
    bool nested = false;
    runner->mOnUpdate = [this, &nested] {
        if (!nested) {
            nested = true;
            manager.Update();
        }
    };
    manager.Add(Make("a"));
    manager.Add(runner);
    manager.Add(Make("b"));
    manager.Update();
    // The nested walk steps a again, meets r while r is still in its update, and stops there. The
    // outer walk deletes r after its update returns, then starts b.
    EXPECT_EQ(Take(), (Log{"a.start", "a.update", "r.start", "r.update", "a.update", "r.delete", "b.start",
                           "b.update"}));
}

TEST_F(GfxManagerTest, ClearFromInsideAWalkDropsTheSteppedEffectAfterItsStep)
{
    Probe* clearer = Make("c");
    clearer->mOnUpdate = [this] { manager.Clear(); };
    manager.Add(Make("a"));
    manager.Add(clearer);
    manager.Add(Make("b"));
    manager.Update();
    // Clear inside c's update deletes a and b at once, but c is deleted only after its update
    // returns.
    EXPECT_EQ(Take(), (Log{"a.start", "a.update", "c.start", "c.update", "a.delete", "b.delete", "c.delete"}));
    EXPECT_TRUE(manager.IsEmpty());
    // The emptied list makes no further calls.
    manager.Update();
    Frame();
    EXPECT_TRUE(log.empty());
}

TEST_F(GfxManagerTest, DestroyingTheListDeletesEffectsAndTheirPendingChildren)
{
    {
        GfxManager local;
        Probe* parent = Make("p");
        parent->AddChild(Make("c"));
        local.Add(parent);
        local.Add(new GfxDelay(1.0f, static_cast<gfxBase*>(Make("n"))));
        local.Add(new GfxDelay(1.0f, new FunctionCallback([] { FAIL() << "never fired"; })));
        local.Update();
        // Three probes are alive: p, its child waiting for p to end, and n held by the first
        // delay.
        EXPECT_EQ(Probe::sLive, 3);
    }
    // Destroying the list deletes all three, and the pending callback never fires.
    EXPECT_EQ(Probe::sLive, 0);
}

} // namespace
