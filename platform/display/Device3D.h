#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Platform {

class Window;

// Back ends of the 3D device. None has no 3D at all: the device never opens, so the
// start-up test fails and everything is drawn in software. Recording is the fake of
// tests (FakeDevice3D); Sdl draws through SDL's renderer.
enum class Device3DBackEnd : uint8_t { None, Recording, Sdl };

// Texture formats, as bits of Device3DCaps::textureFormats.
enum Texture3DFormat : uint32_t {
    kTextureA8R8G8B8 = 1, // 32-bit words 0xAARRGGBB
    kTextureA4R4G4B4 = 2, // 16-bit words 0xARGB
    kTextureR5G6B5 = 4,   // 16-bit words, no alpha
    kTexturePalette8 = 8, // never offered by these back ends
};

// Results of the device's calls; the framework names them after the DirectX results.
enum class Result3D : uint8_t { Ok, Failed, Unsupported, OutOfMemory, InvalidParams, NotLocked };

struct Device3DCaps {
    uint32_t textureFormats = 0;
    // Texture size limits; a maximum width of 0 means the device reports none.
    int minTextureWidth = 1;
    int minTextureHeight = 1;
    int maxTextureWidth = 0;
    int maxTextureHeight = 0;
    int maxTextureAspect = 0; // 0: no limit
    bool alphaPalette = false;
};

// Who the device is, for the start-up test's stored result.
struct Adapter3DInfo {
    std::string description; // the renderer's name
    std::string driverName;  // the driver behind it
    uint8_t identifier[16] = {};
    int driverYear = 0;            // year of the driver file, 0 when unknown
    bool videoMemoryKnown = false; // the device reported its memory
    uint64_t videoMemoryBytes = 0;
    int desktopBitsPerPixel = 32;
    int desktopWidth = 0;
    int desktopHeight = 0;
    bool softwareRendering = false; // drawn by the processor (no graphics card behind it)
};

// A transformed and lit vertex: screen position, reciprocal w, diffuse and specular ARGB,
// texture coordinates.
struct Vertex3D {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0;
    uint32_t specular = 0;
    float u = 0, v = 0;
};

enum class Blend3D : uint8_t { Zero, One, SourceAlpha, InverseSourceAlpha };
enum class Primitive3D : uint8_t { TriangleList, TriangleStrip, TriangleFan, LineStrip };

using Texture3DId = uint32_t; // 0 is no texture

// The draw target's pixels as read back: rows of width pixels of bitsPerPixel, at pitch
// bytes, with the channel masks of that layout.
struct TargetPixels {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 32;
    int pitch = 0;
    uint32_t redMask = 0x00FF0000;
    uint32_t greenMask = 0x0000FF00;
    uint32_t blueMask = 0x000000FF;
    std::vector<uint8_t> bytes;
};

// What the 3D drawing path and the start-up 3D test use of a graphics device: a draw
// target of a given size, capabilities, textures with lock, scenes, blend and filter states,
// primitives and read-back of the target. Main thread only.
class Device3D {
public:
    virtual ~Device3D();

    // The back end's device; Recording gives a FakeDevice3D with its defaults.
    static std::unique_ptr<Device3D> Create(Device3DBackEnd backEnd);

    virtual Device3DBackEnd BackEnd() const = 0;
    // Opens the device with a draw target of width x height: for the window when one is
    // given (its renderer), else off the screen. False with the reason when there is none.
    virtual bool Open(Window* window, int width, int height, std::string& error) = 0;
    virtual void Close() = 0;
    virtual Device3DCaps Caps() const = 0;
    virtual Adapter3DInfo Adapter() const = 0;
    // Who the device for the window would be, without opening it (no draw target is made
    // and nothing is kept). False with the reason when there is none.
    virtual bool Identify(Window* window, Adapter3DInfo& adapter, std::string& error) = 0;

    virtual Result3D CreateTexture(int width, int height, Texture3DFormat format, Texture3DId& texture) = 0;
    virtual void DestroyTexture(Texture3DId texture) = 0;
    // The texture's words at pitch bytes a row; Unlock uploads what was written.
    virtual Result3D LockTexture(Texture3DId texture, void*& pixels, int& pitch) = 0;
    virtual Result3D UnlockTexture(Texture3DId texture) = 0;

    // Makes the draw target current; fails when the target was lost.
    virtual Result3D SetRenderTarget() = 0;
    virtual Result3D BeginScene() = 0;
    virtual Result3D EndScene() = 0;
    virtual Result3D Clear(uint32_t argb) = 0;
    // Blend of later primitives: result = source x source factor + target x dest factor.
    virtual Result3D SetBlend(Blend3D source, Blend3D dest) = 0;
    virtual Result3D SetLinearFilter(bool linear) = 0;
    // Texture of later primitives, modulated by the vertex colour; 0 for none.
    virtual Result3D SetTexture(Texture3DId texture) = 0;
    virtual Result3D DrawPrimitive(Primitive3D type, const Vertex3D* vertices, int count) = 0;
    virtual Result3D ReadTarget(TargetPixels& out) = 0;
    // Replaces the draw target's pixels with a picture of its size, 32 bits a pixel in the
    // 0x00FF0000, 0x0000FF00, 0x000000FF layout; the target's alpha becomes opaque.
    virtual Result3D WriteTarget(const TargetPixels& in) = 0;
    // Ties the window's presents to the monitor's refresh; false where it cannot.
    virtual bool SetVSync(bool on) { (void)on; return false; }
};

} // namespace Platform
