// fontgen: makes an image font (glyph sheets and a font descriptor) from a TrueType file.
//
//   fontgen [options] <font file> <output folder>
//
//   --size N               em height in pixels (16)
//   --point-size N         the size the descriptor names (the pixel size)
//   --name NAME            base of the output names (the font file's name and the size)
//   --outline N            an outline layer N pixels wide
//   --outline-color R,G,B,A  fractions from 0 to 1 (0,0,0,1)
//   --shadow DX,DY         a shadow layer moved by DX, DY pixels
//   --shadow-blur N        softens the shadow over N pixels
//   --shadow-color R,G,B,A (0,0,0,0.5)
//   --chars TEXT           only these characters (code page 1252 bytes)
//   --no-kerning           leaves out the face's kerning pairs
//   --bake                 one coloured layer: shadow and outline under the fill
//   --fill-bottom R,G,B,A  the baked fill's colour at the baseline (white at the top)
//   --hinting normal|light the face's own hinting (normal), or the light auto-hinter,
//                          which fits heights only
//   --embolden X,Y         thickens every stroke by X pixels across and Y pixels down
//                          (0 to 8 each, fractions allowed)
//   --spacing N            N more pixels between letters (0 to 16)
//   --word-spacing N       N more pixels between words (0 to 16)
//   --keep-at S            the font is also drawn at scale S (between 0 and 1) by whole rows
//                          and columns, as the software screen stretches glyphs: the glyphs
//                          are padded so that the lines left out there break no letter, and
//                          letters that would touch there, or at full size, get the least
//                          extra kerning that keeps them apart
//
// Writes <name>.txt, <name>_fill.png and, when asked for, <name>_outline.png and
// <name>_shadow.png; each file appears only when it is complete.
#include "framework/files/StringFunctions.h"
#include "tools/fontgen/FontGenerator.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

void Usage()
{
    std::fprintf(stderr,
                 "usage: fontgen [--size N] [--point-size N] [--name NAME] [--outline N] [--outline-color R,G,B,A]\n"
                 "               [--shadow DX,DY] [--shadow-blur N] [--shadow-color R,G,B,A] [--chars TEXT]\n"
                 "               [--no-kerning] [--bake] [--fill-bottom R,G,B,A] [--hinting normal|light]\n"
                 "               [--embolden X,Y] [--spacing N] [--word-spacing N] [--keep-at S]\n"
                 "               <font file> <output folder>\n");
}

std::vector<std::string> Split(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

bool ParseInt(const std::string& text, int& out)
{
    return Zorva::StringToInt(text, out);
}

bool ParseColor(const std::string& text, FontGen::LayerColor& out)
{
    std::vector<std::string> parts = Split(text);
    double values[4];
    if (parts.size() != 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (!Zorva::StringToDouble(parts[i], values[i]) || values[i] < 0 || values[i] > 1)
            return false;
    out = FontGen::LayerColor{values[0], values[1], values[2], values[3]};
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    FontGen::FontGenOptions options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        std::string value = hasValue ? argv[i + 1] : "";
        bool ok = true;
        if (arg == "--no-kerning") {
            options.mKerning = false;
            continue;
        }
        if (arg == "--bake") {
            options.mBaked = true;
            continue;
        }
        if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        if (!hasValue) {
            Usage();
            return 2;
        }
        ++i;
        if (arg == "--size") {
            ok = ParseInt(value, options.mPixelSize);
        } else if (arg == "--point-size") {
            ok = ParseInt(value, options.mPointSize) && options.mPointSize > 0;
        } else if (arg == "--name") {
            options.mName = value;
            ok = !value.empty() && value.find('/') == std::string::npos;
        } else if (arg == "--outline") {
            ok = ParseInt(value, options.mOutlineWidth) && options.mOutlineWidth >= 0 && options.mOutlineWidth <= 64;
        } else if (arg == "--outline-color") {
            ok = ParseColor(value, options.mOutlineColor);
        } else if (arg == "--shadow") {
            std::vector<std::string> parts = Split(value);
            options.mShadow = true;
            ok = parts.size() == 2 && ParseInt(parts[0], options.mShadowX) && ParseInt(parts[1], options.mShadowY);
        } else if (arg == "--shadow-blur") {
            ok = ParseInt(value, options.mShadowBlur) && options.mShadowBlur >= 0 && options.mShadowBlur <= 64;
        } else if (arg == "--shadow-color") {
            ok = ParseColor(value, options.mShadowColor);
        } else if (arg == "--fill-bottom") {
            ok = ParseColor(value, options.mFillBottom);
        } else if (arg == "--hinting") {
            ok = value == "normal" || value == "light";
            options.mHinting = value == "light" ? FontGen::Hinting::Light : FontGen::Hinting::Normal;
        } else if (arg == "--embolden") {
            std::vector<std::string> parts = Split(value);
            double x = 0, y = 0;
            ok = parts.size() == 2 && Zorva::StringToDouble(parts[0], x) && Zorva::StringToDouble(parts[1], y)
                 && x >= 0 && y >= 0 && x <= 8 && y <= 8;
            options.mEmboldenX = int(std::lround(x * 64));
            options.mEmboldenY = int(std::lround(y * 64));
        } else if (arg == "--spacing") {
            ok = ParseInt(value, options.mSpacing) && options.mSpacing >= 0 && options.mSpacing <= 16;
        } else if (arg == "--word-spacing") {
            ok = ParseInt(value, options.mWordSpacing) && options.mWordSpacing >= 0 && options.mWordSpacing <= 16;
        } else if (arg == "--keep-at") {
            ok = Zorva::StringToDouble(value, options.mKeepAtScale) && options.mKeepAtScale > 0
                 && options.mKeepAtScale < 1;
        } else if (arg == "--chars") {
            options.mCharacters.assign(value.begin(), value.end());
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "fontgen: bad option %s %s\n", arg.c_str(), value.c_str());
            Usage();
            return 2;
        }
    }
    if (positional.size() != 2) {
        Usage();
        return 2;
    }
    options.mFontFile = positional[0];
    std::filesystem::path folder = positional[1];
    if (options.mName.empty())
        options.mName = std::filesystem::path(options.mFontFile).stem().string() + std::to_string(options.mPixelSize);

    FontGen::GeneratedFont font;
    std::string error;
    if (!FontGen::GenerateFont(options, font, error)) {
        std::fprintf(stderr, "fontgen: %s\n", error.c_str());
        return 1;
    }
    std::error_code folderError;
    std::filesystem::create_directories(folder, folderError);
    if (!FontGen::WriteFont(font, folder.string(), error)) {
        std::fprintf(stderr, "fontgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("fontgen: %s with %zu characters, %zu kerning pairs and %zu layers\n",
                (folder / font.mDescriptorFileName).string().c_str(), font.mCharacters.size(),
                font.mKerningPairs.size(), font.mLayers.size());
    return 0;
}
