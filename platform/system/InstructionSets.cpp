/*
 * Finds the widest vector set the processor runs and caps it once by ZORVA_SIMD. The drawing limit
 * is kept in an atomic that starts at -1. The first reader fills it by compare-exchange, so a
 * limit that LimitDrawingInstructionSet stored earlier is kept. Later reads are a relaxed load.
 */
#include "platform/system/InstructionSets.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace Platform {

namespace {

// Indexed by the enum's values, so this order must match InstructionSet.
constexpr const char* kNames[] = {"scalar", "sse2", "avx2", "avx512"};

// The processor's set, capped by ZORVA_SIMD: found once.
InstructionSet Ceiling()
{
    static const InstructionSet ceiling = [] {
        const InstructionSet processor = ProcessorInstructionSet();
        const char* asked = std::getenv("ZORVA_SIMD");
        if (asked == nullptr || *asked == '\0')
            return processor;
        InstructionSet set;
        if (!ParseInstructionSet(asked, set)) {
            std::fprintf(stderr, "ZORVA_SIMD=%s names no instruction set (scalar, sse2, avx2, avx512): ignored\n",
                asked);
            return processor;
        }
        // std::min works because the enum is ordered: ZORVA_SIMD=avx512 on an AVX2-only processor
        // gives Avx2.
        return std::min(set, processor);
    }();
    return ceiling;
}

} // namespace

InstructionSet ProcessorInstructionSet()
{
#if defined(__x86_64__) || defined(__i386__)
    // The checks also ask whether the system saves the wide registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        // Avx512 needs both F and BW; a processor with AVX2 and F but no BW gets Avx2.
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
            return InstructionSet::Avx512;
        return InstructionSet::Avx2;
    }
    if (__builtin_cpu_supports("sse2"))
        return InstructionSet::Sse2;
#endif
    return InstructionSet::Scalar;
}

const char* InstructionSetName(InstructionSet set)
{
    const int index = int(set);
    return index >= 0 && index < int(std::size(kNames)) ? kNames[index] : "unknown";
}

bool ParseInstructionSet(std::string_view name, InstructionSet& set)
{
    for (int index = 0; index < int(std::size(kNames)); ++index)
        if (name == kNames[index]) {
            set = InstructionSet(index);
            return true;
        }
    return false;
}

namespace Detail {

std::atomic<int> gDrawingInstructionSet{-1};

InstructionSet FirstDrawingInstructionSet()
{
    int unset = -1;
    gDrawingInstructionSet.compare_exchange_strong(unset, int(Ceiling()), std::memory_order_relaxed);
    return InstructionSet(gDrawingInstructionSet.load(std::memory_order_relaxed));
}

} // namespace Detail

InstructionSet LimitDrawingInstructionSet(InstructionSet highest)
{
    // Reading first makes the ceiling known and makes the returned set a real one, never -1.
    const InstructionSet before = DrawingInstructionSet();
    Detail::gDrawingInstructionSet.store(int(std::min(highest, Ceiling())), std::memory_order_relaxed);
    return before;
}

} // namespace Platform
