// JPEG files through libjpeg's 6b interface, read through the archive layer. Library
// errors jump back to the decoding function, which destroys the decompressor.
#include "framework/files/PakInterface.h"
#include "framework/graphics/ImageFileReader.h"
#include "framework/graphics/ImageLib.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace Zorva::ImageLib {

namespace {

// Bytes read from the archive each time the library asks for more input.
constexpr size_t kInputBufferSize = 4096;

// standard must stay the first member: the library hands back a jpeg_error_mgr pointer, which
// ExitToLoader casts to ErrorManager to reach jumpBack. ArchiveSource relies on the same layout.
struct ErrorManager {
    jpeg_error_mgr standard;
    jmp_buf jumpBack;
};

struct ArchiveSource {
    jpeg_source_mgr standard;
    PakFileHandle* handle;
    JOCTET* buffer;
    bool atStart;
};

// Replaces the library's fatal error exit: instead of ending the program, it returns 1 to the
// setjmp in DecodeJPEG.
void ExitToLoader(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jumpBack, 1);
}

// Messages are not shown: a file that cannot be read simply gives no image.
void KeepMessageQuiet(j_common_ptr) {}

// Called as reading begins; marks that no data has arrived yet, so an empty file is a fatal error
// rather than a truncated one.
void StartSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<ArchiveSource*>(cinfo->src)->atStart = true;
}

// Zero bytes at the very start is fatal; later it is only a warning, and a two-byte end-of-image
// marker is supplied so decoding finishes. It always returns TRUE, meaning data is there.
boolean FillInput(j_decompress_ptr cinfo)
{
    auto* source = reinterpret_cast<ArchiveSource*>(cinfo->src);
    size_t count = PakRead(source->buffer, 1, kInputBufferSize, source->handle);
    if (count == 0) {
        if (source->atStart)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // An end-of-image marker lets the library finish with what it has.
        source->buffer[0] = 0xFF;
        source->buffer[1] = JPEG_EOI;
        count = 2;
    }
    source->standard.next_input_byte = source->buffer;
    source->standard.bytes_in_buffer = count;
    source->atStart = false;
    return TRUE;
}

// Refills until the remaining count fits in the buffer. Past the end of the file each refill gives
// the two-byte marker, so the loop still ends.
void SkipInput(j_decompress_ptr cinfo, long count)
{
    auto* source = reinterpret_cast<ArchiveSource*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > long(source->standard.bytes_in_buffer)) {
        count -= long(source->standard.bytes_in_buffer);
        FillInput(cinfo);
    }
    source->standard.next_input_byte += count;
    source->standard.bytes_in_buffer -= size_t(count);
}

void TerminateSource(j_decompress_ptr) {}

bool DecodeJPEG(PakFileHandle* handle, Image& image)
{
    jpeg_decompress_struct cinfo{};
    ErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.standard);
    errors.standard.error_exit = ExitToLoader;
    errors.standard.output_message = KeepMessageQuiet;
    // Reached a second time only through ExitToLoader; jpeg_destroy_decompress then frees
    // everything the library allocated, the source manager and its buffer included.
    if (setjmp(errors.jumpBack)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);

    // The source manager and its buffer come from the permanent pool, so they live until
    // jpeg_destroy_decompress and need no separate free.
    auto* source = static_cast<ArchiveSource*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, sizeof(ArchiveSource)));
    source->standard.init_source = StartSource;
    source->standard.fill_input_buffer = FillInput;
    source->standard.skip_input_data = SkipInput;
    source->standard.resync_to_restart = jpeg_resync_to_restart;
    source->standard.term_source = TerminateSource;
    source->standard.bytes_in_buffer = 0;
    source->standard.next_input_byte = nullptr;
    source->handle = handle;
    source->atStart = true;
    source->buffer = static_cast<JOCTET*>(
        (*cinfo.mem->alloc_small)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_PERMANENT, kInputBufferSize));
    cinfo.src = &source->standard;

    jpeg_read_header(&cinfo, TRUE);
    // The size is checked before the library allocates anything for the picture.
    if (!image.Allocate(cinfo.image_width, cinfo.image_height))
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);
    jpeg_start_decompress(&cinfo);
    // Rows are written straight into the image, so an output size that differs from the header
    // size, or zero components, is made fatal.
    if (cinfo.output_width != JDIMENSION(image.mWidth) || cinfo.output_height != JDIMENSION(image.mHeight)
        || cinfo.output_components < 1)
        ERREXIT(&cinfo, JERR_IMAGE_TOO_BIG);

    const int components = cinfo.output_components;
    // One scanline from the per-image pool, width times components samples, freed by the library.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                cinfo.output_width * JDIMENSION(components), 1);
    uint32_t* out = image.GetBits();
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, row, 1);
        const JSAMPLE* in = row[0];
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x, in += components) {
            // One or two components are grey: the sample fills all three channels, so 0x40 gives
            // 0xFF404040. Three or more are read as red, green and blue.
            if (components < 3)
                out[x] = 0xFF000000 | uint32_t(in[0]) * 0x010101u;
            else
                out[x] = 0xFF000000 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | uint32_t(in[2]);
        }
        out += cinfo.output_width;
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace

// The reader stays open for the whole decode, since the source manager reads through its handle.
std::unique_ptr<Image> LoadJPEG(const std::string& name)
{
    ImageFileReader file(name);
    if (!file.IsOpen())
        return nullptr;
    auto image = std::make_unique<Image>();
    if (!DecodeJPEG(file.GetHandle(), *image))
        return nullptr;
    return image;
}

} // namespace Zorva::ImageLib
