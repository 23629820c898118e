// font_demo: makes an image font from DejaVu Sans with fontgen's generator and draws a line
// of text with it and with system fonts into a picture.
//
//   font_demo [picture.png]     (font_demo.png when no name is given)
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "platform/fonts/SystemFont.h"
#include "tools/fontgen/FontGenerator.h"
#include "tools/fontgen/FontSheetHost.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

// The first argument names the output picture, and any further arguments are ignored.
int main(int argc, char** argv)
{
    std::string output = argc > 1 ? argv[1] : "font_demo.png";
    const std::string text = "The quick brown fox jumps over the lazy dog";

    // Only the face's file path is used below. The generated font gets its own pixel size of 28.
    auto face = Platform::SystemFont::Create("DejaVu Sans", 16, false, false, false);
    if (!face) {
        std::fprintf(stderr, "font_demo: no system font can be opened\n");
        return 1;
    }
    FontGen::FontGenOptions options;
    options.mFontFile = face->FilePath();
    options.mPixelSize = 28;
    options.mName = "Title";
    options.mOutlineWidth = 2;
    options.mShadow = true;
    options.mShadowBlur = 1;
    FontGen::GeneratedFont generated;
    std::string error;
    // The random number in the name keeps runs from sharing a folder. Every return from here on
    // removes the folder first.
    fs::path folder = fs::temp_directory_path() / ("font_demo-" + std::to_string(std::random_device()()));
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    // WriteFont runs only if GenerateFont succeeded. A failure from either one leaves its message
    // in error.
    if (!FontGen::GenerateFont(options, generated, error) || !FontGen::WriteFont(generated, folder.string(), error)) {
        std::fprintf(stderr, "font_demo: %s\n", error.c_str());
        fs::remove_all(folder, ignored);
        return 1;
    }

    // The inner block ends the host, the fonts and the picture before the folder they were loaded
    // from is removed at the end of main.
    bool written = false;
    {
        FontGen::FontSheetHost host;
        Zorva::ImageFont title(&host, (folder / generated.mDescriptorFileName).string());
        // mInitialized is false when the descriptor written into the folder could not be read
        // back.
        if (!title.mFontData->mInitialized) {
            std::fprintf(stderr, "font_demo: the generated font does not load\n");
            fs::remove_all(folder, ignored);
            return 1;
        }
        Zorva::MemoryImage picture;
        // Text lines are drawn 16 pixels in, at y 44, 84, 140, 190 and 235.
        picture.Create(720, 260);
        Zorva::Graphics g(&picture);
        g.SetColor(Zorva::Color(236, 228, 210));
        g.FillRect(0, 0, 720, 260);

        g.SetFont(&title);
        g.SetColor(Zorva::Color(250, 200, 60));
        g.DrawString(text, 16, 44);
        // small starts as a copy of title, and only its point size is changed.
        Zorva::ImageFont small(title);
        small.SetPointSize(16); // the 28-pixel sheets rescaled
        g.SetFont(&small);
        g.SetColor(Zorva::Color(120, 200, 255));
        g.DrawString(text, 16, 84);

        Zorva::SysFont system("Arial", 14);
        g.SetFont(&system);
        g.SetColor(Zorva::Color(30, 40, 120));
        g.DrawString(text, 16, 140);
        Zorva::SysFont shadowed("Tahoma", 18, true);
        shadowed.mDrawShadow = true;
        g.SetFont(&shadowed);
        g.SetColor(Zorva::Color(255, 255, 255));
        g.DrawString(text, 16, 190);
        Zorva::SysFont mono("Courier New", 12, false, true, true);
        g.SetFont(&mono);
        g.SetColor(Zorva::Color(150, 30, 30));
        g.DrawString(text, 16, 235);
        // g is declared before the fonts, so it is destroyed after them. Clearing its font here
        // means it never holds a pointer to a destroyed font.
        g.SetFont(nullptr);

        written = Zorva::ImageLib::WritePNG(output, picture.GetBits(), picture.mWidth, picture.mHeight);
    }
    fs::remove_all(folder, ignored);
    // The write result is checked only after the folder has been removed, so a failure leaves
    // nothing behind.
    if (!written) {
        std::fprintf(stderr, "font_demo: cannot write '%s'\n", output.c_str());
        return 1;
    }
    std::printf("font_demo: wrote %s\n", output.c_str());
    return 0;
}
