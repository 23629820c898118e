#pragma once

#include "platform/display/Device3D.h"

#include <cstdint>
#include <vector>

namespace Zorva {

class MemoryImage;

// What the 3D device offers for textures: the formats (bits of Platform::Texture3DFormat)
// and the size limits. Process-wide, filled when the device opens.
struct TextureCaps {
    uint32_t formats = 0;
    int32_t minWidth = 64;
    int32_t minHeight = 64;
    int32_t maxWidth = 64;
    int32_t maxHeight = 64;
    int32_t maxAspect = 1;
};

// An image's textures on the 3D device: the image cut into a grid of pieces whose sizes
// suit the device, in a format chosen from the image's alpha, its texture flags and what
// the device offers. Owned by its image (MemoryImage::mTextureData); made and dropped by
// the 3D drawing path. Main thread only.
class TextureData {
public:
    // The image's texture flags.
    static constexpr int32_t kMinSubdivide = 1; // one texture of the next power of two
    static constexpr int32_t kFixed64 = 2;      // pieces of 64 x 64
    static constexpr int32_t kPreferA4R4G4B4 = 4;
    static constexpr int32_t kNeedAlpha = 8; // never the format without alpha

    struct Piece {
        Platform::Texture3DId texture = 0; // owned
        int32_t width = 0;
        int32_t height = 0;
    };

    std::vector<Piece> mPieces; // row by row, mColumns x mRows
    int32_t mImageWidth = 0;    // at the last upload
    int32_t mImageHeight = 0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    int32_t mPieceWidth = 64; // a full piece
    int32_t mPieceHeight = 64;
    int32_t mImageChangeCount = 0;
    int64_t mTextureMemory = 0; // bytes
    float mUExtent = 0;         // image width / piece width
    float mVExtent = 0;
    int32_t mFormat = 0; // 0 (no textures) or one Platform::Texture3DFormat
    int32_t mImageFlags = 0;

    explicit TextureData(Platform::Device3D* device) : mDevice(device) {}
    ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    // The device's formats and limits, shared by every image.
    static TextureCaps& DeviceCaps();
    // Largest waste-free size for n in 0..1023: the next power of two when that wastes at
    // most 64 pixels, else a piece size whose remainder is small or a power of two.
    static int32_t GoodSize(int32_t n);
    // Fits a texture size to the device (see the .cpp).
    static void FitSize(int32_t& width, int32_t& height, bool forcePowerOfTwo, bool limit, int32_t flags);
    // The format an image gets on this device; 0 when it has none to offer.
    static int32_t ChooseFormat(const MemoryImage& image);

    // Chooses the format, (re)builds the grid when needed, creates missing textures and
    // uploads the image. mFormat stays 0 when a texture could not be made.
    void CreateTextures(MemoryImage* image);
    void CalcPieces(int32_t width, int32_t height, int32_t flags);
    // The piece holding source point (x, y); width and height shrink to what of them lies
    // inside it, and u, v give that part within the piece's texture.
    Platform::Texture3DId GetPiece(int32_t x, int32_t y, int32_t& width, int32_t& height, float& uMin, float& vMin,
                                   float& uMax, float& vMax) const;
    const Piece& PieceAt(int32_t column, int32_t row) const { return mPieces[size_t(row * mColumns + column)]; }
    void ReleasePieces();
    // Copies the textures back into width x height pixels; false when a lock fails.
    bool ReadBack(uint32_t* pixels) const;

    // Texel conversions of upload and read-back.
    static uint32_t ToTexel(uint32_t argb, int32_t format);
    static uint32_t FromTexel(uint32_t texel, int32_t format);

private:
    bool Upload(const MemoryImage& image, int32_t x, int32_t y, const Piece& piece);

    Platform::Device3D* mDevice; // not owned
};

} // namespace Zorva
