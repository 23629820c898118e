#pragma once

// The vector instruction sets the drawing code may use. Every drawing routine that has
// forms for several sets takes the widest one at or below DrawingInstructionSet(), so one
// process-wide limit chooses them all: the environment variable ZORVA_SIMD (scalar, sse2,
// avx2 or avx512) caps it, and a processor without a set never gets it.

#include <atomic>
#include <string_view>

namespace Platform {

// In order: each set's forms may also use the ones below it. Scalar is plain C++.
enum class InstructionSet : int {
    Scalar = 0,
    Sse2 = 1,
    Avx2 = 2,
    Avx512 = 3, // F and BW
};

// The widest set this processor runs (and its operating system saves the registers of).
InstructionSet ProcessorInstructionSet();

// "scalar", "sse2", "avx2", "avx512".
const char* InstructionSetName(InstructionSet set);
// The set of one of those names; false for any other text.
bool ParseInstructionSet(std::string_view name, InstructionSet& set);

namespace Detail {
extern std::atomic<int> gDrawingInstructionSet; // -1 until first asked
InstructionSet FirstDrawingInstructionSet();
} // namespace Detail

// The widest set the drawing code may use: the processor's, capped by ZORVA_SIMD (read at
// the first call; a value that names no set is reported on standard error and ignored).
inline InstructionSet DrawingInstructionSet()
{
    const int set = Detail::gDrawingInstructionSet.load(std::memory_order_relaxed);
    return set >= 0 ? InstructionSet(set) : Detail::FirstDrawingInstructionSet();
}

// Caps the drawing set at highest for the rest of the process, for tests that compare the
// forms of one routine; ZORVA_SIMD and the processor still cap it. Returns the set in
// force before.
InstructionSet LimitDrawingInstructionSet(InstructionSet highest);

} // namespace Platform
