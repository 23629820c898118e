#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// Where an address lies: the loaded module (executable or shared library), the module's
// loadable segment holding it, numbered from 1 in program-header order, and the offset
// into that segment. Together with the module file these find the code again offline.
struct ModuleLocation {
    std::string modulePath;
    uint32_t segment = 0;
    uint64_t offset = 0;
};
bool LocateAddress(uintptr_t address, ModuleLocation& location);

// The symbol an address belongs to, demangled, and the distance from its start. Only
// symbols the dynamic linker sees are found (shared libraries' exports, and an
// executable's functions when it is linked with its symbols exported).
struct SymbolName {
    std::string name;
    uint64_t displacement = 0;
};
bool LookupSymbol(uintptr_t address, SymbolName& symbol);

// Walks the frame-pointer chain from a frame address, for code built with frame
// pointers. Only words inside the calling thread's stack are read, so a broken chain
// ends the walk instead of faulting. Returns the return addresses found, at most
// maxFrames.
std::vector<uintptr_t> WalkFramePointers(uintptr_t framePointer, size_t maxFrames);

} // namespace Platform
