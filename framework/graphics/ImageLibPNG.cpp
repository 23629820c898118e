// PNG files through libpng. Library errors jump back to the function that set up the
// library's structures; nothing with a destructor is created between that point and
// the calls that may jump.
#include "framework/files/DiskFileFunctions.h"
#include "framework/files/PakInterface.h"
#include "framework/graphics/ImageFileReader.h"
#include "framework/graphics/ImageLib.h"

#include <png.h>

#include <bit>
#include <cstdio>
#include <vector>

namespace Zorva::ImageLib {

// Each pixel is a uint32_t 0xAARRGGBB, which a little-endian machine stores as the bytes libpng is
// set up to read and write.
static_assert(std::endian::native == std::endian::little, "pixels are read and written as B, G, R, A bytes");

namespace {

// A short read raises a libpng error, which JumpBack turns into a return to the caller's setjmp.
void ReadFromArchive(png_structp png, png_bytep data, size_t length)
{
    auto* handle = static_cast<PakFileHandle*>(png_get_io_ptr(png));
    if (PakRead(data, 1, length, handle) != length)
        png_error(png, "Read Error");
}

// Error handler for both reading and writing: it jumps to the setjmp registered on png and never
// returns to libpng.
void JumpBack(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Decodes into image; rows holds one pointer per row, filled here.
bool DecodePNG(PakFileHandle* handle, Image& image, std::vector<png_bytep>& rows)
{
    // rows comes from the caller so that no vector is created in this frame, where a longjmp would
    // skip its destructor.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Every later libpng error lands here; png and info are destroyed, and LoadPNG throws away the
    // partly filled image.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, handle, ReadFromArchive);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);

    // Every row comes out as blue, green, red, alpha bytes, 8 bits each.
    png_set_expand(png);
    // 16-bit samples are cut to 8; png_set_expand has already asked for palettes and low-depth
    // grey to become 8-bit channels.
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Adds an 0xFF alpha byte after the colour bytes wherever the file has no alpha.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // After the transforms a row must be exactly 4 bytes per pixel, so width 100 needs 400 row
    // bytes; anything else goes through the error jump.
    if (png_get_rowbytes(png, info) != size_t(width) * 4 || !image.Allocate(width, height))
        png_error(png, "Unsupported layout or size");
    rows.resize(height);
    // Each row pointer aims into the image's own pixels, so png_read_image fills the image in
    // place, with interlace passes merged by libpng.
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(image.GetBits() + size_t(y) * width);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

// Writes 8-bit RGBA without interlacing; png_set_bgr makes libpng take each row's bytes in the
// order they lie in memory.
bool EncodePNG(FILE* file, const uint32_t* pixels, int width, int height)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_color_8 significant{};
    significant.red = 8;
    significant.green = 8;
    significant.blue = 8;
    significant.alpha = 8;
    // Declares that all four channels use their full 8 bits.
    png_set_sBIT(png, info, &significant);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(pixels + size_t(y) * size_t(width)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

std::unique_ptr<Image> LoadPNG(const std::string& name)
{
    ImageFileReader file(name);
    if (!file.IsOpen())
        return nullptr;
    auto image = std::make_unique<Image>();
    std::vector<png_bytep> rows;
    if (!DecodePNG(file.GetHandle(), *image, rows))
        return nullptr;
    return image;
}

// A null image writes nothing and returns false.
bool WritePNG(const std::string& name, Image* image)
{
    return image && WritePNG(name, image->GetBits(), image->mWidth, image->mHeight);
}

// Writes to the name plus ".part" and renames over the target only after a complete write and a
// successful close; on any failure the partial file is removed.
bool WritePNG(const std::string& name, const uint32_t* pixels, int width, int height)
{
    if (!pixels || width <= 0 || height <= 0)
        return false;
    const std::string path = ToDiskSeparators(name);
    const std::string partial = path + ".part";
    FILE* file = OpenDiskFile(partial, "wb");
    if (!file)
        return false;
    bool written = EncodePNG(file, pixels, width, height);
    // fclose runs even after a failed encode, and its own failure also fails the write, since
    // buffered bytes may not have reached the disk.
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(partial.c_str(), path.c_str()) == 0)
        return true;
    std::remove(partial.c_str());
    return false;
}

} // namespace Zorva::ImageLib
