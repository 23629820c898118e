/*
 * Creates the 3D device for a chosen back end, with an empty device for None that refuses
 * everything. NoDevice3D fails Open and Identify with a reason and reports empty capabilities and
 * adapter info. It answers every texture and drawing call with Unsupported and resets its output
 * arguments, so callers never read values left from before.
 */
#include "platform/display/Device3D.h"

#include "platform/display/FakeDevice3D.h"
#include "platform/display/SdlDevice3D.h"

namespace Platform {

namespace {

// No 3D device: nothing opens, nothing is made, nothing is drawn.
class NoDevice3D final : public Device3D {
public:
    // SetVSync is not overridden, so it keeps the base class's false.
    Device3DBackEnd BackEnd() const override { return Device3DBackEnd::None; }
    bool Open(Window*, int, int, std::string& error) override
    {
        // Filled so the caller has a reason to report.
        error = "no 3D device";
        return false;
    }
    void Close() override {}
    Device3DCaps Caps() const override { return {}; }
    Adapter3DInfo Adapter() const override { return {}; }
    bool Identify(Window*, Adapter3DInfo& adapter, std::string& error) override
    {
        // Reset to defaults, so no earlier adapter data survives the failure.
        adapter = Adapter3DInfo();
        error = "no 3D device";
        return false;
    }
    Result3D CreateTexture(int, int, Texture3DFormat, Texture3DId& texture) override
    {
        // 0 means no texture, so the caller holds no id to destroy later.
        texture = 0;
        return Result3D::Unsupported;
    }
    void DestroyTexture(Texture3DId) override {}
    Result3D LockTexture(Texture3DId, void*& pixels, int& pitch) override
    {
        pixels = nullptr;
        pitch = 0;
        return Result3D::Unsupported;
    }
    // Nothing can ever be locked, so unlocking reports NotLocked rather than Unsupported.
    Result3D UnlockTexture(Texture3DId) override { return Result3D::NotLocked; }
    Result3D SetRenderTarget() override { return Result3D::Unsupported; }
    Result3D BeginScene() override { return Result3D::Unsupported; }
    Result3D EndScene() override { return Result3D::Unsupported; }
    Result3D Clear(uint32_t) override { return Result3D::Unsupported; }
    Result3D SetBlend(Blend3D, Blend3D) override { return Result3D::Unsupported; }
    Result3D SetLinearFilter(bool) override { return Result3D::Unsupported; }
    Result3D SetTexture(Texture3DId) override { return Result3D::Unsupported; }
    Result3D DrawPrimitive(Primitive3D, const Vertex3D*, int) override { return Result3D::Unsupported; }
    Result3D ReadTarget(TargetPixels& out) override
    {
        // Reset, so out holds no pixels from an earlier read.
        out = TargetPixels();
        return Result3D::Unsupported;
    }
    Result3D WriteTarget(const TargetPixels&) override { return Result3D::Unsupported; }
};

} // namespace

Device3D::~Device3D() = default;

std::unique_ptr<Device3D> Device3D::Create(Device3DBackEnd backEnd)
{
    // Recording and Sdl return their own devices; None breaks out to the empty device below.
    switch (backEnd) {
    case Device3DBackEnd::None: break;
    case Device3DBackEnd::Recording: return std::make_unique<FakeDevice3D>();
    case Device3DBackEnd::Sdl: return std::make_unique<SdlDevice3D>();
    }
    // Reached for None and for any value outside the enum, so Create never returns null.
    return std::make_unique<NoDevice3D>();
}

} // namespace Platform
