#pragma once

#include <cstddef>
#include <cstdint>

namespace Zorva {

// The archive (".pak") file format, shared by the reader and the builder.
// All integers are little-endian and every byte of the file is stored scrambled.
//
//   u32 magic, u32 version,
//   directory records { u8 flags (bit 7 clear), u8 name length, name, u32 size, u64 time },
//   u8 end flag (bit 7 set),
//   the files' bytes back to back in directory order.
//
// Times are Windows file times: 100-nanosecond ticks since 1601-01-01 UTC.
constexpr uint32_t kPakMagic = 0xBAC04AC0u;
constexpr uint32_t kPakVersion = 0;
constexpr uint8_t kPakEndFlag = 0x80;
constexpr size_t kPakMaxNameLength = 255;
// Offsets and sizes are 32-bit: an archive never exceeds this many bytes.
constexpr uint64_t kPakMaxArchiveSize = 0xFFFFFFFFu;

// Scrambling is an exclusive-or with an 8-byte key chosen by the byte's offset in the
// archive file, so it is its own inverse and needs no state when seeking.
inline uint8_t PakScrambleKey(uint64_t fileOffset)
{
    static constexpr uint8_t kKey[8] = {0x5A, 0xC3, 0x17, 0x8E, 0x29, 0xF4, 0x6B, 0xB0};
    return kKey[fileOffset & 7];
}

// Copies count bytes from source to destination, turning stored bytes into plain ones;
// fileOffset is the archive-file offset of source[0]. Source and destination may be the
// same buffer. Runs a word at a time.
void PakDescrambleBytes(uint8_t* destination, const uint8_t* source, size_t count, uint64_t fileOffset);
// The builder's inverse of PakDescrambleBytes.
void PakScrambleBytes(uint8_t* destination, const uint8_t* source, size_t count, uint64_t fileOffset);

// Windows file time of a Unix time (seconds and nanoseconds since 1970).
uint64_t UnixTimeToFileTime(int64_t seconds, uint32_t nanoseconds);

} // namespace Zorva
