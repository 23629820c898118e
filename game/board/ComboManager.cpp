/*
 * Tracks runs of hits per key against a clock that Tick advances by 0.01 s. RegisterHit extends or
 * restarts the key's run, depending on the gap since its last hit, and reports progress once the
 * threshold is met. Tick reports and clears each run whose window has lapsed after it reached the
 * threshold.
 */
#include "game/board/ComboManager.h"

#include <algorithm>

namespace {

constexpr float kSecondsPerTick = 0.01f;

// Gaps are measured exactly; only the clock itself is a float.
bool WithinWindow(float clock, float lastHit, float window)
{
    return double(clock) - double(lastHit) <= double(window);
}

} // namespace

ComboManager::ComboManager(ComboManagerListener* listener) : mListener(listener) {}

ComboManager::Entry* ComboManager::Find(int key)
{
    auto found = std::find_if(mEntries.begin(), mEntries.end(), [key](const Entry& e) { return e.key == key; });
    return found == mEntries.end() ? nullptr : &*found;
}

const ComboManager::Entry* ComboManager::Find(int key) const
{
    return const_cast<ComboManager*>(this)->Find(key);
}

int ComboManager::GetCount(int key) const
{
    const Entry* entry = Find(key);
    return entry != nullptr ? entry->count : 0;
}

void ComboManager::AddCombo(int key, float window, int threshold)
{
    std::erase_if(mEntries, [key](const Entry& e) { return e.key == key; });
    // A lastHit of -window means the first hit finds a count of 0 inside the window or restarts
    // outside it, so either way it opens a run of 1.
    mEntries.push_back(Entry{key, window, -window, -1, -1, 0, threshold});
}

void ComboManager::RegisterHit(int key, int column, int row)
{
    Entry* entry = Find(key);
    if (entry == nullptr)
        return;
    entry->column = column;
    entry->row = row;
    bool progress = false;
    // Example: with window 0.5 and threshold 3, hits at 0.1, 0.3 and 0.7 count 1, 2 and 3, and the
    // third reports progress.
    if (WithinWindow(mClock, entry->lastHit, entry->window)) {
        ++entry->count;
        progress = entry->count >= entry->threshold;
    } else {
        entry->count = 1;
    }
    entry->lastHit = mClock;
    // Told last, from copies: the listener may change the entries.
    int count = entry->count;
    if (progress && mListener != nullptr)
        mListener->OnComboProgress(key, count, column, row);
}

void ComboManager::Tick()
{
    mClock += kSecondsPerTick;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        Entry& entry = mEntries[i];
        // Runs below the threshold are never reported; they restart on the next late hit.
        if (WithinWindow(mClock, entry.lastHit, entry.window) || entry.count < entry.threshold)
            continue;
        // Copied before the count is cleared so the listener receives the run's length.
        Entry ended = entry;
        entry.count = 0;
        if (mListener != nullptr)
            mListener->OnComboEnd(ended.key, ended.count, ended.column, ended.row);
    }
}
