// Targa files with true-colour pixels, plain or run-length encoded, decoded here.
#include "framework/graphics/ImageFileReader.h"
#include "framework/graphics/ImageLib.h"

#include <algorithm>
#include <vector>

namespace Zorva::ImageLib {

namespace {

// Size limit handed to ReadAll in LoadTGA: 256 << 20 bytes, that is 256 MiB.
constexpr int64_t kMaxFileSize = int64_t(256) << 20;
// Fixed header length; an image ID of idLength bytes follows and is skipped.
constexpr size_t kHeaderSize = 18;
// Type 10 is read as run-length pixels; any other type is read as plain pixels.
constexpr uint8_t kTypeRunLength = 10;
// Descriptor bit that makes the file's first row the picture's last.
constexpr uint8_t kFlipRows = 8;

// Bytes are blue, green, red and, at 32 bits, alpha. 16-bit pixels hold 5 bits per channel, top
// bit ignored, widened by shifting: 0x7FFF gives 0xFFF8F8F8.
uint32_t PixelFrom(const uint8_t* p, int bytesPerPixel)
{
    if (bytesPerPixel == 2) {
        uint32_t word = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        return 0xFF000000 | ((word >> 7) & 0xF8) << 16 | ((word >> 2) & 0xF8) << 8 | ((word << 3) & 0xF8);
    }
    uint32_t alpha = bytesPerPixel == 4 ? p[3] : 0xFF;
    return alpha << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

std::unique_ptr<Image> DecodeTGA(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kHeaderSize)
        return nullptr;
    const uint8_t idLength = bytes[0];
    const uint8_t type = bytes[2];
    // Little-endian 16-bit sizes from 0 to 65535; Allocate decides which of them are accepted.
    const int width = bytes[12] | bytes[13] << 8;
    const int height = bytes[14] | bytes[15] << 8;
    const int depth = bytes[16];
    const uint8_t descriptor = bytes[17];
    size_t position = kHeaderSize + idLength;
    if (position > bytes.size())
        return nullptr;

    const int bytesPerPixel = depth / 8;
    const bool runLength = type == kTypeRunLength;
    // Run-length files must use 24 or 32 bits per pixel; plain files may also use 16.
    if (runLength ? depth != 24 && depth != 32 : depth != 16 && depth != 24 && depth != 32)
        return nullptr;
    auto image = std::make_unique<Image>();
    if (!image->Allocate(width, height))
        return nullptr;

    uint32_t* out = image->GetBits();
    const int64_t total = int64_t(width) * height;
    const uint8_t* data = bytes.data();
    const size_t size = bytes.size();
    if (runLength) {
        int64_t produced = 0;
        while (produced < total) {
            if (position >= size)
                return nullptr;
            const uint8_t packet = data[position++];
            // Bit 7 set: one pixel repeated (low bits + 1) times, so 0x83 repeats 4 times. Clear:
            // packet + 1 literal pixels, so 0x02 gives 3.
            const int64_t count = (packet & 0x80) ? packet - 127 : packet + 1;
            // A packet running past the last pixel is cut at the picture's end.
            const int64_t used = std::min(count, total - produced);
            if (packet & 0x80) {
                if (size - position < size_t(bytesPerPixel))
                    return nullptr;
                std::fill(out + produced, out + produced + used, PixelFrom(data + position, bytesPerPixel));
                position += size_t(bytesPerPixel);
            } else {
                // Only the literal pixels actually used are bounds-checked and read.
                if (size_t(used) * size_t(bytesPerPixel) > size - position)
                    return nullptr;
                for (int64_t i = 0; i < used; ++i, position += size_t(bytesPerPixel))
                    out[produced + i] = PixelFrom(data + position, bytesPerPixel);
            }
            produced += used;
        }
    } else {
        // Checked in 64 bits: 65535 x 65535 pixels at 4 bytes still fits.
        if (uint64_t(total) * uint64_t(bytesPerPixel) > size - position)
            return nullptr;
        for (int64_t i = 0; i < total; ++i, position += size_t(bytesPerPixel))
            out[i] = PixelFrom(data + position, bytesPerPixel);
    }

    if (descriptor & kFlipRows) {
        // Swaps rows from the outside in; the middle row of an odd height stays where it is.
        for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
            std::swap_ranges(out + int64_t(top) * width, out + int64_t(top + 1) * width, out + int64_t(bottom) * width);
    }
    return image;
}

} // namespace

std::unique_ptr<Image> LoadTGA(const std::string& name)
{
    ImageFileReader file(name);
    std::vector<uint8_t> bytes;
    if (!file.IsOpen() || !file.ReadAll(bytes, kMaxFileSize))
        return nullptr;
    return DecodeTGA(bytes);
}

} // namespace Zorva::ImageLib
