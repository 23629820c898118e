/*
 * Implements the recording test device: each call updates public counters and state fields that a
 * test inspects afterwards, and the Result3D fields let a test force a call to fail. Textures live
 * in a map under ids handed out from 1 upward, and their bytes are kept in memory, so LockTexture
 * returns a pointer into that vector and Texel reads the words back. Each draw captures the blend,
 * filter and texture left by earlier SetBlend, SetLinearFilter and SetTexture calls. ReadTarget
 * prefers the test's callback, then the picture from WriteTarget, then the last clear colour;
 * Clear empties the written picture.
 */
#include "platform/display/FakeDevice3D.h"

#include <cstring>

namespace Platform {

namespace {

// A8R8G8B8 takes 4 bytes and Palette8 takes 1; every other format is counted as 2 bytes, which
// covers the 16-bit formats listed in caps.
int BytesPerTexel(Texture3DFormat format)
{
    return format == kTextureA8R8G8B8 ? 4 : format == kTexturePalette8 ? 1 : 2;
}

} // namespace

// A forced failure leaves opened, opens and the target size as they were. The target size set here
// is what ReadTarget fills and what WriteTarget checks against.
bool FakeDevice3D::Open(Window*, int width, int height, std::string& error)
{
    if (!openSucceeds) {
        error = "the fake device was told to fail";
        return false;
    }
    opened = true;
    ++opens;
    targetWidth = width;
    targetHeight = height;
    return true;
}

// identifies is counted even when the call is made to fail, whereas opens counts only successes.
bool FakeDevice3D::Identify(Window*, Adapter3DInfo& out, std::string& error)
{
    ++identifies;
    if (!identifySucceeds) {
        error = "the fake device was told to fail";
        return false;
    }
    out = adapter;
    return true;
}

// Close drops every texture, so ids the caller still holds become unknown. mNextTexture is not
// reset, so new ids never reuse old ones. Draws and counters are kept.
void FakeDevice3D::Close()
{
    opened = false;
    textures.clear();
}

Result3D FakeDevice3D::CreateTexture(int width, int height, Texture3DFormat format, Texture3DId& texture)
{
    // texture is cleared first so that a failing call never leaves a usable-looking id; 0 is also
    // the id SetTexture takes as no texture.
    texture = 0;
    if (createTextureResult != Result3D::Ok)
        return createTextureResult;
    if (width <= 0 || height <= 0)
        return Result3D::InvalidParams;
    Texture t;
    t.width = width;
    t.height = height;
    t.format = format;
    // Rows are packed with no padding; for example, width 10 in A4R4G4B4 gives a pitch of 20
    // bytes.
    t.pitch = width * BytesPerTexel(format);
    t.bytes.assign(size_t(t.pitch) * size_t(height), 0xCD); // not zeroed, as on a device
    texture = mNextTexture++;
    textures[texture] = std::move(t);
    ++texturesCreated;
    return Result3D::Ok;
}

void FakeDevice3D::DestroyTexture(Texture3DId texture)
{
    textures.erase(texture);
}

// The outputs are cleared first. An unknown id fails with InvalidParams before the forced
// lockResult is applied. No lock state is kept, so locking twice succeeds.
Result3D FakeDevice3D::LockTexture(Texture3DId texture, void*& pixels, int& pitch)
{
    pixels = nullptr;
    pitch = 0;
    auto it = textures.find(texture);
    if (it == textures.end())
        return Result3D::InvalidParams;
    if (lockResult != Result3D::Ok)
        return lockResult;
    pixels = it->second.bytes.data();
    pitch = it->second.pitch;
    return Result3D::Ok;
}

// NotLocked is returned only for an unknown id. Each successful unlock counts as one upload of
// that texture.
Result3D FakeDevice3D::UnlockTexture(Texture3DId texture)
{
    auto it = textures.find(texture);
    if (it == textures.end())
        return Result3D::NotLocked;
    ++it->second.uploads;
    return Result3D::Ok;
}

Result3D FakeDevice3D::BeginScene()
{
    ++scenesBegun;
    return Result3D::Ok;
}

Result3D FakeDevice3D::EndScene()
{
    ++scenesEnded;
    return Result3D::Ok;
}

Result3D FakeDevice3D::Clear(uint32_t argb)
{
    lastClear = argb;
    // Clearing forgets the last written picture, so ReadTarget shows lastClear until the next
    // WriteTarget.
    written = TargetPixels();
    return Result3D::Ok;
}

Result3D FakeDevice3D::SetBlend(Blend3D newSource, Blend3D newDest)
{
    if (blendResult != Result3D::Ok)
        return blendResult;
    source = newSource;
    dest = newDest;
    return Result3D::Ok;
}

Result3D FakeDevice3D::SetLinearFilter(bool on)
{
    linear = on;
    ++filterChanges;
    return Result3D::Ok;
}

Result3D FakeDevice3D::SetTexture(Texture3DId texture)
{
    // 0 unbinds the texture. An unknown id is rejected and leaves current unchanged.
    if (texture != 0 && textures.find(texture) == textures.end())
        return Result3D::InvalidParams;
    current = texture;
    return Result3D::Ok;
}

Result3D FakeDevice3D::DrawPrimitive(Primitive3D type, const Vertex3D* vertices, int count)
{
    if (drawResult != Result3D::Ok)
        return drawResult;
    DrawCall call;
    call.type = type;
    // The vertices are copied, so the caller may reuse its buffer after the call.
    call.vertices.assign(vertices, vertices + count);
    call.texture = current;
    call.source = source;
    call.dest = dest;
    call.linear = linear;
    draws.push_back(std::move(call));
    return Result3D::Ok;
}

Result3D FakeDevice3D::ReadTarget(TargetPixels& out)
{
    // out is reset and sized to the target at 4 bytes a pixel; for example, a width of 640 gives a
    // pitch of 2560.
    out = TargetPixels();
    out.width = targetWidth;
    out.height = targetHeight;
    out.pitch = targetWidth * 4;
    out.bytes.resize(size_t(out.pitch) * size_t(targetHeight));
    if (readTarget) {
        readTarget(out);
        return Result3D::Ok;
    }
    // The written picture is used only while its size matches the current target. It is copied row
    // by row because its pitch may be wider than out's.
    if (written.width == targetWidth && written.height == targetHeight && !written.bytes.empty()) {
        for (int y = 0; y < targetHeight; ++y)
            std::memcpy(out.bytes.data() + size_t(y) * size_t(out.pitch),
                        written.bytes.data() + size_t(y) * size_t(written.pitch), size_t(out.pitch));
        return Result3D::Ok;
    }
    // Each pixel gets the 4 bytes of lastClear in the machine's own byte order.
    for (size_t i = 0; i + 4 <= out.bytes.size(); i += 4)
        std::memcpy(&out.bytes[i], &lastClear, 4);
    return Result3D::Ok;
}

Result3D FakeDevice3D::WriteTarget(const TargetPixels& in)
{
    // The picture must match the target size, be 32 bits a pixel, and hold at least pitch times
    // height bytes.
    if (in.width != targetWidth || in.height != targetHeight || in.bitsPerPixel != 32
        || in.bytes.size() < size_t(in.pitch) * size_t(in.height))
        return Result3D::InvalidParams;
    written = in;
    ++targetWrites;
    drawsAtLastWrite = draws.size();
    return Result3D::Ok;
}

bool FakeDevice3D::SetVSync(bool on)
{
    if (!vsyncSupported)
        return false;
    vsync = on;
    return true;
}

uint32_t FakeDevice3D::Texel(Texture3DId texture, int x, int y) const
{
    auto it = textures.find(texture);
    // An unknown texture or a coordinate outside it reads as 0.
    if (it == textures.end() || x < 0 || y < 0 || x >= it->second.width || y >= it->second.height)
        return 0;
    const Texture& t = it->second;
    const uint8_t* p = t.bytes.data() + size_t(y) * t.pitch + size_t(x) * BytesPerTexel(t.format);
    if (t.format == kTextureA8R8G8B8) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    if (t.format == kTexturePalette8)
        return *p;
    // Any format other than the two above is read as a 16-bit word.
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

} // namespace Platform
