// at_instruction_set SET PROGRAM [ARGUMENT...]
//
// Runs PROGRAM with ZORVA_SIMD=SET (scalar, sse2, avx2 or avx512), so that the drawing code
// uses no wider instruction set. ctest runs the drawing tests through it at each set below
// the processor's widest, which the plain runs already use: for any other set it exits with
// 77, which ctest counts as skipped.

#include "platform/system/InstructionSets.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    Platform::InstructionSet set;
    if (argc < 3 || !Platform::ParseInstructionSet(argv[1], set)) {
        std::fprintf(stderr, "usage: at_instruction_set scalar|sse2|avx2|avx512 PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const Platform::InstructionSet widest = Platform::ProcessorInstructionSet();
    if (set >= widest) {
        std::printf("%s: not below the processor's widest set, %s, which the plain runs use\n", argv[1],
            Platform::InstructionSetName(widest));
        return 77;
    }
    if (::setenv("ZORVA_SIMD", argv[1], 1) != 0) {
        std::perror("setenv");
        return 2;
    }
    ::execv(argv[2], argv + 2);
    std::perror(argv[2]);
    return 2;
}
