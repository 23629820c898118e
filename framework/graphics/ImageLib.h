#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Zorva::ImageLib {

// A decoded picture: width x height pixels 0xAARRGGBB, rows from the top.
class Image {
public:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    std::unique_ptr<uint32_t[]> mBits;

    virtual ~Image() = default;
    uint32_t* GetBits() { return mBits.get(); }
    // Sizes up to the limits of MemoryImage; false (nothing allocated) for others. The
    // pixels start at 0.
    bool Allocate(int64_t width, int64_t height);
};

// The colour given to a picture made from an alpha companion alone: white.
constexpr uint32_t kDefaultAlphaOnlyColor = 0x00FFFFFF;

// Loads an image file through the archive layer. A name without an extension tries
// ".tga", ".jpg", ".png", ".gif", ".j2k" and ".jp2" in this order; a name with one of
// these extensions (any letter case) tries only that format. With lookForAlpha, an alpha
// companion ("_name", else "name_") of the same size gives the picture its alpha from the
// companion's blue channel; a companion without a picture becomes the picture, in
// alphaOnlyColor with the companion's blue channel as alpha. Null when nothing loads.
std::unique_ptr<Image> LoadImageFile(const std::string& name, bool lookForAlpha, uint32_t alphaOnlyColor);
// The same in the calling thread's alpha-only colour (below).
std::unique_ptr<Image> LoadImageFile(const std::string& name, bool lookForAlpha);

// The colour of pictures made from an alpha companion alone, for loads on the calling
// thread that name no colour (the resource manager sets it per image, so a load on
// another thread never picks it up). Setting returns the previous colour.
uint32_t GetAlphaOnlyColor();
uint32_t SetAlphaOnlyColor(uint32_t color);

// Sets the calling thread's alpha-only colour for its scope.
class ScopedAlphaOnlyColor {
public:
    explicit ScopedAlphaOnlyColor(uint32_t color) : mPrevious(SetAlphaOnlyColor(color)) {}
    ~ScopedAlphaOnlyColor() { SetAlphaOnlyColor(mPrevious); }
    ScopedAlphaOnlyColor(const ScopedAlphaOnlyColor&) = delete;
    ScopedAlphaOnlyColor& operator=(const ScopedAlphaOnlyColor&) = delete;

private:
    uint32_t mPrevious;
};

// Writes an 8-bit RGBA PNG to the disk; the file appears only when it is complete.
bool WritePNG(const std::string& name, Image* image);
bool WritePNG(const std::string& name, const uint32_t* pixels, int width, int height);

// JPEG-2000 images load only between these two calls (the application makes them at
// construction and shutdown).
void LoadJ2KCodec();
void FreeJ2KCodec();

// The format loaders; each opens the file through the archive layer. Null on any failure.
std::unique_ptr<Image> LoadTGA(const std::string& name);
std::unique_ptr<Image> LoadJPEG(const std::string& name);
std::unique_ptr<Image> LoadPNG(const std::string& name);
std::unique_ptr<Image> LoadGIF(const std::string& name);
// ".jp2" names are read as JP2 files, others as J2K code streams.
std::unique_ptr<Image> LoadJ2K(const std::string& name);

} // namespace Zorva::ImageLib
