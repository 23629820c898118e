/*
 * Checks that GetDirectXErrorString gives names for known result codes and, for unknown ones, the
 * code in lower-case hex without leading zeros, so 0x887600FE gives "887600fe" and 0 gives "0".
 * The second test scans two code families for duplicate names.
 */
#include "framework/graphics/DirectXResultNames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace Zorva;

TEST(DirectXResultNamesTest, KnownAndUnknownCodes)
{
    const struct {
        uint32_t code;
        const char* name;
    } cases[] = {
        {0x88760091, "DDERR_INVALIDPIXELFORMAT"},
        {0x887601C2, "DDERR_SURFACELOST"},
        {0x88780096, "DSERR_BUFFERLOST"},
        {0x80004005, "DSERR_GENERIC"}, // shared generic code: one fixed name
        {0x80004001, "DDERR_UNSUPPORTED"},
        {0x80004002, "DSERR_NOINTERFACE"},
        {0x80040110, "DSERR_NOAGGREGATION"},
        {0x800401F0, "DDERR_NOTINITIALIZED"},
        {0x8007000E, "E_OUTOFMEMORY"},
        {0x80070057, "DDERR_INVALIDPARAMS"},
        {0x88760005, "DDERR_ALREADYINITIALIZED"},
        {0x887602BB, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x887602BC, "D3DERR_BADMAJORVERSION"},
        {0x88760836, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000A, "DSERR_ALLOCATED"},
        {0x887800AA, "DSERR_UNINITIALIZED"},
        {DDERR_VERTICALBLANKINPROGRESS, "DDERR_VERTICALBLANKINPROGRESS"},
        {0, "0"},
        {0x80004003, "80004003"},
        {0x887600FE, "887600fe"},
        {0x887800AB, "887800ab"},
        {1, "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetDirectXErrorString(c.code), c.name) << std::hex << c.code;
}

// Every family code from the display's to the sound's: 186 distinct names plus the seven
// generic ones, each code named once.
TEST(DirectXResultNamesTest, EveryNameIsDistinct)
{
    std::set<std::string> names;
    int named = 0;
    for (uint32_t family : {0x88760000u, 0x88780000u}) {
        // Only the low 12 bits are walked, 4096 codes in each family.
        for (uint32_t code = 0; code < 0x1000; ++code) {
            const std::string name = GetDirectXErrorString(family | code);
            // Unnamed codes come back as hex digits, which never contain "ERR_", so they are
            // skipped.
            if (name.find("ERR_") == std::string::npos)
                continue;
            ++named;
            names.insert(name);
        }
    }
    EXPECT_EQ(named, 186);
    // The set being as large as the count shows that no name is given to two codes.
    EXPECT_EQ(names.size(), 186u);
}
