/*
 * Drives a 3D device for the drawing of a display. A scene is opened lazily by PreDraw at the
 * first draw call and closed by Flush. Software drawing on the display's draw surface and device
 * drawing are kept in step by copying between the device target and that surface, in whichever
 * direction the mTargetAhead and mSurfaceAhead flags say is newer (BeginSurfaceDrawing and
 * PreDraw). Images are drawn as textured quads over the texture pieces of their TextureData, and
 * polygons are clipped by repeated single-edge passes. Failures go to the shared ErrorText and are
 * written to the settings once per scene.
 */
#include "framework/graphics/D3DInterface.h"

#include "framework/files/CriticalSection.h"
#include "framework/files/RegistryTypes.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DirectXResultNames.h"
#include "framework/graphics/DisplayHost.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "platform/display/Surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zorva {

namespace {

using Platform::Blend3D;
using Platform::Primitive3D;
using Platform::Result3D;
using Platform::Vertex3D;

// The single-piece path of DrawTrianglesTex sends at most this many triangles (300 vertices) in
// one DrawPrimitive call.
constexpr int kTrianglesPerCall = 100;

// Packs the low byte of each component into 0xAARRGGBB by masking, not clamping: a red of 256
// gives 0.
uint32_t Diffuse(const Color& c)
{
    return uint32_t(c.mAlpha & 0xFF) << 24 | uint32_t(c.mRed & 0xFF) << 16 | uint32_t(c.mGreen & 0xFF) << 8
         | uint32_t(c.mBlue & 0xFF);
}

// Fields other than position, colour and texture coordinates are left as Vertex3D's default
// construction leaves them; only DrawTrianglesTex sets z.
Vertex3D MakeVertex(float x, float y, uint32_t diffuse, float u = 0, float v = 0)
{
    Vertex3D vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.diffuse = diffuse;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// Where a to b crosses the bound on one component; the colour's bytes are interpolated
// (truncated) only when the two colours differ.
Vertex3D Intersect(const Vertex3D& a, const Vertex3D& b, float Vertex3D::*component, float bound)
{
    // t is the fraction of the way from a to b at which the component reaches bound. ClipEdge
    // calls this only for an edge whose ends lie on opposite sides, so the denominator is never 0.
    // Example: a.x = 0, b.x = 10 and bound 4 give t = 0.4.
    const float t = (bound - a.*component) / (b.*component - a.*component);
    // r starts as a copy of a, so z and any other field that is not interpolated keep a's value.
    Vertex3D r = a;
    r.x = a.x + t * (b.x - a.x);
    r.y = a.y + t * (b.y - a.y);
    r.u = a.u + t * (b.u - a.u);
    r.v = a.v + t * (b.v - a.v);
    if (a.diffuse != b.diffuse) {
        uint32_t colour = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int ca = int(a.diffuse >> shift & 0xFF), cb = int(b.diffuse >> shift & 0xFF);
            // Each byte is interpolated in float and truncated by the int conversion: ca = 0, cb =
            // 255 and t = 0.5 give 127.
            colour |= uint32_t(int(float(ca) + t * float(cb - ca)) & 0xFF) << shift;
        }
        r.diffuse = colour;
    }
    return r;
}

// One clipping pass against a single line. It walks every edge, from the previous vertex a to the
// current b, and emits the crossing point when an edge leaves or enters the kept side, followed by
// b whenever b is inside. The kept side is component >= bound with keepAtOrAbove, else component <
// bound. An empty input gives an empty output.
void ClipEdge(const std::vector<Vertex3D>& in, std::vector<Vertex3D>& out, float Vertex3D::*component, float bound,
              bool keepAtOrAbove)
{
    out.clear();
    if (in.empty())
        return;
    auto inside = [&](const Vertex3D& v) { return keepAtOrAbove ? v.*component >= bound : v.*component < bound; };
    // Starting at the last vertex makes the first edge the closing one, from the last vertex back
    // to the first.
    const Vertex3D* a = &in.back();
    for (const Vertex3D& b : in) {
        const bool aIn = inside(*a), bIn = inside(b);
        if (aIn && !bIn) {
            out.push_back(Intersect(*a, b, component, bound));
        } else if (!aIn && bIn) {
            out.push_back(Intersect(*a, b, component, bound));
            out.push_back(b);
        } else if (aIn && bIn) {
            out.push_back(b);
        }
        a = &b;
    }
}

// Four passes alternate between the two buffers: first >= left, second >= top, first < right,
// second < bottom. The result has fewer than three vertices when nothing lies inside.
std::vector<Vertex3D> ClipBox(const std::vector<Vertex3D>& polygon, float Vertex3D::*first, float Vertex3D::*second,
                              float left, float top, float right, float bottom)
{
    // The polygon is copied because ClipEdge clears its output before reading its input, so the
    // two must never be the same vector.
    std::vector<Vertex3D> a = polygon, b;
    ClipEdge(a, b, first, left, true);
    ClipEdge(b, a, second, top, true);
    ClipEdge(a, b, first, right, false);
    ClipEdge(b, a, second, bottom, false);
    return a;
}

// The same half-open box test as ClipToRect applies, so a vertex that passes here is never cut off
// there.
bool Inside(const Vertex3D& v, const Rect& clip)
{
    return v.x >= float(clip.mX) && v.x < float(clip.mX + clip.mWidth) && v.y >= float(clip.mY)
        && v.y < float(clip.mY + clip.mHeight);
}

} // namespace

D3DInterface::D3DInterface() = default;

D3DInterface::~D3DInterface()
{
    Cleanup();
}

// A set factory takes precedence; otherwise the SDL back end is created.
std::unique_ptr<Platform::Device3D> D3DInterface::MakeDevice() const
{
    return mDeviceFactory ? mDeviceFactory() : Platform::Device3D::Create(Platform::Device3DBackEnd::Sdl);
}

// A single text shared by every instance; it holds the text of the latest failure.
std::string& D3DInterface::ErrorText()
{
    static std::string text;
    return text;
}

// Shared by every instance; PreDraw sets it when the render target cannot be set and clears it
// when the target can be set.
bool& D3DInterface::RenderTargetLost()
{
    static bool lost = false;
    return lost;
}

// Takes the host, window and size from display, which must not be null.
bool D3DInterface::InitFromDisplay(DDInterface* display)
{
    ErrorText().clear();
    mDisplay = display;
    mHost = display->mApp;
    mHwnd = display->mHwnd;
    mWidth = display->mWidth;
    mHeight = display->mHeight;
    return InitD3D();
}

bool D3DInterface::InitD3D()
{
    mDevice = MakeDevice();
    std::string reason;
    // On any failure the device is dropped, so PreDraw refuses every later draw. The error text
    // always names the no-3D result, whatever the reason.
    if (mDevice == nullptr || !mDevice->Open(mHwnd, mWidth, mHeight, reason)) {
        mDevice.reset();
        ErrorText() = "CreateDevice IID_IDirect3DHALDevice: " + GetDirectXErrorString(DDERR_NO3D);
        return false;
    }
    const Platform::Device3DCaps caps = mDevice->Caps();
    // The device's capabilities become the shared limits for the textures that TextureData makes.
    // With no maximum width reported, every texture is limited to 64 by 64 with aspect 1.
    // Otherwise the maxima are capped at 1024, the minima are raised to at least 1, and an aspect
    // of 0 becomes 65536.
    TextureCaps& limits = TextureData::DeviceCaps();
    if (caps.maxTextureWidth <= 0) {
        limits.minWidth = limits.minHeight = limits.maxWidth = limits.maxHeight = 64;
        limits.maxAspect = 1;
    } else {
        limits.maxWidth = std::min(caps.maxTextureWidth, 1024);
        limits.maxHeight = std::clamp(caps.maxTextureHeight, 1, 1024);
        limits.minWidth = std::max(caps.minTextureWidth, 1);
        limits.minHeight = std::max(caps.minTextureHeight, 1);
        limits.maxAspect = caps.maxTextureAspect == 0 ? 65536 : caps.maxTextureAspect;
    }
    mLinearFilter = false;
    limits.formats = caps.textureFormats;
    // Without alpha in palettes, 8-bit palette textures are taken out of the allowed formats.
    if (!caps.alphaPalette)
        limits.formats &= ~uint32_t(Platform::kTexturePalette8);
    mDevice->Clear(0xFF000000);
    return true;
}

// The flush comes first so an open scene is ended before the device closes. Every image's textures
// are then deleted and detached, and both ahead flags are cleared because no target remains to
// copy to or from.
void D3DInterface::Cleanup()
{
    Flush();
    for (MemoryImage* image : mTexturedImages) {
        delete image->mTextureData;
        image->mTextureData = nullptr;
    }
    mTexturedImages.clear();
    if (mDevice != nullptr)
        mDevice->Close();
    mDevice.reset();
    mTargetAhead = false;
    mSurfaceAhead = false;
}

// Every draw call passes through here. It refuses the draw when there is no device or the host is
// minimised, and returns at once inside an open scene. Otherwise it sets the render target, copies
// any newer software drawing, begins the scene and resets the blend to plain alpha and the filter
// to point. From then on the device target counts as newer than the draw surface.
bool D3DInterface::PreDraw()
{
    if (mDevice == nullptr || (mHost != nullptr && mHost->IsMinimizedNow()))
        return false;
    if (mSceneOpen)
        return true;
    if (mDevice->SetRenderTarget() != Result3D::Ok) {
        RenderTargetLost() = true;
        return false;
    }
    RenderTargetLost() = false;
    // Software drawing since the last scene goes under what this scene draws.
    if (mSurfaceAhead && mDisplay != nullptr && mDisplay->mDrawSurface != nullptr
        && CopySurfaceToTarget(*mDisplay->mDrawSurface))
        mSurfaceAhead = false;
    mDevice->BeginScene();
    mDevice->SetBlend(Blend3D::SourceAlpha, Blend3D::InverseSourceAlpha);
    mDevice->SetLinearFilter(false);
    mSceneOpen = true;
    mTargetAhead = true;
    // Kept equal to the device state just set, so that SetLinearFilter can skip calls that change
    // nothing.
    mLinearFilter = false;
    return true;
}

// The error text is cleared only when a scene was really ended. The once-per-scene settings flag
// is reset either way.
void D3DInterface::Flush()
{
    if (mSceneOpen && mDevice != nullptr) {
        mDevice->EndScene();
        ErrorText().clear();
    }
    mSceneOpen = false;
    mRuntimeErrorStored = false;
}

// Mode 0 is plain alpha blending and mode 2 adds one to one. Every other mode, 1 included, adds
// the source weighted by its alpha.
void D3DInterface::BlendFactors(int drawMode, Blend3D& source, Blend3D& dest)
{
    switch (drawMode) {
    case 0:
        source = Blend3D::SourceAlpha;
        dest = Blend3D::InverseSourceAlpha;
        break;
    case 2:
        source = Blend3D::One;
        dest = Blend3D::One;
        break;
    default:
        source = Blend3D::SourceAlpha;
        dest = Blend3D::One;
        break;
    }
}

// This runs after PreDraw in each caller, because opening a scene resets the blend.
void D3DInterface::SetDrawModeState(int drawMode)
{
    Blend3D source, dest;
    BlendFactors(drawMode, source, dest);
    // A blend the renderer cannot draw is a failure like any other: 3D goes off.
    CheckResult(mDevice->SetBlend(source, dest), "SetRenderState SRCBLEND/DESTBLEND");
}

// mLinearFilter takes the new value whether or not the device accepted the call.
void D3DInterface::SetLinearFilter(bool linear)
{
    if (linear == mLinearFilter)
        return;
    CheckResult(mDevice->SetLinearFilter(linear), linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point");
    mLinearFilter = linear;
}

// Returns true on failure, so `!CheckResult(...)` reads as success. The stored text is the step
// followed by the name of the result.
bool D3DInterface::CheckResult(Result3D result, const char* step)
{
    if (result == Result3D::Ok)
        return false;
    ErrorText() = std::string(step) + ": " + GetDirectXErrorString(ToDirectXResult(result));
    // Once a frame: a frame of failing calls must not write the settings file for each.
    if (!mRuntimeErrorStored && mHost != nullptr) {
        const std::string& text = ErrorText();
        // The length counts the terminating null that a REG_SZ value includes.
        mHost->RegistryWrite("Test3D\\RuntimeError", REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                             uint32_t(text.size() + 1));
        mRuntimeErrorStored = true;
    }
    return true;
}

// On first use an image gets a TextureData and joins mTexturedImages, under the display's critical
// section when there is a display. Textures are rebuilt when none exist yet (format 0) or when the
// image's size, change count or flags differ from those they were made from. Returns whether a
// usable format resulted.
bool D3DInterface::CreateImageTexture(MemoryImage* image)
{
    if (mDevice == nullptr || image == nullptr)
        return false;
    bool purge = false;
    if (image->mTextureData == nullptr) {
        image->mTextureData = new TextureData(mDevice.get());
        // A requested purge of the image's bits is carried out only after its first textures have
        // been built from them.
        purge = image->mPurgeRequested;
        if (mDisplay != nullptr) {
            ScopedLock lock(mDisplay->mCritSect);
            mTexturedImages.insert(image);
        } else {
            mTexturedImages.insert(image);
        }
    }
    TextureData* data = image->mTextureData;
    if (data->mFormat == 0 || image->mWidth != data->mImageWidth || image->mHeight != data->mImageHeight
        || image->mChangeCount != data->mImageChangeCount || image->mTextureFlags != data->mImageFlags)
        data->CreateTextures(image);
    if (purge)
        image->PurgeBits();
    return data->mFormat != 0;
}

void D3DInterface::RemoveImageTextures(MemoryImage* image)
{
    if (image == nullptr || image->mTextureData == nullptr)
        return;
    delete image->mTextureData;
    image->mTextureData = nullptr;
    if (mDisplay != nullptr) {
        ScopedLock lock(mDisplay->mCritSect);
        mTexturedImages.erase(image);
    } else {
        mTexturedImages.erase(image);
    }
}

// Reads pixels back only from textures that still match the image's size and change count;
// otherwise it returns false.
bool D3DInterface::ReadBackTexture(MemoryImage* image, uint32_t* pixels)
{
    const TextureData* data = image != nullptr ? image->mTextureData : nullptr;
    if (data == nullptr || data->mFormat == 0 || mDevice == nullptr || data->mImageChangeCount != image->mChangeCount
        || data->mImageWidth != image->mWidth || data->mImageHeight != image->mHeight)
        return false;
    return data->ReadBack(pixels);
}

// Copies the 32-bit device target into the surface, over the overlap of their sizes. Each 8-bit
// channel is scaled onto the surface's mask as mask & (value * mask / 255): for mask 0xF800 and
// value 128 this gives 0x7C7C & 0xF800 = 0x7800, a 5-bit red of 15. Bits outside the three masks
// are 0, and surfaces other than 32-bit are written as 16-bit words.
bool D3DInterface::CopyTargetTo(Platform::Surface& surface)
{
    if (mDevice == nullptr)
        return false;
    Platform::TargetPixels target;
    if (mDevice->ReadTarget(target) != Result3D::Ok || target.bitsPerPixel != 32)
        return false;
    Platform::SurfaceLock lock;
    if (surface.Lock(lock) != Platform::SurfaceResult::Ok)
        return false;
    const int w = std::min(lock.width, target.width), h = std::min(lock.height, target.height);
    auto channel = [](uint32_t value, uint32_t mask) { return mask & uint32_t(uint64_t(value) * mask / 255); };
    for (int y = 0; y < h; ++y) {
        const uint8_t* in = target.bytes.data() + size_t(y) * size_t(target.pitch);
        uint8_t* out = lock.pixels + size_t(y) * size_t(lock.pitch);
        for (int x = 0; x < w; ++x) {
            uint32_t argb;
            std::memcpy(&argb, in + size_t(x) * 4, 4);
            const uint32_t native = channel(argb >> 16 & 0xFF, lock.redMask) | channel(argb >> 8 & 0xFF, lock.greenMask)
                                  | channel(argb & 0xFF, lock.blueMask);
            if (lock.bitsPerPixel == 32) {
                std::memcpy(out + size_t(x) * 4, &native, 4);
            } else {
                const uint16_t n16 = uint16_t(native);
                std::memcpy(out + size_t(x) * 2, &n16, 2);
            }
        }
    }
    surface.Unlock();
    return true;
}

// Only a surface of the device's own size is copied. Each channel is widened to 8 bits and the
// alpha is set to 255. Returns true when the device accepted the picture.
bool D3DInterface::CopySurfaceToTarget(Platform::Surface& surface)
{
    if (mDevice == nullptr || surface.Width() != mWidth || surface.Height() != mHeight)
        return false;
    Platform::SurfaceLock lock;
    if (surface.Lock(lock) != Platform::SurfaceResult::Ok)
        return false;
    Platform::TargetPixels picture;
    picture.width = lock.width;
    picture.height = lock.height;
    picture.pitch = lock.width * 4;
    picture.bytes.resize(size_t(picture.pitch) * size_t(picture.height));
    // Each channel widened to 8 bits, rounded up so that CopyTargetTo gives back the same
    // native value.
    auto widen = [](uint32_t pixel, uint32_t mask) {
        if (mask == 0)
            return 0u;
        // top is the channel's maximum; the mask is tested for 0 first because __builtin_ctz of 0
        // is undefined. Example: a 5-bit value 15 gives (3825 + 30) / 31 = 124, and CopyTargetTo
        // turns 124 back into 15.
        const uint32_t top = mask >> __builtin_ctz(mask);
        const uint32_t v = (pixel & mask) >> __builtin_ctz(mask);
        return (255 * v + top - 1) / top;
    };
    for (int y = 0; y < lock.height; ++y) {
        const uint8_t* in = lock.pixels + size_t(y) * size_t(lock.pitch);
        uint8_t* out = picture.bytes.data() + size_t(y) * size_t(picture.pitch);
        for (int x = 0; x < lock.width; ++x) {
            uint32_t p;
            if (lock.bitsPerPixel == 32) {
                std::memcpy(&p, in + size_t(x) * 4, 4);
            } else {
                uint16_t p16;
                std::memcpy(&p16, in + size_t(x) * 2, 2);
                p = p16;
            }
            const uint32_t argb = 0xFF000000u | widen(p, lock.redMask) << 16 | widen(p, lock.greenMask) << 8
                                | widen(p, lock.blueMask);
            std::memcpy(out + size_t(x) * 4, &argb, 4);
        }
    }
    surface.Unlock();
    return !CheckResult(mDevice->WriteTarget(picture), "Blt DrawSurface");
}

// The open scene is ended so that software can draw, but the pending error and the stored flag
// that Flush would reset are put back for this frame. The device target is then copied to the draw
// surface when it is newer; if the copy fails, the flag stays set.
void D3DInterface::BeginSurfaceDrawing()
{
    if (mSceneOpen) {
        // Within a frame: a failure of this frame stays pending for the present.
        const std::string pending = ErrorText();
        const bool stored = mRuntimeErrorStored;
        Flush();
        ErrorText() = pending;
        mRuntimeErrorStored = stored;
    }
    if (mTargetAhead && mDisplay != nullptr && mDisplay->mDrawSurface != nullptr
        && CopyTargetTo(*mDisplay->mDrawSurface))
        mTargetAhead = false;
}

// Marks the draw surface as newer; the next PreDraw that opens a scene copies it to the target.
void D3DInterface::EndSurfaceDrawing()
{
    mSurfaceAhead = true;
}

// Clips to the half-open rectangle from (mX, mY) to (mX + mWidth, mY + mHeight).
std::vector<Vertex3D> D3DInterface::ClipToRect(const std::vector<Vertex3D>& polygon, const Rect& clip)
{
    return ClipBox(polygon, &Vertex3D::x, &Vertex3D::y, float(clip.mX), float(clip.mY),
                   float(clip.mX + clip.mWidth), float(clip.mY + clip.mHeight));
}

// Clips in texture space, keeping u and v in the unit square.
std::vector<Vertex3D> D3DInterface::ClipToUnitUV(const std::vector<Vertex3D>& polygon)
{
    return ClipBox(polygon, &Vertex3D::u, &Vertex3D::v, 0.0f, 0.0f, 1.0f, 1.0f);
}

// The clipped polygon is drawn as one fan; fewer than three vertices mean nothing of it lies
// inside.
void D3DInterface::DrawClipped(const std::vector<Vertex3D>& polygon, const Rect& clip)
{
    const std::vector<Vertex3D> clipped = ClipToRect(polygon, clip);
    if (clipped.size() > 2)
        CheckResult(mDevice->DrawPrimitive(Primitive3D::TriangleFan, clipped.data(), int(clipped.size())),
                    "DrawPrimitive (Tri) 2");
}

// Draws an untextured quad as a strip, in the order top-left, bottom-left, top-right,
// bottom-right. Every corner is moved half a pixel up and left, as in the image blits.
void D3DInterface::FillRect(const Rect& rect, const Color& color, int drawMode)
{
    if (!PreDraw())
        return;
    SetDrawModeState(drawMode);
    CheckResult(mDevice->SetTexture(0), "SetTexture NULL");
    const float x = float(rect.mX), y = float(rect.mY), w = float(rect.mWidth), h = float(rect.mHeight);
    const uint32_t c = Diffuse(color);
    const Vertex3D v[4] = {MakeVertex(x - 0.5f, y - 0.5f, c), MakeVertex(x - 0.5f, y + h - 0.5f, c),
                           MakeVertex(x + w - 0.5f, y - 0.5f, c), MakeVertex(x + w - 0.5f, y + h - 0.5f, c)};
    CheckResult(mDevice->DrawPrimitive(Primitive3D::TriangleStrip, v, 4), "DrawPrimitive (Rect)");
}

// A line strip of three points; the second segment is only half a pixel long in each axis.
void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode)
{
    if (!PreDraw())
        return;
    SetDrawModeState(drawMode);
    CheckResult(mDevice->SetTexture(0), "SetTexture NULL");
    const uint32_t c = Diffuse(color);
    // The extra half-pixel step makes the end point itself lit.
    const Vertex3D v[3] = {MakeVertex(float(x1), float(y1), c), MakeVertex(float(x2), float(y2), c),
                           MakeVertex(float(x2 + 0.5), float(y2 + 0.5), c)};
    CheckResult(mDevice->DrawPrimitive(Primitive3D::LineStrip, v, 3), "DrawPrimitive (Line)");
}

// A null point list or fewer than three points is ignored before any scene is opened. The offset
// is added to every point, and the polygon is drawn as one fan, after clipping when a clip
// rectangle is given.
void D3DInterface::FillPoly(const PolyPoint* points, int count, const Rect* clipRect, const Color& color,
                            int drawMode, int offsetX, int offsetY)
{
    if (points == nullptr || count < 3 || !PreDraw())
        return;
    SetDrawModeState(drawMode);
    CheckResult(mDevice->SetTexture(0), "SetTexture NULL");
    const uint32_t c = Diffuse(color);
    std::vector<Vertex3D> polygon;
    polygon.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        polygon.push_back(MakeVertex(float(points[i].mX + offsetX), float(points[i].mY + offsetY), c));
    if (clipRect != nullptr)
        DrawClipped(polygon, *clipRect);
    else
        CheckResult(mDevice->DrawPrimitive(Primitive3D::TriangleFan, polygon.data(), count), "DrawPrimitive (FillPoly)");
}

// Only memory images can be drawn. The scene is opened and the textures made before the blend and
// filter are set, because opening a scene resets both.
MemoryImage* D3DInterface::PrepareImageDraw(Image* image, int drawMode, bool linear)
{
    auto* memoryImage = dynamic_cast<MemoryImage*>(image);
    if (memoryImage == nullptr || !PreDraw() || !CreateImageTexture(memoryImage))
        return nullptr;
    SetDrawModeState(drawMode);
    SetLinearFilter(linear);
    return memoryImage;
}

namespace {

// The texture coordinates of a piece's top-left (u0, v0) and bottom-right (u1, v1) corners.
struct PieceUV {
    float u0, v0, u1, v1;
};

// Walks the texture pieces that cover src, row by row, calling piece(texture, x, y, width,
// height, uv) with each piece's place: x and y start at startX and startY and move on by
// the pieces' widths and heights. Stops at a piece the data cannot give.
template <typename Piece>
void ForEachPiece(const TextureData& data, const Rect& src, float startX, float startY, const Piece& piece)
{
    // GetPiece narrows w and h to the piece at sx, sy. The row height is taken from the last piece
    // of the row, and an empty src calls piece not at all.
    float y = startY;
    for (int sy = src.mY, leftH = src.mHeight; leftH > 0;) {
        float x = startX;
        int rowH = leftH;
        for (int sx = src.mX, leftW = src.mWidth; leftW > 0;) {
            int w = leftW, h = leftH;
            PieceUV uv;
            const Platform::Texture3DId texture = data.GetPiece(sx, sy, w, h, uv.u0, uv.v0, uv.u1, uv.v1);
            if (w <= 0 || h <= 0)
                return;
            piece(texture, x, y, w, h, uv);
            x += float(w);
            sx += w;
            leftW -= w;
            rowH = h;
        }
        y += float(rowH);
        sy += rowH;
        leftH -= rowH;
    }
}

} // namespace

// Draws one quad per texture piece, moved half a pixel like FillRect.
void D3DInterface::Blt(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                       bool linear)
{
    MemoryImage* memoryImage = PrepareImageDraw(image, drawMode, linear);
    if (memoryImage == nullptr)
        return;
    const TextureData& data = *memoryImage->mTextureData;
    // Only the part inside the image has pieces; the destination moves with what is cut.
    const Rect src = srcRect.Intersection(Rect(0, 0, memoryImage->mWidth, memoryImage->mHeight));
    const uint32_t c = Diffuse(color);
    ForEachPiece(data, src, x + float(src.mX - srcRect.mX), y + float(src.mY - srcRect.mY),
                 [&](Platform::Texture3DId texture, float dx, float dy, int w, int h, const PieceUV& uv) {
                     CheckResult(mDevice->SetTexture(texture), "SetTexture gTexture");
                     const Vertex3D v[4] = {MakeVertex(dx - 0.5f, dy - 0.5f, c, uv.u0, uv.v0),
                                            MakeVertex(dx - 0.5f, dy + float(h) - 0.5f, c, uv.u0, uv.v1),
                                            MakeVertex(dx + float(w) - 0.5f, dy - 0.5f, c, uv.u1, uv.v0),
                                            MakeVertex(dx + float(w) - 0.5f, dy + float(h) - 0.5f, c, uv.u1, uv.v1)};
                     CheckResult(mDevice->DrawPrimitive(Primitive3D::TriangleStrip, v, 4), "DrawPrimitive (Tri) 1");
                 });
}

// Pieces are laid out in local coordinates, starting at 0 or, when centered, at minus half the
// source size. Each corner is mapped by the matrix and then moved by x and y, less half a pixel
// when not centered.
void D3DInterface::BltTransformed(Image* image, const Rect& srcRect, const Color& color, int drawMode,
                                  const Rect* clipRect, const Matrix3x3& matrix, bool linear, float x, float y,
                                  bool centered)
{
    MemoryImage* memoryImage = PrepareImageDraw(image, drawMode, linear);
    if (memoryImage == nullptr)
        return;
    const TextureData& data = *memoryImage->mTextureData;
    const Rect src = srcRect.Intersection(Rect(0, 0, memoryImage->mWidth, memoryImage->mHeight));
    const float originX = centered ? -float(srcRect.mWidth) / 2 : 0.0f;
    const float originY = centered ? -float(srcRect.mHeight) / 2 : 0.0f;
    const float offset = centered ? 0.0f : 0.5f;
    const uint32_t c = Diffuse(color);
    auto corner = [&](float lx, float ly, float u, float v) {
        const Vector2 p = matrix.TransformPoint(Vector2(lx, ly));
        return MakeVertex(p.x + x - offset, p.y + y - offset, c, u, v);
    };
    ForEachPiece(data, src, originX + float(src.mX - srcRect.mX), originY + float(src.mY - srcRect.mY),
                 [&](Platform::Texture3DId texture, float lx, float ly, int w, int h, const PieceUV& uv) {
                     const Vertex3D v[4] = {corner(lx, ly, uv.u0, uv.v0), corner(lx, ly + float(h), uv.u0, uv.v1),
                                            corner(lx + float(w), ly, uv.u1, uv.v0),
                                            corner(lx + float(w), ly + float(h), uv.u1, uv.v1)};
                     CheckResult(mDevice->SetTexture(texture), "SetTexture gTexture");
                     // A quad whose four corners all lie in the clip rectangle lies wholly inside
                     // it, since the rectangle is convex, so it is drawn whole. Otherwise it is
                     // clipped with its corners reordered from strip order into the order around
                     // the outline.
                     if (clipRect == nullptr
                         || (Inside(v[0], *clipRect) && Inside(v[1], *clipRect) && Inside(v[2], *clipRect)
                             && Inside(v[3], *clipRect)))
                         CheckResult(mDevice->DrawPrimitive(Primitive3D::TriangleStrip, v, 4), "DrawPrimitive (Tri) 3");
                     else
                         DrawClipped({v[0], v[1], v[3], v[2]}, *clipRect);
                 });
}

// A translation to x, y, always linearly filtered.
void D3DInterface::BltClipF(Image* image, float x, float y, const Rect& srcRect, const Rect* clipRect,
                            const Color& color, int drawMode)
{
    Matrix3x3 m;
    m.Translate(x, y);
    BltTransformed(image, srcRect, color, drawMode, clipRect, m, true, 0, 0, false);
}

// A mirrored blit with no clipping; the caller chooses the filter.
void D3DInterface::BltMirror(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                             bool linear)
{
    Matrix3x3 m;
    m.Translate(-float(srcRect.mWidth), 0);
    m.Scale(-1, 1);
    m.Translate(x, y);
    BltTransformed(image, srcRect, color, drawMode, nullptr, m, linear, 0, 0, false);
}

void D3DInterface::StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect* clipRect,
                              const Color& color, int drawMode, bool fastStretch, bool mirror)
{
    // An empty source is ignored, which also keeps the scale divisions below from dividing by 0.
    if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return;
    // The scale is the destination size over the source size per axis: 100 over 50 gives 2.
    float scaleX = float(destRect.mWidth) / float(srcRect.mWidth);
    const float scaleY = float(destRect.mHeight) / float(srcRect.mHeight);
    Matrix3x3 m;
    if (mirror) {
        m.Translate(-float(srcRect.mWidth), 0);
        scaleX = -scaleX;
    }
    m.Scale(scaleX, scaleY);
    m.Translate(float(destRect.mX), float(destRect.mY));
    // fastStretch selects point filtering.
    BltTransformed(image, srcRect, color, drawMode, clipRect, m, !fastStretch, 0, 0, false);
}

// A shift by minus the centre, a rotation by angle, then a shift by the centre plus x, y; the
// filter is always linear.
void D3DInterface::BltRotated(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
                              double angle, float centerX, float centerY, const Rect* clipRect)
{
    Matrix3x3 m;
    m.Translate(-centerX, -centerY);
    m.Rotate(float(angle));
    m.Translate(centerX + x, centerY + y);
    BltTransformed(image, srcRect, color, drawMode, clipRect, m, true, 0, 0, false);
}

// triangles holds count * 3 vertices. A vertex colour of 0 takes the call's colour instead.
void D3DInterface::DrawTrianglesTex(const TriVertex* triangles, int count, const Color& color, int drawMode,
                                    Image* image, float x, float y, bool linear)
{
    if (triangles == nullptr || count <= 0)
        return;
    MemoryImage* memoryImage = PrepareImageDraw(image, drawMode, linear);
    if (memoryImage == nullptr)
        return;
    const TextureData& data = *memoryImage->mTextureData;
    // su and sv are the image size in piece sizes, so scaled u and v count pieces: an image 300
    // wide over pieces 256 wide gives su of about 1.17, and u = 1 becomes 1.17, that is 0.17 into
    // column 1.
    const float su = float(memoryImage->mWidth) / float(data.mPieceWidth);
    const float sv = float(memoryImage->mHeight) / float(data.mPieceHeight);
    const uint32_t c = Diffuse(color);
    auto convert = [&](const TriVertex& t) {
        Vertex3D v = MakeVertex(x + t.x, y + t.y, t.color != 0 ? t.color : c, t.u * su, t.v * sv);
        v.z = t.z;
        return v;
    };

    // When the image fits one piece, every triangle uses piece (0, 0) and is sent in batches.
    if (su <= 1 && sv <= 1) {
        CheckResult(mDevice->SetTexture(data.PieceAt(0, 0).texture), "SetTexture gTexture");
        std::vector<Vertex3D> list;
        for (int first = 0; first < count; first += kTrianglesPerCall) {
            const int n = std::min(kTrianglesPerCall, count - first);
            list.clear();
            for (int i = 0; i < n * 3; ++i)
                list.push_back(convert(triangles[first * 3 + i]));
            CheckResult(mDevice->DrawPrimitive(Primitive3D::TriangleList, list.data(), int(list.size())),
                        "DrawPrimitive (TriList)");
        }
        return;
    }

    // Otherwise each triangle is drawn once for every piece its coordinate range overlaps, moved
    // into that piece's own coordinates and clipped to the unit square.
    for (int t = 0; t < count; ++t) {
        Vertex3D v[3];
        float minU = su, minV = sv, maxU = 0, maxV = 0;
        for (int i = 0; i < 3; ++i) {
            v[i] = convert(triangles[t * 3 + i]);
            minU = std::min(minU, v[i].u);
            minV = std::min(minV, v[i].v);
            maxU = std::max(maxU, v[i].u);
            maxV = std::max(maxV, v[i].v);
        }
        const int firstColumn = std::max(0, int(std::floor(minU)));
        const int endColumn = std::min(data.mColumns, int(std::ceil(maxU)));
        const int firstRow = std::max(0, int(std::floor(minV)));
        const int endRow = std::min(data.mRows, int(std::ceil(maxV)));
        for (int row = firstRow; row < endRow; ++row) {
            for (int column = firstColumn; column < endColumn; ++column) {
                const TextureData::Piece& piece = data.PieceAt(column, row);
                std::vector<Vertex3D> polygon(v, v + 3);
                for (Vertex3D& p : polygon) {
                    p.u -= float(column);
                    p.v -= float(row);
                    // The last column and the last row are scaled by the full piece size over that
                    // piece's own width or height.
                    if (column == data.mColumns - 1)
                        p.u *= float(data.mPieceWidth) / float(piece.width);
                    if (row == data.mRows - 1)
                        p.v *= float(data.mPieceHeight) / float(piece.height);
                }
                const std::vector<Vertex3D> clipped = ClipToUnitUV(polygon);
                if (clipped.size() <= 2)
                    continue;
                CheckResult(mDevice->SetTexture(piece.texture), "SetTexture gTexture");
                CheckResult(mDevice->DrawPrimitive(Primitive3D::TriangleFan, clipped.data(), int(clipped.size())),
                            "DrawPrimitive (Tri) 4");
            }
        }
    }
}

} // namespace Zorva
