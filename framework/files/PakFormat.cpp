/*
 * Scrambling shared by the reader and the builder: one exclusive-or routine that is its own
 * inverse. Also converts Unix times to Windows file times.
 */
#include "framework/files/PakFormat.h"

#include <bit>
#include <cstring>

namespace Zorva {

namespace {

// The pattern puts the key for offset + i in bits 8i, which is byte i of a word in memory only on
// a little-endian host.
static_assert(std::endian::native == std::endian::little, "the word loop assumes a little-endian host");

void XorWithKey(uint8_t* destination, const uint8_t* source, size_t count, uint64_t fileOffset)
{
    // The key repeats every 8 bytes, so one 64-bit pattern serves every word of the run.
    uint64_t pattern = 0;
    for (unsigned i = 0; i < 8; ++i)
        pattern |= uint64_t(PakScrambleKey(fileOffset + i)) << (8 * i);

    size_t i = 0;
    // Every whole word can use the same pattern because each starts a multiple of 8 bytes after
    // source[0]. memcpy avoids unaligned access, and the last 0 to 7 bytes take their keys one by
    // one.
    for (; i + 32 <= count; i += 32) {
        uint64_t w[4];
        std::memcpy(w, source + i, 32);
        w[0] ^= pattern;
        w[1] ^= pattern;
        w[2] ^= pattern;
        w[3] ^= pattern;
        std::memcpy(destination + i, w, 32);
    }
    for (; i + 8 <= count; i += 8) {
        uint64_t w;
        std::memcpy(&w, source + i, 8);
        w ^= pattern;
        std::memcpy(destination + i, &w, 8);
    }
    for (; i < count; ++i)
        destination[i] = uint8_t(source[i] ^ PakScrambleKey(fileOffset + i));
}

} // namespace

void PakDescrambleBytes(uint8_t* destination, const uint8_t* source, size_t count, uint64_t fileOffset)
{
    XorWithKey(destination, source, count, fileOffset);
}

void PakScrambleBytes(uint8_t* destination, const uint8_t* source, size_t count, uint64_t fileOffset)
{
    XorWithKey(destination, source, count, fileOffset);
}

uint64_t UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds)
{
    // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
    constexpr int64_t kEpochDifference = 11644473600LL;
    int64_t since1601 = seconds + kEpochDifference;
    // Times before 1601 clamp to 0. Example: seconds 0 gives 11644473600 x 10^7 =
    // 116444736000000000 ticks.
    if (since1601 < 0)
        return 0;
    return uint64_t(since1601) * 10000000u + nanoseconds / 100u;
}

} // namespace Zorva
