#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Zorva {

// A growable byte array with independent bit-granular write and read positions.
// Bits are packed least significant first and integers are little-endian, so a stream
// written with byte operations is a plain little-endian byte sequence.
// Writing appends at the end and is meant for a buffer written from the start.
class Buffer {
public:
    // Strings and byte vectors longer than this cannot be read back.
    static constexpr size_t kMaxStringLength = 32767;

    virtual ~Buffer() = default;

    void Clear();
    void SetData(const void* bytes, int count);
    void SetDataVector(const std::vector<uint8_t>& bytes);
    const uint8_t* GetData() const { return mData.empty() ? nullptr : mData.data(); }
    int GetSize() const { return (mDataBitSize + 7) / 8; }
    int GetDataBitSize() const { return mDataBitSize; }
    int GetReadBitPos() const { return mReadBitPos; }
    int GetWriteBitPos() const { return mWriteBitPos; }
    void RewindRead() { mReadBitPos = 0; }
    bool AtEnd() const { return mReadBitPos >= mDataBitSize; }

    void WriteByte(uint8_t value);
    void WriteBits(uint32_t value, int count);
    void WriteBool(bool flag) { WriteByte(flag ? 1 : 0); }
    void WriteInt32(int32_t value);
    // Both refuse (write nothing, return false) a length the reader could not read back.
    bool WriteString(const std::string& text);
    bool WriteByteVector(const std::vector<uint8_t>& bytes);
    void WriteBytes(const void* bytes, int count);

    // Past the end: bytes read as 0 and the position stays; bit reads stop early.
    uint8_t ReadByte();
    uint32_t ReadBits(int count, bool signExtend);
    bool ReadBool() { return ReadByte() != 0; }
    int32_t ReadInt32();
    std::string ReadString();
    // Never grows the vector beyond the bytes that are left.
    void ReadByteVector(std::vector<uint8_t>& bytes);
    void ReadBytes(void* destination, int count);

    uint32_t Crc32OfBytes(uint32_t start) const;

private:
    int BytesLeft() const;
    void CoverWritePosition();

    std::vector<uint8_t> mData;
    int32_t mDataBitSize = 0;
    int32_t mReadBitPos = 0;
    int32_t mWriteBitPos = 0;
};

// CRC-32 with polynomial 0x04C11DB7, most significant bit first, no reflection and no
// final xor (the table and step of CRC-32/MPEG-2); the start value is the caller's.
void InitCrc32Table();
uint32_t UpdateCrc32(int count, uint32_t start, const void* bytes);

} // namespace Zorva
