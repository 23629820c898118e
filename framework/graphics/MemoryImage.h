#pragma once

#include "framework/graphics/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zorva {

class ImageHost;
class NativeDisplay;
class TextureData;

// An image whose pixels live in memory as 32-bit 0xAARRGGBB words, row-major from the top.
// The same picture may also be held as a palette with one index byte per pixel, as native
// colour data for the display's format, or as texture data of the 3D layer; GetBits brings
// the 32-bit pixels back from whichever form is left. Derived data (native colour data, the
// run tables, the clear stretches, the opaque core and runs) is built on first request and
// dropped by DropDerivedData, which every change of the pixels runs (BitsChanged); the
// change count tells the 3D layer's textures, made elsewhere, that they are old.
// Images have no lock: one thread at a time owns an image.
class MemoryImage : public Image {
public:
    // Written after the last pixel, so one word past the end is always readable.
    static constexpr uint32_t kGuardWord = 0x4BEEFADE;
    // Largest side and pixel count an image may have; larger sizes are refused.
    static constexpr int32_t kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(1) << 24;

    std::unique_ptr<uint32_t[]> mPixels; // width x height words plus the guard word, or none
    int32_t mChangeCount = 0;            // incremented by every BitsChanged
    TextureData* mTextureData = nullptr; // made and dropped by the 3D layer
    int32_t mTextureFlags = 0;           // 1 minimum subdivision, 4 prefer A4R4G4B4, 8 prefer A8R8G8B8
    std::unique_ptr<uint32_t[]> mPalette;       // 256 ARGB entries, with mPaletteIndices
    std::unique_ptr<uint8_t[]> mPaletteIndices; // one palette index per pixel
    bool mModeFixed = false;       // the two flags below were fixed by SetImageMode
    bool mHasTransparency = false; // some pixel has alpha 0 (valid after CommitBits)
    bool mHasAlpha = false;        // some pixel has an alpha from 1 to 254 (valid after CommitBits)
    bool mPaletteBlend = false;
    bool mPurgeRequested = false;
    bool mPalettizeRequested = false;
    std::unique_ptr<uint32_t[]> mNativeData;   // premultiplied native colours, alpha in the top byte
    bool mNativeFromPalette = false;           // mNativeData holds 256 palette entries, not pixels
    std::unique_ptr<uint16_t[]> mNativeData16; // low halves of mNativeData, for 16-bit surfaces
    std::unique_ptr<uint8_t[]> mAlphaRunData;  // run lengths by alpha class (0, 255, other)
    std::unique_ptr<uint8_t[]> mBlackRunData;  // run lengths by native black or not
    // The clear stretches (alpha 0) of each row that are long enough to step over when
    // drawing: the pairs [begin, end) of row y are bounds[2 * first[y]] up to
    // bounds[2 * first[y + 1]].
    struct ClearSpans {
        static constexpr int kMinLength = 16;
        std::vector<uint32_t> first;
        std::vector<int32_t> bounds;
    };
    std::unique_ptr<ClearSpans> mClearSpans;
    Rect mOpaqueCore;                 // valid while mOpaqueCoreKnown
    bool mOpaqueCoreKnown = false;
    std::vector<int32_t> mOpaqueRuns; // valid while mOpaqueRunsKnown
    bool mOpaqueRunsKnown = false;
    bool mPixelsChanged = false;
    ImageHost* mApp;

    // Both register the image with the host (the process's one unless given).
    MemoryImage();
    explicit MemoryImage(ImageHost* app);
    ~MemoryImage() override;

    // Software drawing into the pixels. None of them clips against the image: callers pass
    // rectangles inside it.
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverStride,
                                   int coverHeight) override;
    void Blit(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;

    // Resampling blits: stretched, float-position, rotated, matrix and triangle blits.
    void BlitF(Image* source, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
               int drawMode) override;
    void BlitRotated(Image* source, float x, float y, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void StretchBlit(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, int drawMode, bool fastStretch) override;
    void BlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clipRect,
                    const Color& color, int drawMode, const Rect& srcRect, bool linearBlend) override;
    void BlitTrianglesTex(Image* texture, const TriVertex* triangles, int count, const Rect& clipRect,
                          const Color& color, int drawMode, float offsetX, float offsetY,
                          bool linearBlend) override;

    // One word per pixel (or per palette entry when palettized): the colour premultiplied
    // by its alpha in the display's channel layout, the alpha itself in the top byte.
    virtual uint32_t* GetNativeColorData(NativeDisplay* display);
    // The low halves of the native colour words, one 16-bit pixel each, for straight copies
    // into 16-bit surfaces; null when the native data is a palette or cannot be made. Kept
    // and dropped together with the native data.
    uint16_t* GetNativeColorData16(NativeDisplay* display);
    // One byte per pixel: how many pixels from here to the end of the run of pixels of the
    // same alpha class (0, 255, other) in this row, counting this one, at most 255.
    virtual uint8_t* GetAlphaRunData();
    // The clear stretches of at least ClearSpans::kMinLength pixels, row by row; null when
    // the image has no pixels to read.
    const ClearSpans* GetClearSpans();
    // The largest rectangle of fully opaque pixels (alpha 255) around the picture's middle
    // pixel; empty when that pixel is not opaque or the image has no pixels to read.
    Rect GetOpaqueCore();
    // Row by row, the longest run of fully opaque pixels: row y's are columns runs[2 * y]
    // up to runs[2 * y + 1] - 1, (0, 0) where the row has none. Empty when the image has
    // no opaque pixel or no pixels to read.
    const std::vector<int32_t>& GetOpaqueRuns();
    // The same by native colour: black after premultiplication (low 24 bits 0) or not.
    virtual uint8_t* GetBlackRunData(NativeDisplay* display);
    // Frees the 32-bit pixels when another form can stand in for them.
    virtual void PurgeBits();
    virtual void DeleteSoftwareBuffers();
    virtual void Release3DData();
    virtual void DeleteExtraBuffers();
    // Palettizes or purges again as asked before; true when the image is usable.
    virtual bool ReInit();
    // Every operation that writes pixels calls this once at its end: the change is counted
    // and the derived data dropped (DropDerivedData).
    virtual void BitsChanged();
    // Drops all data made from the pixels; the pixels and their palettised form stay.
    void DropDerivedData();
    // Recomputes mHasTransparency and mHasAlpha after a change, unless SetImageMode fixed them.
    virtual void CommitBits();
    virtual void DeleteNativeData();
    virtual void Clear();
    // Copies width x height pixels in. Given the image's own pixels it does nothing (true
    // when the size is the image's, false otherwise). Refuses (false, nothing changed) a
    // size that is negative or above the limits, or a missing source.
    virtual bool SetBits(const uint32_t* source, int width, int height, bool commit);
    // Makes an image of that size whose pixels appear, all 0, at the next GetBits.
    // Refuses (false, nothing changed) a size that is negative or above the limits.
    virtual bool Create(int width, int height);
    // The 32-bit pixels, rebuilt from the palette, the native data or the textures when
    // needed; transparent black when no form is left.
    virtual uint32_t* GetBits();
    virtual void SetImageMode(bool hasTransparency, bool hasAlpha);
    virtual void SetPaletteBlend(bool flag);
    // Converts to the palettized form; false (pixels untouched) with more than 256 colours.
    virtual bool Palettize();

    bool IsPalettized() const { return mPalette && mPaletteIndices; }
    // Whether a width and height (computed in 64 bits by the caller) make an acceptable image;
    // allowZero admits an empty image.
    static bool IsValidSize(int64_t width, int64_t height, bool allowZero);
    // Fills palette (256 entries) and indices from count pixels, entries in order of first
    // appearance; false on the 257th distinct colour.
    static bool BuildPalette(const uint32_t* pixels, int64_t count, uint32_t* palette, uint8_t* indices);

private:
    int64_t PixelCount() const { return int64_t(mWidth) * mHeight; }
    void AllocatePixels();

protected:
    // Drops the native colour data and its 16-bit form.
    void ResetNativeData();
};

} // namespace Zorva
