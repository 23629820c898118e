#pragma once

#include <vector>

class ComboManagerListener {
public:
    virtual ~ComboManagerListener() = default;
    // A run of hits of the key has reached its threshold; sent on every further hit.
    virtual void OnComboProgress(int key, int count, int column, int row) = 0;
    // A run that reached its threshold has ended (its window ran out).
    virtual void OnComboEnd(int key, int count, int column, int row) = 0;
};

// Counts runs of hits of the same key that follow each other within the key's
// time window, and tells the listener when a run reaches the key's threshold
// and when such a run ends. Time advances by Tick, 0.01 s per update tick.
class ComboManager {
public:
    // The listener is not owned; null means nobody is told.
    explicit ComboManager(ComboManagerListener* listener);
    virtual ~ComboManager() = default;

    // Replaces the key's entry if there is one; window in seconds.
    void AddCombo(int key, float window, int threshold);
    // A key without an entry is ignored.
    void RegisterHit(int key, int column, int row);
    void Tick();

    float GetClock() const { return mClock; }
    // Hits in the key's current run; 0 for a key without an entry.
    int GetCount(int key) const;

private:
    struct Entry {
        int key;
        float window;
        float lastHit;
        int column;
        int row;
        int count;
        int threshold;
    };

    Entry* Find(int key);
    const Entry* Find(int key) const;

    float mClock = 0;
    ComboManagerListener* mListener;
    std::vector<Entry> mEntries;
};
