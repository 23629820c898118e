// GIF files (the first picture of a "GIF87a" or "GIF89a" file), decoded here.
#include "framework/graphics/ImageFileReader.h"
#include "framework/graphics/ImageLib.h"

#include <array>
#include <cstring>
#include <vector>

namespace Zorva::ImageLib {

namespace {

// Size limit handed to ReadAll in LoadGIF: 64 << 20 bytes, that is 64 MiB.
constexpr int64_t kMaxFileSize = int64_t(64) << 20;
// LZW codes are at most 12 bits wide, so the prefix, suffix and output stack tables each hold 4096
// entries, one for every code a 12-bit read can return.
constexpr int kTableSize = 4096;

// Reads bytes of a file held in memory; every read checks what is left.
class ByteCursor {
public:
    // Holds a reference, not a copy, so the vector must outlive the cursor, as it does in
    // DecodeGIF. mPosition never passes the vector's size, because Byte and Take only advance over
    // bytes that exist.
    explicit ByteCursor(const std::vector<uint8_t>& bytes) : mBytes(bytes) {}
    // Returns false without moving once every byte has been read; every caller treats that as a
    // truncated file.
    bool Byte(uint8_t& value)
    {
        if (mPosition >= mBytes.size())
            return false;
        value = mBytes[mPosition++];
        return true;
    }
    // Little-endian: the bytes 0x34, 0x12 give 0x1234. If only one byte remains, that byte is
    // consumed and false is returned.
    bool Word(uint16_t& value)
    {
        uint8_t low, high;
        if (!Byte(low) || !Byte(high))
            return false;
        value = uint16_t(low | high << 8);
        return true;
    }
    // Returns a pointer to count bytes inside the buffer and moves past them, or nullptr with the
    // position unchanged if fewer remain. The subtraction cannot wrap, since mPosition is at most
    // the size.
    const uint8_t* Take(size_t count)
    {
        if (mBytes.size() - mPosition < count)
            return nullptr;
        const uint8_t* start = mBytes.data() + mPosition;
        mPosition += count;
        return start;
    }
    // Skips data sub-blocks up to and including the empty one; stops at the end of the file.
    void SkipSubBlocks()
    {
        uint8_t length;
        while (Byte(length) && length != 0 && Take(length)) {
        }
    }

private:
    const std::vector<uint8_t>& mBytes;
    size_t mPosition = 0;
};

// Colours are kept as opaque ARGB words; size is how many entries the file supplied, from 2 to
// 256, and RowWriter maps any index at or above it to 0.
struct Palette {
    std::array<uint32_t, 256> colors{};
    int size = 0;
};

// Reads 2 << (packed & 7) RGB triples: low bits 0 give 2 entries and 7 give 256, so colors always
// has room. Fails only if the file ends first.
bool ReadColorTable(ByteCursor& in, uint8_t packed, Palette& palette)
{
    palette.size = 2 << (packed & 7);
    const uint8_t* rgb = in.Take(size_t(palette.size) * 3);
    if (!rgb)
        return false;
    for (int i = 0; i < palette.size; ++i, rgb += 3)
        palette.colors[size_t(i)] = 0xFF000000 | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    return true;
}

// Places colour indices row by row, in the four passes of an interlaced picture.
class RowWriter {
public:
    // Keeps a pointer to the image's pixels and a reference to the palette, so the image must
    // already be allocated and both must stay alive while Put is called. A transparent value of -1
    // matches no uint8_t index.
    RowWriter(Image& image, bool interlaced, const Palette& palette, int transparent)
        : mBits(image.GetBits()), mWidth(image.mWidth), mHeight(image.mHeight), mInterlaced(interlaced),
          mPalette(palette), mTransparent(transparent)
    {
    }
    // DecodeLZW checks this before every code, so data left over once the last row is written is
    // never read.
    bool Done() const { return mDone; }
    void Put(uint8_t index)
    {
        if (mDone)
            return;
        // A transparent index or one outside the palette becomes 0, a fully clear pixel.
        uint32_t color = index == mTransparent || index >= mPalette.size ? 0 : mPalette.colors[index];
        mBits[int64_t(mRow) * mWidth + mColumn] = color;
        if (++mColumn < mWidth)
            return;
        mColumn = 0;
        if (!mInterlaced) {
            mDone = ++mRow >= mHeight;
            return;
        }
        // Interlaced rows arrive in four passes: every 8th row from 0, every 8th from 4, every 4th
        // from 2, then every 2nd from 1. With a height of 5 the order is 0, 4, 2, 1, 3.
        static constexpr int kStart[4] = {0, 4, 2, 1};
        static constexpr int kStep[4] = {8, 8, 4, 2};
        mRow += kStep[mPass];
        // A loop, since a short picture can have empty passes: with a height of 1, passes 1 to 3
        // are all skipped at once, and reaching pass 4 ends the picture.
        while (mRow >= mHeight) {
            if (++mPass == 4) {
                mDone = true;
                return;
            }
            mRow = kStart[mPass];
        }
    }

private:
    uint32_t* mBits;
    int mWidth;
    int mHeight;
    bool mInterlaced;
    const Palette& mPalette;
    // -1 when no index is transparent, otherwise the index from the control extension.
    int mTransparent;
    int mRow = 0;
    int mColumn = 0;
    int mPass = 0;
    bool mDone = false;
};

// Codes of the picture's data sub-blocks, least significant bit first.
class CodeReader {
public:
    // Reads from the same cursor as DecodeGIF, starting just after the minimum code size byte;
    // bits carry over between sub-blocks, so a code may span two of them.
    explicit CodeReader(ByteCursor& in) : mIn(in) {}
    // False at the end of the data.
    bool Read(int width, int& code)
    {
        // Fills the buffer a byte at a time. Each sub-block starts with its length; a zero length
        // or the end of the file sets mEnded, after which every call fails at once. With widths of
        // at most 12, the buffer never holds more than 19 bits.
        while (mBitCount < width) {
            if (mBlockLeft == 0) {
                uint8_t length;
                if (mEnded || !mIn.Byte(length) || length == 0) {
                    mEnded = true;
                    return false;
                }
                mBlockLeft = length;
            }
            uint8_t byte;
            if (!mIn.Byte(byte)) {
                mEnded = true;
                return false;
            }
            --mBlockLeft;
            mBits |= uint32_t(byte) << mBitCount;
            mBitCount += 8;
        }
        // Example: buffer 0b10110110 with width 3 gives code 0b110 = 6 and leaves 0b10110.
        code = int(mBits & ((1u << width) - 1));
        mBits >>= width;
        mBitCount -= width;
        return true;
    }

private:
    ByteCursor& mIn;
    uint32_t mBits = 0;
    int mBitCount = 0;
    int mBlockLeft = 0;
    bool mEnded = false;
};

// Each table entry is a prefix code plus a last byte; codes below clearCode are single colour
// indices. Every code after the first adds one entry, the previous string followed by the first
// byte of the current one, and the width grows by a bit when the next free code no longer fits, up
// to 12. Decoding stops at the end code, an impossible code, the end of the data or a full
// picture; pixels already written stay.
void DecodeLZW(ByteCursor& in, int minimumCodeSize, RowWriter& out)
{
    // With a minimum code size of 2: clear is 4, end is 5, the first free entry is 6 and codes
    // start 3 bits wide.
    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    std::array<uint16_t, kTableSize> prefix{};
    std::array<uint8_t, kTableSize> suffix{};
    std::array<uint8_t, kTableSize> stack{};
    // Only the roots need their suffixes set here; entries at or above clearCode are written
    // before any code may refer to them.
    for (int i = 0; i < clearCode; ++i)
        suffix[size_t(i)] = uint8_t(i);

    CodeReader codes(in);
    int width = minimumCodeSize + 1;
    int nextFree = clearCode + 2;
    int previous = -1;
    uint8_t previousFirst = 0;
    int code;
    while (!out.Done() && codes.Read(width, code)) {
        if (code == clearCode) {
            width = minimumCodeSize + 1;
            nextFree = clearCode + 2;
            previous = -1;
            continue;
        }
        // A code above nextFree has no entry and cannot be built from the previous one, so the
        // data ends here.
        if (code == endCode || code > nextFree)
            return;
        if (previous < 0) {
            if (code >= clearCode)
                return; // the first code after a clear must be a single colour
            out.Put(uint8_t(code));
            previous = code;
            previousFirst = uint8_t(code);
            continue;
        }
        // The string of a known code, or for the code about to be made (the previous
        // string plus its own first byte), pushed in reverse.
        size_t depth = 0;
        int walk = code;
        // The code being defined right now stands for the previous string plus that string's first
        // byte. Example: if previous decodes to 1, 2 and code equals nextFree, the output is 1, 2,
        // 1.
        if (code == nextFree) {
            stack[depth++] = previousFirst;
            walk = previous;
        }
        // Follows prefixes back to a root, collecting last bytes; the root itself is the string's
        // first byte.
        while (walk >= clearCode) {
            stack[depth++] = suffix[size_t(walk)];
            walk = prefix[size_t(walk)];
        }
        stack[depth++] = uint8_t(walk);
        const uint8_t first = uint8_t(walk);
        // Popping reverses the collected bytes, so they come out in order; output stops as soon as
        // the picture is full.
        while (depth > 0 && !out.Done())
            out.Put(stack[--depth]);

        // A full table takes no more entries until the next clear code.
        if (nextFree < kTableSize) {
            prefix[size_t(nextFree)] = uint16_t(previous);
            suffix[size_t(nextFree)] = first;
            ++nextFree;
            // Width 3 holds codes up to 7: once nextFree reaches 8, later codes are read with 4
            // bits.
            if (nextFree == (1 << width) && width < 12)
                ++width;
        }
        previous = code;
        previousFirst = first;
    }
}

// Only the first image is decoded, and the result takes that image's own width and height rather
// than the screen's. A missing or malformed block before the image data gives nullptr.
std::unique_ptr<Image> DecodeGIF(const std::vector<uint8_t>& bytes)
{
    ByteCursor in(bytes);
    const uint8_t* signature = in.Take(6);
    if (!signature || (std::memcmp(signature, "GIF87", 5) != 0 && std::memcmp(signature, "GIF89", 5) != 0))
        return nullptr;
    uint16_t screenWidth, screenHeight;
    uint8_t packed, background, aspect;
    if (!in.Word(screenWidth) || !in.Word(screenHeight) || !in.Byte(packed) || !in.Byte(background)
        || !in.Byte(aspect))
        return nullptr;
    Palette palette;
    // Bit 7 of the screen's packed byte marks a global colour table; its low three bits set the
    // size.
    if ((packed & 0x80) && !ReadColorTable(in, packed, palette))
        return nullptr;

    int transparent = -1;
    // Walks blocks up to the first image (','). The trailer (';') or the end of the file before
    // any image means there is nothing to decode; other stray bytes are stepped over one at a
    // time.
    for (;;) {
        uint8_t block;
        if (!in.Byte(block) || block == ';')
            return nullptr;
        if (block == ',')
            break;
        if (block != '!')
            continue;
        uint8_t label;
        if (!in.Byte(label))
            return nullptr;
        // Only this extension is read: when bit 0 of its first data byte is set, its fourth byte
        // becomes the transparent index. A later one before the image replaces an earlier one's
        // index.
        if (label == 0xF9) {
            uint8_t length;
            if (!in.Byte(length))
                return nullptr;
            const uint8_t* control = length ? in.Take(length) : nullptr;
            if (control && length >= 4 && (control[0] & 1))
                transparent = control[3];
            // A zero length was already the terminator; otherwise the sub-blocks after the first
            // are skipped through their zero terminator.
            if (length != 0)
                in.SkipSubBlocks();
        } else {
            in.SkipSubBlocks();
        }
    }

    uint16_t left, top, width, height;
    uint8_t imagePacked, minimumCodeSize;
    if (!in.Word(left) || !in.Word(top) || !in.Word(width) || !in.Word(height) || !in.Byte(imagePacked))
        return nullptr;
    // Read as signed 16-bit, so sizes of 32768 and more turn negative and are refused with zero,
    // as is any size Allocate rejects.
    const int signedWidth = int16_t(width);
    const int signedHeight = int16_t(height);
    auto image = std::make_unique<Image>();
    if (signedWidth <= 0 || signedHeight <= 0 || !image->Allocate(signedWidth, signedHeight))
        return nullptr;
    // A local colour table overwrites the global colours in the same Palette, and its size then
    // limits lookups.
    if ((imagePacked & 0x80) && !ReadColorTable(in, imagePacked, palette))
        return nullptr;
    // Root sizes outside 2 to 8 are refused; 8 gives 256 roots and a first code width of 9.
    if (!in.Byte(minimumCodeSize) || minimumCodeSize < 2 || minimumCodeSize > 8)
        return nullptr;

    // Bit 6 of the image's packed byte selects the four-pass interlaced row order.
    RowWriter out(*image, (imagePacked & 0x40) != 0, palette, transparent);
    DecodeLZW(in, minimumCodeSize, out);
    // The image is returned whether or not DecodeLZW reached every row.
    return image;
}

} // namespace

// Reads the whole file, up to kMaxFileSize bytes, then decodes it; a file that cannot be opened or
// read gives nullptr.
std::unique_ptr<Image> LoadGIF(const std::string& name)
{
    ImageFileReader file(name);
    std::vector<uint8_t> bytes;
    if (!file.IsOpen() || !file.ReadAll(bytes, kMaxFileSize))
        return nullptr;
    return DecodeGIF(bytes);
}

} // namespace Zorva::ImageLib
