#pragma once

#include "framework/graphics/D3DInterface.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace Platform {
class Window;
}

namespace Zorva {

class DisplayHost;

// Pixels read back from the test's draw target.
class D3DTestImage {
public:
    virtual ~D3DTestImage() = default;
    // Frees the old pixels; leaves the image empty when a side is not positive.
    void Create(int width, int height);

    std::unique_ptr<uint32_t[]> mPixels;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// Decides at start-up whether the 3D device can be trusted on this machine: identifies the
// adapter, checks video memory and the card lists beside the program ("vhwb.dat" blocks,
// "vhw.dat" allows), opens a small device, checks its texture formats and renders five
// scenes whose pixels are read back. The outcome (a failure reason, a warning, and whether
// the result is fresh) is stored under "Test3D" in the registry, and a stored success for
// the same adapter and thresholds is used without opening the device. While a demo is
// replayed nothing is tested: the outcome is the recorded one. Never throws.
class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string message) : mMessage(std::move(message)) {}
        const char* what() const noexcept override { return mMessage.c_str(); }

    private:
        std::string mMessage;
    };

    std::unique_ptr<Platform::Device3D> mDevice;
    Platform::Texture3DId mTexture1 = 0;
    Platform::Texture3DId mTexture2 = 0;
    uint8_t mDisplayGuid[16] = {};
    std::string mDriverName;
    std::string mDescription;
    D3DTestImage mTestImage;
    std::string mFailureReason; // empty when 3D may be used
    std::string mWarning;       // empty when 3D is recommended
    uint32_t mMinVidMemory = 6; // MB
    uint32_t mRecVidMemory = 14;
    bool mStoreResult = false;
    bool mFreshResult = false;
    int32_t mDriverYear = 0;
    int32_t mTextureFormat = Platform::kTextureA8R8G8B8; // of the test's textures
    std::string mCardListFolder; // where "vhw.dat" and "vhwb.dat" are looked for; empty: the working folder

    // host may be null (nothing is stored); factory makes the device to test.
    D3DTester(DisplayHost* host, D3DInterface::DeviceFactory factory);
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void TestD3D(Platform::Window* window);
    // True when the render tests are to run.
    bool RunMainTest(Platform::Window* window);
    bool RunBlendTests();
    bool ReadStoredResult();
    void WriteStoredResult();
    bool IsCardSupported(const std::string& description);
    void CopyPrimaryToTestImage();
    void Cleanup();

    // A pixel differs from an expected colour when its squared channel distance exceeds 768.
    static bool PixelDiffers(uint32_t pixel, uint32_t expected);

private:
    // One blend scene: returns false when it failed (mFailureReason set).
    bool BlendTest(Platform::Blend3D source, Platform::Blend3D dest, uint32_t first, uint32_t firstVertex,
                   uint32_t second, uint32_t secondVertex, uint32_t expected, const char* failure,
                   const char* notUniform);
    bool ClipTest();
    void BeginTestScene(Platform::Blend3D source, Platform::Blend3D dest);
    void DrawTestImage(const uint32_t* pixels, float x, float y, uint32_t vertexColor);
    void Check(Platform::Result3D result, const char* step);
    bool HasStoredValue(const std::string& name);

    DisplayHost* mHost;
    D3DInterface::DeviceFactory mFactory;
};

} // namespace Zorva
