/*
 * Replaces the global operator new and delete. While a size is armed, each block of exactly that
 * size is mapped so that it ends where an inaccessible page starts. Blocks of any other size go to
 * malloc and free. A fixed table of the live guarded blocks lets delete tell them apart and unmap
 * the whole mapping.
 */
#include "tests/pyro/GuardedAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::atomic<size_t> gArmedSize{0};
std::atomic<int> gPlaced{0};

// The guarded blocks alive: their first byte and their mapping.
struct GuardedBlock {
    void* block;
    char* mapping;
    size_t length;
};
constexpr int kMaxGuarded = 64;
GuardedBlock gGuarded[kMaxGuarded];
std::atomic<int> gGuardedCount{0};

void* PlaceAtPageEnd(size_t size)
{
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    // The size is rounded up to whole pages and one more page is mapped for the guard. With a
    // 4096-byte page, a 10-byte block maps 8192 bytes and starts 4086 bytes in.
    const size_t usable = (size + page - 1) / page * page;
    void* mapped = ::mmap(nullptr, usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED || gGuardedCount.load() == kMaxGuarded)
        throw std::bad_alloc();
    char* mapping = static_cast<char*>(mapped);
    ::mprotect(mapping + usable, page, PROT_NONE);
    // The end is page-aligned, so the start is aligned for any object of this size.
    void* block = mapping + usable - size;
    gGuarded[gGuardedCount++] = {block, mapping, usable + page};
    ++gPlaced;
    return block;
}

bool ReleaseGuarded(void* block)
{
    for (int i = 0; i < gGuardedCount.load(); ++i) {
        if (gGuarded[i].block == block) {
            ::munmap(gGuarded[i].mapping, gGuarded[i].length);
            // The last entry is moved into the freed slot, since the table's order does not
            // matter.
            gGuarded[i] = gGuarded[--gGuardedCount];
            return true;
        }
    }
    return false;
}

} // namespace

void* operator new(size_t size)
{
    // Zero means nothing is armed, so a zero-size request is never guarded.
    if (size != 0 && size == gArmedSize.load())
        return PlaceAtPageEnd(size);
    // A zero-size request still gets one byte, so it returns a distinct non-null pointer.
    if (void* block = std::malloc(size != 0 ? size : 1))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept
{
    if (block != nullptr && gGuardedCount.load() > 0 && ReleaseGuarded(block))
        return;
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}

namespace PyroTest {

GuardedAllocations::GuardedAllocations(size_t size)
{
    // Arming resets the count, so Placed reports only blocks placed since this guard began.
    gPlaced = 0;
    gArmedSize = size;
}

GuardedAllocations::~GuardedAllocations()
{
    gArmedSize = 0;
}

int GuardedAllocations::Placed()
{
    return gPlaced.load();
}

} // namespace PyroTest
