// Font descriptors: an image font read from a descriptor (each glyph sheet it names is a
// small picture), then measured, rescaled, tagged and drawn.

#include "framework/graphics/FontData.h"
#include "framework/graphics/FontHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "fuzz/FuzzSupport.h"

#include <vector>

namespace {

// Builds a picture of the given size with every pixel set to 0xFFFFFFFF; the pixel count is
// computed in size_t so width times height cannot overflow int.
Zorva::MemoryImage* MakeFuzzFontImage(int width, int height)
{
    auto* image = new Zorva::MemoryImage();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFFFFFF);
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

// Serves one 64 x 48 glyph sheet for every file name.
class FuzzFontHost : public Zorva::FontHost {
public:
    // Both names are ignored, so every glyph sheet a descriptor names gets the same 64 x 48
    // picture. It is built on the first request, and the entry is always reported as not new;
    // isNew may be null.
    Zorva::SharedImageRef GetSharedImage(const std::string&, const std::string&, bool* isNew) override
    {
        if (mSheet.mImage == nullptr)
            mSheet.mImage = MakeFuzzFontImage(64, 48);
        if (isNew != nullptr)
            *isNew = false;
        return Zorva::SharedImageRef(&mSheet);
    }
    void ShowFatalError(const std::string&) override {}

private:
    // The one sheet behind every reference this host hands out; it lives as long as the host does.
    Zorva::SharedImage mSheet;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Static, so the host and its sheet persist across inputs and the sheet is built once per run.
    static FuzzFontHost host;
    static Zorva::MemoryImage* target = MakeFuzzFontImage(160, 60);
    const std::string path = FuzzSupport::WriteScratchFile("font.txt", data, size);
    FuzzSupport::ScopedFileLayer files;
    Zorva::ImageFont font(&host, path);
    // A descriptor that fails to load leaves the font data uninitialized, and no measuring or
    // drawing is tried on it.
    if (!font.mFontData->mInitialized)
        return 0;
    const std::string text = "Quenmoor \xE9t\xE9 0123 {}";
    font.StringWidth(text);
    Zorva::Graphics g(target);
    font.DrawString(&g, 4, 30, text, Zorva::Color(255, 255, 255), Zorva::Rect(0, 0, 160, 60));
    font.AddTag("BOLD");
    font.SetPointSize(font.GetDefaultPointSize() + 3);
    // The copy is made after the tag and point size change and is measured on its own; unique_ptr
    // deletes it at return.
    std::unique_ptr<Zorva::Font> copy(font.Duplicate());
    copy->StringWidth(text);
    // Half scale, then drawn again lower down inside the same clip rectangle.
    font.SetScale(0.5);
    font.DrawString(&g, 4, 50, text, Zorva::Color(200, 100, 50), Zorva::Rect(0, 0, 160, 60));
    return 0;
}
