/*
 * Runs each object's ordered module list once per frame. UpdateModules starts a module on its
 * first visit and then updates it. It deletes the module when it finishes, fails to start or was
 * cleared during its own call, and it stops at the first module that holds. mRunning and
 * mRunningCleared let ClearModules be called from inside a module's Start or Update without
 * deleting the module whose call is still on the stack. Delays and tweens advance by the frame
 * length read through the timer hooks.
 */
#include "game/effects/ModuleTweens.h"

ModuleTimerHooks gModuleTimerHooks;

float ModuleTimeStep()
{
    return gModuleTimerHooks.timeStep != nullptr ? float(gModuleTimerHooks.timeStep()) : 0.0f;
}

baseObject::~baseObject()
{
    ClearModules();
}

void baseObject::AddModule(mutBase* module, bool front)
{
    if (module == nullptr)
        return;
    // The owner is set before insertion so a delay can ask its owner for the first module.
    module->mOwner = this;
    if (front)
        mModules.push_front(module);
    else
        mModules.push_back(module);
}

baseModule* baseObject::FirstModule() const
{
    // Null entries left by a clear during a run are skipped, so they never count as first.
    for (mutBase* module : mModules)
        if (module != nullptr)
            return module;
    return nullptr;
}

int baseObject::UpdateModules()
{
    if (mRunning != nullptr)
        return 1; // a module of this list is running: nothing is stepped twice
    int held = 0;
    for (auto it = mModules.begin(); it != mModules.end();) {
        mutBase* module = *it;
        // Null entries are slots ClearModules emptied while a module was running; this loop drops
        // them in the same run.
        if (module == nullptr) {
            it = mModules.erase(it);
            continue;
        }
        mRunning = module;
        mRunningCleared = false;
        int result = 0;
        // A failed Start counts as finished, so the module is deleted without ever being updated.
        if (!module->mStarted) {
            if (module->Start())
                module->mStarted = true;
            else
                result = mutBase::kFinished;
        }
        // Skipped when the module's own Start cleared the list, so a cleared module never updates.
        if (module->mStarted && !mRunningCleared)
            result = module->Update();
        mRunning = nullptr;
        // The local pointer still holds the module even though ClearModules nulled its list entry,
        // so it is deleted here.
        if (result == mutBase::kFinished || mRunningCleared) {
            delete module;
            it = mModules.erase(it);
            continue;
        }
        if (result == mutBase::kHold) {
            held = 1;
            break;
        }
        ++it;
    }
    return held;
}

void baseObject::ClearModules()
{
    for (mutBase*& module : mModules) {
        if (module == nullptr)
            continue;
        if (module == mRunning)
            mRunningCleared = true; // deleted by the run once its call returns
        else
            delete module;
        module = nullptr;
    }
    // While a module runs, the entries are only nulled so the running loop's iterator stays valid;
    // that loop erases them.
    if (mRunning == nullptr)
        mModules.clear();
}

int baseObject::ModuleCount() const
{
    int count = 0;
    for (mutBase* module : mModules)
        if (module != nullptr)
            ++count;
    return count;
}

bool mutDelay::Start()
{
    // Example: a list holding only delay(0, wait-for-turn) fails Start and is dropped unrun,
    // because nothing is ahead of it.
    if (mWaitForTurn && mTime == 0) {
        baseModule* first = mOwner != nullptr ? mOwner->FirstModule() : nullptr;
        if (first == nullptr || first == this)
            return false;
    }
    return true;
}

int mutDelay::Update()
{
    if (mWaitForTurn && mOwner != nullptr) {
        baseModule* first = mOwner->FirstModule();
        // Time does not count down while any earlier module remains.
        if (first != nullptr && first != this)
            return kHold;
    }
    mTime -= ModuleTimeStep();
    // Example: 0.5 seconds with 0.016 second frames holds for 32 frames, then finishes. With no
    // time hook the step is 0, so a positive delay never ends.
    return mTime > 0 ? kHold : kFinished;
}

int mutLerpTo::Update()
{
    mElapsed += ModuleTimeStep();
    // Example: duration 2 with steps of 0.5 gives mT 0.25, 0.5 and 0.75, then 1 and finished on
    // the fourth update. A duration of 0 or less finishes on the first update.
    mT = mDuration > 0 ? mElapsed / mDuration : 1.0f;
    if (mT >= 1) {
        mT = 1;
        return kFinished;
    }
    return 0;
}

moduleRoot& GetModuleRoot()
{
    static moduleRoot root;
    return root;
}
