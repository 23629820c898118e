#pragma once

#include <cstddef>

namespace PyroTest {

// This test program replaces the global operator new. While a size is armed, every block of
// exactly that size is placed so that it ends where an inaccessible page begins: a read one
// byte past it faults at once, whatever the heap holds (the particle library's XML reader is
// a library without the sanitizers' checks).
class GuardedAllocations {
public:
    explicit GuardedAllocations(size_t size);
    ~GuardedAllocations();
    GuardedAllocations(const GuardedAllocations&) = delete;
    GuardedAllocations& operator=(const GuardedAllocations&) = delete;
    // Blocks placed so far.
    static int Placed();
};

} // namespace PyroTest
