/*
 * Each writer builds a whole file in memory and returns its bytes, except WriteJ2K, which lets
 * OpenJPEG write straight to a path; ReadFile and WriteFile move such byte strings to and from
 * disk. PNG and JPEG go through their libraries' callback and memory destinations, with
 * PngOfPixels reordering channels into the rows PngBytes expects. GifBytes lays out the blocks
 * itself, reorders rows for interlacing and hands the indices to GifLzw for the compressed data.
 * TgaBytes writes the header and then either plain pixels or run and raw packets. ReadPngRaw reads
 * a PNG back without libpng transformations, so a test can check what was stored.
 */
#pragma once

// Image files made by tests and examples: PNG, JPEG and JPEG-2000 written by their
// libraries, GIF and TGA put together byte by byte. Pixels are 0xAARRGGBB, rows from the top.
// Writers give empty bytes (or false) when the library fails.

#include <png.h>
#include <cstdio>
#include <jpeglib.h>
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace ImageFixtures {

inline std::string ReadFile(const std::string& path)
{
    // Binary mode keeps every byte unchanged, and the whole stream buffer is copied at once.
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// ---- PNG ----

struct PngOptions {
    // Colour type and depth go straight into the IHDR header, so the rows passed to PngBytes must
    // be laid out to match them.
    int colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<png_color> palette;     // PNG_COLOR_TYPE_PALETTE
    std::vector<png_byte> paletteAlpha; // tRNS of a palette image
};

// This is libpng's write callback. The I/O pointer is the string PngBytes registered, so every
// chunk libpng emits is appended there.
inline void AppendToString(png_structp png, png_bytep data, size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Flushing has nothing to do for an in-memory string.
inline void NoFlush(png_structp) {}

// rows: one byte string per row, laid out as the colour type and depth ask.
inline std::string PngBytes(int width, int height, const std::vector<std::string>& rows, const PngOptions& options)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendToString, NoFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), options.bitDepth, options.colorType,
                 options.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette and its transparency are written only when given, so RGB and grey images carry
    // no PLTE or tRNS chunk.
    if (!options.palette.empty())
        png_set_PLTE(png, info, options.palette.data(), int(options.palette.size()));
    if (!options.paletteAlpha.empty())
        png_set_tRNS(png, info, options.paletteAlpha.data(), int(options.paletteAlpha.size()), nullptr);
    png_write_info(png, info);
    // libpng wants row pointers, and these point straight at the caller's strings, so each string
    // must hold at least one row's bytes for the type and depth. png_write_image makes the Adam7
    // passes itself, so rows are always given in display order.
    std::vector<png_bytep> pointers;
    for (const std::string& row : rows)
        pointers.push_back(reinterpret_cast<png_bytep>(const_cast<char*>(row.data())));
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// An 8-bit RGBA PNG of the pixels.
inline std::string PngOfPixels(int width, int height, const std::vector<uint32_t>& pixels, bool interlaced = false)
{
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            // Channels leave 0xAARRGGBB as R, G, B, A: 0x80FF2010 becomes the bytes FF 20 10 80.
            uint32_t p = pixels[size_t(y * width + x)];
            row += char(p >> 16);
            row += char(p >> 8);
            row += char(p);
            row += char(p >> 24);
        }
        rows.push_back(row);
    }
    PngOptions options;
    options.interlaced = interlaced;
    return PngBytes(width, height, rows, options);
}

// Reads a PNG with libpng alone: its header and its samples as stored.
struct PngContents {
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    std::vector<std::string> rows;
};

// The rows of an open PNG file as stored; empty contents when libpng fails on it.
inline PngContents ReadPngRows(FILE* file)
{
    PngContents contents;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return PngContents();
    }
    png_init_io(png, file);
    // No transformations are set, so a palette, grey or 16-bit image comes back in its stored
    // layout, and rowBytes follows the header's type and depth.
    png_read_info(png, info);
    png_get_IHDR(png, info, &contents.width, &contents.height, &contents.bitDepth, &contents.colorType, nullptr,
                 nullptr, nullptr);
    size_t rowBytes = png_get_rowbytes(png, info);
    // All rows are sized before reading; png_read_row fills one per call, top to bottom.
    contents.rows.assign(contents.height, std::string(rowBytes, '\0'));
    for (std::string& row : contents.rows)
        png_read_row(png, reinterpret_cast<png_bytep>(row.data()), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return contents;
}

inline PngContents ReadPngRaw(const std::string& path)
{
    // A file that cannot be opened gives the same empty contents as one libpng rejects.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return PngContents();
    PngContents contents = ReadPngRows(file);
    std::fclose(file);
    return contents;
}

// ---- JPEG ----

// A JPEG of the pixels' colours (or their red channel as grey) at the given quality.
inline std::string JpegBytes(int width, int height, const std::vector<uint32_t>& pixels, bool grey, int quality = 95)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows this buffer itself. Buffer and size hold the file only after
    // jpeg_finish_compress, and the buffer is released with free once copied.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Defaults must come after the input colour space is set, because jpeg_set_defaults reads it
    // to choose the stored one. The quality call then replaces the tables, forced to baseline
    // values.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(size_t(width) * (grey ? 1 : 3));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[size_t(y * width + x)];
            if (grey) {
                // Grey stores the red byte alone; green and blue are ignored.
                row[size_t(x)] = JSAMPLE(p >> 16);
            } else {
                row[size_t(x) * 3] = JSAMPLE(p >> 16);
                row[size_t(x) * 3 + 1] = JSAMPLE(p >> 8);
                row[size_t(x) * 3 + 2] = JSAMPLE(p);
            }
        }
        // One scanline per call, from the top row down.
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

// ---- JPEG-2000 ----

// Writes a JPEG-2000 file of the pixels' colours: a J2K code stream, or a JP2 file;
// lossless unless a compression ratio is given.
inline bool WriteJ2K(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels, bool jp2,
                     float compressionRatio = 0)
{
    // Three unsigned 8-bit components at full resolution; alpha is not written.
    opj_image_cmptparm_t parameters[3] = {};
    for (auto& p : parameters) {
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(width);
        p.h = OPJ_UINT32(height);
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(3, parameters, OPJ_CLRSPC_SRGB);
    if (!image)
        return false;
    image->x1 = OPJ_UINT32(width);
    image->y1 = OPJ_UINT32(height);
    // Each component is a plane of width × height values, filled in row order, so pixels must hold
    // exactly that many entries.
    for (size_t i = 0; i < pixels.size(); ++i) {
        image->comps[0].data[i] = OPJ_INT32((pixels[i] >> 16) & 0xFF);
        image->comps[1].data[i] = OPJ_INT32((pixels[i] >> 8) & 0xFF);
        image->comps[2].data[i] = OPJ_INT32(pixels[i] & 0xFF);
    }
    opj_cparameters_t encoding;
    opj_set_default_encoder_parameters(&encoding);
    encoding.tcp_numlayers = 1;
    // A rate of 0 with the reversible wavelet gives lossless coding. Any positive ratio switches
    // to the irreversible wavelet and asks for that compression in the single layer.
    encoding.tcp_rates[0] = compressionRatio;
    encoding.cp_disto_alloc = 1;
    encoding.irreversible = compressionRatio > 0 ? 1 : 0;
    encoding.numresolution = 3;
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create_default_file_stream(path.c_str(), OPJ_FALSE);
    // The chain stops at the first failing step, and the stream, codec and image are destroyed
    // whatever the result.
    bool ok = codec && stream && opj_setup_encoder(codec, &encoding, image)
        && opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok;
}

// ---- GIF ----

struct GifOptions {
    bool interlaced = false;
    int transparent = -1;      // index named by a graphic control block, or none
    bool clearWhenFull = true; // false: the table fills and codes go on without a clear
    bool endCode = true;
    int minimumCodeSize = 0;   // 0: from the palette size
    bool localTable = false;
};

// LZW codes of the indices, least significant bit first, as GIF packs them.
inline std::string GifLzw(const std::vector<uint8_t>& indices, int minimumCodeSize, const GifOptions& options)
{
    std::string bytes;
    uint32_t bits = 0;
    int bitCount = 0;
    // Codes start one bit wider than the minimum code size, since the clear and end codes sit just
    // above the palette indices.
    int width = minimumCodeSize + 1;
    // Bits are packed from the low end: with width 3, code 4 at bit 0 followed by code 1 gives 4 |
    // 1<<3 = 12, and a byte is written once eight bits are held.
    auto emit = [&](int code) {
        bits |= uint32_t(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            bytes += char(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    const int clear = 1 << minimumCodeSize;
    // Maps a prefix code and the next index to the code of the longer string; single indices are
    // their own codes.
    std::map<std::pair<int, int>, int> table;
    int next = clear + 2;
    emit(clear);
    if (!indices.empty()) {
        int current = indices[0];
        for (size_t i = 1; i < indices.size(); ++i) {
            int k = indices[i];
            auto found = table.find({current, k});
            if (found != table.end()) {
                current = found->second;
                continue;
            }
            // The known string cannot be extended by k, so its code is emitted and the extension
            // gets the next free code.
            emit(current);
            if (next < 4096) {
                table[{current, k}] = next;
                // Width grows when the code just assigned reaches 1 << width. With minimum size 2,
                // free codes start at 6 with width 3, and assigning 8 makes later codes 4 bits
                // wide.
                if (next == (1 << width) && width < 12)
                    ++width;
                ++next;
                // At 4096 entries a clear resets the table and the width. Without clearWhenFull,
                // the table stops growing and codes stay 12 bits wide.
                if (next == 4096 && options.clearWhenFull) {
                    emit(clear);
                    table.clear();
                    next = clear + 2;
                    width = minimumCodeSize + 1;
                }
            }
            current = k;
        }
        // The last pending string is always emitted. Empty input gives the clear code alone, then
        // the end code if asked for.
        emit(current);
    }
    if (options.endCode)
        emit(clear + 1);
    // A partial last byte is written with its high bits zero.
    if (bitCount > 0)
        bytes += char(bits & 0xFF);
    return bytes;
}

// A GIF file of one picture. indices are in display order, row by row; palette holds
// 0xRRGGBB entries.
inline std::string GifBytes(int width, int height, const std::vector<uint8_t>& indices,
                            const std::vector<uint32_t>& palette, const GifOptions& options = {})
{
    // tableBits is the smallest count from 1 with 2^tableBits ≥ palette size. Five colours give 3,
    // and the table is padded with black to 8 entries.
    int tableBits = 1;
    while ((2 << (tableBits - 1)) < int(palette.size()))
        ++tableBits;
    std::string table;
    for (int i = 0; i < (1 << tableBits); ++i) {
        uint32_t c = i < int(palette.size()) ? palette[size_t(i)] : 0;
        table += char(c >> 16);
        table += char(c >> 8);
        table += char(c);
    }
    auto word = [](int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };
    std::string out = "GIF89a" + word(width) + word(height);
    // In the screen flags, 0x80 marks a global table and the low three bits hold its size minus
    // one. The background index and aspect ratio are zero.
    out += char(options.localTable ? 0 : 0x80 | (tableBits - 1));
    out += '\0';
    out += '\0';
    if (!options.localTable)
        out += table;
    // An application block and a comment the loader skips.
    out += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    out += std::string("\x21\xFE\x05hello\x00", 9);
    if (options.transparent >= 0) {
        // A graphic control block with only the transparency flag set and no delay, followed by
        // the index and the block terminator.
        out += std::string("\x21\xF9\x04\x01\x00\x00", 6);
        out += char(options.transparent);
        out += '\0';
    }
    out += ',' + word(0) + word(0) + word(width) + word(height);
    // 0x40 marks interlace; a local table uses the same size field as the global one.
    out += char((options.interlaced ? 0x40 : 0) | (options.localTable ? 0x80 | (tableBits - 1) : 0));
    if (options.localTable)
        out += table;

    // Rows in the order the file stores them.
    std::vector<int> order;
    if (options.interlaced) {
        // These are the four GIF interlace passes: every eighth row from 0, every eighth from 4,
        // every fourth from 2 and every second from 1. A height of 5 stores rows 0, 4, 2, 1, 3.
        const int start[4] = {0, 4, 2, 1};
        const int step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < height; y += step[pass])
                order.push_back(y);
    } else {
        for (int y = 0; y < height; ++y)
            order.push_back(y);
    }
    std::vector<uint8_t> stored;
    for (int y : order)
        stored.insert(stored.end(), indices.begin() + y * width, indices.begin() + (y + 1) * width);

    // Unless a size is given, the code size follows the palette but is never below 2.
    int codeSize = options.minimumCodeSize ? options.minimumCodeSize : std::max(2, tableBits);
    out += char(codeSize);
    std::string data = GifLzw(stored, codeSize, options);
    // Data goes in sub-blocks of at most 255 bytes, each led by its length. A zero-length block
    // ends the image, and ';' ends the file.
    for (size_t at = 0; at < data.size(); at += 255) {
        std::string block = data.substr(at, 255);
        out += char(block.size());
        out += block;
    }
    out += '\0';
    out += ';';
    return out;
}

// ---- TGA ----

// A true-colour TGA: type 2 (plain) or 10 (runs), 24 or 32 bits, rows stored as given.
inline std::string TgaBytes(int width, int height, const std::vector<uint32_t>& fileRows, int bits, bool runLength,
                            uint8_t descriptor)
{
    std::string out(18, '\0');
    out[0] = 3; // an image ID the loader skips
    out[2] = char(runLength ? 10 : 2);
    // Width and height are little-endian 16-bit values. The descriptor byte is written unchanged,
    // so it alone sets the origin and alpha bits.
    out[12] = char(width & 0xFF);
    out[13] = char(width >> 8);
    out[14] = char(height & 0xFF);
    out[15] = char(height >> 8);
    out[16] = char(bits);
    out[17] = char(descriptor);
    // The three ID bytes follow the header and match the length in byte 0.
    out += "id!";
    auto pixel = [&](uint32_t p) {
        // Pixels are stored blue, green, red, then alpha when there are 32 bits.
        std::string s{char(p), char(p >> 8), char(p >> 16)};
        if (bits == 32)
            s += char(p >> 24);
        return s;
    };
    const size_t count = size_t(width) * size_t(height);
    if (!runLength) {
        // fileRows must hold width × height pixels, already in the row order the descriptor
        // declares.
        for (size_t i = 0; i < count; ++i)
            out += pixel(fileRows[i]);
        return out;
    }
    // Runs of equal pixels become run packets, the rest raw packets; packets may cross rows.
    size_t i = 0;
    while (i < count) {
        size_t run = 1;
        while (i + run < count && run < 128 && fileRows[i + run] == fileRows[i])
            ++run;
        if (run > 1) {
            // A run packet's header is 0x80 plus the count less one, which is why a run stops at
            // 128 equal pixels.
            out += char(0x80 | (run - 1));
            out += pixel(fileRows[i]);
            i += run;
            continue;
        }
        size_t raw = 1;
        // A raw packet grows while each pixel differs from the one before, so it takes the first
        // pixel of a following equal pair. A A A B C C gives a run of three A, then a raw packet
        // of B and C, then a raw packet of the last C.
        while (i + raw < count && raw < 128 && fileRows[i + raw] != fileRows[i + raw - 1])
            ++raw;
        out += char(raw - 1);
        for (size_t k = 0; k < raw; ++k)
            out += pixel(fileRows[i + k]);
        i += raw;
    }
    return out;
}

} // namespace ImageFixtures
