/*
 * Tests the instruction set names and their parser, the drawing set compared with the processor's
 * set and with LimitDrawingInstructionSet, and the cap that the ZORVA_SIMD environment variable
 * puts on the drawing set. Each environment case needs a fresh process.
 * EnvironmentCapsTheDrawingSet therefore reruns this test program once per case, filtered to
 * DrawingSetOfThisProcess, with ZORVA_SIMD_EXPECTED naming the set the child must see. Run without
 * that variable, DrawingSetOfThisProcess skips.
 */
#include "platform/system/InstructionSets.h"

#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unistd.h>

using Platform::InstructionSet;

namespace {

// All four sets, in the rising order that EXPECT_LE and std::min below depend on.
constexpr InstructionSet kAll[] = {InstructionSet::Scalar, InstructionSet::Sse2, InstructionSet::Avx2,
    InstructionSet::Avx512};

std::string ThisProgram()
{
    char path[4096];
    // readlink writes no terminator, so the returned length builds the string. Failure gives an
    // empty path, which the caller asserts against.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, size_t(length)) : std::string();
}

} // namespace

TEST(InstructionSets, NamesAreReadBackAndNothingElseIsASet)
{
    for (InstructionSet set : kAll) {
        InstructionSet read = InstructionSet::Scalar;
        ASSERT_TRUE(Platform::ParseInstructionSet(Platform::InstructionSetName(set), read));
        EXPECT_EQ(read, set);
    }
    // Each rejected name must leave the output alone. Matching is exact and case-sensitive, and no
    // spaces are trimmed.
    InstructionSet untouched = InstructionSet::Avx2;
    for (const char* name : {"", "AVX2", "avx", "sse3", "avx512f", " sse2", "scalar "})
        EXPECT_FALSE(Platform::ParseInstructionSet(name, untouched)) << '"' << name << '"';
    EXPECT_EQ(untouched, InstructionSet::Avx2);
}

TEST(InstructionSets, ALimitLowersTheDrawingSetAndNeverRaisesItPastItsCeiling)
{
    const InstructionSet start = Platform::DrawingInstructionSet();
    EXPECT_LE(start, Platform::ProcessorInstructionSet());
#if defined(__x86_64__)
    EXPECT_GE(Platform::ProcessorInstructionSet(), InstructionSet::Sse2);
#endif
    // The limit returns the set in force before it, and lowering to Scalar takes effect at once.
    EXPECT_EQ(Platform::LimitDrawingInstructionSet(InstructionSet::Scalar), start);
    EXPECT_EQ(Platform::DrawingInstructionSet(), InstructionSet::Scalar);
    // Asking for the widest set gives back no more than the process started with.
    Platform::LimitDrawingInstructionSet(InstructionSet::Avx512);
    EXPECT_EQ(Platform::DrawingInstructionSet(), start);
}

// Run by the test below in a process of its own, with ZORVA_SIMD set as a player would
// set it and the set the drawing must then use in ZORVA_SIMD_EXPECTED.
TEST(InstructionSets, DrawingSetOfThisProcess)
{
    const char* expected = std::getenv("ZORVA_SIMD_EXPECTED");
    if (expected == nullptr)
        GTEST_SKIP() << "run by EnvironmentCapsTheDrawingSet";
    InstructionSet set;
    ASSERT_TRUE(Platform::ParseInstructionSet(expected, set));
    EXPECT_EQ(Platform::DrawingInstructionSet(), set);
}

TEST(InstructionSets, EnvironmentCapsTheDrawingSet)
{
    const std::string program = ThisProgram();
    ASSERT_FALSE(program.empty());
    const InstructionSet processor = Platform::ProcessorInstructionSet();
    struct Case {
        const char* asked; // the value of ZORVA_SIMD, none for null
        InstructionSet expected;
    };
    // With no value, an empty value or an unknown one, the processor's set is used. A named set is
    // capped by the processor, so avx512 yields the processor's set.
    const Case cases[] = {
        {nullptr, processor},
        {"scalar", InstructionSet::Scalar},
        {"sse2", std::min(InstructionSet::Sse2, processor)},
        {"avx2", std::min(InstructionSet::Avx2, processor)},
        {"avx512", processor},
        {"", processor},
        // A value that names no set is reported and ignored.
        {"fastest", processor},
    };
    for (const Case& c : cases) {
        // Scoped per case, so each child sees only that case's variables.
        TestSupport::ScopedEnvironment environment;
        if (c.asked != nullptr)
            environment.Set("ZORVA_SIMD", c.asked);
        else
            environment.Unset("ZORVA_SIMD");
        environment.Set("ZORVA_SIMD_EXPECTED", Platform::InstructionSetName(c.expected));
        // Exit status 0 means the child's DrawingSetOfThisProcess passed.
        EXPECT_EQ(TestSupport::RunQuietly({program, "--gtest_filter=InstructionSets.DrawingSetOfThisProcess"}), 0)
            << "ZORVA_SIMD=" << (c.asked != nullptr ? c.asked : "(unset)");
    }
}
