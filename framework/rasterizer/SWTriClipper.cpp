/*
 * Clips one triangle against four axis-aligned bounds, one pass at a time in the order left,
 * right, top, bottom. Each pass walks a polygon given as a null-terminated list of vertex pointers
 * and writes the kept and crossing vertices to the other list. The two lists alternate between
 * passes, and `out` doubles as scratch space. Crossing vertices come from the single static
 * SWTri_ClipPool, which SWTri_ClipTriangle resets on entry. As a result, a result stays valid only
 * until the next clip, and clipping must stay on one thread.
 */
#include "framework/rasterizer/SWTriClipper.h"

namespace Zorva {

// Shared by every clip. Pointers handed out by SWTri_ClipTriangle may refer into this pool.
SWTri_ClipPoolStore SWTri_ClipPool;

namespace {

// Each of the four bytes is interpolated separately and truncated. For example, alpha 0xFF toward
// 0 at t = 0.5 gives 127.5, which becomes 0x7F.
uint32_t LerpColour(uint32_t a, uint32_t b, double t)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double ca = double((a >> shift) & 0xFF);
        double cb = double((b >> shift) & 0xFF);
        double c = ca + (cb - ca) * t;
        // t lies in 0..1, so c lies between the two bytes; the clamp only guards rounding.
        int byte = c <= 0 ? 0 : c >= 255 ? 255 : int(c);
        result |= uint32_t(byte) << shift;
    }
    return result;
}

// Position and u, v are interpolated in double and stored as float; colour goes through
// LerpColour.
void Lerp(const SWTri_Vertex& a, const SWTri_Vertex& b, SWTri_Vertex& r, double t)
{
    r.x = float(double(a.x) + (double(b.x) - double(a.x)) * t);
    r.y = float(double(a.y) + (double(b.y) - double(a.y)) * t);
    r.u = float(double(a.u) + (double(b.u) - double(a.u)) * t);
    r.v = float(double(a.v) + (double(b.v) - double(a.v)) * t);
    r.colour = LerpColour(a.colour, b.colour, t);
}

// The modulo keeps the index inside the pool even if `used` runs past its size.
SWTri_Vertex* NewPoolVertex()
{
    // A triangle needs at most 21 pool vertices even with rounding, far below the pool.
    return &SWTri_ClipPool.vertices[SWTri_ClipPool.used++ % SWTri_ClipListSize];
}

// One pass against one bound. inside(v) tells which side keeps v; cross(outside,
// inside, result) makes the crossing point, always from the outside end, so two
// triangles sharing an edge get bit-identical points.
template <class Inside, class Cross>
int ClipPass(const SWTri_Vertex** out, const SWTri_Vertex* const* in, Inside inside, Cross cross)
{
    int n = 0;
    // An empty polygon yields an empty list.
    if (in[0] == nullptr) {
        out[0] = nullptr;
        return 0;
    }
    for (int i = 0; in[i] != nullptr; ++i) {
        const SWTri_Vertex* cur = in[i];
        // The last vertex pairs with the first, which closes the polygon.
        const SWTri_Vertex* next = in[i + 1] != nullptr ? in[i + 1] : in[0];
        bool curIn = inside(*cur);
        bool nextIn = inside(*next);
        if (curIn)
            out[n++] = cur;
        // A crossing is added only while there is room, because one slot is always kept for the
        // terminating null.
        if (curIn != nextIn && n < SWTri_ClipListSize - 1) {
            SWTri_Vertex* v = NewPoolVertex();
            if (curIn)
                cross(*next, *cur, *v);
            else
                cross(*cur, *next, *v);
            out[n++] = v;
        }
        // Stops walking once the list is full, so the output can drop the rest of the polygon.
        if (n >= SWTri_ClipListSize - 1)
            break;
    }
    out[n] = nullptr;
    return n;
}

} // namespace

void SWTri_IntersectX(const SWTri_Vertex& from, const SWTri_Vertex& to, SWTri_Vertex& result, float x)
{
    // Example with the left bound at 0, from.x = -10 and to.x = 30: t = 10 / 40 = 0.25. The two
    // ends lie on opposite sides of x, so the denominator is never 0.
    double t = (double(x) - double(from.x)) / (double(to.x) - double(from.x));
    Lerp(from, to, result, t);
}

void SWTri_IntersectY(const SWTri_Vertex& from, const SWTri_Vertex& to, SWTri_Vertex& result, float y)
{
    double t = (double(y) - double(from.y)) / (double(to.y) - double(from.y));
    Lerp(from, to, result, t);
}

int SWTri_ClipLeft(const SWTri_Vertex** out, const SWTri_Vertex* const* in, float bound)
{
    // A vertex on the bound counts as inside, and so does a NaN x, because the comparison fails.
    return ClipPass(out, in, [bound](const SWTri_Vertex& v) { return !(v.x < bound); },
        [bound](const SWTri_Vertex& a, const SWTri_Vertex& b, SWTri_Vertex& r) { SWTri_IntersectX(a, b, r, bound); });
}

int SWTri_ClipRight(const SWTri_Vertex** out, const SWTri_Vertex* const* in, float bound)
{
    return ClipPass(out, in, [bound](const SWTri_Vertex& v) { return !(v.x > bound); },
        [bound](const SWTri_Vertex& a, const SWTri_Vertex& b, SWTri_Vertex& r) { SWTri_IntersectX(a, b, r, bound); });
}

int SWTri_ClipTop(const SWTri_Vertex** out, const SWTri_Vertex* const* in, float bound)
{
    return ClipPass(out, in, [bound](const SWTri_Vertex& v) { return !(v.y < bound); },
        [bound](const SWTri_Vertex& a, const SWTri_Vertex& b, SWTri_Vertex& r) { SWTri_IntersectY(a, b, r, bound); });
}

int SWTri_ClipBottom(const SWTri_Vertex** out, const SWTri_Vertex* const* in, float bound)
{
    return ClipPass(out, in, [bound](const SWTri_Vertex& v) { return !(v.y > bound); },
        [bound](const SWTri_Vertex& a, const SWTri_Vertex& b, SWTri_Vertex& r) { SWTri_IntersectY(a, b, r, bound); });
}

int SWTri_ClipTriangle(const SWTri_Vertex* const* triangle, const SWTri_Vertex** out,
    float left, float right, float top, float bottom)
{
    // Resetting here means pool vertices from the previous triangle are reused.
    SWTri_ClipPool.used = 0;
    const SWTri_Vertex* a[SWTri_ClipListSize] = {triangle[0], triangle[1], triangle[2], nullptr};
    const SWTri_Vertex* b[SWTri_ClipListSize];
    // Stops as soon as a pass leaves fewer than three vertices and reports 0. `out` must hold
    // SWTri_ClipListSize pointers, because it also serves as the scratch list for the second pass.
    if (SWTri_ClipLeft(b, a, left) < 3)
        return 0;
    if (SWTri_ClipRight(out, b, right) < 3)
        return 0;
    if (SWTri_ClipTop(b, out, top) < 3)
        return 0;
    int n = SWTri_ClipBottom(out, b, bottom);
    return n < 3 ? 0 : n;
}

} // namespace Zorva
