/*
 * Judges whether this machine's 3D device can carry the display's drawing, and keeps the verdict
 * in the host's stored "Test3D" values. TestD3D drives the whole run. RunMainTest identifies the
 * adapter, turns away software renderers and short video memory, and reuses a stored success for
 * the same adapter and thresholds; otherwise it opens a 100-pixel target and two textures.
 * RunBlendTests then draws textures under four blend setups and one clipped quad, and reads the
 * target back through CopyPrimaryToTestImage to compare pixels. Hard failures travel as
 * TestException into mFailureReason and softer findings go to mWarning; mStoreResult decides
 * whether WriteStoredResult records the outcome before Cleanup releases the device.
 */
#include "framework/graphics/D3DTester.h"

#include "framework/files/RegistryTypes.h"
#include "framework/graphics/DirectXResultNames.h"
#include "framework/graphics/DisplayHost.h"
#include "framework/graphics/TextureData.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <fstream>

namespace Zorva {

namespace {

using Platform::Blend3D;
using Platform::Result3D;
using Platform::Vertex3D;

// Stored with each result. A stored result of any other version is never reused, so the device is
// tested again.
constexpr uint32_t kResultVersion = 2;
// Width and height of both the device's draw target and mTestImage.
constexpr int kTargetSize = 100;
constexpr int kTextureSize = 64;
// Card-list lines longer than this are cut before they are trimmed and matched.
constexpr size_t kMaxCardLine = 4000;
constexpr uint32_t kMaxStoredText = 4096;

std::string Lower(std::string text)
{
    // std::tolower needs a value representable as unsigned char, hence the cast on each character.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    // A string of only whitespace gives an empty result.
    return text.substr(begin, end - begin);
}

// 0: the list cannot be read; 1: a line matches; -1: none does.
int MatchCardList(const std::string& path, const std::string& description)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return 0;
    const std::string lower = Lower(description);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() > kMaxCardLine)
            line.resize(kMaxCardLine);
        const std::string name = Lower(Trim(line));
        // Substring match on lowered text: a line " ABC " matches the description "Card abc 200".
        // Blank lines never match.
        if (!name.empty() && lower.find(name) != std::string::npos)
            return 1;
    }
    return -1;
}

// Moves a channel so that the top bit of its mask lands on topBit; lower bits stay zero.
uint32_t PlaceChannel(uint32_t value, uint32_t mask, int topBit)
{
    if (mask == 0)
        return 0;
    // high is the index of the mask's top bit. For a 16-bit red mask 0xF800, high is 15; with
    // topBit 23 the bits shift left by 8, so 0xF800 becomes 0xF80000. A channel wider than 8 bits
    // loses its low bits to the final mask.
    const int high = 31 - std::countl_zero(mask);
    const uint32_t bits = value & mask;
    const uint32_t moved = high > topBit ? bits >> (high - topBit) : bits << (topBit - high);
    return moved & (0xFFu << (topBit - 7));
}

// There is no device to test on this machine.
std::string NoDeviceReason()
{
    return "DXError - CreateDevice: " + GetDirectXErrorString(DDERR_NO3D);
}

} // namespace

void D3DTestImage::Create(int width, int height)
{
    // Cleared first, so a non-positive size leaves an empty image with zero dimensions.
    mPixels.reset();
    mWidth = mHeight = 0;
    if (width <= 0 || height <= 0)
        return;
    mPixels = std::make_unique<uint32_t[]>(size_t(width) * size_t(height));
    mWidth = width;
    mHeight = height;
}

D3DTester::D3DTester(DisplayHost* host, D3DInterface::DeviceFactory factory)
    : mHost(host), mFactory(std::move(factory))
{
}

D3DTester::~D3DTester()
{
    // Releases any textures and device a test left open.
    Cleanup();
}

void D3DTester::Check(Result3D result, const char* step)
{
    // The message reads "DXError - step: name". RunMainTest, BlendTest and ClipTest catch it and
    // store the text as the failure reason.
    if (result != Result3D::Ok)
        throw TestException("DXError - " + std::string(step) + ": " + GetDirectXErrorString(ToDirectXResult(result)));
}

bool D3DTester::PixelDiffers(uint32_t pixel, uint32_t expected)
{
    // Only the three low bytes (blue, green, red) are compared, so alpha is ignored. Every channel
    // off by 16 gives exactly 768 and still matches; a single channel off by 28 gives 784 and
    // differs.
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = int(pixel >> shift & 0xFF) - int(expected >> shift & 0xFF);
        sum += d * d;
    }
    return sum > 768;
}

void D3DTester::TestD3D(Platform::Window* window)
{
    // A replayed demo takes the outcome of its recording, whatever this machine would
    // answer, and its stream stays in step whatever way the test would take here.
    if (mHost == nullptr || !mHost->IsReplayingDemo()) {
        // Stays false until RunMainTest gets past the stored-result check; after that, every
        // outcome is written.
        mStoreResult = false;
        const bool renderTests = RunMainTest(window);
        // The result of RunBlendTests is not used directly: a failing test leaves its reason in
        // mFailureReason, which is then written.
        if (renderTests)
            RunBlendTests();
        else if (!mStoreResult) {
            mFreshResult = !HasStoredValue("FailureReason");
            mStoreResult = true;
        }
        if (mStoreResult)
            WriteStoredResult();
        Cleanup();
    }
    if (mHost != nullptr)
        mHost->SyncTestOutcome(mFailureReason, mWarning, mFreshResult);
}

bool D3DTester::HasStoredValue(const std::string& name)
{
    if (mHost == nullptr)
        return false;
    // Only whether the read succeeds matters; the contents are discarded.
    uint8_t buffer[kMaxStoredText];
    uint32_t type = 0, size = sizeof(buffer);
    return mHost->StoredTestRead("Test3D\\" + name, type, buffer, size);
}

bool D3DTester::RunMainTest(Platform::Window* window)
{
    try {
        Cleanup();
        mDriverYear = 0;
        // An installed factory takes precedence; otherwise the SDL back end is used.
        mDevice = mFactory ? mFactory() : Platform::Device3D::Create(Platform::Device3DBackEnd::Sdl);
        std::string reason;
        // Who the device is, asked without opening it: a stored success is used as it
        // stands, with no device made.
        Platform::Adapter3DInfo adapter;
        // A null device or a failed Identify returns with mStoreResult still false, so TestD3D
        // stores the no-device reason.
        if (mDevice == nullptr || !mDevice->Identify(window, adapter, reason)) {
            mDevice.reset();
            mFailureReason = NoDeviceReason();
            return false;
        }
        // The adapter's 16-byte identifier ties a stored result to this adapter.
        std::memcpy(mDisplayGuid, adapter.identifier, sizeof(mDisplayGuid));
        mDriverName = adapter.driverName;
        mDescription = adapter.description;
        // A renderer drawn by the processor is no 3D card, whatever was stored before.
        if (adapter.softwareRendering) {
            mFailureReason = "No 3D acceleration: the renderer \"" + mDescription + "\" draws on the processor.";
            return false;
        }

        // Memory, in 64-bit: a large card plus the desktop must not wrap below the minimum.
        // A device that cannot tell its memory is not judged by it.
        std::string memoryWarning;
        if (adapter.videoMemoryKnown) {
            // Negative fields count as zero. For 32 bpp at 1920×1080 the desktop takes 8,294,400
            // bytes; with 256 MiB of video memory, (268,435,456 + 8,294,400) >> 20 gives 263.
            const uint64_t desktopBytes = uint64_t(std::max(adapter.desktopBitsPerPixel, 0) / 8)
                                        * uint64_t(std::max(adapter.desktopWidth, 0))
                                        * uint64_t(std::max(adapter.desktopHeight, 0));
            const uint64_t megabytes = (adapter.videoMemoryBytes + desktopBytes) >> 20;
            if (megabytes < mMinVidMemory) {
                mFailureReason = "Not enough video memory.";
                return false;
            }
            if (megabytes < mRecVidMemory)
                memoryWarning = "Low video memory.";
        }
        // ReadStoredResult may replace this value, and mFailureReason, with the stored texts.
        mWarning = memoryWarning;

        // A stored success ends the test and keeps its stored warning. A stored failure or a
        // mismatch falls through, and the device is tested again.
        if (ReadStoredResult())
            return false;
        mStoreResult = true;
        mFailureReason.clear();
        // Drops any stored texts read above, so the new test starts from the memory warning alone.
        mWarning = memoryWarning;

        mDriverYear = adapter.driverYear;
        if (!IsCardSupported(mDescription))
            mWarning = "Unsupported video card: " + mDescription;

        // The device of the window's renderer, drawing into a small target of its own.
        if (!mDevice->Open(window, kTargetSize, kTargetSize, reason)) {
            mFailureReason = NoDeviceReason();
            return false;
        }

        mTestImage.Create(kTargetSize, kTargetSize);
        const uint32_t formats = mDevice->Caps().textureFormats;
        // A8R8G8B8 is preferred; A4R4G4B4 is the fallback and carries a warning. A device with
        // neither fails.
        if (!(formats & Platform::kTextureA8R8G8B8)) {
            mWarning = "A8R8G8B8 texture format not supported.";
            if (!(formats & Platform::kTextureA4R4G4B4)) {
                mFailureReason = "A4R4G4B4 and A8R8G8B8 texture formats not supported.";
                return false;
            }
            mTextureFormat = Platform::kTextureA4R4G4B4;
        } else {
            mTextureFormat = Platform::kTextureA8R8G8B8;
        }
        const auto format = Platform::Texture3DFormat(mTextureFormat);
        Check(mDevice->CreateTexture(kTextureSize, kTextureSize, format, mTexture1), "CreateSurface (TextureSurface1)");
        Check(mDevice->CreateTexture(kTextureSize, kTextureSize, format, mTexture2), "CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& e) {
        mFailureReason = e.what();
        return false;
    }
}

bool D3DTester::ReadStoredResult()
{
    // Stays true unless a complete stored result is read whose version, thresholds and adapter all
    // match the current ones.
    mFreshResult = true;
    if (mHost == nullptr)
        return false;
    auto readDword = [this](const char* name, uint32_t& value) {
        uint8_t data[4];
        uint32_t type = 0, size = sizeof(data);
        // A value of any size other than 4 bytes counts as absent.
        if (!mHost->StoredTestRead(std::string("Test3D\\") + name, type, data, size) || size != 4)
            return false;
        std::memcpy(&value, data, 4);
        return true;
    };
    auto readText = [this](const char* name, std::string& text) {
        std::string buffer(kMaxStoredText, '\0');
        uint32_t type = 0, size = kMaxStoredText;
        if (!mHost->StoredTestRead(std::string("Test3D\\") + name, type, reinterpret_cast<uint8_t*>(buffer.data()),
                                   size))
            return false;
        // The size is clamped to the buffer, and the text ends at the first NUL, which drops the
        // terminator WriteStoredResult stores.
        buffer.resize(std::min<size_t>(size, kMaxStoredText));
        text = buffer.substr(0, buffer.find('\0'));
        return true;
    };
    uint32_t version = 0, minMemory = 0, recMemory = 0;
    // Changing either memory threshold invalidates the stored result.
    if (!readDword("Version", version) || version != kResultVersion || !readDword("MinVidMemory", minMemory)
        || minMemory != mMinVidMemory || !readDword("RecVidMemory", recMemory) || recMemory != mRecVidMemory)
        return false;
    uint8_t guid[16];
    uint32_t type = 0, size = sizeof(guid);
    if (!mHost->StoredTestRead("Test3D\\DisplayGUID", type, guid, size) || size != 16
        || std::memcmp(guid, mDisplayGuid, 16) != 0)
        return false;
    if (!readText("FailureReason", mFailureReason) || !readText("Warning", mWarning))
        return false;
    mFreshResult = false;
    // True only for a stored success. A stored failure returns false with mFreshResult false, and
    // RunMainTest tests again.
    return mFailureReason.empty();
}

void D3DTester::WriteStoredResult()
{
    if (mHost == nullptr)
        return;
    auto writeDword = [this](const char* name, uint32_t value) {
        mHost->StoredTestWrite(std::string("Test3D\\") + name, REG_DWORD, reinterpret_cast<const uint8_t*>(&value), 4);
    };
    auto writeText = [this](const char* name, const std::string& text) {
        // The size includes the terminating NUL.
        mHost->StoredTestWrite(std::string("Test3D\\") + name, REG_SZ, reinterpret_cast<const uint8_t*>(text.c_str()),
                               uint32_t(text.size() + 1));
    };
    writeDword("Version", kResultVersion);
    writeDword("MinVidMemory", mMinVidMemory);
    writeDword("RecVidMemory", mRecVidMemory);
    mHost->StoredTestWrite("Test3D\\DisplayGUID", REG_BINARY, mDisplayGuid, 16);
    writeText("FailureReason", mFailureReason);
    writeText("Warning", mWarning);
}

bool D3DTester::IsCardSupported(const std::string& description)
{
    // With no folder set, the lists are opened by bare file name.
    const std::string folder = mCardListFolder.empty() ? std::string() : mCardListFolder + "/";
    // A match in vhwb.dat marks the card unsupported. If vhw.dat can be read, it alone decides;
    // only when it cannot be read does the fallback below apply.
    if (MatchCardList(folder + "vhwb.dat", description) == 1)
        return false;
    if (const int allowed = MatchCardList(folder + "vhw.dat", description); allowed != 0)
        return allowed == 1;
    const std::string lower = Lower(description);
    // Fallback: a driver year of 2002 or later, or one of the names. The trailing space in "ati "
    // keeps words like "Corporation" from matching.
    return mDriverYear >= 2002 || lower.find("nvidia") != std::string::npos
        || lower.find("radeon") != std::string::npos || lower.find("ati ") != std::string::npos;
}

void D3DTester::CopyPrimaryToTestImage()
{
    Platform::TargetPixels target;
    Check(mDevice->ReadTarget(target), "CopyPrimary Lock");
    // 24-bit targets get their own message; any depth other than 16 or 32 is rejected.
    if (target.bitsPerPixel == 24)
        throw TestException("Can't test 24-bit mode.");
    if (target.bitsPerPixel != 32 && target.bitsPerPixel != 16)
        throw TestException("Invalid Color Depth");
    const int bytes = target.bitsPerPixel / 8;
    // Only the overlap of the target and the test image is copied; pixels outside it keep their
    // earlier values.
    const int w = std::min(target.width, mTestImage.mWidth), h = std::min(target.height, mTestImage.mHeight);
    // Before any read, rejects a buffer shorter than pitch × h, or a pitch narrower than one row
    // of pixels.
    if (int64_t(target.pitch) * h > int64_t(target.bytes.size()) || target.pitch < w * bytes)
        throw TestException("Invalid Color Depth");
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Starts at zero, so for 16-bit pixels the upper two bytes stay zero.
            uint32_t raw = 0;
            std::memcpy(&raw, &target.bytes[size_t(y) * size_t(target.pitch) + size_t(x) * size_t(bytes)],
                        size_t(bytes));
            // Each channel is moved to its ARGB place and alpha is forced opaque. A 16-bit 565
            // white, 0xFFFF, becomes 0xFFF8FCF8.
            mTestImage.mPixels[size_t(y) * size_t(mTestImage.mWidth) + size_t(x)] =
                0xFF000000u | PlaceChannel(raw, target.redMask, 23) | PlaceChannel(raw, target.greenMask, 15)
                | PlaceChannel(raw, target.blueMask, 7);
        }
    }
}

void D3DTester::BeginTestScene(Blend3D source, Blend3D dest)
{
    Check(mDevice->SetRenderTarget(), "");
    Check(mDevice->BeginScene(), "");
    // Each scene starts from opaque black, so every blend works on a known destination.
    Check(mDevice->Clear(0xFF000000), "Clear");
    // The step text names the blend pair in failure messages.
    Check(mDevice->SetBlend(source, dest), source == Blend3D::One ? "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE"
                                           : dest == Blend3D::One ? "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE"
                                                                  : "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA");
    // Point filtering keeps each texel to its own pixel colour, with no mixing of neighbours.
    Check(mDevice->SetLinearFilter(false), "SetTextureStageState Point");
}

void D3DTester::DrawTestImage(const uint32_t* pixels, float x, float y, uint32_t vertexColor)
{
    void* locked = nullptr;
    int pitch = 0;
    Check(mDevice->LockTexture(mTexture1, locked, pitch), "Lock Texture");
    const bool wide = mTextureFormat == Platform::kTextureA8R8G8B8;
    // pixels must hold 64×64 values in row-major order. A8R8G8B8 texels take 4 bytes; A4R4G4B4
    // texels take the low 16 bits of the converted value.
    for (int row = 0; row < kTextureSize; ++row) {
        auto* out = static_cast<uint8_t*>(locked) + size_t(row) * size_t(pitch);
        for (int col = 0; col < kTextureSize; ++col) {
            const uint32_t texel = TextureData::ToTexel(pixels[row * kTextureSize + col], mTextureFormat);
            if (wide) {
                std::memcpy(out + size_t(col) * 4, &texel, 4);
            } else {
                const uint16_t t = uint16_t(texel);
                std::memcpy(out + size_t(col) * 2, &t, 2);
            }
        }
    }
    Check(mDevice->UnlockTexture(mTexture1), "Texture Unlock");
    auto vertex = [&](float vx, float vy, float u, float v) {
        Vertex3D r;
        r.x = vx;
        r.y = vy;
        r.u = u;
        r.v = v;
        r.diffuse = vertexColor;
        return r;
    };
    const float s = float(kTextureSize);
    // Strip order is top-left, bottom-left, top-right, bottom-right, so two triangles cover the
    // 64-pixel square. Each corner is shifted half a pixel up and left.
    const Vertex3D quad[4] = {vertex(x - 0.5f, y - 0.5f, 0, 0), vertex(x - 0.5f, y + s - 0.5f, 0, 1),
                              vertex(x + s - 0.5f, y - 0.5f, 1, 0), vertex(x + s - 0.5f, y + s - 0.5f, 1, 1)};
    Check(mDevice->SetTexture(mTexture1), "SetTexture theTexture");
    Check(mDevice->DrawPrimitive(Platform::Primitive3D::TriangleStrip, quad, 4), "DrawPrimitive");
    // Unbinds the texture after the draw.
    Check(mDevice->SetTexture(0), "SetTexture NULL");
}

bool D3DTester::BlendTest(Blend3D source, Blend3D dest, uint32_t first, uint32_t firstVertex, uint32_t second,
                          uint32_t secondVertex, uint32_t expected, const char* failure, const char* notUniform)
{
    try {
        BeginTestScene(source, dest);
        // Each draw fills the whole texture with one colour, so the first draw sets the
        // destination and the second blends onto it.
        std::vector<uint32_t> image(size_t(kTextureSize * kTextureSize), first);
        DrawTestImage(image.data(), 0, 0, firstVertex);
        std::fill(image.begin(), image.end(), second);
        DrawTestImage(image.data(), 0, 0, secondVertex);
        // The scene is ended before read-back, and also in the catch, so a thrown step does not
        // leave it open.
        mDevice->EndScene();
        CopyPrimaryToTestImage();
    } catch (const TestException& e) {
        mDevice->EndScene();
        mFailureReason = e.what();
        return false;
    }
    // Only the top-left 10×10 pixels are judged. Missing the expected colour by more than the
    // tolerance fails the test; differing at all from the corner only warns.
    const uint32_t corner = mTestImage.mPixels[0];
    bool uniform = true;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = mTestImage.mPixels[size_t(y * mTestImage.mWidth + x)];
            if (PixelDiffers(p, expected)) {
                mFailureReason = failure;
                return false;
            }
            uniform &= p == corner;
        }
    }
    if (!uniform)
        mWarning = notUniform;
    return true;
}

bool D3DTester::ClipTest()
{
    try {
        BeginTestScene(Blend3D::SourceAlpha, Blend3D::InverseSourceAlpha);
        std::vector<uint32_t> stripes(size_t(kTextureSize * kTextureSize));
        for (int i = 0; i < kTextureSize * kTextureSize; ++i)
            stripes[size_t(i)] = (i % kTextureSize) % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu;
        // Drawn at (-2,-2), so the quad runs past the target's top and left edges. Screen column x
        // shows texture column x+2, which has the same parity, so odd x should be white.
        DrawTestImage(stripes.data(), -2, -2, 0xFFFFFFFF);
        mDevice->EndScene();
        CopyPrimaryToTestImage();
    } catch (const TestException& e) {
        mDevice->EndScene();
        mFailureReason = e.what();
        return false;
    }
    // Covers the 62×62 pixels the quad reaches on screen.
    for (int y = 0; y < kTextureSize - 2; ++y) {
        for (int x = 0; x < kTextureSize - 2; ++x) {
            const uint32_t expected = x % 2 == 1 ? 0xFFFFFFFFu : 0xFF000000u;
            if (PixelDiffers(mTestImage.mPixels[size_t(y * mTestImage.mWidth + x)], expected)) {
                // A clipping mismatch is only a warning; the test still passes.
                mWarning = "Clip problem detected.";
                return true;
            }
        }
    }
    return true;
}

bool D3DTester::RunBlendTests()
{
    // Tests run in order and stop at the first failure. The alpha case gives about 0x80 red over
    // 0x7F blue, within tolerance of 0x7F007F. Additive gives 0x40 + 0x40 = 0x80 per channel.
    // AlphaAdd adds 0x80 × 128/255 ≈ 0x40 to 0x40. In the last case the half alpha comes from the
    // vertex colour, not the texel.
    return BlendTest(Blend3D::SourceAlpha, Blend3D::InverseSourceAlpha, 0xFF0000FF, 0xFFFFFFFF, 0x80FF0000,
                     0xFFFFFFFF, 0x7F007F, "Alpha blend Not Supported", "Alpha blend test not uniform.")
        && BlendTest(Blend3D::One, Blend3D::One, 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF, 0x808080,
                     "Additive blend not supported.", "Additive blend test not uniform.")
        && BlendTest(Blend3D::SourceAlpha, Blend3D::One, 0xFF404040, 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF, 0x808080,
                     "AlphaAdd blend not supported.", "AlphaAdd blend test not uniform.")
        && BlendTest(Blend3D::SourceAlpha, Blend3D::InverseSourceAlpha, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000,
                     0x80FFFFFF, 0x7F007F, "AlphaModulated blend not supported.",
                     "AlphaModulated blend test not uniform.")
        && ClipTest();
}

void D3DTester::Cleanup()
{
    // Textures are destroyed before the device is closed. Handles are zeroed and the device
    // released, so a second call does nothing.
    if (mDevice != nullptr) {
        if (mTexture1 != 0)
            mDevice->DestroyTexture(mTexture1);
        if (mTexture2 != 0)
            mDevice->DestroyTexture(mTexture2);
        mDevice->Close();
    }
    mTexture1 = mTexture2 = 0;
    mDevice.reset();
}

} // namespace Zorva
