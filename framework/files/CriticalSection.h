#pragma once

#include <mutex>

namespace Zorva {

// A re-entrant lock; every lock of the framework is one of these, taken with a ScopedLock.
class CriticalSection {
public:
    void Lock() { mMutex.lock(); }
    void Unlock() { mMutex.unlock(); }
    bool TryLock() { return mMutex.try_lock(); }

private:
    std::recursive_mutex mMutex;
};

// Holds a critical section for its scope; must be released on the thread that took it.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection* section) : mSection(section) { mSection->Lock(); }
    explicit ScopedLock(CriticalSection& section) : ScopedLock(&section) {}
    ~ScopedLock() { mSection->Unlock(); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection* mSection;
};

} // namespace Zorva
