#pragma once

#include "platform/display/Device3D.h"

#include <map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace Platform {

// The 3D device over SDL's renderer. Drawing goes into a target texture of the asked size;
// on a window the window's renderer is used (shared with its screen presenter when that
// made one first), off the screen a software renderer on a memory picture. Textures keep a
// copy of their words so that a lock sees what was uploaded. Primitives go through
// SDL_RenderGeometry; blends other than SDL's own are composed, and refused where the
// renderer cannot draw them. Main thread only.
class SdlDevice3D : public Device3D {
public:
    SdlDevice3D() = default;
    ~SdlDevice3D() override;
    SdlDevice3D(const SdlDevice3D&) = delete;
    SdlDevice3D& operator=(const SdlDevice3D&) = delete;

    Device3DBackEnd BackEnd() const override { return Device3DBackEnd::Sdl; }
    bool Open(Window* window, int width, int height, std::string& error) override;
    void Close() override;
    Device3DCaps Caps() const override;
    Adapter3DInfo Adapter() const override;
    // Asks the renderer Open would draw with, and lets it go again; an open device answers
    // for itself.
    bool Identify(Window* window, Adapter3DInfo& adapter, std::string& error) override;
    Result3D CreateTexture(int width, int height, Texture3DFormat format, Texture3DId& texture) override;
    void DestroyTexture(Texture3DId texture) override;
    Result3D LockTexture(Texture3DId texture, void*& pixels, int& pitch) override;
    Result3D UnlockTexture(Texture3DId texture) override;
    Result3D SetRenderTarget() override;
    Result3D BeginScene() override;
    Result3D EndScene() override;
    Result3D Clear(uint32_t argb) override;
    Result3D SetBlend(Blend3D source, Blend3D dest) override;
    Result3D SetLinearFilter(bool linear) override;
    Result3D SetTexture(Texture3DId texture) override;
    Result3D DrawPrimitive(Primitive3D type, const Vertex3D* vertices, int count) override;
    Result3D ReadTarget(TargetPixels& out) override;
    Result3D WriteTarget(const TargetPixels& in) override;
    bool SetVSync(bool on) override;

private:
    // Takes the window's renderer, or makes one (for the window, or a software one on a
    // memory picture of width x height off the screen).
    bool AcquireRenderer(Window* window, int width, int height, std::string& error);

    struct Texture {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        int pitch = 0;
        std::vector<uint8_t> words;
    };

    SDL_Renderer* mRenderer = nullptr;
    bool mOwnsRenderer = false;
    SDL_Surface* mOffscreen = nullptr; // the software renderer's picture
    SDL_Texture* mTarget = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    std::map<Texture3DId, Texture> mTextures;
    Texture3DId mNextTexture = 1;
    Texture3DId mCurrent = 0;
    int mBlendMode = 1; // SDL_BLENDMODE_BLEND
    bool mLinear = false;
    std::vector<int> mIndices;
};

} // namespace Platform
