#pragma once

#include "platform/display/Device3D.h"

#include <functional>
#include <map>
#include <vector>

namespace Platform {

// A 3D device for tests: capabilities, adapter and the results of its calls are set by the
// test; every primitive is recorded with the states it was drawn with, textures keep their
// words in memory, and the read-back of the target is what the test supplies.
class FakeDevice3D : public Device3D {
public:
    struct DrawCall {
        Primitive3D type = Primitive3D::TriangleList;
        std::vector<Vertex3D> vertices;
        Texture3DId texture = 0;
        Blend3D source = Blend3D::SourceAlpha;
        Blend3D dest = Blend3D::InverseSourceAlpha;
        bool linear = false;
    };
    struct Texture {
        int width = 0;
        int height = 0;
        Texture3DFormat format = kTextureA8R8G8B8;
        int pitch = 0; // bytes
        std::vector<uint8_t> bytes;
        int uploads = 0;
    };

    Device3DCaps caps{kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5, 1, 1, 1024, 1024, 0, false};
    Adapter3DInfo adapter;
    bool identifySucceeds = true;
    bool openSucceeds = true;
    Result3D renderTargetResult = Result3D::Ok;
    Result3D drawResult = Result3D::Ok;
    Result3D createTextureResult = Result3D::Ok;
    Result3D lockResult = Result3D::Ok;
    Result3D blendResult = Result3D::Ok;
    // Fills the read-back of the target; without it the target reads as the picture last
    // written to it, or else as the last clear colour, 32 bits a pixel.
    std::function<void(TargetPixels&)> readTarget;
    bool vsyncSupported = false;

    bool opened = false;
    int opens = 0; // successful opens
    int identifies = 0;
    int targetWidth = 0;
    int targetHeight = 0;
    std::vector<DrawCall> draws;
    std::map<Texture3DId, Texture> textures;
    int texturesCreated = 0;
    int scenesBegun = 0;
    int scenesEnded = 0;
    int filterChanges = 0;
    uint32_t lastClear = 0;
    TargetPixels written; // the last WriteTarget since the last clear; empty when none
    int targetWrites = 0;
    size_t drawsAtLastWrite = 0; // how many primitives had been drawn at the last WriteTarget
    bool vsync = false;
    Blend3D source = Blend3D::SourceAlpha;
    Blend3D dest = Blend3D::InverseSourceAlpha;
    bool linear = false;
    Texture3DId current = 0;

    Device3DBackEnd BackEnd() const override { return Device3DBackEnd::Recording; }
    bool Open(Window* window, int width, int height, std::string& error) override;
    void Close() override;
    Device3DCaps Caps() const override { return caps; }
    Adapter3DInfo Adapter() const override { return adapter; }
    bool Identify(Window* window, Adapter3DInfo& out, std::string& error) override;
    Result3D CreateTexture(int width, int height, Texture3DFormat format, Texture3DId& texture) override;
    void DestroyTexture(Texture3DId texture) override;
    Result3D LockTexture(Texture3DId texture, void*& pixels, int& pitch) override;
    Result3D UnlockTexture(Texture3DId texture) override;
    Result3D SetRenderTarget() override { return renderTargetResult; }
    Result3D BeginScene() override;
    Result3D EndScene() override;
    Result3D Clear(uint32_t argb) override;
    Result3D SetBlend(Blend3D newSource, Blend3D newDest) override;
    Result3D SetLinearFilter(bool on) override;
    Result3D SetTexture(Texture3DId texture) override;
    Result3D DrawPrimitive(Primitive3D type, const Vertex3D* vertices, int count) override;
    Result3D ReadTarget(TargetPixels& out) override;
    Result3D WriteTarget(const TargetPixels& in) override;
    bool SetVSync(bool on) override;

    // The texel (x, y) of a texture as a word of its format.
    uint32_t Texel(Texture3DId texture, int x, int y) const;

private:
    Texture3DId mNextTexture = 1;
};

} // namespace Platform
