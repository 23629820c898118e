/*
 * Picks an image loader by file extension, merges an optional alpha companion picture into the
 * loaded one, and holds each thread's alpha-only colour. LoadImageFile loads the picture, then
 * loads the companion without looking for the companion's own alpha, then puts the companion's low
 * byte into the picture's alpha channel.
 */
#include "framework/graphics/ImageLib.h"

#include "framework/graphics/MemoryImage.h"

#include <strings.h>

namespace Zorva::ImageLib {

namespace {

using Loader = std::unique_ptr<Image> (*)(const std::string&);

struct Format {
    const char* extension;
    Loader loader;
};

// The order in which a name without an extension looks for its file.
const Format kFormats[] = {
    {".tga", LoadTGA}, {".jpg", LoadJPEG}, {".png", LoadPNG},
    {".gif", LoadGIF}, {".j2k", LoadJ2K},  {".jp2", LoadJ2K},
};

std::unique_ptr<Image> LoadByExtension(const std::string& name)
{
    size_t separator = name.find_last_of("/\\");
    size_t dot = name.rfind('.');
    std::string base = name;
    std::string extension;
    // A dot counts as an extension only after the last path separator: in "dir.v2/pic" the dot
    // lies before the slash, so the whole name is the base and every format is tried.
    if (dot != std::string::npos && (separator == std::string::npos || dot > separator)) {
        base = name.substr(0, dot);
        extension = name.substr(dot);
    }
    for (const Format& format : kFormats) {
        // With an extension, only the matching entry runs; an unknown extension such as ".bmp"
        // matches none, and the load returns null.
        if (!extension.empty() && strcasecmp(extension.c_str(), format.extension) != 0)
            continue;
        if (auto image = format.loader(base + format.extension))
            return image;
    }
    return nullptr;
}

} // namespace

bool Image::Allocate(int64_t width, int64_t height)
{
    if (!MemoryImage::IsValidSize(width, height, false))
        return false;
    mBits = std::make_unique<uint32_t[]>(size_t(width * height));
    mWidth = int32_t(width);
    mHeight = int32_t(height);
    return true;
}

namespace {
thread_local uint32_t tAlphaOnlyColor = kDefaultAlphaOnlyColor;
}

uint32_t GetAlphaOnlyColor() { return tAlphaOnlyColor; }

uint32_t SetAlphaOnlyColor(uint32_t color)
{
    const uint32_t previous = tAlphaOnlyColor;
    // The alpha byte is masked off so the colour can be or-ed with the companion's alpha.
    tAlphaOnlyColor = color & 0x00FFFFFF;
    return previous;
}

std::unique_ptr<Image> LoadImageFile(const std::string& name, bool lookForAlpha)
{
    return LoadImageFile(name, lookForAlpha, tAlphaOnlyColor);
}

std::unique_ptr<Image> LoadImageFile(const std::string& name, bool lookForAlpha, uint32_t alphaOnlyColor)
{
    std::unique_ptr<Image> image = LoadByExtension(name);
    if (!lookForAlpha)
        return image;

    size_t filePart = name.find_last_of("/\\");
    filePart = filePart == std::string::npos ? 0 : filePart + 1;
    // For "ui/btn" the companions tried are "ui/_btn" and then "ui/btn_", each through the same
    // extension search.
    std::string companionName = name.substr(0, filePart) + "_" + name.substr(filePart);
    std::unique_ptr<Image> companion = LoadImageFile(companionName, false);
    if (!companion)
        companion = LoadImageFile(name + "_", false);
    if (!companion)
        return image;

    const int64_t count = int64_t(companion->mWidth) * companion->mHeight;
    uint32_t* alpha = companion->GetBits();
    if (image) {
        if (image->mWidth == companion->mWidth && image->mHeight == companion->mHeight) {
            uint32_t* bits = image->GetBits();
            // Shifting left by 24 keeps only the companion's low byte as the new alpha; a
            // companion of another size leaves the picture untouched.
            for (int64_t i = 0; i < count; ++i)
                bits[i] = (bits[i] & 0x00FFFFFF) | (alpha[i] << 24);
        }
        return image;
    }
    for (int64_t i = 0; i < count; ++i)
        alpha[i] = (alpha[i] << 24) | alphaOnlyColor;
    return companion;
}

} // namespace Zorva::ImageLib
