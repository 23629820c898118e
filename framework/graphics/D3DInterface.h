#pragma once

#include "framework/files/Color.h"
#include "framework/files/Matrix3x3.h"
#include "framework/files/Rect.h"
#include "platform/display/Device3D.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>

namespace Platform {
class Window;
}

namespace Zorva {

class DDInterface;
class Image;
class MemoryImage;
struct PolyPoint;
struct TriVertex;

// The display's 3D drawing path: a device of the platform's 3D interface opened on the
// draw surface. Every drawing operation first asks PreDraw, which opens a scene on an
// open device; without a device (the "none" back end) nothing opens, Init of the display
// fails with its 3D result and the application draws in software. Main thread only.
class D3DInterface {
public:
    Platform::Window* mHwnd = nullptr;
    int32_t mWidth = 640;
    int32_t mHeight = 480;
    std::unique_ptr<Platform::Device3D> mDevice;
    bool mSceneOpen = false;
    std::set<MemoryImage*> mTexturedImages; // images with texture data (not owned)

    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // The process-wide text of the last 3D failure, empty when none is pending.
    static std::string& ErrorText();

    // Opens the device for the display's window and draw surface; false with ErrorText set.
    bool InitFromDisplay(DDInterface* display);
    void Cleanup();
    // True when drawing may go on (a scene is open).
    bool PreDraw();
    void Flush();
    void RemoveImageTextures(MemoryImage* image);
    // Rebuilds the image's 32-bit pixels from its textures; false when it has none.
    bool ReadBackTexture(MemoryImage* image, uint32_t* pixels);

    // Drawing onto the draw surface through the device.
    void FillRect(const Rect& rect, const Color& color, int drawMode);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode);
    void FillPoly(const PolyPoint* points, int count, const Rect* clipRect, const Color& color, int drawMode,
                  int offsetX, int offsetY);
    void Blt(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode, bool linear);
    void BltClipF(Image* image, float x, float y, const Rect& srcRect, const Rect* clipRect, const Color& color,
                  int drawMode);
    void BltMirror(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                   bool linear);
    void StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect* clipRect,
                    const Color& color, int drawMode, bool fastStretch, bool mirror);
    void BltRotated(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                    double angle, float centerX, float centerY, const Rect* clipRect);
    void BltTransformed(Image* image, const Rect& srcRect, const Color& color, int drawMode, const Rect* clipRect,
                        const Matrix3x3& matrix, bool linear, float x, float y, bool centered);
    void DrawTrianglesTex(const TriVertex* triangles, int count, const Color& color, int drawMode, Image* image,
                          float x, float y, bool linear);
};

} // namespace Zorva
