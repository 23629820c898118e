/*
 * Connects the particle library to the game's archive files and software drawing. PyroFileIO reads
 * one archive file for the library, and CGraphics_Brannock is the device through which the library
 * creates its textures and vertex buffers. DrawQuads turns the quads of a vertex buffer into pairs
 * of textured triangles. It draws them into the Graphics set with SetGraphics, using the texture
 * from SetTexture and the mode from SetRenderState. Triangles are gathered in one shared static
 * array and handed over kBatchQuads quads at a time.
 */
#include "game/effects/PyroDevice.h"

#include "framework/files/PakInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SWTri.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

PyroFileIO::PyroFileIO(const std::string& path) : mHandle(Zorva::PakOpen(path, "rb")) {}

PyroFileIO::~PyroFileIO()
{
    Close();
}

void PyroFileIO::Close()
{
    if (mHandle != nullptr)
        Zorva::PakClose(mHandle);
    mHandle = nullptr;
}

uint32_t PyroFileIO::Read(void* buffer, uint32_t size)
{
    if (mHandle == nullptr || buffer == nullptr)
        return 0;
    // Reads size bytes as one-byte items, so the answer is the number of bytes read, which is
    // short at the end of the file.
    return uint32_t(Zorva::PakRead(buffer, 1, size, mHandle));
}

bool PyroFileIO::Write(const void* data, uint32_t size)
{
    (void)data;
    (void)size;
    return false; // the game's particle files are only read
}

int PyroFileIO::Seek(int32_t offset, int origin)
{
    return Zorva::PakSeek(mHandle, offset, origin);
}

long PyroFileIO::Tell()
{
    return mHandle != nullptr ? Zorva::PakTell(mHandle) : -1;
}

namespace PyroParticles {

CTexture_Brannock::CTexture_Brannock(const PyroGraphics::CBitmap& bitmap, uint32_t flags)
    : mImage(std::make_unique<Zorva::MemoryImage>())
{
    (void)flags;
    // Negative sizes become 0, and a zero size, missing pixels or a failed Create leave the
    // texture with an empty image.
    const int width = std::max(bitmap.mWidth, 0);
    const int height = std::max(bitmap.mHeight, 0);
    if (width == 0 || height == 0 || bitmap.mPixels == nullptr || !mImage->Create(width, height))
        return;
    uint32_t* bits = mImage->GetBits();
    if (bits == nullptr)
        return;
    const uint8_t* in = bitmap.mPixels;
    for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i, in += 4) {
        // Red, green, blue, alpha bytes become the word 0xAARRGGBB (bytes blue, green, red, alpha).
        bits[i] = uint32_t(in[2]) | uint32_t(in[1]) << 8 | uint32_t(in[0]) << 16 | uint32_t(in[3]) << 24;
    }
    mImage->BitsChanged();
    mImage->CommitBits();
}

CTexture_Brannock::~CTexture_Brannock() = default;

CVertexBuffer_Brannock::CVertexBuffer_Brannock(uint32_t vertexCount, uint32_t vertexSize, uint32_t flags)
    : mData(std::make_unique<uint8_t[]>(size_t(vertexCount) * vertexSize)), mVertexCount(vertexCount),
      mVertexSize(vertexSize), mFlags(flags)
{
}

CGraphics_Brannock::CGraphics_Brannock()
{
    // The software rasterizer drops triangles until its routines are set up; the
    // application does that at start, a program without one relies on this.
    static const bool built = (Zorva::SWTri_InitTable(), true);
    (void)built;
}

int CGraphics_Brannock::SetRenderState(int state, int value)
{
    // Only the last call counts: any state or value not matched here sets normal mode. For
    // example, kAlphaState with 5 gives kModeAddNoAlpha, and a following call for another state
    // returns the mode to 0.
    if (state == PyroGraphics::kBlendState && value == 1)
        mBlendMode = 1;
    else if (state == PyroGraphics::kAlphaState && (value == 1 || value == 5))
        mBlendMode = kModeAddNoAlpha;
    else
        mBlendMode = 0;
    return 0;
}

int CGraphics_Brannock::CreateVertexBuffer(PyroGraphics::IVertexBuffer** out, uint32_t vertexCount,
                                           uint32_t vertexSize, uint32_t flags, uint32_t pool)
{
    (void)pool;
    if (out == nullptr)
        return -1;
    *out = nullptr;
    // A vertex must hold what DrawQuads reads; 16 MB is far beyond any emitter.
    if (vertexSize < PyroGraphics::IDevice::kVertexSize || uint64_t(vertexCount) * vertexSize > (16u << 20))
        return -1;
    *out = new CVertexBuffer_Brannock(vertexCount, vertexSize, flags);
    return 0;
}

int CGraphics_Brannock::CreateTexture(PyroGraphics::ITexture** out, const PyroGraphics::CBitmap* bitmap,
                                      uint32_t flags)
{
    if (out == nullptr)
        return -1;
    *out = nullptr;
    if (bitmap == nullptr)
        return -1;
    *out = new CTexture_Brannock(*bitmap, flags);
    return 0;
}

int CGraphics_Brannock::CreateBitmap(PyroGraphics::CBitmap** out, const uint8_t* pixels, int width, int height,
                                     int flags)
{
    if (out == nullptr)
        return -1;
    *out = new PyroGraphics::CBitmap(pixels, width, height, flags);
    return 0;
}

int CGraphics_Brannock::SetTexture(int stage, PyroGraphics::ITexture* texture)
{
    (void)stage;
    mTexture = texture;
    return 0;
}

namespace {

// Shared by every call: the main thread's drawing only.
Zorva::TriVertex sTriangles[CGraphics_Brannock::kBatchQuads * 6];

float FloatAt(const uint8_t* vertex, int offset)
{
    float value;
    std::memcpy(&value, vertex + offset, sizeof value);
    return value;
}

} // namespace

void CGraphics_Brannock::FlushBatch(Zorva::TriVertex* vertices, int quads)
{
    if (quads <= 0)
        return;
    // Only the device's own textures can be drawn; any other texture, or none, draws nothing.
    auto* texture = dynamic_cast<CTexture_Brannock*>(mTexture);
    if (texture == nullptr)
        return;
    mGraphics->SetDrawMode(mBlendMode);
    // Each quad is two triangles, so 100 quads are 200 triangles of the array.
    mGraphics->DrawTexturedTriangles(texture->GetImage(), vertices, quads * 2);
}

int CGraphics_Brannock::DrawQuads(PyroGraphics::IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount,
                                  uint32_t flags)
{
    (void)flags;
    // Nothing to draw counts as success; -1 is kept for a foreign buffer or a first quad past its
    // end.
    if (buffer == nullptr || mGraphics == nullptr || mTexture == nullptr || quadCount == 0)
        return 0;
    auto* source = dynamic_cast<CVertexBuffer_Brannock*>(buffer);
    if (source == nullptr || source->GetData() == nullptr)
        return -1;
    // Never read past the buffer, whatever the library asks for.
    const uint64_t quadsHeld = source->GetVertexCount() / 4;
    if (firstQuad >= quadsHeld)
        return -1;
    // For example, 10 vertices hold 2 whole quads, so firstQuad 1 with quadCount 5 draws just quad
    // 1.
    quadCount = uint32_t(std::min<uint64_t>(quadCount, quadsHeld - firstQuad));
    const uint32_t stride = source->GetVertexSize();
    const uint8_t* data = static_cast<const uint8_t*>(source->GetData()) + uint64_t(firstQuad) * 4 * stride;

    int collected = 0;
    for (uint32_t q = 0; q < quadCount; ++q) {
        const uint8_t* p[4];
        for (int k = 0; k < 4; ++k)
            p[k] = data + (uint64_t(q) * 4 + uint64_t(k)) * stride;
        // Triangles (0, 1, 2) and (3, 0, 2) share the diagonal from corner 0 to corner 2.
        const int order[6] = {0, 1, 2, 3, 0, 2};
        Zorva::TriVertex* out = &sTriangles[collected * 6];
        for (int k = 0; k < 6; ++k) {
            const uint8_t* v = p[order[k]];
            // Each vertex is read at fixed byte offsets: x at 0, y at 4, colour at 16, u at 20 and
            // v at 24; z is always 0.
            out[k].x = FloatAt(v, 0);
            out[k].y = FloatAt(v, 4);
            out[k].z = 0;
            out[k].u = FloatAt(v, 20);
            out[k].v = FloatAt(v, 24);
            std::memcpy(&out[k].color, v + 16, 4);
            // A triangle whose colours are all 0 would be drawn untinted (opaque); a
            // fully faded black vertex stays invisible with the lowest blue instead.
            if (out[k].color == 0)
                out[k].color = 1;
        }
        // A full batch is drawn at once and the array is refilled from the start; for 250 quads
        // that is 100, 100 and the final 50 below.
        if (++collected == kBatchQuads) {
            FlushBatch(sTriangles, collected);
            collected = 0;
        }
    }
    // Draws the remainder, which FlushBatch ignores when it is 0.
    FlushBatch(sTriangles, collected);
    return 0;
}

} // namespace PyroParticles
