#pragma once

#include "framework/files/Color.h"
#include "framework/files/Matrix3x3.h"
#include "framework/files/Rect.h"
#include "platform/display/Device3D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Platform {
class Surface;
class Window;
}

namespace Zorva {

class DDInterface;
class DisplayHost;
class Image;
class MemoryImage;
struct PolyPoint;
struct TriVertex;

// The display's 3D drawing path: a device of the platform's 3D interface with a draw
// target of the display's size. Every drawing operation first asks PreDraw, which opens a
// scene and sets the default states; images become textures through their TextureData.
// A failing device call records its step in ErrorText (which makes the next present
// switch 3D off) and, once a frame, in the registry's "Test3D\RuntimeError".
//
// The device's target and the display's draw surface hold one picture between them: 3D
// drawing goes to the target, the few copies that write the draw surface directly go
// there, and the present shows the draw surface. Whichever was drawn last is brought
// into the other at the scene's edges: BeginSurfaceDrawing ends the scene and reads the
// target back, EndSurfaceDrawing marks the target behind, and the next scene starts by
// writing the draw surface into the target. So drawing of both kinds in one frame keeps
// its order.
// Main thread only; the display lock guards mTexturedImages.
class D3DInterface {
public:
    using DeviceFactory = std::function<std::unique_ptr<Platform::Device3D>()>;

    Platform::Window* mHwnd = nullptr;
    int32_t mWidth = 640;
    int32_t mHeight = 480;
    std::unique_ptr<Platform::Device3D> mDevice;
    bool mSceneOpen = false;
    bool mLinearFilter = false; // the filter last set on the device
    std::set<MemoryImage*> mTexturedImages; // images with texture data (not owned)

    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // The back end of new devices: SDL's renderer unless a test installs another.
    void SetDeviceFactory(DeviceFactory factory) { mDeviceFactory = std::move(factory); }
    std::unique_ptr<Platform::Device3D> MakeDevice() const;

    // The process-wide text of the last 3D failure, empty when none is pending.
    static std::string& ErrorText();
    // The last scene start could not make the draw target current.
    static bool& RenderTargetLost();

    // Opens the device for the display's window and draw surface; false with ErrorText set.
    bool InitFromDisplay(DDInterface* display);
    bool InitD3D();
    void Cleanup();
    // True when drawing may go on (a scene is open).
    bool PreDraw();
    void Flush();
    void SetDrawModeState(int drawMode);
    // The blend of a draw mode: 0 normal, 1 additive, 2 one plus one, others additive.
    static void BlendFactors(int drawMode, Platform::Blend3D& source, Platform::Blend3D& dest);
    void SetLinearFilter(bool linear);
    // True for a failure, which is recorded.
    bool CheckResult(Platform::Result3D result, const char* step);
    // Makes or refreshes the image's textures; true when it has some.
    bool CreateImageTexture(MemoryImage* image);
    void RemoveImageTextures(MemoryImage* image);
    // Rebuilds the image's 32-bit pixels from its textures; false when it has none or they
    // are older than its pixels.
    bool ReadBackTexture(MemoryImage* image, uint32_t* pixels);
    // Copies the draw target into the surface (its own pixel layout); false when the
    // device could not read it.
    bool CopyTargetTo(Platform::Surface& surface);
    // Copies the surface into the draw target; false when the device could not take it.
    bool CopySurfaceToTarget(Platform::Surface& surface);
    // Ends an open scene and brings the display's draw surface up to date with the target.
    // Called before the draw surface is written or shown.
    void BeginSurfaceDrawing();
    // The draw surface was written directly: the next scene starts from it.
    void EndSurfaceDrawing();
    // The target holds drawing the draw surface lacks.
    bool IsTargetAhead() const { return mTargetAhead; }

    // Drawing onto the draw target.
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

    // Clips a polygon to left <= x < right, top <= y < bottom, interpolating u, v and the
    // colour at the edges.
    static std::vector<Platform::Vertex3D> ClipToRect(const std::vector<Platform::Vertex3D>& polygon,
                                                      const Rect& clip);
    // The same on texture coordinates: 0 <= u < 1, 0 <= v < 1.
    static std::vector<Platform::Vertex3D> ClipToUnitUV(const std::vector<Platform::Vertex3D>& polygon);

private:
    // The image as a texture ready to draw with that mode and filter; null when it cannot be.
    MemoryImage* PrepareImageDraw(Image* image, int drawMode, bool linear);
    void DrawClipped(const std::vector<Platform::Vertex3D>& polygon, const Rect& clip);

    DeviceFactory mDeviceFactory;
    DDInterface* mDisplay = nullptr;
    DisplayHost* mHost = nullptr;
    bool mRuntimeErrorStored = false; // this frame's failure is in the registry
    bool mTargetAhead = false;  // drawn by a scene since the last read-back
    bool mSurfaceAhead = false; // the draw surface was written since the target last took it
};

} // namespace Zorva
