#include "platform/display/Device3D.h"

namespace Platform {

namespace {

// No 3D device: nothing opens, nothing is made, nothing is drawn.
class NoDevice3D final : public Device3D {
public:
    Device3DBackEnd BackEnd() const override { return Device3DBackEnd::None; }
    bool Open(Window*, int, int, std::string& error) override
    {
        error = "no 3D device";
        return false;
    }
    void Close() override {}
    Device3DCaps Caps() const override { return {}; }
    Texture3DId CreateTexture(int, int, Texture3DFormat) override { return 0; }
    void DestroyTexture(Texture3DId) override {}
    bool LockTexture(Texture3DId, void*& pixels, int& pitch) override
    {
        pixels = nullptr;
        pitch = 0;
        return false;
    }
    void UnlockTexture(Texture3DId) override {}
    bool BeginScene() override { return false; }
    void EndScene() override {}
    void Clear(uint32_t) override {}
    void SetBlend(Blend3D, Blend3D) override {}
    void SetLinearFilter(bool) override {}
    bool DrawPrimitive(Primitive3D, const Vertex3D*, int, Texture3DId) override { return false; }
    bool ReadPixels(uint32_t*, int, int) override { return false; }
};

} // namespace

Device3D::~Device3D() = default;

std::unique_ptr<Device3D> Device3D::Create(Device3DBackEnd backEnd)
{
    switch (backEnd) {
    case Device3DBackEnd::None: break;
    }
    return std::make_unique<NoDevice3D>();
}

} // namespace Platform
