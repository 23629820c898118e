#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Platform {

class Window;

// Back ends of the 3D device. None has no 3D at all: the device never opens, so the
// start-up test fails and everything is drawn in software.
enum class Device3DBackEnd : uint8_t { None };

// Texture formats, as bits of Device3DCaps::textureFormats.
enum Texture3DFormat : uint32_t {
    kTextureA8R8G8B8 = 1,
    kTextureA4R4G4B4 = 2,
    kTextureR5G6B5 = 4,
    kTexturePalette8 = 8,
};

struct Device3DCaps {
    uint32_t textureFormats = 0;
    int minTextureWidth = 64;
    int minTextureHeight = 64;
    int maxTextureWidth = 64;
    int maxTextureHeight = 64;
    int maxTextureAspect = 1;
    bool alphaPalette = false;
    uint32_t videoMemoryMB = 0;
    std::string adapterDescription;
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
enum class Primitive3D : uint8_t { TriangleList, TriangleStrip, TriangleFan, LineList };

using Texture3DId = uint32_t; // 0 is no texture

// What the 3D drawing path and the start-up 3D test use of a graphics device: opening a
// device on the window's draw target, capabilities, textures with lock, scenes, blend and
// filter states, primitives and read-back of the target. Main thread only.
class Device3D {
public:
    virtual ~Device3D();

    static std::unique_ptr<Device3D> Create(Device3DBackEnd backEnd);

    virtual Device3DBackEnd BackEnd() const = 0;
    // Opens the device on a draw target of width x height for the window; false with the
    // reason when there is no 3D device.
    virtual bool Open(Window* window, int width, int height, std::string& error) = 0;
    virtual void Close() = 0;
    virtual Device3DCaps Caps() const = 0;

    virtual Texture3DId CreateTexture(int width, int height, Texture3DFormat format) = 0;
    virtual void DestroyTexture(Texture3DId texture) = 0;
    virtual bool LockTexture(Texture3DId texture, void*& pixels, int& pitch) = 0;
    virtual void UnlockTexture(Texture3DId texture) = 0;

    virtual bool BeginScene() = 0;
    virtual void EndScene() = 0;
    virtual void Clear(uint32_t argb) = 0;
    virtual void SetBlend(Blend3D source, Blend3D dest) = 0;
    virtual void SetLinearFilter(bool linear) = 0;
    virtual bool DrawPrimitive(Primitive3D type, const Vertex3D* vertices, int count, Texture3DId texture) = 0;
    // Copies the draw target into width x height ARGB words.
    virtual bool ReadPixels(uint32_t* argb, int width, int height) = 0;
};

} // namespace Platform
