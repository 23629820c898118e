// The strip entry and the routine table.

#include <atomic>
#include <cmath>
#include <cstring>

#include "framework/rasterizer/SWTriClipper.h"
#include "framework/rasterizer/SWTriScan.h"

namespace Zorva {

// Empty until SWTri_InitTable fills it, so before then RoutineFor finds null entries and both draw
// calls return without drawing. The index of an entry is a format group base plus the sum of the
// set flag values.
SWTri_ScanRoutine SWTri_RoutineTable[SWTri_TableSize] = {};

namespace {

// Each format's routines start 0x20 entries after the previous format's, and each SWTri_FillGroup
// call writes from its own base.
constexpr int kGroupARGB = 0x00;
constexpr int kGroupRGB32 = 0x20;
constexpr int kGroupRGB565 = 0x40;
constexpr int kGroupRGB555 = 0x60;

// Saturating conversion: out-of-range values take the nearest int32, NaN becomes 0.
int32_t ToFixed(double value)
{
    // NaN is the only value that compares unequal to itself, so this catches it.
    if (!(value == value))
        return 0;
    // The range checks run in double before the cast, because converting an out-of-range double to
    // int32 is undefined. For example, 40000.0 * 65536 = 2621440000 returns INT32_MAX.
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

// Example: 300 gives 255 and -5 gives 0.
int ClampChannel(int c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

bool IsFinite(const SWTri_Vertex& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Inclusive on all four sides, to match the inclusive float bounds that DrawStrip computes.
bool Inside(const SWTri_Vertex& v, float left, float right, float top, float bottom)
{
    return v.x >= left && v.x <= right && v.y >= top && v.y <= bottom;
}

// A writer that never writes: the no-op entry runs the setup only.
struct WriterNone {
    using Pixel = uint32_t;
    [[maybe_unused]] static constexpr bool kOpaqueWordOverwrite = false;
    [[maybe_unused]] static constexpr bool kRGB32 = false;
    [[maybe_unused]] static constexpr bool kARGB = false;
    static void Overwrite(Pixel&, uint32_t) {}
    static void Blend(Pixel&, uint32_t, uint32_t) {}
    static void ShadeBlend(Pixel&, uint32_t, uint32_t, uint32_t, uint32_t) {}
};

} // namespace

// Running the scan with WriterNone gives an entry with the routine signature that walks the
// triangle but discards every pixel.
void SWTri_NoOp(const SWTri_FixedVertex* vertices, void* dest, int pitch, const SWTri_TextureInfo& texture,
    const SWTri_ColorARGB& colour, const SWTri_ClipBox& clip)
{
    SWTriScan::Member<WriterNone, 0>::Draw(vertices, dest, pitch, texture, colour, clip);
}

// Any format not listed, ARGB included, maps to group 0.
int SWTri_GroupBase(int format)
{
    switch (format) {
    case SWTri_FormatRGB32: return kGroupRGB32;
    case SWTri_FormatRGB565: return kGroupRGB565;
    case SWTri_FormatRGB555: return kGroupRGB555;
    default: return kGroupARGB;
    }
}

// The two copies below must come after the RGB32 group is filled, because they read its entries. A
// later SWTri_FillGroupARGB call would overwrite them.
void SWTri_InitTable()
{
    SWTri_FillGroupARGB(SWTri_RoutineTable + kGroupARGB);
    SWTri_FillGroupRGB32(SWTri_RoutineTable + kGroupRGB32);
    SWTri_FillGroupRGB565(SWTri_RoutineTable + kGroupRGB565);
    SWTri_FillGroupRGB555(SWTri_RoutineTable + kGroupRGB555);
    // Opaque textures overwrite with alpha 255, which is what the RGB32 members write.
    SWTri_RoutineTable[kGroupARGB + SWTri_Textured] = SWTri_RoutineTable[kGroupRGB32 + SWTri_Textured];
    SWTri_RoutineTable[kGroupARGB + SWTri_Textured + SWTri_Bilinear] =
        SWTri_RoutineTable[kGroupRGB32 + SWTri_Textured + SWTri_Bilinear];
}

namespace {

// The table entry that the flags select; a flag counts as set when its low byte is not 0.
SWTri_ScanRoutine RoutineFor(int textured, int textureAlpha, int vertexColours, int globalColour, int format,
    int bilinear)
{
    // Only the low byte counts: 0x100 reads as unset and 0x101 as set.
    auto set = [](int flag) { return (flag & 0xFF) != 0; };
    // Example: an RGB565 target, textured and bilinear, gives 0x40 + SWTri_Textured +
    // SWTri_Bilinear.
    int index = SWTri_GroupBase(format) + (set(textured) ? SWTri_Textured : 0)
        + (set(textureAlpha) ? SWTri_TextureAlpha : 0) + (set(vertexColours) ? SWTri_VertexColours : 0)
        + (set(globalColour) ? SWTri_GlobalColour : 0) + (set(bilinear) ? SWTri_Bilinear : 0);
    return SWTri_RoutineTable[index];
}

} // namespace

// A null table entry means nothing is drawn.
void SWTri_DrawTriangle(int textured, int textureAlpha, int vertexColours, int globalColour,
    const SWTri_FixedVertex* fixedVertices, void* destBits, int pitch, const SWTri_TextureInfo& textureInfo,
    const SWTri_ColorARGB& colour, int format, int bilinear, const SWTri_ClipBox& clip)
{
    SWTri_ScanRoutine routine = RoutineFor(textured, textureAlpha, vertexColours, globalColour, format, bilinear);
    if (routine != nullptr)
        routine(fixedVertices, destBits, pitch, textureInfo, colour, clip);
}

uint64_t SWTri_NewBatch()
{
    static std::atomic<uint64_t> last{0};
    // The counter is shared by all threads. The first call returns 1 and each later call returns
    // the next value, so 0 is never handed out.
    return ++last;
}

void SWTri_DrawStrip(const SWTri_Vertex* vertices, int count, SWTri_Texture* texture, const Color& colour,
    int /*drawMode*/, const Rect& clipRect, void* destBits, int pitch, int format, bool bilinear,
    bool vertexColours, const SWTri_Hidden& hidden)
{
    // Inclusive float bounds: the last column and row of the clip rectangle stay undrawn.
    const float left = float(clipRect.mX);
    const float top = float(clipRect.mY);
    // The sum is taken in int64 so mX + mWidth - 1 cannot overflow int. Example: mX 10 and mWidth
    // 100 give right = 109.
    const float right = float(int64_t(clipRect.mX) + clipRect.mWidth - 1);
    const float bottom = float(int64_t(clipRect.mY) + clipRect.mHeight - 1);

    SWTri_ColorARGB argb;
    argb.alpha = ClampChannel(colour.mAlpha);
    argb.red = ClampChannel(colour.mRed);
    argb.green = ClampChannel(colour.mGreen);
    argb.blue = ClampChannel(colour.mBlue);
    // Only opaque white (all four channels 255 after clamping) leaves the global-colour flag
    // unset.
    const bool globalColour = argb.alpha != 255 || argb.red != 255 || argb.green != 255 || argb.blue != 255;

    // This commit runs before the early return below, so it happens even when nothing is drawn.
    if (texture != nullptr && texture->commitBits != nullptr)
        texture->commitBits(*texture);
    const bool textured = texture != nullptr;
    // Bilinear filtering always selects a texture-alpha routine.
    const bool textureAlpha = textured && (texture->hasAlpha || texture->hasTransparency || bilinear);

    if (count < 3 || vertices == nullptr || destBits == nullptr || clipRect.mWidth <= 0 || clipRect.mHeight <= 0)
        return;

    // Spans are clamped to the clip rectangle in integers as well, so nothing outside it
    // can be written whatever the slopes come to.
    SWTri_ClipBox box;
    box.left = clipRect.mX;
    box.top = clipRect.mY;
    // The integer box is right- and bottom-exclusive, at mX + mWidth, saturated to INT32_MAX.
    box.right = int32_t(std::min<int64_t>(int64_t(clipRect.mX) + clipRect.mWidth, INT32_MAX));
    box.bottom = int32_t(std::min<int64_t>(int64_t(clipRect.mY) + clipRect.mHeight, INT32_MAX));
    const Rect& area = hidden.area;
    // Hidden rows take precedence over the hidden area, and only one kind of hole is set. Example:
    // rowsTop 5 and rowCount 3 give holeTop 5 and holeBottom 8.
    if (hidden.rows != nullptr && hidden.rowCount > 0) {
        box.holeTop = hidden.rowsTop;
        box.holeBottom = int32_t(std::min<int64_t>(int64_t(hidden.rowsTop) + hidden.rowCount, INT32_MAX));
        box.holeRows = hidden.rows;
    } else if (area.mWidth > 0 && area.mHeight > 0) {
        box.holeLeft = area.mX;
        box.holeTop = area.mY;
        box.holeRight = int32_t(std::min<int64_t>(int64_t(area.mX) + area.mWidth, INT32_MAX));
        box.holeBottom = int32_t(std::min<int64_t>(int64_t(area.mY) + area.mHeight, INT32_MAX));
    }

    SWTri_TextureInfo info;
    double texWidth = 0;
    double texHeight = 0;
    if (textured) {
        // A texture without bits or size still selects a textured routine. It is passed with null
        // bits, width 0 and texel count 0, while the u and v scales still use the texture's own
        // width and height.
        bool usable = texture->bits != nullptr && texture->width > 0 && texture->height > 0;
        texWidth = texture->width;
        texHeight = texture->height;
        info.bits = usable ? texture->bits : nullptr;
        info.width = usable ? texture->width : 0;
        uint64_t texels = usable ? uint64_t(texture->width) * uint64_t(texture->height) : 0;
        // Example: 70000 × 70000 texels = 4.9e9, which is clamped to 4294967295.
        info.texelCount = uint32_t(std::min<uint64_t>(texels, UINT32_MAX));
        info.batch = texture->batch;
    }

    // Every triangle of the strip goes to the same routine.
    const SWTri_ScanRoutine routine =
        RoutineFor(textured, textureAlpha, vertexColours, globalColour, format, bilinear);
    if (routine == nullptr)
        return;
    const SWTri_Vertex* polygon[SWTri_ClipListSize];
    SWTri_FixedVertex fixed[SWTri_ClipListSize];
    for (int t = 0; t + 2 < count; ++t) {
        const SWTri_Vertex* triangle[3] = {&vertices[t], &vertices[t + 1], &vertices[t + 2]};
        // Odd triangles swap their last two vertices to keep a single winding. Triangle 1 of the
        // strip becomes (v1, v3, v2) instead of (v1, v2, v3).
        if (t % 2 != 0)
            std::swap(triangle[1], triangle[2]);
        // A non-finite triangle is skipped, and the rest of the strip still draws.
        if (!IsFinite(*triangle[0]) || !IsFinite(*triangle[1]) || !IsFinite(*triangle[2]))
            continue;
        int n = 3;
        if (Inside(*triangle[0], left, right, top, bottom) && Inside(*triangle[1], left, right, top, bottom)
            && Inside(*triangle[2], left, right, top, bottom)) {
            // What the clipper returns for a triangle inside the bounds, without its passes.
            polygon[0] = triangle[0];
            polygon[1] = triangle[1];
            polygon[2] = triangle[2];
        } else {
            // A result below 3 means the triangle lies wholly outside the bounds.
            n = SWTri_ClipTriangle(triangle, polygon, left, right, top, bottom);
            if (n < 3)
                continue;
        }
        for (int i = 0; i < n; ++i) {
            const SWTri_Vertex& v = *polygon[i];
            SWTri_FixedVertex& f = fixed[i];
            // Coordinates become 16.16 fixed point, multiplied in double so the saturation in
            // ToFixed applies. Example: x 12.5 gives 819200.
            f.x = ToFixed(double(v.x) * 65536.0);
            f.y = ToFixed(double(v.y) * 65536.0);
            // u and v are scaled to texel units before conversion. Example: u 0.5 on a 64-wide
            // texture gives 32 texels, which is 2097152.
            f.u = textured ? ToFixed(texWidth * double(v.u) * 65536.0) : 0;
            f.v = textured ? ToFixed(texHeight * double(v.v) * 65536.0) : 0;
            // Without vertex colours, every channel is 0.
            uint32_t c = vertexColours ? v.colour : 0;
            // Each 8-bit channel becomes 16.16. Example: 0x80 gives 0x800000.
            f.alpha = int32_t((c >> 24) & 0xFF) << 16;
            f.red = int32_t((c >> 16) & 0xFF) << 16;
            f.green = int32_t((c >> 8) & 0xFF) << 16;
            f.blue = int32_t(c & 0xFF) << 16;
        }
        // A clipped polygon is drawn as a fan that keeps fixed[0]. For n = 5 this draws (0,1,2),
        // (0,2,3) and (0,3,4).
        routine(fixed, destBits, pitch, info, argb, box);
        for (int k = 3; k < n; ++k) {
            // fixed[1] is assigned first, so when k is 3 the old fixed[2] is read before it is
            // overwritten.
            fixed[1] = fixed[k - 1];
            fixed[2] = fixed[k];
            routine(fixed, destBits, pitch, info, argb, box);
        }
    }
}

} // namespace Zorva
