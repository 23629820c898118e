/*
 * Owns running effects in a list walked once per tick: each effect is started on its first walk,
 * stepped by Update, and its queued children are moved into the list after the walk ends.
 * UpdateFraction and Draw reach only started effects that are not doomed. A callback may run a
 * nested walk or Clear during a walk; mBusy and mWalkDepth keep those from touching an effect
 * being stepped or freeing a node a walk stands on. GfxDelay counts down, then runs its callback
 * or hands its next effect to the manager as a child.
 */
#include "game/effects/GfxManager.h"

#include "game/common/Callbacks.h"

gfxBase::~gfxBase() = default;

void gfxBase::AddChild(gfxBase* child)
{
    if (child != nullptr)
        mChildren.emplace_back(child);
}

// Oldest child first; the caller takes ownership.
gfxBase* gfxBase::PopChild()
{
    if (mChildren.empty())
        return nullptr;
    gfxBase* child = mChildren.front().release();
    mChildren.pop_front();
    return child;
}

GfxManager::~GfxManager()
{
    Clear();
}

void GfxManager::Add(gfxBase* effect, bool atFront)
{
    if (effect == nullptr)
        return;
    Entry entry;
    entry.mEffect = effect;
    // A front entry is walked, updated and drawn before the others.
    if (atFront)
        mEntries.push_front(entry);
    else
        mEntries.push_back(entry);
}

void GfxManager::Drop(Entry& entry)
{
    delete entry.mEffect;
    entry.mEffect = nullptr;
}

void GfxManager::Update()
{
    if (mEntries.empty())
        return;
    ++mWalkDepth;
    std::list<gfxBase*> released;
    // end() stays put while entries are appended, so effects a callback appends during
    // the walk are reached in this same walk.
    for (auto it = mEntries.begin(); it != mEntries.end();) {
        Entry& entry = *it;
        if (entry.mBusy)
            break; // an outer walk is stepping this effect: a nested walk stops here
        if (entry.mEffect == nullptr) {
            it = mEntries.erase(it);
            continue;
        }
        gfxBase* effect = entry.mEffect;
        entry.mBusy = true;
        if (!effect->mStarted) {
            if (!effect->Start()) {
                entry.mBusy = false;
                Drop(entry);
                it = mEntries.erase(it);
                continue;
            }
            effect->mStarted = true;
        }
        // A doomed effect is finished without being updated.
        const int result = entry.mDoomed ? gfxBase::kFinished : effect->Update();
        entry.mBusy = false;
        // Children are queued and added after the walk, so they first run on the next Update.
        while (gfxBase* child = effect->PopChild())
            released.push_back(child);
        if (result == gfxBase::kFinished || entry.mDoomed) {
            Drop(entry);
            it = mEntries.erase(it);
            continue;
        }
        // kHold stops the walk: effects behind this one get no Update this tick, which is how a
        // delay holds up what follows it.
        if (result == gfxBase::kHold)
            break;
        ++it;
    }
    for (gfxBase* child : released)
        Add(child, false);
    --mWalkDepth;
}

void GfxManager::UpdateFraction(float frames)
{
    for (Entry& entry : mEntries)
        if (entry.mEffect != nullptr && entry.mEffect->mStarted && !entry.mDoomed)
            entry.mEffect->UpdateFraction(frames);
}

void GfxManager::Draw(Zorva::Graphics* g)
{
    for (Entry& entry : mEntries)
        if (entry.mEffect != nullptr && entry.mEffect->mStarted && !entry.mDoomed)
            entry.mEffect->Draw(g);
}

void GfxManager::Clear()
{
    if (mWalkDepth == 0) {
        // Destructors may add to this list; take the entries out first.
        std::list<Entry> entries;
        entries.swap(mEntries);
        for (Entry& entry : entries)
            Drop(entry);
        // Effects added by those destructors are cleared the same way.
        if (!mEntries.empty())
            Clear();
        return;
    }
    // Inside a walk the nodes stay linked: a walk may be standing on any of them.
    for (Entry& entry : mEntries) {
        // A busy effect is only marked; the walk stepping it drops it when its Update returns.
        // Entries left with a null effect are erased by the next walk.
        if (entry.mBusy)
            entry.mDoomed = true;
        else
            Drop(entry);
    }
}

int GfxManager::Count() const
{
    int count = 0;
    for (const Entry& entry : mEntries)
        if (entry.mEffect != nullptr && !entry.mDoomed)
            ++count;
    return count;
}

GfxDelay::GfxDelay(float time, baseCallback* callback) : mTime(time), mCallback(callback) {}

GfxDelay::GfxDelay(float time) : mTime(time) {}

GfxDelay::GfxDelay(float time, gfxBase* next) : mTime(time), mNext(next) {}

GfxDelay::GfxDelay(float time, bool keepGoing) : mTime(time), mKeepGoing(keepGoing) {}

GfxDelay::~GfxDelay()
{
    delete mCallback;
    delete mNext;
}

bool GfxDelay::Start()
{
    mFiring = false;
    return true;
}

void GfxDelay::UpdateFraction(float frames)
{
    // Time counts down 0.01 per frame unit, so a delay of 1.0 lasts 100 frame units.
    if (!mFiring)
        mTime -= frames * 0.01f;
}

int GfxDelay::Update()
{
    if (mFiring)
        return kHold; // a nested loop run by the callback stops here
    if (mTime <= 0) {
        Fire();
        return kFinished;
    }
    // A delay with nothing to fire holds back the effects behind it; one with a callback, a next
    // effect or mKeepGoing lets them run.
    if (mKeepGoing || mCallback != nullptr || mNext != nullptr)
        return 0;
    return kHold;
}

void GfxDelay::Fire()
{
    mFiring = true;
    if (baseCallback* callback = mCallback) {
        callback->Invoke();
        mCallback = nullptr; // forgotten before deleting: the callback may reach this delay
        delete callback;
    }
    if (gfxBase* next = mNext) {
        mNext = nullptr;
        // The next effect reaches the manager as a child after this tick's walk, once this delay
        // has finished.
        AddChild(next);
    }
    mFiring = false;
}
