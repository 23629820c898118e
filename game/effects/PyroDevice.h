#pragma once

#include "pyro/PyroParticles.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zorva {
class Graphics;
class MemoryImage;
struct PakFileHandle;
struct TriVertex;
} // namespace Zorva

// Reads one file of the archive layer for the particle library. The handle is closed when
// the reader goes, on every path.
class PyroFileIO : public PyroParticles::IPyroFileIO {
public:
    explicit PyroFileIO(const std::string& path);
    ~PyroFileIO();
    PyroFileIO(const PyroFileIO&) = delete;
    PyroFileIO& operator=(const PyroFileIO&) = delete;

    bool IsOpen() const { return mHandle != nullptr; }
    uint32_t Read(void* buffer, uint32_t size) override;
    // Only a file on disk is written; one inside an archive is not.
    bool Write(const void* data, uint32_t size) override;
    int Seek(int32_t offset, int origin) override;
    long Tell() override;
    void Close();

private:
    Zorva::PakFileHandle* mHandle = nullptr;
};

namespace PyroParticles {

// A texture of the library: the bitmap's pixels as an image of the drawing layer.
class CTexture_Brannock : public PyroGraphics::ITexture {
public:
    // RGBA bytes become the image's BGRA words; the flags are not used.
    CTexture_Brannock(const PyroGraphics::CBitmap& bitmap, uint32_t flags);
    ~CTexture_Brannock() override;
    int InvalidateDeviceObjects() override { return 0; }
    int RestoreDeviceObjects() override { return 0; }
    Zorva::MemoryImage* GetImage() const { return mImage.get(); }

private:
    std::unique_ptr<Zorva::MemoryImage> mImage;
};

class CVertexBuffer_Brannock : public PyroGraphics::IVertexBuffer {
public:
    CVertexBuffer_Brannock(uint32_t vertexCount, uint32_t vertexSize, uint32_t flags);
    int InvalidateDeviceObjects() override { return 0; }
    int RestoreDeviceObjects() override { return 0; }
    int Lock() override { return 0; }
    int Unlock() override { return 0; }
    void* GetData() override { return mData.get(); }
    uint32_t GetVertexCount() const override { return mVertexCount; }
    uint32_t GetVertexSize() const { return mVertexSize; }
    uint32_t GetFlags() const { return mFlags; }

private:
    std::unique_ptr<uint8_t[]> mData;
    uint32_t mVertexCount;
    uint32_t mVertexSize;
    uint32_t mFlags;
};

// The device the library draws through: quads become pairs of textured triangles drawn
// into the Graphics given last, in batches of up to kBatchQuads.
class CGraphics_Brannock : public PyroGraphics::IDevice {
public:
    static constexpr int kBatchQuads = 100;
    // Draw modes: 0 normal, 1 additive, 2 added without alpha (ONE/ONE).
    static constexpr int kModeAddNoAlpha = 2;

    CGraphics_Brannock();
    ~CGraphics_Brannock() override = default;

    int SetOption(int, int) override { return 0; }
    int SetRenderState(int state, int value) override;
    int CreateVertexBuffer(PyroGraphics::IVertexBuffer** out, uint32_t vertexCount, uint32_t vertexSize,
                           uint32_t flags, uint32_t pool) override;
    int CreateIndexBuffer(void**, uint32_t, uint32_t, uint32_t) override { return -1; }
    int CreateTexture(PyroGraphics::ITexture** out, const PyroGraphics::CBitmap* bitmap, uint32_t flags) override;
    int CreateBitmap(PyroGraphics::CBitmap** out, const uint8_t* pixels, int width, int height, int flags) override;
    PyroGraphics::ITexture* GetTexture(int) override { return nullptr; }
    int SetTexture(int stage, PyroGraphics::ITexture* texture) override;
    int DrawQuads(PyroGraphics::IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount,
                  uint32_t flags) override;
    int Flush() override { return 0; }

    void SetGraphics(Zorva::Graphics* g) { mGraphics = g; }
    Zorva::Graphics* GetGraphics() const { return mGraphics; }
    int GetBlendMode() const { return mBlendMode; }
    PyroGraphics::ITexture* GetCurrentTexture() const { return mTexture; }

private:
    void FlushBatch(Zorva::TriVertex* vertices, int quads);

    Zorva::Graphics* mGraphics = nullptr;
    PyroGraphics::ITexture* mTexture = nullptr;
    int mBlendMode = 0;
};

} // namespace PyroParticles
