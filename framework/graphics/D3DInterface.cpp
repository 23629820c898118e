#include "framework/graphics/D3DInterface.h"

#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DirectXResultNames.h"

namespace Zorva {

D3DInterface::D3DInterface() = default;

D3DInterface::~D3DInterface()
{
    Cleanup();
}

std::string& D3DInterface::ErrorText()
{
    static std::string text;
    return text;
}

bool D3DInterface::InitFromDisplay(DDInterface* display)
{
    ErrorText().clear();
    mHwnd = display->mHwnd;
    mWidth = display->mWidth;
    mHeight = display->mHeight;
    // The platform's 3D back ends; "none" is the only one so far.
    mDevice = Platform::Device3D::Create(Platform::Device3DBackEnd::None);
    std::string reason;
    if (!mDevice->Open(mHwnd, mWidth, mHeight, reason)) {
        mDevice.reset();
        ErrorText() = "CreateDevice IID_IDirect3DHALDevice: " + GetDirectXErrorString(DDERR_NO3D);
        return false;
    }
    return true;
}

void D3DInterface::Cleanup()
{
    Flush();
    mTexturedImages.clear();
    if (mDevice != nullptr)
        mDevice->Close();
    mDevice.reset();
}

bool D3DInterface::PreDraw()
{
    if (mDevice == nullptr)
        return false;
    if (!mSceneOpen)
        mSceneOpen = mDevice->BeginScene();
    return mSceneOpen;
}

void D3DInterface::Flush()
{
    if (mSceneOpen && mDevice != nullptr)
        mDevice->EndScene();
    mSceneOpen = false;
}

void D3DInterface::RemoveImageTextures(MemoryImage* image)
{
    mTexturedImages.erase(image);
}

bool D3DInterface::ReadBackTexture(MemoryImage* image, uint32_t* pixels)
{
    // Texture data exists only on an open device, which the "none" back end never has.
    (void)image;
    (void)pixels;
    return false;
}

// The drawing operations below reach the device only inside an open scene. The "none"
// back end never opens, so they draw nothing; the 3D back ends add the vertex work.
void D3DInterface::FillRect(const Rect&, const Color&, int)
{
    PreDraw();
}

void D3DInterface::DrawLine(double, double, double, double, const Color&, int)
{
    PreDraw();
}

void D3DInterface::FillPoly(const PolyPoint*, int, const Rect*, const Color&, int, int, int)
{
    PreDraw();
}

void D3DInterface::Blt(Image*, float, float, const Rect&, const Color&, int, bool)
{
    PreDraw();
}

void D3DInterface::BltClipF(Image*, float, float, const Rect&, const Rect*, const Color&, int)
{
    PreDraw();
}

void D3DInterface::BltMirror(Image*, float, float, const Rect&, const Color&, int, bool)
{
    PreDraw();
}

void D3DInterface::StretchBlt(Image*, const Rect&, const Rect&, const Rect*, const Color&, int, bool, bool)
{
    PreDraw();
}

void D3DInterface::BltRotated(Image*, float, float, const Rect&, const Color&, int, double, float, float,
                              const Rect*)
{
    PreDraw();
}

void D3DInterface::BltTransformed(Image*, const Rect&, const Color&, int, const Rect*, const Matrix3x3&, bool, float,
                                  float, bool)
{
    PreDraw();
}

void D3DInterface::DrawTrianglesTex(const TriVertex*, int, const Color&, int, Image*, float, float, bool)
{
    PreDraw();
}

} // namespace Zorva
