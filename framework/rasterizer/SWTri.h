#pragma once

// Software triangle rasterizer: draws strips of textured and coloured triangles into
// 32-bit and 16-bit pixel buffers. Coordinates are 16.16 fixed point inside the scan
// converters, colour channels 8.16. Not reentrant: the clipper's vertex pool is one
// static store, so all drawing happens on one thread.

#include <cstdint>

#include "framework/files/Color.h"
#include "framework/files/Rect.h"

namespace Zorva {

// One vertex of a caller's strip. Pixel (i, j) is covered when the point (i, j) lies
// inside the triangle, so callers that think of pixel centres at i + 0.5 subtract 0.5.
struct SWTri_Vertex {
    float x = 0;       // destination column
    float y = 0;       // destination row
    float u = 0;       // 0 at the texture's left edge, 1 at its right edge
    float v = 0;       // 0 at the top, 1 at the bottom
    uint32_t colour = 0; // 0xAARRGGBB, read only when vertex colours are asked for
};

// A vertex as the scan converters see it: x, y, u, v in 16.16 (u and v in texels),
// colour channels in 8.16. A plain record: the strip driver keeps 64 of them on the
// stack per call, so they are not cleared on construction.
struct SWTri_FixedVertex {
    int32_t x;
    int32_t y;
    int32_t alpha;
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t u;
    int32_t v;
};

// The texels a textured scan converter reads. Every fetch checks its index against
// texelCount, so no fetch reads outside the texture.
struct SWTri_TextureInfo {
    const uint32_t* bits = nullptr; // 0xAARRGGBB, rows without gaps
    int32_t width = 0;
    uint32_t texelCount = 0;
    uint64_t batch = 0; // see SWTri_Texture
};

// The global colour, each channel 0..255.
struct SWTri_ColorARGB {
    int32_t alpha = 255;
    int32_t red = 255;
    int32_t green = 255;
    int32_t blue = 255;
};

// The destination pixels a scan converter may write: columns left..right - 1 and rows
// top..bottom - 1. Spans and rows are clamped to it in integers, so an edge slope that
// overflows its fixed-point form can never reach outside the buffer.
// Columns holeLeft..holeRight - 1 of rows holeTop..holeBottom - 1 are left unwritten
// (drawing still to come covers them); each other pixel is drawn as without the hole.
// With holeRows, row r of those rows leaves out columns holeRows[2 * (r - holeTop)] up to
// holeRows[2 * (r - holeTop) + 1] - 1 instead (none where the second is not above the first).
struct SWTri_ClipBox {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t holeLeft = 0;
    int32_t holeTop = 0;
    int32_t holeRight = 0;
    int32_t holeBottom = 0;
    const int32_t* holeRows = nullptr;
};

// A texture as the rasterizer sees it. The owner either fills the fields before drawing
// or sets commitBits, which runs once per strip before anything else is read (also when
// the strip has fewer than three vertices) and fills them then.
struct SWTri_Texture {
    const uint32_t* bits = nullptr; // 0xAARRGGBB texels, width x height without gaps
    int width = 0;
    int height = 0;
    bool hasAlpha = false;
    bool hasTransparency = false;
    void (*commitBits)(SWTri_Texture& texture) = nullptr;
    void* owner = nullptr; // for the owner's use in commitBits
    // Not 0: the texels are those of every other strip drawn with this batch (from
    // SWTri_NewBatch), so what is made from them once serves all of those strips.
    uint64_t batch = 0;
};

// A batch number no strip has had: for strips of one texture whose texels do not change
// between them.
uint64_t SWTri_NewBatch();

// Destination pixel formats.
enum SWTri_Format : int {
    SWTri_FormatARGB = 0x8888,   // 32-bit 0xAARRGGBB, destination alpha read and written
    SWTri_FormatRGB32 = 0x888,   // 32-bit 0x00RRGGBB, the top byte written as 0xFF
    SWTri_FormatRGB565 = 0x565,  // 16-bit 5-6-5
    SWTri_FormatRGB555 = 0x555,  // 16-bit 5-5-5, top bit clear
};

// A scan converter: three vertices in any order, the destination pixel (0, 0), the
// pitch in bytes, the texture, the global colour and the writable box.
using SWTri_ScanRoutine = void (*)(const SWTri_FixedVertex* vertices, void* dest, int pitch,
    const SWTri_TextureInfo& texture, const SWTri_ColorARGB& colour, const SWTri_ClipBox& clip);

// Index = group base + 16 textured + 8 texture alpha + 4 vertex colours + 2 global colour
// + 1 bilinear. Group bases: ARGB 0x00, RGB32 0x20, RGB565 0x40, RGB555 0x60.
constexpr int SWTri_TableSize = 128;
constexpr int SWTri_GroupSize = 32;
enum : int {
    SWTri_Textured = 16,
    SWTri_TextureAlpha = 8,
    SWTri_VertexColours = 4,
    SWTri_GlobalColour = 2,
    SWTri_Bilinear = 1,
};

// All null until SWTri_InitTable has run; triangles drawn before that are dropped.
extern SWTri_ScanRoutine SWTri_RoutineTable[SWTri_TableSize];

// Fills the routine table. Calling it again writes the same values.
void SWTri_InitTable();

// Group base of a destination format code; unknown codes select the ARGB group.
int SWTri_GroupBase(int format);

// Pixels a strip leaves as they are (drawing still to come covers them): the rectangle
// area, or where rows is set, in row rowsTop + i for i below rowCount the columns rows[2 * i]
// up to rows[2 * i + 1] - 1 instead.
struct SWTri_Hidden {
    Rect area;
    const int32_t* rows = nullptr;
    int32_t rowsTop = 0;
    int32_t rowCount = 0;
};

// Draws a strip: triangle t is (v[t], v[t+1], v[t+2]) for even t and
// (v[t], v[t+2], v[t+1]) for odd t. Each is clipped to clipRect (its last column and row
// stay undrawn) and handed to the routine that its features select. drawMode is not
// read: there is no additive drawing in software. texture may be null (untextured).
// Pixels hidden are left as they are; the others are drawn as without them.
void SWTri_DrawStrip(const SWTri_Vertex* vertices, int count, SWTri_Texture* texture,
    const Color& colour, int drawMode, const Rect& clipRect, void* destBits, int pitch,
    int format, bool bilinear, bool vertexColours, const SWTri_Hidden& hidden = {});

// Draws one triangle of fixed vertices through the table entry its flags select; a flag
// counts as set when its low byte is non-zero.
void SWTri_DrawTriangle(int textured, int textureAlpha, int vertexColours, int globalColour,
    const SWTri_FixedVertex* fixedVertices, void* destBits, int pitch,
    const SWTri_TextureInfo& textureInfo, const SWTri_ColorARGB& colour, int format,
    int bilinear, const SWTri_ClipBox& clip);

// The table entry for untextured triangles without vertex colours: runs the setup and
// writes nothing.
void SWTri_NoOp(const SWTri_FixedVertex* vertices, void* dest, int pitch,
    const SWTri_TextureInfo& texture, const SWTri_ColorARGB& colour, const SWTri_ClipBox& clip);

// The 32 entries of one destination group, filled by that format's unit.
void SWTri_FillGroupARGB(SWTri_ScanRoutine* group);
void SWTri_FillGroupRGB32(SWTri_ScanRoutine* group);
void SWTri_FillGroupRGB565(SWTri_ScanRoutine* group);
void SWTri_FillGroupRGB555(SWTri_ScanRoutine* group);

} // namespace Zorva
