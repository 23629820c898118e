#pragma once

// A small particle library with the calls, objects and device interface of the outside
// particle library the game was written against. It neither draws nor opens files: the
// program hands it a graphics device and a file reader. Files are ".pyro" XML documents:
//
//   <pyro version="1">
//     <texture id="glow" kind="radial|ring|star|spark" size="32" hardness="0.5"/>
//     <emitter name="sparks" texture="glow" blend="normal|add|addnoalpha" .../>
//   </pyro>
//
// Emitter attributes (all optional but name and texture; see PyroEmitterDef):
//   duration   seconds of emission; -1 (or absent) emits while the owner says so
//   burst      particles born at the first step; rate particles per second after that
//   life_min, life_max          seconds a particle lives
//   speed_min, speed_max        pixels per second
//   direction, spread           degrees; 0 is up, positive turns clockwise on screen
//   gravity                     pixels per second squared, downwards
//   drag                        fraction of the speed lost per second (0 to 1)
//   area_w, area_h              size of the box around the emitter in which particles are born
//   size_start, size_end, size_var   pixels across at birth and death; var is the spread of
//                                    the birth size as a fraction
//   spin_min, spin_max          degrees per second
//   color_start, color_mid, color_end   0xAARRGGBB (hex, "0x" optional); mid is at half life
//   fade_in                     fraction of the life over which alpha rises from 0
//   max                         most particles alive at once
// Counts, rates and lives are bounded (see the constants below); a value that is not a
// number is an error of the file.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace PyroParticles {

// The version the adaptor asks for; CreateParticleLibrary refuses any other.
constexpr unsigned kLibraryVersion = 0x1010A;

// Every failure of the library while loading.
class CPyroException : public std::runtime_error {
public:
    explicit CPyroException(const std::string& message) : std::runtime_error(message) {}
};

// The program's file reader. The library reads the whole stream during LoadFile and keeps
// no pointer to the reader afterwards.
class IPyroFileIO {
public:
    virtual uint32_t Read(void* buffer, uint32_t size) = 0;
    virtual bool Write(const void* data, uint32_t size) = 0;
    virtual int Seek(int32_t offset, int origin) = 0;
    virtual long Tell() = 0;

protected:
    ~IPyroFileIO() = default; // the program owns and deletes its reader
};

namespace PyroGraphics {

// Common base of textures and vertex buffers.
class IDeviceObject {
public:
    virtual int InvalidateDeviceObjects() = 0;
    virtual int RestoreDeviceObjects() = 0;
    virtual ~IDeviceObject() = default;
};

class ITexture : public IDeviceObject {};

class IVertexBuffer : public IDeviceObject {
public:
    virtual int Lock() = 0;
    virtual int Unlock() = 0;
    virtual void* GetData() = 0;
    // Vertices the buffer holds.
    virtual uint32_t GetVertexCount() const = 0;
};

// A vertex buffer filled by copying in.
class IVertexBuffer2 : public IDeviceObject {
public:
    virtual int CopyIn(const void* source, uint32_t byteOffset, uint32_t length, uint32_t flags) = 0;
    virtual IVertexBuffer* GetBuffer() = 0;
};

// RGBA pixels (red first), width x height, owned by whoever made them.
class CBitmap {
public:
    CBitmap(const uint8_t* pixels, int width, int height, int flags)
        : mPixels(pixels), mWidth(width), mHeight(height), mFlags(flags)
    {
    }
    virtual ~CBitmap() = default;
    const uint8_t* mPixels;
    int mWidth;
    int mHeight;
    int mFlags;
};

// Wraps (and owns) a vertex buffer; CopyIn never writes past its end.
class CVertexBuffer2Adaptor : public IVertexBuffer2 {
public:
    CVertexBuffer2Adaptor(IVertexBuffer* buffer, uint32_t vertexSize) : mBuffer(buffer), mVertexSize(vertexSize) {}
    ~CVertexBuffer2Adaptor() override { delete mBuffer; }
    CVertexBuffer2Adaptor(const CVertexBuffer2Adaptor&) = delete;
    CVertexBuffer2Adaptor& operator=(const CVertexBuffer2Adaptor&) = delete;
    int InvalidateDeviceObjects() override { return 0; }
    int RestoreDeviceObjects() override { return 0; }
    int CopyIn(const void* source, uint32_t byteOffset, uint32_t length, uint32_t flags) override;
    IVertexBuffer* GetBuffer() override { return mBuffer; }

private:
    IVertexBuffer* mBuffer;
    uint32_t mVertexSize;
};

// Render states the library sets: (kBlendState, 0) normal, (kBlendState, 1) additive,
// (kAlphaState, 1) added without alpha.
constexpr int kAlphaState = 1;
constexpr int kBlendState = 4;

// The program's drawing device. Vertices are kVertexSize bytes: x (float, byte 0),
// y (byte 4), z and rhw (bytes 8 and 12, unused), colour 0xAARRGGBB (byte 16), u (byte 20),
// v (byte 24); a quad is four vertices: top-left, top-right, bottom-right, bottom-left.
class IDevice {
public:
    static constexpr uint32_t kVertexSize = 32;

    virtual ~IDevice() = default;
    virtual int SetOption(int option, int value) = 0;
    virtual int SetRenderState(int state, int value) = 0;
    virtual int CreateVertexBuffer(IVertexBuffer** out, uint32_t vertexCount, uint32_t vertexSize, uint32_t flags,
                                   uint32_t pool) = 0;
    virtual int CreateVertexBuffer2(IVertexBuffer2** out, uint32_t vertexCount, uint32_t vertexSize, uint32_t flags,
                                    uint32_t pool);
    virtual int CreateIndexBuffer(void** out, uint32_t count, uint32_t flags, uint32_t pool) = 0;
    virtual int CreateTexture(ITexture** out, const CBitmap* bitmap, uint32_t flags) = 0;
    virtual int CreateBitmap(CBitmap** out, const uint8_t* pixels, int width, int height, int flags) = 0;
    virtual ITexture* GetTexture(int stage) = 0;
    virtual int SetTexture(int stage, ITexture* texture) = 0;
    virtual int DrawQuads(IVertexBuffer* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t flags) = 0;
    virtual int DrawQuads2(IVertexBuffer2* buffer, uint32_t firstQuad, uint32_t quadCount, uint32_t flags);
    virtual int Flush() = 0;
};

} // namespace PyroGraphics

// A running emitter; made by its file, gone after Release.
class IPyroEmitter {
public:
    // Called before Move with the same time and step.
    virtual void Prepare(float time, float dt) = 0;
    // Advances by dt seconds with the emitter moved to (x, y); new particles are spread
    // along the segment from the last position. Emits only while emitting is true; a
    // finite emitter stops by itself.
    virtual void Move(float time, float dt, float x, float y, float z, bool emitting) = 0;
    virtual int HasParticles() const = 0;
    virtual void KillParticles() = 0;
    // Draws the live particles through the device, if the file still has its textures.
    virtual void Render() = 0;
    virtual void Release(int flags) = 0;
    // For tests and statistics.
    virtual int GetParticleCount() const = 0;

protected:
    virtual ~IPyroEmitter() = default;
};

class IPyroEmitterDesc {
public:
    virtual int GetIndex() const = 0;
    virtual const char* GetName() const = 0;

protected:
    virtual ~IPyroEmitterDesc() = default;
};

// A loaded ".pyro" file.
class IPyroFile {
public:
    virtual ~IPyroFile() = default;
    // Makes the file's textures through the device (after loading).
    virtual void CreateTextures() = 0;
    // Drops the textures; emitters still alive draw nothing afterwards.
    virtual void DestroyTextures() = 0;
    // Exact, case-sensitive name; null when the file has no such emitter.
    virtual const IPyroEmitterDesc* FindEmitter(const char* name) const = 0;
    // Null for an index out of range.
    virtual IPyroEmitter* CreateEmitter(int index) = 0;
    virtual int GetNumEmitters() const = 0;
};

class IPyroParticleLibrary {
public:
    virtual ~IPyroParticleLibrary() = default;
    // Reads the whole stream; throws CPyroException for a file it cannot use. The caller
    // owns the result.
    virtual IPyroFile* LoadFile(IPyroFileIO* file) = 0;
    // Parses a document held in memory; throws as LoadFile does.
    virtual IPyroFile* LoadFileFromMemory(const void* data, size_t size) = 0;
    virtual void SetDevice(PyroGraphics::IDevice* device) = 0;
};

// Null for a version other than kLibraryVersion.
IPyroParticleLibrary* CreateParticleLibrary(unsigned version);
void DestroyParticleLibrary(IPyroParticleLibrary* library);

} // namespace PyroParticles
