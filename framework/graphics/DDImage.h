#pragma once

#include "framework/graphics/MemoryImage.h"
#include "platform/display/Surface.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Zorva {

class DDInterface;

// An image of the display: a MemoryImage whose pixels may also live on a display surface
// in the screen's 16-bit or 32-bit layout. Which form is the master copy:
// - after drawing into the surface, the memory forms (bits, palette, native and run data)
//   are dropped: the surface is the only copy;
// - before the surface goes, it is read back into bits when no other form is left;
// - when the bits change, the surface goes without read-back: the bits are the master.
// Each drawing operation goes to the 3D device (when this is the 3D draw target), a
// surface copy, the locked-surface routines or the MemoryImage software routines.
// Drawing runs on the main thread; surface creation and registration take the display lock.
class DDImage : public MemoryImage {
public:
    DDInterface* mDisplay;                       // null once the display is gone
    std::shared_ptr<Platform::Surface> mSurface; // or none
    bool mSurfaceSet = false;   // attached with SetSurface: never dropped on its own
    bool mNoLock = false;       // only surface copies may reach the surface
    bool mVideoMemory = false;  // surfaces made here go to video memory
    bool mWantsSurface = false; // the image should live on a surface
    int32_t mLockCount = 0;
    Platform::SurfaceLock mLockDesc; // filled by the outermost Lock

    explicit DDImage(DDInterface* display);
    ~DDImage() override;

    // Drawing.
    bool PolyFill3D(const PolyPoint* points, int count, const Rect* clipRect, const Color& color, int drawMode,
                    int offsetX, int offsetY) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void DrawLineAA(double x1, double y1, double x2, double y2, const Color& color, int drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverStride,
                                   int coverHeight) override;
    void Blit(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    // True where blits go to the display surface in software.
    bool OpaqueBlitsReplace() override;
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
    void BlitMirror(Image* source, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void StretchBlitMirror(Image* source, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                           const Color& color, int drawMode, bool fastStretch) override;

    // Buffers.
    void PurgeBits() override;
    void DeleteExtraBuffers() override;
    bool ReInit() override;
    void BitsChanged() override;
    void CommitBits() override;
    void DeleteNativeData() override;
    bool Create(int width, int height) override;
    // Reads the surface back when it is the only copy; null for a no-lock image or a
    // failing lock.
    uint32_t* GetBits() override;
    bool Palettize() override;

    virtual void SetVideoMemory(bool videoMemory);
    virtual void SetupColorKey();

    // The locked-surface routines: they write straight into the surface in its layout and
    // do no clipping (callers pass rectangles inside the image).
    virtual void NormalFillRectToSurface(const Rect& rect, const Color& color);
    virtual void AdditiveFillRectToSurface(const Rect& rect, const Color& color);
    virtual void NormalBlitToSurface(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    virtual void AdditiveBlitToSurface(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    virtual void NormalDrawLineToSurface(double x1, double y1, double x2, double y2, const Color& color);
    virtual void AdditiveDrawLineToSurface(double x1, double y1, double x2, double y2, const Color& color);
    virtual void NormalDrawLineAAToSurface(double x1, double y1, double x2, double y2, const Color& color);
    // There is no additive anti-aliased line: draws nothing.
    virtual void AdditiveDrawLineAAToSurface(double x1, double y1, double x2, double y2, const Color& color);
    virtual void NormalBlitMirrorToSurface(Image* source, int x, int y, const Rect& srcRect, const Color& color);
    virtual void AdditiveBlitMirrorToSurface(Image* source, int x, int y, const Rect& srcRect,
                                             const Color& color);

    // Counted locking: the surface is locked while the count is above 0. False when the
    // surface cannot be made or locked, or belongs to the 3D device.
    virtual bool Lock();
    virtual bool Unlock();
    // Attaches an existing surface; the image takes its size.
    virtual void SetSurface(std::shared_ptr<Platform::Surface> surface);

    // Makes the surface from the pixels (never for an image with alpha); true when one exists.
    bool CreateSurfaceFromBits();
    Platform::Surface* GetSurface();
    void DeleteSurface();
    void DeleteAllNonSurfaceData();
    // The mirrored stretch's clipping: clippedDest = destRect ∩ clipRect, srcPart the source
    // part it shows, the part cut off at the right taken from the source's left.
    static bool ClipStretchMirror(const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                  Rect& clippedDest, DoubleRect& srcPart);
    // The display is going: the image keeps its pixels in memory and draws in software.
    void DetachFromDisplay();

    // This image is the draw target of the 3D device.
    bool Is3DTarget() const;

private:
    // Drawing goes to the bits: the image has alpha or transparency, or the display draws in 3D.
    bool IsSoftwareCase() const;
    void DrawLineOnSurface(double x1, double y1, double x2, double y2, const Color& color, int drawMode,
                           bool antiAliased);
    void SurfaceSpanFill(const Span* spans, int count, const Color& color, const uint8_t* coverage, int coverX,
                         int coverY, int coverStride);
    // Copies srcRect of a surface image onto (x, y) of this one (stretched to destRect's
    // size when given); false when nothing could be copied.
    bool SurfaceCopy(DDImage* source, const Rect& destRect, const Rect& srcRect);
    void FastStretchToSurface(MemoryImage* source, const Rect& clippedDest, const DoubleRect& srcPart,
                              const Color& color, int drawMode, bool mirror);
    void RotateToSurface(MemoryImage* source, float x, float y, const Rect& srcRect, const Rect& clipRect,
                         const Color& color, int drawMode, double angle, float centerX, float centerY);
    void ReleaseSurface();
    // Runs draw on the locked surface when the triangle rasterizer can draw its layout (format
    // is the rasterizer's code), then drops the copies the drawing made stale.
    void Rasterize(const std::function<void(void* pixels, int pitch, int format)>& draw);
};

} // namespace Zorva
