/*
 * Runs the 3D device on an SDL renderer: the window's own one when the window already has it, one
 * made for the window, or a software renderer on a memory surface when there is no window. Open
 * must come first; it makes an ARGB8888 target texture that BeginScene, Clear and ReadTarget point
 * the renderer at, and EndScene points it back at the window. Textures keep a byte copy that
 * LockTexture hands out and UnlockTexture uploads whole. SetBlend, SetLinearFilter and SetTexture
 * only record state, which DrawPrimitive applies just before it turns the vertices into SDL
 * geometry.
 */
#include "platform/display/SdlDevice3D.h"

#include "platform/display/ScreenPresenter.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <cstring>

namespace Platform {

namespace {

uint32_t SdlFormat(Texture3DFormat format)
{
    switch (format) {
    case kTextureA8R8G8B8: return SDL_PIXELFORMAT_ARGB8888;
    case kTextureA4R4G4B4: return SDL_PIXELFORMAT_ARGB4444;
    case kTextureR5G6B5: return SDL_PIXELFORMAT_RGB565;
    // Paletted textures have no SDL layout, so they fall through to UNKNOWN, which CreateTexture
    // turns into InvalidParams.
    case kTexturePalette8: break;
    }
    return SDL_PIXELFORMAT_UNKNOWN;
}

SDL_BlendFactor SdlFactor(Blend3D factor)
{
    switch (factor) {
    case Blend3D::Zero: return SDL_BLENDFACTOR_ZERO;
    case Blend3D::One: return SDL_BLENDFACTOR_ONE;
    case Blend3D::SourceAlpha: return SDL_BLENDFACTOR_SRC_ALPHA;
    case Blend3D::InverseSourceAlpha: return SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA;
    }
    // Only reached for a value outside the enum.
    return SDL_BLENDFACTOR_ONE;
}

// 64-bit FNV-1a, seeded, for the adapter identifier.
uint64_t Hash(const std::string& text, uint64_t seed)
{
    uint64_t h = seed;
    for (unsigned char c : text) {
        h ^= c;
        // The 64-bit FNV prime; each byte is XORed in first and then multiplied, which makes this
        // the 1a order.
        h *= 0x100000001B3ull;
    }
    return h;
}

SDL_Vertex ToSdl(const Vertex3D& v)
{
    // Pixel centres lie on whole coordinates for the callers and half-way for SDL.
    SDL_Vertex out;
    out.position = {v.x + 0.5f, v.y + 0.5f};
    // diffuse is packed ARGB: for example 0x80FF0000 gives r 255, g 0, b 0 and alpha 128.
    out.color = {uint8_t(v.diffuse >> 16), uint8_t(v.diffuse >> 8), uint8_t(v.diffuse), uint8_t(v.diffuse >> 24)};
    out.tex_coord = {v.u, v.v};
    return out;
}

} // namespace

SdlDevice3D::~SdlDevice3D()
{
    Close();
}

bool SdlDevice3D::AcquireRenderer(Window* window, int width, int height, std::string& error)
{
    // A window without a system handle is treated like no window at all and gets the offscreen
    // software renderer.
    if (window != nullptr && window->Handle() != nullptr) {
        // A renderer the window already has (the presenter's) is borrowed and not owned, so Close
        // leaves it alive.
        mRenderer = SDL_GetRenderer(window->Handle());
        if (mRenderer == nullptr) {
            mRenderer = SDL_CreateRenderer(window->Handle(), -1, SDL_RENDERER_TARGETTEXTURE);
            mOwnsRenderer = mRenderer != nullptr;
        }
    } else {
        // The memory surface is ARGB8888, the same layout as the target texture.
        mOffscreen = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (mOffscreen != nullptr) {
            mRenderer = SDL_CreateSoftwareRenderer(mOffscreen);
            mOwnsRenderer = mRenderer != nullptr;
        }
    }
    if (mRenderer == nullptr) {
        error = SDL_GetError();
        // Close frees whatever half-made state there is, such as a surface left behind by a failed
        // software renderer.
        Close();
        return false;
    }
    return true;
}

bool SdlDevice3D::Identify(Window* window, Adapter3DInfo& adapter, std::string& error)
{
    // An open device answers with its own renderer, so Identify never closes a device that is in
    // use.
    if (mTarget != nullptr) {
        adapter = Adapter();
        return true;
    }
    // The 1 x 1 size only matters off the screen, where it sets the throwaway surface.
    if (!AcquireRenderer(window, 1, 1, error))
        return false;
    adapter = Adapter();
    Close();
    return true;
}

bool SdlDevice3D::Open(Window* window, int width, int height, std::string& error)
{
    // Reopening drops all textures and the target, and Texture3DIds handed out before are no
    // longer valid.
    Close();
    if (width <= 0 || height <= 0) {
        error = "no draw target size";
        return false;
    }
    if (!AcquireRenderer(window, width, height, error))
        return false;
    SDL_RendererInfo info;
    // Drawing always goes into mTarget, so a renderer that cannot render into textures is of no
    // use.
    if (SDL_GetRendererInfo(mRenderer, &info) != 0 || (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0) {
        error = "the renderer cannot draw into textures";
        Close();
        return false;
    }
    mTarget = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (mTarget == nullptr) {
        error = SDL_GetError();
        Close();
        return false;
    }
    // Copying the target elsewhere then replaces the pixels instead of blending them with its
    // alpha.
    SDL_SetTextureBlendMode(mTarget, SDL_BLENDMODE_NONE);
    mWidth = width;
    mHeight = height;
    return true;
}

void SdlDevice3D::Close()
{
    for (auto& [id, texture] : mTextures)
        SDL_DestroyTexture(texture.texture);
    mTextures.clear();
    mCurrent = 0;
    // The target goes back to the window before mTarget is destroyed, so a shared renderer is
    // never left aimed at a freed texture.
    if (mRenderer != nullptr && SDL_GetRenderTarget(mRenderer) == mTarget)
        SDL_SetRenderTarget(mRenderer, nullptr);
    if (mTarget != nullptr)
        SDL_DestroyTexture(mTarget);
    mTarget = nullptr;
    // The renderer is destroyed before mOffscreen is freed, because a software renderer draws on
    // that surface.
    if (mOwnsRenderer && mRenderer != nullptr)
        SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
    mOwnsRenderer = false;
    if (mOffscreen != nullptr)
        SDL_FreeSurface(mOffscreen);
    mOffscreen = nullptr;
}

Device3DCaps SdlDevice3D::Caps() const
{
    Device3DCaps caps;
    // SDL converts any of the three layouts to what the renderer keeps.
    caps.textureFormats = kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5;
    SDL_RendererInfo info;
    if (mRenderer != nullptr && SDL_GetRendererInfo(mRenderer, &info) == 0) {
        caps.maxTextureWidth = info.max_texture_width;
        // Without a renderer, the maximum sizes keep Device3DCaps' own defaults.
        caps.maxTextureHeight = info.max_texture_height;
    }
    return caps;
}

Adapter3DInfo SdlDevice3D::Adapter() const
{
    Adapter3DInfo adapter;
    SDL_RendererInfo info;
    if (mRenderer != nullptr && SDL_GetRendererInfo(mRenderer, &info) == 0 && info.name != nullptr) {
        adapter.description = info.name;
        adapter.softwareRendering = RendererDrawsOnProcessor(mRenderer);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    adapter.driverName = driver != nullptr ? driver : "";
    // The identifier depends only on the renderer's name and the video driver, so the same setup
    // gives the same 16 bytes on every run.
    const std::string identity = adapter.description + "|" + adapter.driverName;
    // Two runs of the hash with different seeds fill the two 8-byte halves of the 16-byte
    // identifier.
    const uint64_t a = Hash(identity, 0xCBF29CE484222325ull);
    const uint64_t b = Hash(identity, 0x84222325CBF29CE4ull);
    std::memcpy(adapter.identifier, &a, 8);
    std::memcpy(adapter.identifier + 8, &b, 8);
    SDL_DisplayMode mode;
    // Display 0 is asked for; bytes times 8 gives 32 for a 24-bit desktop.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        adapter.desktopBitsPerPixel = SDL_BYTESPERPIXEL(mode.format) * 8;
        adapter.desktopWidth = mode.w;
        adapter.desktopHeight = mode.h;
    }
    return adapter;
}

Result3D SdlDevice3D::CreateTexture(int width, int height, Texture3DFormat format, Texture3DId& texture)
{
    texture = 0;
    const uint32_t sdlFormat = SdlFormat(format);
    if (mRenderer == nullptr || sdlFormat == SDL_PIXELFORMAT_UNKNOWN || width <= 0 || height <= 0)
        return Result3D::InvalidParams;
    Texture t;
    t.texture = SDL_CreateTexture(mRenderer, sdlFormat, SDL_TEXTUREACCESS_STATIC, width, height);
    if (t.texture == nullptr)
        return Result3D::OutOfMemory;
    t.width = width;
    t.height = height;
    // Rows are packed with no padding: for example a 256-wide R5G6B5 texture has a pitch of 512
    // bytes.
    t.pitch = width * int(SDL_BYTESPERPIXEL(sdlFormat));
    // The copy starts zeroed, so a lock before any upload sees all zeros.
    t.words.assign(size_t(t.pitch) * size_t(height), 0);
    // Ids count up from 1 and are never reused; 0 stays free to mean "no texture" in SetTexture.
    texture = mNextTexture++;
    mTextures[texture] = std::move(t);
    return Result3D::Ok;
}

void SdlDevice3D::DestroyTexture(Texture3DId texture)
{
    auto it = mTextures.find(texture);
    if (it == mTextures.end())
        return;
    SDL_DestroyTexture(it->second.texture);
    mTextures.erase(it);
    // Destroying the bound texture unbinds it, so DrawPrimitive never looks up a removed id.
    if (mCurrent == texture)
        mCurrent = 0;
}

Result3D SdlDevice3D::LockTexture(Texture3DId texture, void*& pixels, int& pitch)
{
    auto it = mTextures.find(texture);
    if (it == mTextures.end()) {
        pixels = nullptr;
        pitch = 0;
        return Result3D::InvalidParams;
    }
    // This returns the copy, not SDL memory; nothing reaches the GPU until UnlockTexture.
    pixels = it->second.words.data();
    pitch = it->second.pitch;
    return Result3D::Ok;
}

Result3D SdlDevice3D::UnlockTexture(Texture3DId texture)
{
    auto it = mTextures.find(texture);
    if (it == mTextures.end())
        return Result3D::NotLocked;
    Texture& t = it->second;
    // Every unlock uploads the whole texture, whatever part was written.
    return SDL_UpdateTexture(t.texture, nullptr, t.words.data(), t.pitch) == 0 ? Result3D::Ok : Result3D::Failed;
}

Result3D SdlDevice3D::SetRenderTarget()
{
    if (mRenderer == nullptr || mTarget == nullptr)
        return Result3D::Failed;
    // This is called again by BeginScene, Clear and ReadTarget, so it also puts the target back
    // after the presenter has drawn to the window.
    return SDL_SetRenderTarget(mRenderer, mTarget) == 0 ? Result3D::Ok : Result3D::Failed;
}

Result3D SdlDevice3D::BeginScene()
{
    return SetRenderTarget();
}

Result3D SdlDevice3D::EndScene()
{
    if (mRenderer == nullptr)
        return Result3D::Failed;
    // The window's presenter draws with the same renderer: leave it on the window.
    SDL_RenderFlush(mRenderer);
    // The flush sends the queued drawing to the target before the renderer switches back to the
    // window.
    return SDL_SetRenderTarget(mRenderer, nullptr) == 0 ? Result3D::Ok : Result3D::Failed;
}

Result3D SdlDevice3D::Clear(uint32_t argb)
{
    if (SetRenderTarget() != Result3D::Ok)
        return Result3D::Failed;
    // The draw colour is set just before the clear, so whatever colour came before is overwritten.
    SDL_SetRenderDrawColor(mRenderer, uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
    return SDL_RenderClear(mRenderer) == 0 ? Result3D::Ok : Result3D::Failed;
}

Result3D SdlDevice3D::SetBlend(Blend3D source, Blend3D dest)
{
    if (mRenderer == nullptr)
        return Result3D::Failed;
    SDL_BlendMode mode;
    // SDL's own modes are used where they match; the composed mode's alpha factors (zero, one)
    // keep the destination's alpha as it was.
    if (source == Blend3D::SourceAlpha && dest == Blend3D::InverseSourceAlpha)
        mode = SDL_BLENDMODE_BLEND;
    else if (source == Blend3D::SourceAlpha && dest == Blend3D::One)
        mode = SDL_BLENDMODE_ADD;
    else
        mode = SDL_ComposeCustomBlendMode(SdlFactor(source), SdlFactor(dest), SDL_BLENDOPERATION_ADD,
                                          SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    // The renderer says here whether it can draw the blend at all.
    if (SDL_SetRenderDrawBlendMode(mRenderer, mode) != 0)
        return Result3D::Unsupported;
    // The mode is stored so DrawPrimitive can apply it again to each texture it draws with.
    mBlendMode = int(mode);
    return Result3D::Ok;
}

Result3D SdlDevice3D::SetLinearFilter(bool linear)
{
    // The filter is only recorded here; DrawPrimitive sets it on the bound texture at draw time.
    mLinear = linear;
    return Result3D::Ok;
}

Result3D SdlDevice3D::SetTexture(Texture3DId texture)
{
    if (texture != 0 && mTextures.find(texture) == mTextures.end())
        return Result3D::InvalidParams;
    mCurrent = texture;
    return Result3D::Ok;
}

Result3D SdlDevice3D::DrawPrimitive(Primitive3D type, const Vertex3D* vertices, int count)
{
    if (mRenderer == nullptr || vertices == nullptr || count < 0)
        return Result3D::InvalidParams;
    // Primitives draw into whatever target the renderer has now; BeginScene is what puts mTarget
    // in place.
    const auto mode = SDL_BlendMode(mBlendMode);
    if (type == Primitive3D::LineStrip) {
        if (count < 2)
            return Result3D::Ok;
        std::vector<SDL_FPoint> points(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            points[size_t(i)] = {vertices[i].x + 0.5f, vertices[i].y + 0.5f};
        // A line strip takes its colour from the first vertex for every segment.
        const uint32_t c = vertices[0].diffuse;
        SDL_SetRenderDrawColor(mRenderer, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), uint8_t(c >> 24));
        if (SDL_SetRenderDrawBlendMode(mRenderer, mode) != 0)
            return Result3D::Unsupported;
        return SDL_RenderDrawLinesF(mRenderer, points.data(), count) == 0 ? Result3D::Ok : Result3D::Failed;
    }
    if (count < 3)
        return Result3D::Ok;
    SDL_Texture* texture = nullptr;
    if (mCurrent != 0) {
        // SetTexture and DestroyTexture keep mCurrent either 0 or a live id, so this lookup never
        // adds a new entry.
        texture = mTextures[mCurrent].texture;
        // SDL keeps the blend mode on each texture, so the stored mode is applied to this one and
        // not to the renderer.
        if (SDL_SetTextureBlendMode(texture, mode) != 0)
            return Result3D::Unsupported;
        SDL_SetTextureScaleMode(texture, mLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    } else if (SDL_SetRenderDrawBlendMode(mRenderer, mode) != 0) {
        return Result3D::Unsupported;
    }
    std::vector<SDL_Vertex> sdlVertices(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        sdlVertices[size_t(i)] = ToSdl(vertices[i]);
    mIndices.clear();
    if (type == Primitive3D::TriangleStrip) {
        // A strip of 5 vertices gives the triangles (0,1,2), (1,2,3) and (2,3,4).
        for (int i = 0; i + 2 < count; ++i)
            mIndices.insert(mIndices.end(), {i, i + 1, i + 2});
    } else if (type == Primitive3D::TriangleFan) {
        // A fan of 5 vertices gives (0,1,2), (0,2,3) and (0,3,4), all sharing vertex 0.
        for (int i = 1; i + 1 < count; ++i)
            mIndices.insert(mIndices.end(), {0, i, i + 1});
    }
    const int* indices = mIndices.empty() ? nullptr : mIndices.data();
    // Any other type is drawn as a plain list with no indices: for example 7 vertices draw 6,
    // which is two triangles.
    const int indexCount = mIndices.empty() ? count - count % 3 : int(mIndices.size());
    if (indices == nullptr && indexCount != count) {
        // A list with a partial triangle at its end draws only the whole ones.
        sdlVertices.resize(size_t(indexCount));
    }
    return SDL_RenderGeometry(mRenderer, texture, sdlVertices.data(), int(sdlVertices.size()), indices,
                              indices != nullptr ? indexCount : 0) == 0
               ? Result3D::Ok
               : Result3D::Failed;
}

Result3D SdlDevice3D::ReadTarget(TargetPixels& out)
{
    out = TargetPixels();
    if (mRenderer == nullptr || mTarget == nullptr)
        return Result3D::Failed;
    // The earlier target is saved and put back afterwards, so reading never moves the renderer off
    // the window.
    SDL_Texture* previous = SDL_GetRenderTarget(mRenderer);
    if (SDL_SetRenderTarget(mRenderer, mTarget) != 0)
        return Result3D::Failed;
    out.width = mWidth;
    out.height = mHeight;
    // Rows are read tightly packed at 4 bytes per pixel, in ARGB8888.
    out.pitch = mWidth * 4;
    out.bytes.resize(size_t(out.pitch) * size_t(mHeight));
    const int read = SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.bytes.data(), out.pitch);
    SDL_SetRenderTarget(mRenderer, previous);
    return read == 0 ? Result3D::Ok : Result3D::Failed;
}

Result3D SdlDevice3D::WriteTarget(const TargetPixels& in)
{
    if (mTarget == nullptr)
        return Result3D::Failed;
    // Only a full frame of the target's own size at 32 bits is accepted; the pitch may be wider
    // than the width.
    if (in.width != mWidth || in.height != mHeight || in.bitsPerPixel != 32
        || in.bytes.size() < size_t(in.pitch) * size_t(in.height))
        return Result3D::InvalidParams;
    // The target's alpha is never shown nor blended against: every primitive's blend takes
    // the destination's colour only.
    return SDL_UpdateTexture(mTarget, nullptr, in.bytes.data(), in.pitch) == 0 ? Result3D::Ok : Result3D::Failed;
}

bool SdlDevice3D::SetVSync(bool on)
{
    // The offscreen renderer has no monitor to keep to; on a borrowed window renderer this also
    // changes the presenter's vsync.
    return mRenderer != nullptr && mOffscreen == nullptr && SDL_RenderSetVSync(mRenderer, on ? 1 : 0) == 0;
}

} // namespace Platform
