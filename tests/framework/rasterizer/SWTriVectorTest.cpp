// The four-, eight- and sixteen-pixel spans of the nearest-texel members on 0x00RRGGBB
// words against the one-pixel path: the same words, bit for bit, on random triangles (and
// upright quads, whose spans read texel rows), slot values and destinations, with full and
// zero alphas, alphas at the skip and overwrite bounds, texel coordinates past the texture
// and clip boxes that cut the spans. The spans take the widest forms that ZORVA_SIMD lets
// the drawing use; ctest runs these tests at each instruction set the processor has.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "framework/rasterizer/SWTriARGB.h"
#include "framework/rasterizer/SWTriRGB32.h"

using namespace Zorva;
using namespace Zorva::SWTriScan;

namespace {

// The textured, nearest members that take the four-pixel path.
template <unsigned K>
using Vector = Member<WriterRGB32, K, true>;
template <unsigned K>
using Scalar = Member<WriterRGB32, K, false>;

constexpr unsigned kMembers[] = {
    SWTri_Textured | SWTri_TextureAlpha,
    SWTri_Textured | SWTri_VertexColours,
    SWTri_Textured | SWTri_TextureAlpha | SWTri_VertexColours,
    SWTri_Textured | SWTri_GlobalColour,
    SWTri_Textured | SWTri_TextureAlpha | SWTri_GlobalColour,
    SWTri_Textured | SWTri_VertexColours | SWTri_GlobalColour,
    SWTri_Textured | SWTri_TextureAlpha | SWTri_VertexColours | SWTri_GlobalColour,
    // Last: an opaque texture as it is, which the four-pixel step does not take.
    SWTri_Textured,
};
constexpr size_t kFourPixelMembers = std::size(kMembers) - 1;

// An alpha byte that often sits on a bound of the pixel step: 0, the skip bound 8 and
// 9, the overwrite bound 239 and 240, 255, or anything.
uint32_t EdgeByte(std::mt19937& random)
{
    static constexpr uint32_t kBounds[] = {0, 1, 8, 9, 128, 239, 240, 254, 255};
    return random() % 2 == 0 ? kBounds[random() % std::size(kBounds)] : random() & 0xFF;
}

// A texel's alpha: over 239 in an opaque texture; mostly 255 with a few edge bytes in a
// speckled one; otherwise an edge byte.
uint32_t TexelAlpha(std::mt19937& random, bool opaque, bool speckled)
{
    if (opaque)
        return 240 + random() % 16;
    if (speckled)
        return random() % 8 == 0 ? EdgeByte(random) : 255;
    return EdgeByte(random);
}

// A soft round blob over the texture, as particles have: texels out of its disc clear
// (alpha 8 or less), so whole rows and the ends of the others are skipped.
void MakeBlob(std::mt19937& random, std::vector<uint32_t>& texels, int width)
{
    const int height = int(texels.size()) / width;
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0, r = std::min(cx, cy) * 0.9;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x - cx) / r, dy = (y - cy) / r;
            const bool in = dx * dx + dy * dy <= 1.0;
            const uint32_t alpha = in ? 9 + random() % 247 : random() % 9;
            texels[size_t(y) * size_t(width) + size_t(x)] = alpha << 24 | (random() & 0xFFFFFF);
        }
    }
}

SWTri_ColorARGB RandomColour(std::mt19937& random)
{
    SWTri_ColorARGB c;
    c.alpha = int(EdgeByte(random));
    c.red = int(EdgeByte(random));
    c.green = int(EdgeByte(random));
    c.blue = int(EdgeByte(random));
    return c;
}

// Half of an upright quad from (x0, y0, u0, v0) to (x1, y1, u1, v1), as a particle is drawn:
// the first or the second triangle, texel rows along the pixel rows.
void PlaceHalfQuad(SWTri_FixedVertex* v, const int32_t (&from)[4], const int32_t (&to)[4], bool second)
{
    const int32_t corners[3][4] = {{second ? to[0] : from[0], second ? to[1] : from[1], second ? to[2] : from[2],
                                       second ? to[3] : from[3]},
                                   {to[0], from[1], to[2], from[3]},
                                   {from[0], to[1], from[2], to[3]}};
    for (int i = 0; i < 3; ++i) {
        v[i].x = corners[i][0] << 16;
        v[i].y = corners[i][1] << 16;
        v[i].u = corners[i][2];
        v[i].v = corners[i][3];
    }
}

// A vertex from margin pixels before a width x height destination to margin past it, its
// texel coordinates from two texels before the texture to uReach and vReach texels on.
void PlaceAtRandom(std::mt19937& random, SWTri_FixedVertex& vertex, int32_t width, int32_t height, int32_t margin,
    int32_t uReach, int32_t vReach)
{
    vertex.x = int32_t(random() % uint32_t((width + 2 * margin) << 16)) - (margin << 16);
    vertex.y = int32_t(random() % uint32_t((height + 2 * margin) << 16)) - (margin << 16);
    vertex.u = int32_t(random() % uint32_t(uReach << 16)) - (2 << 16);
    vertex.v = int32_t(random() % uint32_t(vReach << 16)) - (2 << 16);
}

// A clip box inside width x height that cuts up to 8 columns and 6 rows from each side.
SWTri_ClipBox RandomClipBox(std::mt19937& random, int32_t width, int32_t height)
{
    return SWTri_ClipBox{int32_t(random() % 9), int32_t(random() % 7), width - int32_t(random() % 9),
        height - int32_t(random() % 7)};
}

template <unsigned K>
void DrawBoth(const SWTri_FixedVertex* v, std::vector<uint32_t>& vectorBuffer, std::vector<uint32_t>& scalarBuffer,
    int pitch, const SWTri_TextureInfo& tex, const SWTri_ColorARGB& colour, const SWTri_ClipBox& clip)
{
    Vector<K>::Draw(v, vectorBuffer.data(), pitch, tex, colour, clip);
    Scalar<K>::Draw(v, scalarBuffer.data(), pitch, tex, colour, clip);
}

// member is one of kMembers.
void DrawBothMember(unsigned member, const SWTri_FixedVertex* v, std::vector<uint32_t>& vectorBuffer,
    std::vector<uint32_t>& scalarBuffer, int pitch, const SWTri_TextureInfo& tex, const SWTri_ColorARGB& colour,
    const SWTri_ClipBox& clip)
{
    switch (member) {
    case kMembers[0]: DrawBoth<kMembers[0]>(v, vectorBuffer, scalarBuffer, pitch, tex, colour, clip); break;
    case kMembers[1]: DrawBoth<kMembers[1]>(v, vectorBuffer, scalarBuffer, pitch, tex, colour, clip); break;
    case kMembers[2]: DrawBoth<kMembers[2]>(v, vectorBuffer, scalarBuffer, pitch, tex, colour, clip); break;
    case kMembers[3]: DrawBoth<kMembers[3]>(v, vectorBuffer, scalarBuffer, pitch, tex, colour, clip); break;
    case kMembers[4]: DrawBoth<kMembers[4]>(v, vectorBuffer, scalarBuffer, pitch, tex, colour, clip); break;
    case kMembers[5]: DrawBoth<kMembers[5]>(v, vectorBuffer, scalarBuffer, pitch, tex, colour, clip); break;
    case kMembers[6]: DrawBoth<kMembers[6]>(v, vectorBuffer, scalarBuffer, pitch, tex, colour, clip); break;
    default: DrawBoth<kMembers[7]>(v, vectorBuffer, scalarBuffer, pitch, tex, colour, clip); break;
    }
}

template <unsigned K>
void StepBoth(uint32_t* vectorWords, uint32_t* scalarWords, const u32* q0, const int32_t* grad,
    const SWTri_TextureInfo& tex, const SWTri_ColorARGB& colour)
{
    u32 qv[SlotCount], qs[SlotCount];
    std::copy(q0, q0 + SlotCount, qv);
    std::copy(q0, q0 + SlotCount, qs);
    DrawNearest4<Features::From(K)>(vectorWords, qv, grad, tex, colour);
    for (int k = 0; k < 4; ++k) {
        const u32 texel = FetchNearest(qs[SlotU], qs[SlotV], tex);
        Scalar<K>::DrawTexel(scalarWords[k], texel, qs, colour);
        for (int s = 0; s < SlotCount; ++s)
            qs[s] += u32(grad[s]);
    }
    for (int s = (Features::From(K).vertexColours ? int(SlotAlpha) : int(SlotU)); s < SlotCount; ++s)
        ASSERT_EQ(qv[s], qs[s]) << "slot " << s;
}

} // namespace

#if defined(__SSE2__)
// Four pixels at once on any slot values, also ones no triangle set-up gives (channels
// past 255.0, steps that wrap): the words and the advanced slots are the scalar ones.
TEST(SWTriVector, FourPixelStepMatchesFourScalarPixels)
{
    std::mt19937 random(48);
    std::vector<uint32_t> texels(9 * 7);
    SWTri_TextureInfo tex{texels.data(), 9, uint32_t(texels.size())};
    for (int round = 0; round < 40000; ++round) {
        for (uint32_t& t : texels)
            t = (EdgeByte(random) << 24) | (random() & 0xFFFFFF);
        u32 q[SlotCount];
        int32_t grad[SlotCount];
        const bool wild = round % 4 == 0;
        for (int s = SlotAlpha; s <= SlotBlue; ++s) {
            q[s] = wild ? u32(random()) : (EdgeByte(random) << 16) | (random() & 0xFFFF);
            grad[s] = wild ? int32_t(random()) : int32_t(random() % 0x20000) - 0x10000;
        }
        // Coordinates from before the texture to past its end.
        q[SlotU] = u32(int32_t(random() % (14 << 16)) - (2 << 16));
        q[SlotV] = u32(int32_t(random() % (11 << 16)) - (2 << 16));
        grad[SlotU] = int32_t(random() % (6 << 16)) - (3 << 16);
        grad[SlotV] = int32_t(random() % (2 << 16)) - (1 << 16);
        if (round % 8 == 3) {
            // A picture at about its own size: the texels mostly one after another along a
            // row (at a step a little short of a texel, now and then one twice).
            const int32_t steps[] = {1 << 16, (1 << 16) - 1, (1 << 16) - 3, 3 << 14};
            grad[SlotU] = steps[random() % std::size(steps)];
            grad[SlotV] = 0;
        }
        const SWTri_ColorARGB colour = RandomColour(random);
        uint32_t vectorWords[4], scalarWords[4];
        for (int k = 0; k < 4; ++k)
            vectorWords[k] = scalarWords[k] = uint32_t(random());
        const unsigned member = kMembers[round % kFourPixelMembers];
        switch (member) {
        case kMembers[0]: StepBoth<kMembers[0]>(vectorWords, scalarWords, q, grad, tex, colour); break;
        case kMembers[1]: StepBoth<kMembers[1]>(vectorWords, scalarWords, q, grad, tex, colour); break;
        case kMembers[2]: StepBoth<kMembers[2]>(vectorWords, scalarWords, q, grad, tex, colour); break;
        case kMembers[3]: StepBoth<kMembers[3]>(vectorWords, scalarWords, q, grad, tex, colour); break;
        case kMembers[4]: StepBoth<kMembers[4]>(vectorWords, scalarWords, q, grad, tex, colour); break;
        case kMembers[5]: StepBoth<kMembers[5]>(vectorWords, scalarWords, q, grad, tex, colour); break;
        default: StepBoth<kMembers[6]>(vectorWords, scalarWords, q, grad, tex, colour); break;
        }
        if (HasFatalFailure())
            FAIL() << "round " << round;
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(vectorWords[k], scalarWords[k]) << std::hex << "round " << std::dec << round << " pixel " << k
                                                      << " member " << member;
    }
}
#endif

// Whole triangles through both paths: random vertices (some far outside the clip box),
// vertex colours, global colours and textures, over a random destination.
TEST(SWTriVector, TrianglesMatchTheOnePixelPath)
{
    constexpr int kWidth = 61, kHeight = 37;
    std::mt19937 random(7);
    std::vector<uint32_t> texels(16 * 12);
    SWTri_TextureInfo tex{texels.data(), 16, uint32_t(texels.size())};
    std::vector<uint32_t> start(size_t(kWidth) * kHeight);
    for (int round = 0; round < 8000; ++round) {
        // Now and then an opaque texture, whose spans overwrite whole blocks, or one opaque
        // but for a few texels, whose spans mix blocks that overwrite with ones that blend.
        const bool opaque = round % 5 == 2;
        const bool speckled = round % 5 == 4;
        for (uint32_t& t : texels)
            t = (TexelAlpha(random, opaque, speckled) << 24) | (random() & 0xFFFFFF);
        for (uint32_t& p : start)
            p = uint32_t(random());
        SWTri_FixedVertex v[3];
        for (SWTri_FixedVertex& vertex : v) {
            const bool far = random() % 8 == 0;
            vertex.x = int32_t(random() % ((far ? 200 : kWidth + 8) << 16)) - ((far ? 70 : 4) << 16);
            vertex.y = int32_t(random() % ((far ? 150 : kHeight + 8) << 16)) - ((far ? 50 : 4) << 16);
            vertex.alpha = int32_t(EdgeByte(random) << 16);
            vertex.red = int32_t(EdgeByte(random) << 16);
            vertex.green = int32_t(EdgeByte(random) << 16);
            vertex.blue = int32_t(EdgeByte(random) << 16);
            // Texel coordinates from a little before the texture to past its end.
            vertex.u = int32_t(random() % (20 << 16)) - (2 << 16);
            vertex.v = int32_t(random() % (16 << 16)) - (2 << 16);
        }
        if (round % 4 == 1) {
            // Half of an upright quad, as a particle is drawn: texel rows along the pixel
            // rows, at most two texels a pixel, from before the texture to past its end;
            // half of them at the texture's own size (one texel a pixel each way).
            const int32_t x0 = int32_t(random() % 40) - 4, x1 = x0 + 8 + int32_t(random() % 40);
            const int32_t y0 = int32_t(random() % 30) - 4, y1 = y0 + 2 + int32_t(random() % 20);
            const bool ownSize = random() % 2 == 0;
            const int32_t u0 = int32_t(random() % (18 << 16)) - (2 << 16);
            const int32_t u1 =
                u0 + (ownSize ? (x1 - x0) << 16 : int32_t(random() % (uint32_t(2 * (x1 - x0)) << 16)));
            const int32_t v0 = int32_t(random() % (14 << 16)) - (2 << 16);
            const int32_t v1 = v0 + (ownSize ? (y1 - y0) << 16 : int32_t(random() % (8 << 16)));
            const bool second = random() % 2 == 0;
            PlaceHalfQuad(v, {x0, y0, u0, v0}, {x1, y1, u1, v1}, second);
        }
        SWTri_ClipBox clip{0, 0, kWidth, kHeight};
        if (round % 3 == 0)
            clip = RandomClipBox(random, kWidth, kHeight);
        const SWTri_ColorARGB colour = RandomColour(random);
        std::vector<uint32_t> vectorBuffer = start, scalarBuffer = start;
        const int pitch = kWidth * 4;
        const unsigned member = kMembers[round % std::size(kMembers)];
        DrawBothMember(member, v, vectorBuffer, scalarBuffer, pitch, tex, colour, clip);
        for (size_t i = 0; i < start.size(); ++i)
            ASSERT_EQ(vectorBuffer[i], scalarBuffer[i])
                << "round " << round << " member " << member << " pixel " << i % kWidth << ", " << i / kWidth;
    }
}

// A texture with alpha onto 0xAARRGGBB words, whose spans go four pixels at a time where
// the words are opaque: the same words as the one-pixel path, over opaque destinations with
// now and then a word that is not (some rounds all of them), texels' alphas at the bounds,
// turned triangles and upright ones at about the texture's size, and clip boxes.
TEST(SWTriVector, AlphaOverOpaqueWordsMatchesTheOnePixelPath)
{
    constexpr int kWidth = 61, kHeight = 37;
    constexpr unsigned kMember = SWTri_Textured | SWTri_TextureAlpha;
    std::mt19937 random(1931);
    std::vector<uint32_t> texels(16 * 12);
    const SWTri_TextureInfo tex{texels.data(), 16, uint32_t(texels.size())};
    std::vector<uint32_t> start(size_t(kWidth) * kHeight);
    for (int round = 0; round < 6000; ++round) {
        for (uint32_t& t : texels)
            t = (TexelAlpha(random, false, round % 3 == 0) << 24) | (random() & 0xFFFFFF);
        const int seeThrough = round % 7 == 0 ? 1 : round % 3 == 1 ? 40 : 0; // one word in this many
        for (uint32_t& p : start) {
            p = 0xFF000000u | (random() & 0xFFFFFF);
            if (seeThrough != 0 && random() % uint32_t(seeThrough) == 0)
                p = uint32_t(random()) & 0xFEFFFFFFu;
        }
        SWTri_FixedVertex v[3] = {};
        for (SWTri_FixedVertex& vertex : v)
            PlaceAtRandom(random, vertex, kWidth, kHeight, 4, 20, 16);
        if (round % 2 == 1) {
            const int32_t x0 = int32_t(random() % 40) - 4, x1 = x0 + 8 + int32_t(random() % 40);
            const int32_t y0 = int32_t(random() % 30) - 4, y1 = y0 + 2 + int32_t(random() % 20);
            const int32_t u0 = int32_t(random() % (18 << 16)) - (2 << 16);
            const int32_t v0 = int32_t(random() % (14 << 16)) - (2 << 16);
            // About the texture's size: a texel a pixel, or a little short of one.
            const int32_t step = random() % 2 == 0 ? 1 << 16 : (1 << 16) - int32_t(random() % 3);
            PlaceHalfQuad(v, {x0, y0, u0, v0}, {x1, y1, u0 + (x1 - x0) * step, v0 + (y1 - y0) * step},
                random() % 2 == 0);
        }
        const SWTri_ClipBox clip =
            round % 3 == 0 ? RandomClipBox(random, kWidth, kHeight) : SWTri_ClipBox{0, 0, kWidth, kHeight};
        std::vector<uint32_t> vectorBuffer = start, scalarBuffer = start;
        const SWTri_ColorARGB white;
        Member<WriterARGB, kMember, true>::Draw(v, vectorBuffer.data(), kWidth * 4, tex, white, clip);
        Member<WriterARGB, kMember, false>::Draw(v, scalarBuffer.data(), kWidth * 4, tex, white, clip);
        for (size_t i = 0; i < start.size(); ++i)
            ASSERT_EQ(vectorBuffer[i], scalarBuffer[i])
                << std::hex << "round " << std::dec << round << " pixel " << i % kWidth << ", " << i / kWidth;
    }
}

// Triangles of one colour over a texture smaller than they are, whose spans go through a
// texel table: the same words as the one-pixel path, with the texels' alphas at the
// bounds, colours at the bounds, texel coordinates past the texture's ends (rotated and
// upright), clip boxes that cut the spans, a texel changed between two draws, and the same
// texels drawn before in another colour. Texels that change in place are read again in a
// new batch (or none); a batch's second draw reuses what its first made.
TEST(SWTriVector, OneColourTrianglesThroughATexelTableMatchTheOnePixelPath)
{
    constexpr int kWidth = 61, kHeight = 37;
    std::mt19937 random(4848);
    std::vector<uint32_t> texels(11 * 7);
    SWTri_TextureInfo tex{texels.data(), 11, uint32_t(texels.size())};
    std::vector<uint32_t> start(size_t(kWidth) * kHeight);
    int tabled = 0;
    constexpr int kRounds = 6000;
    for (int round = 0; round < kRounds; ++round) {
        const bool opaque = round % 5 == 2;
        const bool speckled = round % 5 == 4;
        for (uint32_t& t : texels)
            t = (TexelAlpha(random, opaque, speckled) << 24) | (random() & 0xFFFFFF);
        if (round % 5 == 1)
            MakeBlob(random, texels, 11);
        for (uint32_t& p : start)
            p = uint32_t(random());
        SWTri_FixedVertex colour{};
        colour.alpha = int32_t(EdgeByte(random) << 16);
        colour.red = int32_t(EdgeByte(random) << 16);
        colour.green = int32_t(EdgeByte(random) << 16);
        colour.blue = int32_t(EdgeByte(random) << 16);
        SWTri_FixedVertex v[3];
        for (SWTri_FixedVertex& vertex : v) {
            vertex = colour;
            PlaceAtRandom(random, vertex, kWidth, kHeight, 15, 16, 11);
        }
        if (round % 2 == 1) {
            // Half of an upright quad, magnified, as a particle is drawn.
            const int32_t x0 = int32_t(random() % 30) - 6, x1 = x0 + 14 + int32_t(random() % 40);
            const int32_t y0 = int32_t(random() % 20) - 6, y1 = y0 + 14 + int32_t(random() % 30);
            const int32_t u0 = int32_t(random() % (14 << 16)) - (2 << 16), u1 = u0 + int32_t(random() % (12 << 16));
            const int32_t v0 = int32_t(random() % (9 << 16)) - (2 << 16), v1 = v0 + int32_t(random() % (8 << 16));
            const bool second = random() % 2 == 0;
            PlaceHalfQuad(v, {x0, y0, u0, v0}, {x1, y1, u1, v1}, second);
        }
        SWTri_ClipBox clip{0, 0, kWidth, kHeight};
        if (round % 3 == 0)
            clip = RandomClipBox(random, kWidth, kHeight);
        const SWTri_ColorARGB global = RandomColour(random);
        std::vector<uint32_t> vectorBuffer = start, scalarBuffer = start;
        const int pitch = kWidth * 4;
        const unsigned member = kMembers[round % std::size(kMembers)];
        u32 outside = 0, rowCount = 0;
        const TableRow* rows = nullptr;
        if (Vector<SWTri_Textured | SWTri_TextureAlpha | SWTri_VertexColours>::TexelTable(
                v[0], v[1], v[2], vectorBuffer.data(), pitch, tex, global, clip, outside, rows, rowCount)
            != nullptr)
            ++tabled;
        // A triangle drawn onto its own texture reads texels that its spans change: no table.
        const SWTri_TextureInfo itself{vectorBuffer.data(), kWidth, uint32_t(vectorBuffer.size())};
        EXPECT_EQ(Vector<SWTri_Textured | SWTri_TextureAlpha>::TexelTable(
                      v[0], v[1], v[2], vectorBuffer.data(), pitch, itself, global, clip, outside, rows, rowCount),
            nullptr);
        tex.batch = round % 2 == 0 ? SWTri_NewBatch() : 0;
        if (round % 7 == 0 || round % 7 == 3) {
            // The same triangle drawn before one texel changes: what was made from the
            // texture then must not serve now. Or drawn before in the same batch.
            std::vector<uint32_t> before = start, beforeScalar = start;
            DrawBothMember(member, v, before, beforeScalar, pitch, tex, global, clip);
            if (round % 7 == 0) {
                texels[random() % texels.size()] = uint32_t(random());
                tex.batch = round % 2 == 0 ? SWTri_NewBatch() : 0;
            }
        } else if (round % 7 == 5) {
            // The same texels drawn before in another colour: the table made then must be
            // made again for this colour wherever a pixel reads it.
            SWTri_FixedVertex other[3] = {v[0], v[1], v[2]};
            const int32_t alpha = int32_t(EdgeByte(random) << 16), red = int32_t(EdgeByte(random) << 16);
            for (SWTri_FixedVertex& vertex : other) {
                vertex.alpha = alpha;
                vertex.red = red;
            }
            std::vector<uint32_t> before = start, beforeScalar = start;
            DrawBothMember(member, other, before, beforeScalar, pitch, tex, RandomColour(random), clip);
        }
        DrawBothMember(member, v, vectorBuffer, scalarBuffer, pitch, tex, global, clip);
        for (size_t i = 0; i < start.size(); ++i)
            ASSERT_EQ(vectorBuffer[i], scalarBuffer[i])
                << "round " << round << " member " << member << " pixel " << i % kWidth << ", " << i / kWidth;
    }
    // Most of the triangles went through a table, where the drawing may use SSE2.
    if (MayUse(InstructionSet::Sse2)) {
        EXPECT_GT(tabled, kRounds / 3);
    }
}

// The pixels a span's trim leaves out read skipped entries only: spans over a blob texture
// (clear rows and clear row ends), before, inside and past it, moving either way, along a
// row or across rows, some wrapping round the 16.16 range.
TEST(SWTriVector, SpanTrimsLeaveOutOnlySkippedTexels)
{
    if (!MayUse(InstructionSet::Sse2))
        GTEST_SKIP() << "texel tables need SSE2";
    constexpr int kTexWidth = 11;
    std::mt19937 random(515);
    std::vector<uint32_t> texels(kTexWidth * 7);
    const SWTri_TextureInfo tex{texels.data(), kTexWidth, uint32_t(texels.size())};
    std::vector<uint32_t> dest(64 * 64);
    const SWTri_ClipBox clip{0, 0, 64, 64};
    const SWTri_ColorARGB global{255, 255, 255, 255};
    size_t trimmed = 0;
    for (int round = 0; round < 20000; ++round) {
        if (round % 500 == 0) {
            MakeBlob(random, texels, kTexWidth);
            if (round % 1000 == 0)
                texels[random() % texels.size()] &= 0x00FFFFFF; // a clear texel inside the blob
        }
        // A triangle larger than the texture gets its table, and the rows' clear ends.
        SWTri_FixedVertex v[3] = {};
        v[1].x = 60 << 16;
        v[2].y = 60 << 16;
        u32 outside = 0, rowCount = 0;
        const TableRow* rows = nullptr;
        ASSERT_NE(Vector<SWTri_Textured | SWTri_TextureAlpha>::TexelTable(
                      v[0], v[1], v[2], dest.data(), 64 * 4, tex, global, clip, outside, rows, rowCount),
            nullptr);
        ASSERT_EQ(rowCount, 7u);
        const size_t n = random() % 61;
        u32 u = u32(int32_t(random() % (18 << 16)) - (3 << 16));
        const u32 v0 = random() % 4 == 0 ? random() : u32(int32_t(random() % (10 << 16)) - (2 << 16));
        if (random() % 8 == 0)
            u = 0xFFFFFFFFu - random() % (4 << 16);
        const int32_t du = int32_t(random() % (4 << 16)) - (1 << 16);
        const int32_t dv = random() % 2 == 0 ? 0 : int32_t(random() % 2049) - 1024;
        size_t k0 = 0, k1 = 0;
        TrimToTableRow(n, u, v0, du, dv, rows, rowCount, kTexWidth, k0, k1);
        ASSERT_LE(k0, k1);
        ASSERT_LE(k1, n);
        for (size_t k = 0; k < n; ++k) {
            if (k >= k0 && k < k1)
                continue;
            ++trimmed;
            const u32 U = u + u32(k) * u32(du), V = v0 + u32(k) * u32(dv);
            const u32 index = (V >> 16) * u32(kTexWidth) + (U >> 16);
            ASSERT_LT(index, texels.size()) << "round " << round << " pixel " << k;
            ASSERT_LE(texels[index] >> 24, 8u) << "round " << round << " pixel " << k;
        }
    }
    // The trims do leave pixels out.
    EXPECT_GT(trimmed, 5000u);
}

// A hole in the clip box: its pixels stay as they were and every other pixel is the one
// drawn without it, on the vector and the one-pixel paths, through texel tables (one-colour
// upright quads over a blob, as particles) and not, with holes that cut the spans' ends,
// split them or hold the whole triangle. Some holes are a run a row (some rows without one,
// or with a reversed one, which leaves nothing out).
TEST(SWTriVector, AHoleLeavesItsPixelsAndDrawsTheOthersAsWithoutIt)
{
    constexpr int kWidth = 61, kHeight = 37;
    std::mt19937 random(2718);
    std::vector<uint32_t> texels(11 * 7);
    const SWTri_TextureInfo tex{texels.data(), 11, uint32_t(texels.size())};
    std::vector<uint32_t> start(size_t(kWidth) * kHeight);
    size_t leftOut = 0, leftOutByBox = 0, leftOutByRows = 0;
    for (int round = 0; round < 3000; ++round) {
        const bool particle = round % 2 == 0;
        if (particle)
            MakeBlob(random, texels, 11);
        else
            for (uint32_t& t : texels)
                t = (TexelAlpha(random, round % 5 == 2, round % 5 == 4) << 24) | (random() & 0xFFFFFF);
        for (uint32_t& p : start)
            p = uint32_t(random());
        SWTri_FixedVertex v[3];
        for (SWTri_FixedVertex& vertex : v) {
            vertex.x = int32_t(random() % ((kWidth + 20) << 16)) - (10 << 16);
            vertex.y = int32_t(random() % ((kHeight + 20) << 16)) - (10 << 16);
            vertex.alpha = int32_t(EdgeByte(random) << 16);
            vertex.red = int32_t(EdgeByte(random) << 16);
            vertex.green = int32_t(EdgeByte(random) << 16);
            vertex.blue = int32_t(EdgeByte(random) << 16);
            vertex.u = int32_t(random() % (16 << 16)) - (2 << 16);
            vertex.v = int32_t(random() % (11 << 16)) - (2 << 16);
        }
        if (particle) {
            for (SWTri_FixedVertex& vertex : v) {
                vertex.alpha = v[0].alpha;
                vertex.red = v[0].red;
                vertex.green = v[0].green;
                vertex.blue = v[0].blue;
            }
            const int32_t x0 = int32_t(random() % 30) - 6, x1 = x0 + 14 + int32_t(random() % 40);
            const int32_t y0 = int32_t(random() % 20) - 6, y1 = y0 + 14 + int32_t(random() % 30);
            PlaceHalfQuad(v, {x0, y0, 0, 0}, {x1, y1, 11 << 16, 7 << 16}, random() % 2 == 0);
        }
        const SWTri_ClipBox clip = round % 3 == 0 ? RandomClipBox(random, kWidth, kHeight)
                                                  : SWTri_ClipBox{0, 0, kWidth, kHeight};
        SWTri_ClipBox holed = clip;
        holed.holeLeft = int32_t(random() % (kWidth + 10)) - 5;
        holed.holeTop = int32_t(random() % (kHeight + 10)) - 5;
        holed.holeRight = holed.holeLeft + int32_t(random() % kWidth);
        holed.holeBottom = holed.holeTop + int32_t(random() % kHeight);
        if (round % 10 == 0)
            holed = SWTri_ClipBox{clip.left, clip.top, clip.right, clip.bottom, -5, -5, kWidth + 5, kHeight + 5};
        std::vector<int32_t> rows;
        if (round % 3 == 1) {
            if (round % 30 == 4) {
                holed.holeTop = -5;
                holed.holeBottom = kHeight + 5;
            }
            rows.resize(size_t(std::max(holed.holeBottom - holed.holeTop, 0)) * 2);
            for (size_t r = 0; r < rows.size(); r += 2) {
                const int kind = round % 30 == 4 ? 0 : int(random() % 6);
                rows[r] = kind == 0 ? -5 : int32_t(random() % (kWidth + 10)) - 5;
                rows[r + 1] = kind == 0   ? kWidth + 5
                              : kind == 1 ? rows[r] - int32_t(random() % 5)
                                          : rows[r] + int32_t(random() % kWidth);
            }
            holed.holeRows = rows.data();
        }
        auto inHole = [&](int x, int y) {
            if (y < holed.holeTop || y >= holed.holeBottom)
                return false;
            if (holed.holeRows == nullptr)
                return x >= holed.holeLeft && x < holed.holeRight;
            const int32_t* run = holed.holeRows + 2 * (y - holed.holeTop);
            return x >= run[0] && x < run[1];
        };
        const SWTri_ColorARGB colour = RandomColour(random);
        const int pitch = kWidth * 4;
        const unsigned member = kMembers[round % std::size(kMembers)];
        std::vector<uint32_t> wholeVector = start, wholeScalar = start, cutVector = start, cutScalar = start;
        DrawBothMember(member, v, wholeVector, wholeScalar, pitch, tex, colour, clip);
        DrawBothMember(member, v, cutVector, cutScalar, pitch, tex, colour, holed);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = size_t(y) * kWidth + size_t(x);
                const bool hidden = inHole(x, y);
                const uint32_t wantVector = hidden ? start[i] : wholeVector[i];
                const uint32_t wantScalar = hidden ? start[i] : wholeScalar[i];
                leftOut += hidden && wholeVector[i] != start[i];
                (holed.holeRows != nullptr ? leftOutByRows : leftOutByBox) += hidden && wholeVector[i] != start[i];
                ASSERT_EQ(cutVector[i], wantVector) << "round " << round << " member " << member << " pixel " << x
                                                    << ", " << y << (hidden ? " in" : " out of") << " the hole";
                ASSERT_EQ(cutScalar[i], wantScalar) << "round " << round << " member " << member << " pixel " << x
                                                    << ", " << y << (hidden ? " in" : " out of") << " the hole";
            }
        }
    }
    // The holes did keep drawn pixels out, both kinds.
    EXPECT_GT(leftOut, 10000u);
    EXPECT_GT(leftOutByBox, 5000u);
    EXPECT_GT(leftOutByRows, 2000u);
}
