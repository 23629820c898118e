// JPEG-2000 pictures through OpenJPEG, streamed over the archive layer: ".jp2" files as
// JP2, anything else as a J2K code stream. Every picture comes out opaque.
#include "framework/files/PakInterface.h"
#include "framework/graphics/ImageFileReader.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"

#include <openjpeg.h>
#include <strings.h>

#include <algorithm>
#include <atomic>

namespace Zorva::ImageLib {

namespace {

// Set by LoadJ2KCodec and cleared by FreeJ2KCodec; LoadJ2K refuses every file while it is false.
// Being atomic, it can be set and read from different threads without a data race.
std::atomic<bool> gCodecLoaded{false};

constexpr int kMaxComponents = 4;
// Size of the buffer OpenJPEG keeps for reading the stream.
constexpr OPJ_SIZE_T kStreamBufferSize = 64 * 1024;

// The picture's window within the archive file: start is the handle's position when loading began
// and length the bytes left, so every stream offset is relative to start.
struct StreamState {
    PakFileHandle* handle;
    int64_t start;
    int64_t length;
};

// OpenJPEG takes (OPJ_SIZE_T)-1 as the end of the stream, so a read of zero bytes is reported that
// way.
OPJ_SIZE_T ReadStream(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* state = static_cast<StreamState*>(user);
    size_t read = PakRead(buffer, 1, count, state->handle);
    return read == 0 ? OPJ_SIZE_T(-1) : read;
}

// Offsets run from 0 to length inside the window; the handle is moved to start plus offset.
OPJ_BOOL SeekStream(OPJ_OFF_T offset, void* user)
{
    auto* state = static_cast<StreamState*>(user);
    if (offset < 0 || offset > state->length)
        return OPJ_FALSE;
    return PakSeek(state->handle, int32_t(state->start + offset), 0) == 0;
}

// Skips by seeking, with the target clamped to the window. Example: at offset 90 of 100, skipping
// 30 moves to 100 and reports 10. A skip that moves nothing, as at the very end, reports -1.
OPJ_OFF_T SkipStream(OPJ_OFF_T count, void* user)
{
    auto* state = static_cast<StreamState*>(user);
    long position = PakTell(state->handle);
    if (position < 0)
        return -1;
    int64_t from = int64_t(position) - state->start;
    int64_t to = std::clamp<int64_t>(from + count, 0, state->length);
    if (to == from || !SeekStream(to, user))
        return -1;
    return to - from;
}

// Discards every library message; failures show only through return values.
void Quiet(const char*, void*) {}

// Maps the picture pixel to the component's grid by its subsampling factors, clamped to its last
// row and column, then scales to 8 bits. Signed samples are first raised by half their range.
// Example: a 12-bit 2048 gives 128 and a 4-bit 9 gives 144.
uint32_t ComponentSample(const opj_image_comp_t& component, int64_t x, int64_t y)
{
    int64_t cx = std::min<int64_t>(x / std::max<OPJ_UINT32>(component.dx, 1), int64_t(component.w) - 1);
    int64_t cy = std::min<int64_t>(y / std::max<OPJ_UINT32>(component.dy, 1), int64_t(component.h) - 1);
    int64_t value = component.data[cy * component.w + cx];
    const int precision = int(component.prec);
    if (component.sgnd)
        value += int64_t(1) << (precision - 1);
    value = precision > 8 ? value >> (precision - 8) : value << (8 - precision);
    return uint32_t(std::clamp<int64_t>(value, 0, 255));
}

// Run after decoding: each component needs data, nonzero size and subsampling, a precision from 1
// to 31 that ComponentSample can shift, and no more samples than the picture has pixels.
bool ComponentsUsable(const opj_image_t& picture, int64_t width, int64_t height)
{
    if (picture.numcomps < 1 || picture.numcomps > kMaxComponents)
        return false;
    for (OPJ_UINT32 i = 0; i < picture.numcomps; ++i) {
        const opj_image_comp_t& c = picture.comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.prec < 1 || c.prec > 31 || c.dx == 0 || c.dy == 0
            || int64_t(c.w) * c.h > width * height)
            return false;
    }
    return true;
}

bool DecodeJ2K(opj_stream_t* stream, bool jp2, Image& image)
{
    opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (!codec)
        return false;
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    opj_image_t* picture = nullptr;
    // picture is set only when the header reads; otherwise width and height stay 0 and every later
    // check fails.
    bool ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &picture);
    const int64_t width = ok ? int64_t(picture->x1) - picture->x0 : 0;
    const int64_t height = ok ? int64_t(picture->y1) - picture->y0 : 0;
    // The size and the components are checked before the library decodes anything.
    ok = ok && MemoryImage::IsValidSize(width, height, false) && picture->numcomps >= 1
        && picture->numcomps <= kMaxComponents;
    // The decode runs only after the size has passed IsValidSize and the component count is 1 to
    // 4.
    ok = ok && opj_decode(codec, stream, picture) && opj_end_decompress(codec, stream);
    ok = ok && ComponentsUsable(*picture, width, height) && image.Allocate(width, height);
    if (ok) {
        uint32_t* out = image.GetBits();
        // With fewer than three components, the first one is used for red, green and blue alike.
        const bool color = picture->numcomps >= 3;
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width; ++x) {
                uint32_t red = ComponentSample(picture->comps[0], x, y);
                uint32_t green = color ? ComponentSample(picture->comps[1], x, y) : red;
                uint32_t blue = color ? ComponentSample(picture->comps[2], x, y) : red;
                *out++ = 0xFF000000 | red << 16 | green << 8 | blue;
            }
        }
    }
    // Freed on every path, whether or not decoding succeeded.
    if (picture)
        opj_image_destroy(picture);
    opj_destroy_codec(codec);
    return ok;
}

// Case-insensitive suffix test: "PIC.JP2" matches ".jp2".
bool HasExtension(const std::string& name, const char* extension)
{
    size_t length = std::char_traits<char>::length(extension);
    return name.size() >= length && strcasecmp(name.c_str() + name.size() - length, extension) == 0;
}

} // namespace

void LoadJ2KCodec()
{
    gCodecLoaded = true;
}

void FreeJ2KCodec()
{
    gCodecLoaded = false;
}

std::unique_ptr<Image> LoadJ2K(const std::string& name)
{
    if (!gCodecLoaded)
        return nullptr;
    ImageFileReader file(name);
    if (!file.IsOpen())
        return nullptr;
    // The stream covers the bytes from the handle's current position to the end of what the reader
    // reports as remaining.
    StreamState state{file.GetHandle(), PakTell(file.GetHandle()), file.GetRemainingSize()};
    if (state.start < 0 || state.length <= 0)
        return nullptr;
    opj_stream_t* stream = opj_stream_create(kStreamBufferSize, OPJ_TRUE);
    if (!stream)
        return nullptr;
    // No free function is given: state lives in this frame, and the stream is destroyed before it
    // returns.
    opj_stream_set_user_data(stream, &state, nullptr);
    opj_stream_set_user_data_length(stream, OPJ_UINT64(state.length));
    opj_stream_set_read_function(stream, ReadStream);
    opj_stream_set_skip_function(stream, SkipStream);
    opj_stream_set_seek_function(stream, SeekStream);
    auto image = std::make_unique<Image>();
    bool ok = DecodeJ2K(stream, HasExtension(name, ".jp2"), *image);
    opj_stream_destroy(stream);
    return ok ? std::move(image) : nullptr;
}

} // namespace Zorva::ImageLib
