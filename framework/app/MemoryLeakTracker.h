#pragma once

#include "framework/files/CriticalSection.h"

#include <cstdint>
#include <map>
#include <string>

namespace Zorva {

struct LeakRecord {
    std::string mFile;
    uint32_t mSize = 0;
    int32_t mLine = 0;
};

// Blocks registered as allocated and not yet freed, with where they were allocated, and a
// report of them. Any thread may register blocks. Nothing in the program registers blocks
// by default, so the report is written only when asked for.
class MemoryLeakTracker {
public:
    std::map<uintptr_t, LeakRecord> mBlocks; // by address
    bool mTracking = false;
    bool mReportAtExit = false;

    MemoryLeakTracker();
    ~MemoryLeakTracker();
    MemoryLeakTracker(const MemoryLeakTracker&) = delete;
    MemoryLeakTracker& operator=(const MemoryLeakTracker&) = delete;

    void AddBlock(const void* address, uint32_t size, const std::string& file, int line);
    void RemoveBlock(const void* address);
    // Writes the blocks still registered to the file (replaced) and the debugger output.
    void DumpReport(const std::string& path = "mem_leaks.txt");

private:
    CriticalSection mLock;
};

// The process's tracker.
MemoryLeakTracker& GetMemoryLeakTracker();

} // namespace Zorva
