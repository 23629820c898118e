/*
 * Turns a code address into its module path, its PT_LOAD segment number and offset, or a demangled
 * symbol and displacement, using dladdr, dladdr1 and dl_iterate_phdr. WalkFramePointers follows
 * the saved frame-pointer chain, kept within the calling thread's stack bounds, and collects the
 * return addresses.
 */
#include "platform/system/StackSymbols.h"

#include <cstdlib>
#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <pthread.h>

namespace Platform {

namespace {

// Carries the module's load bias and the address into FindSegment and brings its answer back out.
struct SegmentSearch {
    uintptr_t base = 0;
    uintptr_t address = 0;
    bool found = false;
    uint32_t segment = 0;
    uint64_t offset = 0;
};

int FindSegment(dl_phdr_info* info, size_t, void* data)
{
    auto* search = static_cast<SegmentSearch*>(data);
    // Other modules are skipped; dl_iterate_phdr stops at the first callback that returns
    // non-zero.
    if (uintptr_t(info->dlpi_addr) != search->base)
        return 0;
    uint32_t number = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        // Segments are numbered from 1 over PT_LOAD headers only, so the second loadable header is
        // segment 2 whatever headers come between.
        ++number;
        const uint64_t start = uint64_t(info->dlpi_addr) + header.p_vaddr;
        // Subtracting first avoids overflow: with start 0x1000 and p_memsz 0x500, address 0x14FF
        // has offset 0x4FF and is inside, while 0x1500 is not.
        if (search->address >= start && search->address - start < header.p_memsz) {
            search->found = true;
            search->segment = number;
            search->offset = search->address - start;
            return 1;
        }
    }
    return 0;
}

} // namespace

bool LocateAddress(uintptr_t address, ModuleLocation& location)
{
    Dl_info info = {};
    if (address == 0 || dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_fname == nullptr)
        return false;
    location.modulePath = info.dli_fname;
    // dladdr gives the module's lowest mapped address; the program headers are relative
    // to its load bias, which is what dl_iterate_phdr reports.
    link_map* map = nullptr;
    if (dladdr1(reinterpret_cast<void*>(address), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0
        || map == nullptr)
        return false;
    SegmentSearch search;
    search.base = uintptr_t(map->l_addr);
    search.address = address;
    dl_iterate_phdr(FindSegment, &search);
    if (!search.found)
        return false;
    // When dladdr gave an empty path, the link map's name is used instead.
    if (location.modulePath.empty() && map->l_name != nullptr)
        location.modulePath = map->l_name;
    location.segment = search.segment;
    location.offset = search.offset;
    return true;
}

bool LookupSymbol(uintptr_t address, SymbolName& symbol)
{
    Dl_info info = {};
    if (address == 0 || dladdr(reinterpret_cast<void*>(address), &info) == 0 || info.dli_sname == nullptr
        || info.dli_saddr == nullptr)
        return false;
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    // Falls back to the mangled name when demangling fails; std::free of a null result does
    // nothing.
    symbol.name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
    std::free(demangled);
    symbol.displacement = uint64_t(address - uintptr_t(info.dli_saddr));
    return true;
}

std::vector<uintptr_t> WalkFramePointers(uintptr_t framePointer, size_t maxFrames)
{
    std::vector<uintptr_t> result;
    pthread_attr_t attributes;
    // The bounds come from this thread's own attributes, so only a frame pointer on the calling
    // thread's stack can be walked.
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return result;
    void* stackLow = nullptr;
    size_t stackSize = 0;
    const bool known = pthread_attr_getstack(&attributes, &stackLow, &stackSize) == 0;
    pthread_attr_destroy(&attributes);
    if (!known)
        return result;
    const uintptr_t low = uintptr_t(stackLow);
    const uintptr_t high = low + stackSize;
    // Each frame holds the caller's frame address and then the return address.
    uintptr_t frame = framePointer;
    while (result.size() < maxFrames) {
        // Stops at a misaligned frame or one whose two words would not fit below the top of the
        // stack.
        if (frame % sizeof(uintptr_t) != 0 || frame < low || frame > high - 2 * sizeof(uintptr_t))
            break;
        const uintptr_t* words = reinterpret_cast<const uintptr_t*>(frame);
        const uintptr_t next = words[0];
        const uintptr_t returnAddress = words[1];
        if (returnAddress == 0)
            break;
        result.push_back(returnAddress);
        // The chain must climb to higher addresses, which also ends any loop.
        if (next <= frame)
            break;
        frame = next;
    }
    return result;
}

} // namespace Platform
