/*
 * Tests the module tweens. Modules added to a baseObject run in order through UpdateModules; each
 * is started once before its first update and deleted when it finishes or when its start fails,
 * and mutDelay can hold back the modules behind it. The fixture points gModuleTimerHooks.timeStep
 * at FakeStep, so every update advances time by gStep seconds, and restores the saved hooks on
 * teardown. LogModule records start, update and delete into a vector, so the tests can assert the
 * exact order of calls. The delay tests expect UpdateModules to return 1 while a delay still holds
 * modules back and 0 once it has run out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/effects/ModuleTweens.h"

namespace {

// The default of 0.25 s per update makes a one-second tween take exactly four updates.
double gStep = 0.25;
double FakeStep()
{
    return gStep;
}

// The hooks read a fake frame length for the test's length.
class ModuleTweensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mSaved = gModuleTimerHooks;
        gModuleTimerHooks.timeStep = &FakeStep;
        gStep = 0.25;
    }
    void TearDown() override { gModuleTimerHooks = mSaved; }
    ModuleTimerHooks mSaved;
    std::vector<std::string> log; // outlives the object, whose modules write into it
    baseObject object;
};

// A module that logs its calls and its deletion.
struct LogModule : mutBase {
    std::string mName;
    std::vector<std::string>* mLog;
    bool mStartResult = true;
    LogModule(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    // Logging the deletion shows when the owning object disposes of the module, including modules
    // that were never started.
    ~LogModule() override { mLog->push_back(mName + ".delete"); }
    bool Start() override
    {
        mLog->push_back(mName + ".start");
        return mStartResult;
    }
    int Update() override
    {
        mLog->push_back(mName + ".update");
        return 0;
    }
    // The clone keeps the name and log pointer but not mStartResult, which returns to true.
    mutBase* Clone() const override { return new LogModule(mName, mLog); }
};

TEST_F(ModuleTweensTest, ZeroDurationFinishesOnTheFirstUpdate)
{
    // A zero duration must finish on the first update with mT at 1, without dividing by the zero
    // duration.
    mutLerpTo lerp(0);
    EXPECT_EQ(lerp.Update(), mutBase::kFinished);
    EXPECT_EQ(lerp.mT, 1.0f);
}

TEST_F(ModuleTweensTest, ValueTweenWritesEachStepAndEndsOnTheEndValue)
{
    float value = 0;
    object.AddModule(new mutValueTo<float>(&value, 1.0f, 1.0f));
    // Each update adds 0.25 s, so the value goes 0.25, 0.5, 0.75, 1. After the fourth update the
    // finished tween is removed.
    const float expected[] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (float e : expected) {
        EXPECT_EQ(object.ModuleCount(), 1);
        object.UpdateModules();
        EXPECT_FLOAT_EQ(value, e);
    }
    EXPECT_EQ(object.ModuleCount(), 0);
}

TEST_F(ModuleTweensTest, TweenStartsFromTheValueWhenItsTurnComes)
{
    // At 0.5 s per update, the one-second delay runs out on the second update.
    gStep = 0.5;
    float value = 10;
    object.AddModule(new mutDelay(1.0f, false));
    object.AddModule(new mutValueTo<float>(&value, 20.0f, 1.0f));
    EXPECT_EQ(object.UpdateModules(), 1);
    value = 0; // changed while the tween waits
    // The delay runs out on this update and the tween then reads its start value, so the 0 set
    // above becomes its origin.
    EXPECT_EQ(object.UpdateModules(), 0);
    EXPECT_FLOAT_EQ(value, 10.0f) << "half-way from 0, not from 10";
    object.UpdateModules();
    EXPECT_FLOAT_EQ(value, 20.0f);
}

TEST_F(ModuleTweensTest, DelayRunsBesideTheModulesAheadAndHoldsThoseBehind)
{
    float a = 0, b = 0;
    object.AddModule(new mutValueTo<float>(&a, 1.0f, 1.0f));
    // Without waiting for its turn, the delay counts down alongside a from the first update, but
    // holds back b.
    object.AddModule(new mutDelay(0.5f, false));
    object.AddModule(new mutValueTo<float>(&b, 1.0f, 0.25f));
    EXPECT_EQ(object.UpdateModules(), 1);
    EXPECT_FLOAT_EQ(a, 0.25f);
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_EQ(object.UpdateModules(), 0); // the delay runs out; b starts and finishes
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 1.0f);
}

TEST_F(ModuleTweensTest, ZeroTimeDelayWithWaitForTurnIsABarrier)
{
    float a = 0, b = 0;
    object.AddModule(new mutValueTo<float>(&a, 1.0f, 0.5f));
    // Zero time with waiting for its turn makes the delay hold b until every module ahead of it,
    // here a, has finished.
    object.AddModule(new mutDelay(0, true));
    object.AddModule(new mutValueTo<float>(&b, 1.0f, 1.0f));
    EXPECT_EQ(object.UpdateModules(), 1);
    EXPECT_FLOAT_EQ(b, 0.0f);
    EXPECT_EQ(object.UpdateModules(), 0); // a finishes; the barrier falls; b takes its first step
    EXPECT_FLOAT_EQ(a, 1.0f);
    EXPECT_FLOAT_EQ(b, 0.25f);
    // Only b remains, with three of its four steps left.
    EXPECT_EQ(object.ModuleCount(), 1);
}

TEST_F(ModuleTweensTest, ZeroTimeBarrierAloneOrFirstIsDroppedAtStart)
{
    // The barrier has nothing ahead of it, so it is dropped at once, and m both starts and updates
    // on this same call.
    object.AddModule(new mutDelay(0, true));
    object.AddModule(new LogModule("m", &log));
    EXPECT_EQ(object.UpdateModules(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"m.start", "m.update"}));
    EXPECT_EQ(object.ModuleCount(), 1);
}

TEST_F(ModuleTweensTest, RefusedStartDeletesWithoutUpdate)
{
    auto* module = new LogModule("m", &log);
    // A start that returns false must delete the module without ever updating it, leaving the list
    // empty.
    module->mStartResult = false;
    object.AddModule(module);
    object.UpdateModules();
    EXPECT_EQ(log, (std::vector<std::string>{"m.start", "m.delete"}));
    EXPECT_EQ(object.FirstModule(), nullptr);
}

TEST_F(ModuleTweensTest, ClonesKeepTheirConstructionValues)
{
    float value = 3;
    mutValueTo<float> tween(&value, 7.0f, 2.0f);
    // Clone returns a new object owned by the caller, so it is wrapped at once to be freed.
    std::unique_ptr<mutBase> copy(tween.Clone());
    auto* clone = dynamic_cast<mutValueTo<float>*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->mTarget, &value);
    EXPECT_EQ(clone->mDelta, 7.0f);
    EXPECT_EQ(clone->mDuration, 2.0f);
    mutDelay delay(0.5f, true);
    std::unique_ptr<mutBase> delayCopy(delay.Clone());
    EXPECT_EQ(static_cast<mutDelay*>(delayCopy.get())->mTime, 0.5f);
    EXPECT_TRUE(static_cast<mutDelay*>(delayCopy.get())->mWaitForTurn);
}

// A module that clears its own list from inside its update.
struct ClearingModule : mutBase {
    int Update() override
    {
        // Clearing the owner's list while it is being walked must not touch modules already
        // deleted.
        mOwner->ClearModules();
        return 0;
    }
    mutBase* Clone() const override { return new ClearingModule(); }
};

TEST_F(ModuleTweensTest, ClearingFromInsideAnUpdateIsSafe)
{
    object.AddModule(new LogModule("a", &log));
    object.AddModule(new ClearingModule());
    object.AddModule(new LogModule("b", &log));
    EXPECT_EQ(object.UpdateModules(), 0);
    // a has started and updated before the clear, and b is deleted without ever being started.
    EXPECT_EQ(log, (std::vector<std::string>{"a.start", "a.update", "a.delete", "b.delete"}));
    EXPECT_EQ(object.ModuleCount(), 0);
}

TEST_F(ModuleTweensTest, RootTickClearsItsList)
{
    // The root is a single shared object, so the test ends with Shutdown to leave it as it found
    // it.
    moduleRoot& root = GetModuleRoot();
    EXPECT_TRUE(root.Start());
    EXPECT_EQ(root.Tick(), 0);
    float value = 0;
    root.AddModule(new mutValueTo<float>(&value, 1.0f, 1.0f));
    // One 0.25 s step cannot finish a one-second tween, yet the list is empty afterwards because
    // Tick clears it.
    EXPECT_EQ(root.Tick(), 0);
    EXPECT_EQ(root.FirstModule(), nullptr);
    EXPECT_TRUE(root.Shutdown());
}

TEST_F(ModuleTweensTest, WithoutAClockTimeStandsStill)
{
    // With no time-step hook no time passes, so the tween never moves and is never removed.
    gModuleTimerHooks.timeStep = nullptr;
    float value = 0;
    object.AddModule(new mutValueTo<float>(&value, 1.0f, 1.0f));
    for (int i = 0; i < 5; ++i)
        object.UpdateModules();
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(object.ModuleCount(), 1);
}

} // namespace
