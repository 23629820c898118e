// Glyph-strip fonts: a metrics file (space width, ascent, then characters and their widths)
// over a small strip picture, then measured and drawn.

#include "framework/graphics/FontData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "fuzz/FuzzSupport.h"

#include <vector>

namespace {

// Builds a picture of the given size with every pixel set to 0xFFFFFFFF, counting pixels in
// size_t.
Zorva::MemoryImage* MakeFuzzStripImage(int width, int height)
{
    auto* image = new Zorva::MemoryImage();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFF);
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The 96 x 14 strip and the target are shared by every input; only the metrics file changes.
    static Zorva::MemoryImage* strip = MakeFuzzStripImage(96, 14);
    static Zorva::MemoryImage* target = MakeFuzzStripImage(160, 40);
    const std::string path = FuzzSupport::WriteScratchFile("metrics.txt", data, size);
    // No ScopedFileLayer is installed here, so the metrics file is read through whichever file
    // layer is current.
    Zorva::ImageFont font(strip, path);
    if (!font.mFontData->mInitialized)
        return 0;
    const std::string text = "AbC xyz 019 !?";
    font.StringWidth(text);
    Zorva::Graphics g(target);
    font.DrawString(&g, 2, 20, text, Zorva::Color(255, 255, 255), Zorva::Rect(0, 0, 160, 40));
    font.SetScale(2.5);
    // At 2.5 scale and starting at x = -5, glyphs begin left of the clip rectangle's edge.
    font.DrawString(&g, -5, 30, text, Zorva::Color(0, 255, 0), Zorva::Rect(0, 0, 160, 40));
    return 0;
}
