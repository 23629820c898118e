#pragma once

// Sutherland-Hodgman clipping of one triangle against an inclusive rectangle. New
// vertices come from one static pool, reset at the start of each SWTri_ClipTriangle, so
// they live until the next triangle is clipped.

#include "framework/rasterizer/SWTri.h"

namespace Zorva {

constexpr int SWTri_ClipListSize = 64;

struct SWTri_ClipPoolStore {
    SWTri_Vertex vertices[SWTri_ClipListSize];
    int used = 0;
};
extern SWTri_ClipPoolStore SWTri_ClipPool;

// Clips triangle (three vertex pointers) to left <= x <= right, top <= y <= bottom.
// out receives the polygon as a null-ended list (room for SWTri_ClipListSize pointers);
// returns its vertex count, 0 when nothing is inside, never 1 or 2.
int SWTri_ClipTriangle(const SWTri_Vertex* const* triangle, const SWTri_Vertex** out,
    float left, float right, float top, float bottom);

// One pass each: reads the null-ended in list, writes the null-ended out list and
// returns the number of vertices written. A coordinate that is not a number is inside.
int SWTri_ClipLeft(const SWTri_Vertex** out, const SWTri_Vertex* const* in, float bound);
int SWTri_ClipRight(const SWTri_Vertex** out, const SWTri_Vertex* const* in, float bound);
int SWTri_ClipTop(const SWTri_Vertex** out, const SWTri_Vertex* const* in, float bound);
int SWTri_ClipBottom(const SWTri_Vertex** out, const SWTri_Vertex* const* in, float bound);

// The point of the segment from -> to at column x (row y). Position and texture
// coordinates are interpolated; each colour byte truncates toward zero.
void SWTri_IntersectX(const SWTri_Vertex& from, const SWTri_Vertex& to, SWTri_Vertex& result, float x);
void SWTri_IntersectY(const SWTri_Vertex& from, const SWTri_Vertex& to, SWTri_Vertex& result, float y);

} // namespace Zorva
