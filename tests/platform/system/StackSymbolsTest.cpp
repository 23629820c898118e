/*
 * Tests symbol lookup, module location and the frame-pointer walk against functions with known
 * names in the C library and the C++ runtime. It also checks the operating system, C library and
 * media library version strings.
 */
#include "platform/system/StackSymbols.h"
#include "platform/system/SystemVersion.h"

#include <gtest/gtest.h>

#include <exception>
#include <gnu/libc-version.h>

namespace {

uintptr_t AddressOf(const void* function)
{
    return reinterpret_cast<uintptr_t>(function);
}

TEST(StackSymbolsTest, LibraryFunctionsAreNamedAndLocated)
{
    const uintptr_t address = AddressOf(reinterpret_cast<const void*>(&gnu_get_libc_version));
    Platform::SymbolName symbol;
    // One byte past the function start still resolves to that function, with displacement 1.
    ASSERT_TRUE(Platform::LookupSymbol(address + 1, symbol));
    EXPECT_EQ(symbol.name, "gnu_get_libc_version");
    EXPECT_EQ(symbol.displacement, 1u);

    Platform::ModuleLocation location;
    ASSERT_TRUE(Platform::LocateAddress(address, location));
    EXPECT_NE(location.modulePath.find("libc.so"), std::string::npos) << location.modulePath;
    EXPECT_GE(location.segment, 1u);
}

TEST(StackSymbolsTest, CppNamesAreDemangled)
{
    void (*terminate)() = &std::terminate;
    Platform::SymbolName symbol;
    ASSERT_TRUE(Platform::LookupSymbol(AddressOf(reinterpret_cast<const void*>(terminate)), symbol));
    // The mangled name comes back demangled, with its empty parameter list.
    EXPECT_EQ(symbol.name, "std::terminate()");
}

TEST(StackSymbolsTest, AddressesOutsideModulesAreNotFound)
{
    Platform::SymbolName symbol;
    Platform::ModuleLocation location;
    int onTheStack = 0;
    // Null, a small address and a stack address lie in no loaded module.
    for (uintptr_t address : {uintptr_t(0), uintptr_t(16), reinterpret_cast<uintptr_t>(&onTheStack)}) {
        EXPECT_FALSE(Platform::LookupSymbol(address, symbol)) << address;
        EXPECT_FALSE(Platform::LocateAddress(address, location)) << address;
    }
}

TEST(StackSymbolsTest, FramePointerWalkReadsOnlyTheStack)
{
    int onTheStack = 0;
    // Null, small, unmapped, misaligned and near-overflow frame pointers must each give an empty
    // walk.
    const uintptr_t inside = reinterpret_cast<uintptr_t>(&onTheStack);
    // Chains that lead nowhere end the walk instead of faulting.
    for (uintptr_t frame : {uintptr_t(0), uintptr_t(8), uintptr_t(0x1000), inside + 1, ~uintptr_t(0) - 7})
        EXPECT_TRUE(Platform::WalkFramePointers(frame, 16).empty()) << frame;
    // A real frame chain yields no more than the 4 frames asked for.
    EXPECT_LE(Platform::WalkFramePointers(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)), 4).size(), 4u);
}

TEST(SystemVersionTest, VersionsAreGiven)
{
    EXPECT_EQ(Platform::OperatingSystemVersion().rfind("Linux ", 0), 0u);
    EXPECT_EQ(Platform::CLibraryVersion(), gnu_get_libc_version());
    const std::string sdl = Platform::MediaLibraryVersion();
    // The media library version must start with "2.".
    EXPECT_EQ(sdl.rfind("2.", 0), 0u) << sdl;
}

} // namespace
