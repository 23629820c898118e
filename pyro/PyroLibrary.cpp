/*
 * Ties the parsed file record to the public interfaces. The library reads a file's bytes and
 * parses them, and PyroFile serves emitter lookups, textures and new emitters from the shared
 * record. The device's second buffer and draw calls get defaults built on its required ones. The
 * library's device is stored into each record at load time, so SetDevice affects only files loaded
 * afterwards. A file and its emitters share one record through shared_ptr, so emitters may outlive
 * their file.
 */
#include "pyro/PyroFileData.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace PyroParticles {

namespace PyroGraphics {

int CVertexBuffer2Adaptor::CopyIn(const void* source, uint32_t byteOffset, uint32_t length, uint32_t flags)
{
    (void)flags;
    // Size and end are computed in 64 bits so an offset near 4 GB plus a length cannot wrap around
    // and pass the check.
    const uint64_t size = uint64_t(mBuffer->GetVertexCount()) * mVertexSize;
    if (source == nullptr || uint64_t(byteOffset) + length > size)
        return -1;
    // A lock error is returned as it is, before anything is written.
    if (const int error = mBuffer->Lock(); error != 0)
        return error;
    if (length > 0)
        std::memcpy(static_cast<uint8_t*>(mBuffer->GetData()) + byteOffset, source, length);
    return mBuffer->Unlock();
}

// The adaptor takes ownership of the new buffer and deletes it with itself; an error from
// CreateVertexBuffer leaves out untouched.
int IDevice::CreateVertexBuffer2(IVertexBuffer2** out, uint32_t vertexCount, uint32_t vertexSize, uint32_t flags,
                                 uint32_t pool)
{
    IVertexBuffer* buffer = nullptr;
    if (const int error = CreateVertexBuffer(&buffer, vertexCount, vertexSize, flags, pool); error != 0)
        return error;
    *out = new CVertexBuffer2Adaptor(buffer, vertexSize);
    return 0;
}

int IDevice::DrawQuads2(IVertexBuffer2* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t flags)
{
    // A null buffer returns -1 instead of being drawn.
    return buffer != nullptr ? DrawQuads(buffer->GetBuffer(), firstQuad, quadCount, flags) : -1;
}

} // namespace PyroGraphics

namespace {

class EmitterDesc : public IPyroEmitterDesc {
public:
    EmitterDesc(int index, std::string name) : mIndex(index), mName(std::move(name)) {}
    ~EmitterDesc() override = default;
    int GetIndex() const override { return mIndex; }
    const char* GetName() const override { return mName.c_str(); }

private:
    int mIndex;
    std::string mName;
};

class PyroFile : public IPyroFile {
public:
    // Descriptions are made once from the record and the vector never changes afterwards, so
    // pointers returned by FindEmitter stay valid while the file lives.
    explicit PyroFile(std::shared_ptr<PyroFileData> data) : mData(std::move(data))
    {
        for (size_t i = 0; i < mData->emitters.size(); ++i)
            mDescs.emplace_back(int(i), mData->emitters[i].name);
    }

    void CreateTextures() override
    {
        PyroGraphics::IDevice* device = mData->device;
        // Does nothing without a device or when textures already exist, so a second call makes no
        // duplicates.
        if (device == nullptr || !mData->textures.empty())
            return;
        for (const PyroTextureDef& def : mData->textureDefs) {
            // Each pixel vector stays in the record until the loop ends, since the bitmap only
            // points at it.
            mData->pixels.push_back(DrawPyroTexture(def));
            const int n = std::clamp(def.size, 2, kMaxTextureSize);
            PyroGraphics::CBitmap* bitmap = nullptr;
            PyroGraphics::ITexture* texture = nullptr;
            if (device->CreateBitmap(&bitmap, mData->pixels.back().data(), n, n, 0) == 0 && bitmap != nullptr) {
                if (device->CreateTexture(&texture, bitmap, 0) != 0)
                    texture = nullptr;
                delete bitmap;
            }
            // A failed texture is still pushed, as null, so device textures stay aligned with
            // textureDefs and with emitter texture indices; Render skips a null texture.
            mData->textures.push_back(texture);
        }
        mData->pixels.clear(); // the device has copied them
    }

    void DestroyTextures() override { mData->DestroyTextures(); }

    const IPyroEmitterDesc* FindEmitter(const char* name) const override
    {
        if (name == nullptr)
            return nullptr;
        for (const EmitterDesc& desc : mDescs)
            if (std::strcmp(desc.GetName(), name) == 0)
                return &desc;
        return nullptr;
    }

    IPyroEmitter* CreateEmitter(int index) override
    {
        if (index < 0 || index >= int(mData->emitters.size()))
            return nullptr;
        // The emitter takes its own reference to the record.
        return NewPyroEmitter(mData, index);
    }

    int GetNumEmitters() const override { return int(mData->emitters.size()); }

private:
    std::shared_ptr<PyroFileData> mData;
    std::vector<EmitterDesc> mDescs;
};

class PyroLibrary : public IPyroParticleLibrary {
public:
    IPyroFile* LoadFile(IPyroFileIO* file) override
    {
        if (file == nullptr)
            throw CPyroException("no file to read");
        std::vector<char> text;
        char chunk[4096];
        for (;;) {
            // A zero read ends the stream, and a count larger than the chunk is treated as the end
            // too.
            const uint32_t got = file->Read(chunk, sizeof chunk);
            if (got == 0 || got > sizeof chunk)
                break;
            text.insert(text.end(), chunk, chunk + got);
            // The limit is checked after appending, so up to one chunk past 64 MB is read before
            // the throw.
            if (text.size() > (64u << 20))
                throw CPyroException("particle file larger than 64 MB");
        }
        return LoadFileFromMemory(text.data(), text.size());
    }

    IPyroFile* LoadFileFromMemory(const void* data, size_t size) override
    {
        if (data == nullptr && size != 0)
            throw CPyroException("no data to read");
        // An empty input is passed as an empty literal, so data may be null when size is 0.
        std::shared_ptr<PyroFileData> parsed =
            ParsePyroDocument(size != 0 ? static_cast<const char*>(data) : "", size);
        parsed->device = mDevice;
        return new PyroFile(std::move(parsed));
    }

    void SetDevice(PyroGraphics::IDevice* device) override { mDevice = device; }

private:
    PyroGraphics::IDevice* mDevice = nullptr;
};

} // namespace

IPyroParticleLibrary* CreateParticleLibrary(unsigned version)
{
    // Only the exact version is accepted.
    if (version != kLibraryVersion)
        return nullptr;
    return new PyroLibrary();
}

void DestroyParticleLibrary(IPyroParticleLibrary* library)
{
    delete library;
}

} // namespace PyroParticles
