// Action scripts (the how-to-play demonstrations): read, copied for playing, stepped and
// drawn with a small picture for every texture.

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "fuzz/FuzzSupport.h"
#include "game/effects/ActionScript.h"
#include "game/effects/EffectImages.h"

#include <memory>
#include <vector>

namespace {

Zorva::MemoryImage* MakeFuzzImage(int width, int height, uint32_t color)
{
    auto* image = new Zorva::MemoryImage();
    // The pixel count is worked out in size_t, so the product doesn't overflow int.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), color);
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

Zorva::Image* FuzzTextureLookup(const std::string&)
{
    // Every texture name gets the same 16x12 image, made on the first call and kept for the
    // process.
    static Zorva::MemoryImage* texture = MakeFuzzImage(16, 12, 0xC0FF8040);
    return texture;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The draw target is made once per process and shared by every input.
    static Zorva::MemoryImage* target = MakeFuzzImage(160, 120, 0xFF000000);
    SetEffectImageLookup(&FuzzTextureLookup);
    const std::string path = FuzzSupport::WriteScratchFile("script.xml", data, size);
    FuzzSupport::ScopedFileLayer files;
    ActionScript script(path);
    // The clone is what gets stepped and drawn, so copying is exercised along with reading.
    std::unique_ptr<ActionScript> playing(script.Clone());
    Zorva::Graphics g(target);
    for (int step = 0; step < 300; ++step) {
        playing->Update(1);
        // Steps 0, 30, up to 270 draw, ten draws over the 300 one-unit updates.
        if (step % 30 == 0)
            playing->Draw(&g, 10, 10, 0.5f);
    }
    return 0;
}
