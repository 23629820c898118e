/*
 * Tests the bit-level Buffer and the CRC-32 routine. Writes pack bits from the low bit of each
 * byte upward, and integers are stored little-endian. Strings and byte vectors carry a stored
 * length ahead of their bytes. Other tests check reads past the end, stored lengths larger than
 * the data, and write positions left beyond the data given to SetData.
 */
#include "framework/files/Buffer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Zorva;

namespace {
// Copies the written bytes out so a test can compare them as a vector.
std::vector<uint8_t> Bytes(const Buffer& b) { return std::vector<uint8_t>(b.GetData(), b.GetData() + b.GetSize()); }
} // namespace

TEST(Crc32, KnownAnswers)
{
    const char* check = "123456789";
    EXPECT_EQ(UpdateCrc32(9, 0xFFFFFFFFu, check), 0x0376E6E7u);
    EXPECT_EQ(UpdateCrc32(9, 0, check), 0x89A1897Fu);
    // Table entries 1 and 255 are the crc of a single byte from 0.
    uint8_t one = 1, last = 255;
    // This entry equals the polynomial 0x04C11DB7, so the crc works from the high bit of each
    // byte.
    EXPECT_EQ(UpdateCrc32(1, 0, &one), 0x04C11DB7u);
    EXPECT_EQ(UpdateCrc32(1, 0, &last), 0xB1F740B4u);
    Buffer empty;
    // Over no bytes the starting value comes back unchanged.
    EXPECT_EQ(empty.Crc32OfBytes(0x1234u), 0x1234u);
}

TEST(Buffer, BitsThenByteAcrossAByteBoundary)
{
    Buffer b;
    // The value 5 fills bits 0 to 2 of byte 0, and 0xFF then takes bits 3 to 10. That gives 0xF8 |
    // 5 = 0xFD, then 0x07 in the second byte: 11 bits in all.
    b.WriteBits(5, 3);
    b.WriteByte(0xFF);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0xFD, 0x07}));
    EXPECT_EQ(b.GetDataBitSize(), 11);
    EXPECT_EQ(b.ReadBits(3, false), 5u);
    EXPECT_EQ(b.ReadByte(), 0xFF);
}

TEST(Buffer, IntegersAreLittleEndian)
{
    Buffer b;
    b.WriteInt32(0x12345678);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(b.ReadInt32(), 0x12345678);
    EXPECT_TRUE(b.AtEnd());
}

TEST(Buffer, SignExtensionOfBitFields)
{
    Buffer b;
    b.WriteBits(0b1101, 4); // bits first to last: 1, 0, 1, 1
    // The last bit read is 1, so the value is sign-extended: 0xD as a signed 4-bit field is -3, or
    // 0xFFFFFFFD.
    EXPECT_EQ(b.ReadBits(4, true), 0xFFFFFFFDu);
    b.RewindRead();
    EXPECT_EQ(b.ReadBits(4, false), 0xDu);
}

TEST(Buffer, StringRoundTripAndLengthForm)
{
    Buffer b;
    ASSERT_TRUE(b.WriteString("abc"));
    // The length is a 16-bit little-endian count ahead of the characters, with no terminator.
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{3, 0, 'a', 'b', 'c'}));
    EXPECT_EQ(b.ReadString(), "abc");
}

TEST(Buffer, StringLengthWithBit15SetReadsEmpty)
{
    const uint8_t data[] = {0x01, 0x80, 'x', 'y'};
    Buffer b;
    b.SetData(data, sizeof(data));
    // The length word reads 0x8001. With bit 15 set, the string comes back empty and only the two
    // length bytes are used up.
    EXPECT_EQ(b.ReadString(), "");
    EXPECT_EQ(b.ReadByte(), 'x'); // the following bytes were not consumed
}

TEST(Buffer, UnreadableLengthsAreRefused)
{
    Buffer b;
    // 32767 is the largest length that keeps bit 15 clear; one more is refused and nothing is
    // written.
    EXPECT_TRUE(b.WriteString(std::string(32767, 'a')));
    b.Clear();
    EXPECT_FALSE(b.WriteString(std::string(32768, 'a')));
    EXPECT_EQ(b.GetSize(), 0);
    EXPECT_FALSE(b.WriteByteVector(std::vector<uint8_t>(40000)));
    EXPECT_EQ(b.GetSize(), 0);
}

TEST(Buffer, ByteVectorRoundTripUnaligned)
{
    Buffer b;
    // One leading bit puts the vector's length and bytes off byte alignment for both the write and
    // the read.
    b.WriteBits(1, 1);
    std::vector<uint8_t> v = {1, 2, 3, 250};
    ASSERT_TRUE(b.WriteByteVector(v));
    b.ReadBits(1, false);
    std::vector<uint8_t> out = {9, 9};
    // The two old elements are replaced, not appended to.
    b.ReadByteVector(out);
    EXPECT_EQ(out, v);
}

TEST(Buffer, ReadsPastTheEnd)
{
    const uint8_t data[] = {0xAA, 0xBB};
    Buffer b;
    b.SetData(data, 2);
    // This uses 12 of the 16 bits. ReadByte needs 8 but only 4 remain, so it returns 0 and keeps
    // the position. ReadBits below takes the 4 that are left, the high nibble of 0xBB.
    b.ReadBits(12, false);
    EXPECT_EQ(b.ReadByte(), 0);
    EXPECT_EQ(b.GetReadBitPos(), 12);
    EXPECT_EQ(b.ReadBits(8, false), 0xBu); // stops after the 4 bits that are left
    EXPECT_TRUE(b.AtEnd());
}

TEST(Buffer, StoredLengthsBeyondTheDataAllocateOnlyWhatIsThere)
{
    Buffer b;
    // A stored length of 0x7FFFFFFF with one byte behind it yields a single-element vector. In the
    // same way, the string below reads length 0x7FFF and gets only "q".
    b.WriteInt32(0x7FFFFFFF);
    b.WriteByte(7);
    std::vector<uint8_t> out;
    b.ReadByteVector(out);
    EXPECT_EQ(out, std::vector<uint8_t>{7});

    Buffer s;
    s.WriteByte(0xFF);
    s.WriteByte(0x7F);
    s.WriteByte('q');
    EXPECT_EQ(s.ReadString(), "q");
}

TEST(Buffer, BoolAndBytes)
{
    Buffer b;
    b.WriteBool(true);
    b.WriteBool(false);
    b.WriteBytes("xyz", 3);
    const uint8_t nonzero = 7;
    Buffer c;
    // Any nonzero byte reads as true, not just 1.
    c.SetData(&nonzero, 1);
    EXPECT_TRUE(c.ReadBool());
    EXPECT_TRUE(b.ReadBool());
    EXPECT_FALSE(b.ReadBool());
    char out[4] = {};
    b.ReadBytes(out, 3);
    EXPECT_STREQ(out, "xyz");
}

TEST(Buffer, WritesAfterSetDataStayInsideTheArray)
{
    // SetData keeps the positions: a write position beyond the new data must not write
    // outside the array.
    Buffer b;
    b.WriteInt32(0x01020304);
    b.WriteBits(1, 3); // write position 35
    const uint8_t two[] = {0xAA, 0xBB};
    b.SetData(two, 2);
    b.WriteBits(0b11, 2);
    b.WriteByte(0x5A);
    // The 35 bits from before plus 2 bits and a byte give 45.
    EXPECT_EQ(b.GetWriteBitPos(), 45);
    EXPECT_EQ(b.GetData()[0], 0xAA);

    Buffer empty;
    empty.WriteBits(1, 3);
    empty.SetData(nullptr, 0);
    empty.WriteByte(0xFF); // unaligned write into an emptied array
    EXPECT_EQ(empty.GetWriteBitPos(), 11);
}
