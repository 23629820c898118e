/*
 * Keeps a byte vector with separate bit positions for writing and reading, plus a count of valid
 * data bits that only grows as writes pass it. Whole-byte writes and reads take a fast path on a
 * byte boundary and otherwise shift byte by byte. Multi-byte values go through WriteByte and
 * ReadByte, so they are little-endian at any bit offset. The CRC table is built once, by
 * InitCrc32Table or by the first UpdateCrc32.
 */
#include "framework/files/Buffer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Zorva {

namespace {

std::array<uint32_t, 256> BuildCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        // Each entry is the byte placed at the top of the register and stepped through eight bits;
        // for i = 1 the single bit reaches the top after seven shifts, and the eighth gives
        // 0x04C11DB7.
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        table[i] = crc;
    }
    return table;
}

const std::array<uint32_t, 256>& CrcTable()
{
    static const std::array<uint32_t, 256> table = BuildCrcTable();
    return table;
}

} // namespace

void InitCrc32Table() { CrcTable(); }

uint32_t UpdateCrc32(int count, uint32_t crc, const void* bytes)
{
    const auto& table = CrcTable();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (int i = 0; i < count; ++i)
        crc = (crc << 8) ^ table[(crc >> 24) ^ p[i]];
    return crc;
}

void Buffer::Clear()
{
    mData.clear();
    mData.shrink_to_fit();
    mDataBitSize = 0;
    mReadBitPos = 0;
    mWriteBitPos = 0;
}

void Buffer::SetData(const void* bytes, int count)
{
    if (count <= 0 || bytes == nullptr) {
        mData.clear();
        mDataBitSize = 0;
        return;
    }
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    mData.assign(p, p + count);
    mDataBitSize = count * 8;
}

void Buffer::SetDataVector(const std::vector<uint8_t>& bytes)
{
    SetData(bytes.data(), int(bytes.size()));
}

void Buffer::CoverWritePosition()
{
    // SetData and Clear leave the write position alone: grow the array so that writing at a
    // position beyond it stays inside it.
    size_t needed = size_t((int64_t(mWriteBitPos) + 7) / 8);
    if (mData.size() < needed)
        mData.resize(needed, 0);
}

void Buffer::WriteByte(uint8_t value)
{
    CoverWritePosition();
    // At bit offset k, the low 8-k bits of the value fill the top of the last byte and the rest
    // start a new byte: with k = 3 and 0xFF, the last byte gets 0xF8 and a new byte 0x07.
    int k = mWriteBitPos % 8;
    if (k == 0) {
        mData.push_back(value);
    } else {
        mData.back() |= uint8_t(value << k);
        mData.push_back(uint8_t(value >> (8 - k)));
    }
    mWriteBitPos += 8;
    mDataBitSize = std::max(mDataBitSize, mWriteBitPos);
}

void Buffer::WriteBits(uint32_t value, int count)
{
    CoverWritePosition();
    for (int i = 0; i < count; ++i) {
        // A new zero byte opens at each byte boundary; writing 5 with count 3 from bit 0 gives the
        // byte 0x05.
        if (mWriteBitPos % 8 == 0)
            mData.push_back(0);
        if ((value >> i) & 1)
            mData[mWriteBitPos / 8] |= uint8_t(1u << (mWriteBitPos % 8));
        ++mWriteBitPos;
    }
    mDataBitSize = std::max(mDataBitSize, mWriteBitPos);
}

void Buffer::WriteInt32(int32_t value)
{
    uint32_t v = uint32_t(value);
    WriteByte(uint8_t(v));
    WriteByte(uint8_t(v >> 8));
    WriteByte(uint8_t(v >> 16));
    WriteByte(uint8_t(v >> 24));
}

bool Buffer::WriteString(const std::string& text)
{
    if (text.size() > kMaxStringLength)
        return false;
    // The length goes out as two little-endian bytes, the form ReadString reads back.
    WriteByte(uint8_t(text.size()));
    WriteByte(uint8_t(text.size() >> 8));
    WriteBytes(text.data(), int(text.size()));
    return true;
}

bool Buffer::WriteByteVector(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() > kMaxStringLength)
        return false;
    WriteInt32(int32_t(bytes.size()));
    WriteBytes(bytes.data(), int(bytes.size()));
    return true;
}

void Buffer::WriteBytes(const void* bytes, int count)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (mWriteBitPos % 8 == 0 && count > 0) {
        mData.insert(mData.end(), p, p + count);
        mWriteBitPos += count * 8;
        mDataBitSize = std::max(mDataBitSize, mWriteBitPos);
        return;
    }
    for (int i = 0; i < count; ++i)
        WriteByte(p[i]);
}

uint8_t Buffer::ReadByte()
{
    int64_t bytes = int64_t(mData.size());
    // Refuses when the byte at the position, or for an unaligned read the next one too, is past
    // the data; position 3 with one byte of data reads 0.
    if ((int64_t(mReadBitPos) + 7) / 8 >= bytes)
        return 0;
    int index = mReadBitPos / 8;
    int k = mReadBitPos % 8;
    uint8_t result;
    if (k == 0)
        result = mData[index];
    else
        result = uint8_t((mData[index] >> k) | (mData[index + 1] << (8 - k)));
    mReadBitPos += 8;
    return result;
}

uint32_t Buffer::ReadBits(int count, bool signExtend)
{
    uint32_t result = 0;
    int taken = 0;
    uint32_t lastBit = 0;
    for (int i = 0; i < count && i < 32; ++i) {
        if (size_t(mReadBitPos / 8) >= mData.size())
            break;
        lastBit = (mData[mReadBitPos / 8] >> (mReadBitPos % 8)) & 1u;
        result |= lastBit << i;
        ++mReadBitPos;
        taken = i + 1;
    }
    // Sign extension copies the last bit read upward: bits 1,0,1,1 give 0xD, which extends to
    // 0xFFFFFFFD, that is -3.
    if (signExtend && taken > 0 && lastBit && taken < 32)
        result |= ~0u << taken;
    return result;
}

int32_t Buffer::ReadInt32()
{
    uint32_t v = ReadByte();
    v |= uint32_t(ReadByte()) << 8;
    v |= uint32_t(ReadByte()) << 16;
    v |= uint32_t(ReadByte()) << 24;
    return int32_t(v);
}

int Buffer::BytesLeft() const
{
    // Counts whole bytes from the read position rounded up, so a partly read byte no longer
    // counts.
    int64_t left = int64_t(mData.size()) - (int64_t(mReadBitPos) + 7) / 8;
    return left > 0 ? int(left) : 0;
}

std::string Buffer::ReadString()
{
    int low = ReadByte();
    // A high byte of 128 or more gives an empty string, with both length bytes already consumed.
    int8_t high = int8_t(ReadByte());
    if (high < 0)
        return std::string();
    // A length beyond the data is cut to the bytes that are there.
    int length = std::min(high * 256 + low, BytesLeft());
    std::string text(size_t(length), '\0');
    ReadBytes(text.data(), length);
    return text;
}

void Buffer::ReadByteVector(std::vector<uint8_t>& bytes)
{
    bytes.clear();
    int32_t length = ReadInt32();
    if (length <= 0)
        return;
    // Bytes past the end would read as 0; a length beyond the data is cut to what is there.
    length = std::min(length, BytesLeft());
    bytes.resize(size_t(length));
    ReadBytes(bytes.data(), length);
}

void Buffer::ReadBytes(void* destination, int count)
{
    uint8_t* p = static_cast<uint8_t*>(destination);
    if (mReadBitPos % 8 == 0 && count > 0) {
        int n = std::min(count, BytesLeft());
        if (n > 0)
            std::memcpy(p, mData.data() + mReadBitPos / 8, size_t(n));
        mReadBitPos += n * 8;
        // Bytes beyond the data are zero-filled, and the position advances only over bytes really
        // copied.
        std::memset(p + n, 0, size_t(count - n));
        return;
    }
    for (int i = 0; i < count; ++i)
        p[i] = ReadByte();
}

uint32_t Buffer::Crc32OfBytes(uint32_t start) const
{
    return UpdateCrc32(int(mData.size()), start, mData.data());
}

} // namespace Zorva
