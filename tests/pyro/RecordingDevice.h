/*
 * A fake device that keeps what the library gives it: the vertex size of each buffer, textures
 * copied from bitmaps, the last render state and texture, and one Draw for each DrawQuads call.
 * SetRenderState and SetTexture only remember their arguments, and DrawQuads copies them into its
 * Draw, so every draw reports whatever was set last. The quads are decoded from the buffer's bytes
 * at draw time, so the record keeps them after the library overwrites the buffer. Index buffers
 * are refused with -1; every other call returns 0.
 */
#pragma once

#include "pyro/PyroParticles.h"

#include <cstring>
#include <memory>
#include <vector>

// A drawing device that writes down every call the library makes.
namespace PyroTest {

// The test's decoded view of one vertex; its layout is not the library's. DrawQuads fills each
// field from its byte offset.
struct Vertex {
    float x, y;
    uint32_t color;
    float u, v;
};

class MemoryBuffer : public PyroParticles::PyroGraphics::IVertexBuffer {
public:
    // count*size zero-filled bytes that the library writes vertices into through GetData.
    MemoryBuffer(uint32_t count, uint32_t size) : mBytes(size_t(count) * size), mCount(count) {}
    int InvalidateDeviceObjects() override { return 0; }
    int RestoreDeviceObjects() override { return 0; }
    // Only counts locks; the data is always reached through GetData.
    int Lock() override
    {
        ++mLocks;
        return 0;
    }
    int Unlock() override { return 0; }
    void* GetData() override { return mBytes.data(); }
    uint32_t GetVertexCount() const override { return mCount; }
    std::vector<uint8_t> mBytes;
    uint32_t mCount;
    int mLocks = 0;
};

class Texture : public PyroParticles::PyroGraphics::ITexture {
public:
    int InvalidateDeviceObjects() override { return 0; }
    int RestoreDeviceObjects() override { return 0; }
    int mWidth = 0, mHeight = 0;
    std::vector<uint8_t> mPixels;
};

struct Draw {
    int blendState, blendValue;
    PyroParticles::PyroGraphics::ITexture* texture;
    uint32_t firstQuad, quadCount, bufferVertices;
    std::vector<Vertex> vertices; // 4 per quad, as read at byte offsets 0, 4, 16, 20, 24
};

class RecordingDevice : public PyroParticles::PyroGraphics::IDevice {
public:
    int SetOption(int, int) override { return 0; }
    int SetRenderState(int state, int value) override
    {
        mState = state;
        mValue = value;
        return 0;
    }
    // Records the requested vertex size; the new buffer goes to the caller and is not kept here.
    int CreateVertexBuffer(PyroParticles::PyroGraphics::IVertexBuffer** out, uint32_t count, uint32_t size,
                           uint32_t, uint32_t) override
    {
        mVertexSizes.push_back(size);
        *out = new MemoryBuffer(count, size);
        return 0;
    }
    int CreateIndexBuffer(void**, uint32_t, uint32_t, uint32_t) override { return -1; }
    int CreateTexture(PyroParticles::PyroGraphics::ITexture** out, const PyroParticles::PyroGraphics::CBitmap* bitmap,
                      uint32_t) override
    {
        auto* texture = new Texture();
        texture->mWidth = bitmap->mWidth;
        texture->mHeight = bitmap->mHeight;
        // Copies width*height*4 bytes, one RGBA pixel each, so the pixels stay readable after the
        // bitmap is gone.
        texture->mPixels.assign(bitmap->mPixels, bitmap->mPixels + size_t(bitmap->mWidth) * bitmap->mHeight * 4);
        mTextures.push_back(texture);
        *out = texture;
        return 0;
    }
    int CreateBitmap(PyroParticles::PyroGraphics::CBitmap** out, const uint8_t* pixels, int width, int height,
                     int flags) override
    {
        *out = new PyroParticles::PyroGraphics::CBitmap(pixels, width, height, flags);
        ++mBitmaps;
        return 0;
    }
    PyroParticles::PyroGraphics::ITexture* GetTexture(int) override { return mTexture; }
    int SetTexture(int stage, PyroParticles::PyroGraphics::ITexture* texture) override
    {
        mStage = stage;
        mTexture = texture;
        return 0;
    }
    int DrawQuads(PyroParticles::PyroGraphics::IVertexBuffer* buffer, uint32_t first, uint32_t count,
                  uint32_t) override
    {
        // bufferVertices lets a test check that the drawn range stays within the buffer.
        Draw draw{mState, mValue, mTexture, first, count, buffer->GetVertexCount(), {}};
        const auto* bytes = static_cast<const uint8_t*>(buffer->GetData());
        // Vertex i starts at byte i*kVertexSize. For first 2 and count 1, vertices 8 to 11 are
        // read. Bytes 8 to 15 of each vertex are skipped.
        for (uint32_t i = 4 * first; i < 4 * (first + count); ++i) {
            const uint8_t* p = bytes + size_t(i) * kVertexSize;
            Vertex v{};
            std::memcpy(&v.x, p, 4);
            std::memcpy(&v.y, p + 4, 4);
            std::memcpy(&v.color, p + 16, 4);
            std::memcpy(&v.u, p + 20, 4);
            std::memcpy(&v.v, p + 24, 4);
            draw.vertices.push_back(v);
        }
        mDraws.push_back(std::move(draw));
        return 0;
    }
    int Flush() override { return 0; }

    // Totals quadCount over every recorded draw, counting each call that a split render made.
    int QuadsDrawn() const
    {
        int n = 0;
        for (const Draw& d : mDraws)
            n += int(d.quadCount);
        return n;
    }

    int mState = -1, mValue = -1, mStage = -1, mBitmaps = 0;
    PyroParticles::PyroGraphics::ITexture* mTexture = nullptr;
    std::vector<Texture*> mTextures; // owned by the file that made them
    std::vector<uint32_t> mVertexSizes;
    std::vector<Draw> mDraws;
};

} // namespace PyroTest
