/*
 * Uploads a MemoryImage to the 3D device as a grid of textures and maps source points back to
 * those textures. CreateTextures drives the work: it picks a format with ChooseFormat, lays out
 * the grid with CalcPieces (which sizes each piece through FitSize and GoodSize against the shared
 * DeviceCaps), creates any missing textures and fills each one through Upload. The grid layout,
 * piece sizes, format and image size recorded here are shared by GetPiece and ReadBack, which need
 * CreateTextures to have run on the same image first. ToTexel and FromTexel convert pixels in each
 * direction between ARGB and the device formats.
 */
#include "framework/graphics/TextureData.h"

#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace Zorva {

namespace {

using namespace Platform;

// Smallest power of two at or above n, found by doubling from 1, so any n up to 1 gives 1; for
// example 300 gives 512.
int32_t NextPowerOfTwo(int32_t n)
{
    int32_t m = 1;
    while (m < n)
        m <<= 1;
    return m;
}

// Zero and negative values are not powers of two; a positive power has a single bit set, which n &
// (n - 1) clears.
bool IsPowerOfTwo(int32_t n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// A8R8G8B8 takes 4 bytes and Palette8 takes 1; every other format, including both 16-bit ones,
// takes 2.
int BytesPerTexel(int32_t format)
{
    return format == kTextureA8R8G8B8 ? 4 : format == kTexturePalette8 ? 1 : 2;
}

// memcpy writes in native byte order at any alignment; any byte count other than 4 stores the low
// 16 bits in two bytes.
void StoreTexel(uint8_t* at, uint32_t texel, int bytes)
{
    if (bytes == 4) {
        std::memcpy(at, &texel, 4);
    } else {
        const uint16_t t = uint16_t(texel);
        std::memcpy(at, &t, 2);
    }
}

// Reads back what StoreTexel wrote: 4 bytes, or otherwise 2 bytes widened to 32 bits.
uint32_t LoadTexel(const uint8_t* at, int bytes)
{
    if (bytes == 4) {
        uint32_t t;
        std::memcpy(&t, at, 4);
        return t;
    }
    uint16_t t;
    std::memcpy(&t, at, 2);
    return t;
}

} // namespace

// Destroys every texture the pieces still hold through the device.
TextureData::~TextureData()
{
    ReleasePieces();
}

// A function-local static, so there is one instance for the process; it keeps the TextureCaps
// defaults until someone writes to it.
TextureCaps& TextureData::DeviceCaps()
{
    static TextureCaps caps;
    return caps;
}

int32_t TextureData::GoodSize(int32_t n)
{
    // Built once on first use. Examples: 300 is 212 short of 512, so d starts at 256 and 300 % 256
    // = 44 ends the search at 256. For 400, 400 % 256 = 144 continues the search, and 400 % 128 =
    // 16 gives 128. For 0 the result is 1.
    static const std::array<int32_t, 1024> table = [] {
        std::array<int32_t, 1024> t{};
        for (int32_t i = 0; i < 1024; ++i) {
            const int32_t m = NextPowerOfTwo(i);
            if (m - i <= 64) {
                t[size_t(i)] = m;
                continue;
            }
            int32_t d = m / 2;
            // d halves until the remainder a piece of size d leaves is under 64 or is a power of
            // two; a zero remainder stops the search immediately.
            while (i % d >= 64 && !IsPowerOfTwo(i % d))
                d /= 2;
            t[size_t(i)] = d;
        }
        return t;
    }();
    // Negative n reads entry 0 and anything above 1023 reads entry 1023, which is 1024.
    return table[size_t(std::clamp(n, 0, 1023))];
}

// With flag kFixed64 every piece is 64 x 64. With the limit flag a side at or above the
// device's maximum takes the maximum; below it, the good size, or the next power of two
// when one is forced (or kMinSubdivide asks for one texture). Then the minimum sizes and
// the aspect limit, by doubling the shorter side.
void TextureData::FitSize(int32_t& width, int32_t& height, bool forcePowerOfTwo, bool limit, int32_t flags)
{
    const TextureCaps& caps = DeviceCaps();
    if (flags & kFixed64) {
        width = height = 64;
        return;
    }
    if (limit) {
        // kMinSubdivide rounds up to a power of two, so a side below the maximum gets a single
        // texture instead of GoodSize's smaller pieces.
        const bool power = forcePowerOfTwo || (flags & kMinSubdivide) != 0;
        auto fit = [power](int32_t side, int32_t max) {
            if (side >= max)
                return max;
            return power ? NextPowerOfTwo(side) : GoodSize(side);
        };
        width = fit(width, caps.maxWidth);
        height = fit(height, caps.maxHeight);
    }
    // The minimums and the aspect doubling run after the maximum is applied, so they can take a
    // side past the device maximum.
    width = std::max(width, caps.minWidth);
    height = std::max(height, caps.minHeight);
    // A maxAspect below 1 counts as 1. Example with aspect 8 and 1024 x 64: 1024 > 512 doubles the
    // height to 128, and 1024 > 1024 is false, so the result is 1024 x 128.
    const int64_t aspect = std::max(caps.maxAspect, 1);
    if (height < width) {
        while (int64_t(width) > aspect * height)
            height *= 2;
    } else if (height > width) {
        while (int64_t(height) > aspect * width)
            width *= 2;
    }
}

// An image with no alpha and no transparency gets R5G6B5 when the device offers it and kNeedAlpha
// is not set. Otherwise the choice is A4R4G4B4 when it is preferred and offered, else A8R8G8B8
// when offered, and A4R4G4B4 as the last choice.
int32_t TextureData::ChooseFormat(const MemoryImage& image)
{
    const uint32_t formats = DeviceCaps().formats;
    if (!image.mHasAlpha && !image.mHasTransparency && (formats & kTextureR5G6B5)
        && !(image.mTextureFlags & kNeedAlpha))
        return kTextureR5G6B5;
    // No back end offers palettised textures: palette images upload their colours.
    if (image.mTextureFlags & kPreferA4R4G4B4) {
        if (formats & kTextureA4R4G4B4)
            return kTextureA4R4G4B4;
        return (formats & kTextureA8R8G8B8) ? kTextureA8R8G8B8 : kTextureA4R4G4B4;
    }
    return (formats & kTextureA8R8G8B8) ? kTextureA8R8G8B8 : kTextureA4R4G4B4;
}

void TextureData::CalcPieces(int32_t width, int32_t height, int32_t flags)
{
    // The full piece size comes from fitting the whole image. Example with maxWidth 1024: width
    // 300 gives GoodSize 256.
    mPieceWidth = width;
    mPieceHeight = height;
    FitSize(mPieceWidth, mPieceHeight, false, true, flags);

    int32_t lastColumnWidth = mPieceWidth, lastColumnHeight = mPieceHeight;
    // The right column gets the leftover width, rounded up to a power of two. For width 300 and
    // pieces 256 wide, the remainder 44 becomes 64. Its height starts from the full piece height.
    if (int32_t r = width % mPieceWidth; r != 0) {
        lastColumnWidth = r;
        FitSize(lastColumnWidth, lastColumnHeight, true, true, flags);
    }
    int32_t lastRowWidth = mPieceWidth, lastRowHeight = mPieceHeight;
    if (int32_t r = height % mPieceHeight; r != 0) {
        lastRowHeight = r;
        FitSize(lastRowWidth, lastRowHeight, true, true, flags);
    }
    // The bottom-right piece combines the last column's width with the last row's height and is
    // fitted once more.
    int32_t cornerWidth = lastColumnWidth, cornerHeight = lastRowHeight;
    FitSize(cornerWidth, cornerHeight, true, true, flags);

    // Ceiling division gives the counts, so 300 / 256 gives 2 columns.
    mColumns = (width + mPieceWidth - 1) / mPieceWidth;
    mRows = (height + mPieceHeight - 1) / mPieceHeight;
    mPieces.assign(size_t(mColumns) * size_t(mRows), Piece{0, mPieceWidth, mPieceHeight});
    // The order matters: the right column is written first, then the bottom row overwrites its
    // corner entry with the row's width, and the final assignment puts the true corner size back.
    for (int32_t row = 0; row < mRows; ++row)
        mPieces[size_t(row * mColumns + mColumns - 1)] = Piece{0, lastColumnWidth, lastColumnHeight};
    for (int32_t column = 0; column < mColumns; ++column)
        mPieces[size_t((mRows - 1) * mColumns + column)] = Piece{0, lastRowWidth, lastRowHeight};
    if (!mPieces.empty())
        mPieces.back() = Piece{0, cornerWidth, cornerHeight};
    // How many full pieces the image spans: 300 / 256 = 1.171875.
    mUExtent = float(width) / float(mPieceWidth);
    mVExtent = float(height) / float(mPieceHeight);
}

// Textures are destroyed only when a device is present. Either way the grid is emptied and the
// memory count reset, so the next CreateTextures rebuilds the grid.
void TextureData::ReleasePieces()
{
    for (Piece& piece : mPieces) {
        if (piece.texture != 0 && mDevice != nullptr)
            mDevice->DestroyTexture(piece.texture);
    }
    mPieces.clear();
    mTextureMemory = 0;
}

void TextureData::CreateTextures(MemoryImage* image)
{
    // The image's pixels are committed before the format is chosen and before any upload reads
    // mPixels or the palette.
    image->DeleteSoftwareBuffers();
    image->CommitBits();
    const int32_t format = ChooseFormat(*image);
    const int32_t width = image->mWidth, height = image->mHeight;

    bool fresh = false;
    // Any change in size, format or texture flags discards every texture; an empty grid also
    // forces a rebuild.
    if (width != mImageWidth || height != mImageHeight || format != mFormat || image->mTextureFlags != mImageFlags
        || mPieces.empty()) {
        ReleasePieces();
        mFormat = format;
        mImageFlags = image->mTextureFlags;
        // An empty image leaves no pieces and mFormat 0. The recorded image size is not updated,
        // so the next call rebuilds again.
        if (width <= 0 || height <= 0) {
            mFormat = 0;
            return;
        }
        CalcPieces(width, height, mImageFlags);
        fresh = true;
    }

    for (int32_t y = 0, row = 0; y < height; y += mPieceHeight, ++row) {
        for (int32_t x = 0, column = 0; x < width; x += mPieceWidth, ++column) {
            Piece& piece = mPieces[size_t(row * mColumns + column)];
            // After a rebuild every piece is created. Otherwise only pieces whose texture is 0 are
            // created, while all pieces are uploaded again.
            if (fresh || piece.texture == 0) {
                mDevice->SetTexture(0);
                if (mDevice->CreateTexture(piece.width, piece.height, Texture3DFormat(mFormat), piece.texture)
                    != Result3D::Ok) {
                    piece.texture = 0;
                    // On failure the textures made so far stay in the grid, and the recorded size
                    // and change count keep their old values.
                    mFormat = 0;
                    return;
                }
                // Counts the bytes of the texture, for example 256 x 64 x 4 = 65536 for A8R8G8B8.
                mTextureMemory += int64_t(piece.width) * piece.height * BytesPerTexel(mFormat);
            }
            Upload(*image, x, y, piece);
        }
    }
    // These are recorded only after every piece has been uploaded.
    mImageWidth = width;
    mImageHeight = height;
    mImageChangeCount = image->mChangeCount;
}

// The piece gets the image's pixels from (x, y); where the image ends inside the piece,
// the last column and row are repeated once so that filtering at the edge sees the image.
bool TextureData::Upload(const MemoryImage& image, int32_t x, int32_t y, const Piece& piece)
{
    // A lock that fails, or one that returns no memory, leaves the piece untouched.
    void* locked = nullptr;
    int pitch = 0;
    if (mDevice->LockTexture(piece.texture, locked, pitch) != Result3D::Ok || locked == nullptr)
        return false;
    const int bytes = BytesPerTexel(mFormat);
    // How much of the image falls inside this piece. At x = 256 in a 300-wide image, w = min(64,
    // 44) = 44.
    const int32_t w = std::min(piece.width, image.mWidth - x);
    const int32_t h = std::min(piece.height, image.mHeight - y);
    auto* base = static_cast<uint8_t*>(locked);
    if (w > 0 && h > 0) {
        const uint32_t* pixels = image.mPixels.get();
        for (int32_t row = 0; row < h; ++row) {
            uint8_t* out = base + size_t(row) * size_t(pitch);
            const int64_t start = int64_t(y + row) * image.mWidth + x;
            uint32_t texel = 0;
            for (int32_t col = 0; col < w; ++col) {
                const int64_t i = start + col;
                // Direct pixels come first, then palette colours looked up through the indices;
                // with neither, the pixel is 0.
                const uint32_t argb = pixels != nullptr ? pixels[i]
                                      : image.IsPalettized() ? image.mPalette[image.mPaletteIndices[size_t(i)]]
                                                             : 0u;
                texel = ToTexel(argb, mFormat);
                StoreTexel(out + size_t(col) * size_t(bytes), texel, bytes);
            }
            // Only one extra column gets the last texel. For 44 image columns in a 64-wide piece,
            // column 44 repeats column 43, and columns 45 to 63 keep whatever the lock returned.
            if (w < piece.width)
                StoreTexel(out + size_t(w) * size_t(bytes), texel, bytes);
        }
        // Copies the whole pitch of the last image row into the row below it.
        if (h < piece.height)
            std::memcpy(base + size_t(h) * size_t(pitch), base + size_t(h - 1) * size_t(pitch), size_t(pitch));
    }
    return mDevice->UnlockTexture(piece.texture) == Result3D::Ok;
}

// pixels must hold mImageWidth x mImageHeight values. Pieces that were read before a failing lock
// have already been written, and the unlock result is not checked.
bool TextureData::ReadBack(uint32_t* pixels) const
{
    const int bytes = BytesPerTexel(mFormat);
    for (int32_t row = 0; row < mRows; ++row) {
        for (int32_t column = 0; column < mColumns; ++column) {
            const Piece& piece = PieceAt(column, row);
            void* locked = nullptr;
            int pitch = 0;
            if (mDevice->LockTexture(piece.texture, locked, pitch) != Result3D::Ok || locked == nullptr)
                return false;
            const int32_t x = column * mPieceWidth, y = row * mPieceHeight;
            const int32_t w = std::min(piece.width, mImageWidth - x);
            const int32_t h = std::min(piece.height, mImageHeight - y);
            for (int32_t r = 0; r < h; ++r) {
                const auto* in = static_cast<const uint8_t*>(locked) + size_t(r) * size_t(pitch);
                // Rows use the image width as their stride, so each piece lands at its own place
                // in the image.
                uint32_t* out = pixels + int64_t(y + r) * mImageWidth + x;
                for (int32_t c = 0; c < w; ++c)
                    out[c] = FromTexel(LoadTexel(in + size_t(c) * size_t(bytes), bytes), mFormat);
            }
            mDevice->UnlockTexture(piece.texture);
        }
    }
    return true;
}

Platform::Texture3DId TextureData::GetPiece(int32_t x, int32_t y, int32_t& width, int32_t& height, float& uMin,
                                            float& vMin, float& uMax, float& vMax) const
{
    // Example with 256-wide full pieces: x = 270 and width 20 fall in column 1 at lx = 14, inside
    // a 64-wide piece. The width stays 20, and u runs from 14/64 = 0.21875 to 34/64 = 0.53125. U
    // and v are measured against that piece's own size.
    const int32_t column = x / mPieceWidth, row = y / mPieceHeight;
    const Piece& piece = PieceAt(column, row);
    const int32_t lx = x % mPieceWidth, ly = y % mPieceHeight;
    const int32_t rx = std::min(lx + width, piece.width);
    const int32_t by = std::min(ly + height, piece.height);
    width = rx - lx;
    height = by - ly;
    uMin = float(lx) / float(piece.width);
    vMin = float(ly) / float(piece.height);
    uMax = float(rx) / float(piece.width);
    vMax = float(by) / float(piece.height);
    return piece.texture;
}

// A4R4G4B4 keeps the top nibble of each byte, so 0xFF804020 becomes 0xF842. R5G6B5 keeps the top
// 5, 6 and 5 bits of red, green and blue and drops alpha, so the same value becomes 0x8204. Other
// formats pass the value through unchanged.
uint32_t TextureData::ToTexel(uint32_t v, int32_t format)
{
    switch (format) {
    case kTextureA4R4G4B4:
        return ((v >> 16) & 0xF000) | ((v >> 12) & 0x0F00) | ((v >> 8) & 0x00F0) | ((v >> 4) & 0x000F);
    case kTextureR5G6B5: return ((v >> 8) & 0xF800) | ((v >> 5) & 0x07E0) | ((v >> 3) & 0x001F);
    default: return v;
    }
}

// Each field goes back to the top of its byte and the low bits become 0: 0xF842 gives 0xF0804020,
// and 0x8204 gives 0xFF804020 with alpha forced to 255.
uint32_t TextureData::FromTexel(uint32_t t, int32_t format)
{
    switch (format) {
    case kTextureA4R4G4B4:
        // The alpha nibble comes back too: this format is chosen for images with alpha.
        return ((t >> 12 & 0xF) << 28) | ((t >> 8 & 0xF) << 20) | ((t >> 4 & 0xF) << 12) | ((t & 0xF) << 4);
    case kTextureR5G6B5: return 0xFF000000u | ((t >> 11 & 0x1F) << 19) | ((t >> 5 & 0x3F) << 10) | ((t & 0x1F) << 3);
    default: return t;
    }
}

} // namespace Zorva
