/*
 * Keeps, under one lock, a map from block address to the file, line and size given at
 * registration, and writes the blocks still registered as a report. The destructor writes that
 * report first when mReportAtExit is set, then stops tracking and forgets every block.
 */
#include "framework/app/MemoryLeakTracker.h"

#include "framework/files/StringFunctions.h"
#include "platform/system/DebugOutput.h"

#include <cstdio>
#include <ctime>

namespace Zorva {

MemoryLeakTracker::MemoryLeakTracker()
{
    mTracking = true;
}

MemoryLeakTracker::~MemoryLeakTracker()
{
    if (mReportAtExit)
        DumpReport();
    mTracking = false;
    mBlocks.clear();
}

void MemoryLeakTracker::AddBlock(const void* address, uint32_t size, const std::string& file, int line)
{
    ScopedLock lock(mLock);
    // Registering the same address again replaces its record.
    mBlocks[reinterpret_cast<uintptr_t>(address)] = {file, size, line};
}

void MemoryLeakTracker::RemoveBlock(const void* address)
{
    ScopedLock lock(mLock);
    mBlocks.erase(reinterpret_cast<uintptr_t>(address));
}

void MemoryLeakTracker::DumpReport(const std::string& path)
{
    // With tracking off, neither the file nor the debugger output gets anything.
    if (!mTracking)
        return;
    ScopedLock lock(mLock);
    FILE* file = std::fopen(path.c_str(), "w");
    // If the file cannot be opened, nothing is reported anywhere.
    if (file == nullptr)
        return;
    auto both = [file](const std::string& text) {
        std::fputs(text.c_str(), file);
        Platform::DebugOutput(text);
    };

    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64] = {};
    asctime_r(&local, when); // ends in a line feed
    const std::string heading = FormatString("Memory Leak Report for %s\n", when);
    std::fputs(heading.c_str(), file);
    // The heading goes to the debugger after a line feed; later lines go to both places.
    Platform::DebugOutput("\n" + heading);

    uint64_t total = 0;
    // The map is ordered by address, so leaks are listed in address order.
    for (const auto& [address, record] : mBlocks) {
        both(FormatString("%s(%d) : Leak %u byte%s\n", record.mFile.c_str(), record.mLine, record.mSize,
                          record.mSize > 1 ? "s" : ""));
        total += record.mSize;
    }
    both(std::string(59, '-') + "\n");
    // Kilobytes are truncated: 1500 bytes show as 1KB.
    both(FormatString("Total Unfreed: %llu bytes (%lluKB)\n\n", (unsigned long long)total,
                      (unsigned long long)(total / 1024)));
    std::fclose(file);
}

MemoryLeakTracker& GetMemoryLeakTracker()
{
    static MemoryLeakTracker tracker;
    return tracker;
}

} // namespace Zorva
