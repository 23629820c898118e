/*
 * Checks how drawing a strip picks an entry from SWTri_RoutineTable: a fixture swaps in recorders
 * that log their own index to gCalls, so each draw shows which entries it called and how many
 * times. Other tests use the real table, filled by SWTri_InitTable, to check the layout of its
 * groups, how it handles a strip that is short, clipped, non-finite or drawn before the table is
 * filled, and how SWTri_DrawTriangle reads its flags. Each test that overwrites the table copies
 * it first and restores it afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "framework/rasterizer/SWTri.h"

using namespace Zorva;

namespace {

// Indices of the recording entries called, in call order; cleared before each draw that is
// checked.
std::vector<int> gCalls;

// One instantiation per table slot, so a logged value names exactly the slot that ran.
template <int I>
void Record(const SWTri_FixedVertex*, void*, int, const SWTri_TextureInfo&, const SWTri_ColorARGB&,
    const SWTri_ClipBox&)
{
    gCalls.push_back(I);
}

// Swaps the real table for one whose every entry records its own index.
class RecordingTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved so TearDown can put back the real routines for tests that rely on the filled
        // table.
        std::memcpy(mSaved, SWTri_RoutineTable, sizeof(mSaved));
        // Expands at compile time over 0 to SWTri_TableSize - 1, storing Record<I> into slot I.
        [this]<int... I>(std::integer_sequence<int, I...>) {
            ((SWTri_RoutineTable[I] = &Record<I>), ...);
        }(std::make_integer_sequence<int, SWTri_TableSize>());
        gCalls.clear();
    }
    void TearDown() override { std::memcpy(SWTri_RoutineTable, mSaved, sizeof(mSaved)); }

    SWTri_ScanRoutine mSaved[SWTri_TableSize];
};

// One draw's inputs and the single table index that draw must call.
struct Selection {
    const char* what;
    bool textured, hasAlpha, hasTransparency;
    Color colour;
    int format;
    bool bilinear, vertexColours;
    int expected;
};

// The expected indices add a group base, taken from the format code, to feature bits: 0x10
// textured, 0x08 texture alpha, 0x04 vertex colours, 0x02 a non-white colour, 0x01 bilinear. For
// example, "tinted" with format 0x888 gives 0x20 + 0x10 + 0x02 = 0x32, and transparency also sets
// 0x08. The rows show that bilinear sets texture alpha only when textured, and that an unknown
// format code falls back to base 0x00.
const Selection kSelections[] = {
    {"opaque texture, white", true, false, false, Color(255, 255, 255, 255), 0x8888, false, false, 0x10},
    {"white with alpha 254 counts as a colour", true, false, false, Color(255, 255, 255, 254), 0x8888, false, false, 0x12},
    {"tinted", true, false, false, Color(255, 0, 255, 255), 0x888, false, false, 0x32},
    {"has alpha", true, true, false, Color::White, 0x888, false, false, 0x38},
    {"has transparency", true, false, true, Color::White, 0x565, false, false, 0x58},
    {"bilinear implies texture alpha", true, false, false, Color::White, 0x555, true, false, 0x79},
    {"everything", true, true, false, Color(1, 2, 3, 4), 0x888, true, true, 0x3F},
    {"vertex colours", true, false, false, Color::White, 0x8888, false, true, 0x14},
    {"untextured, vertex colours", false, false, false, Color::White, 0x888, false, true, 0x24},
    {"untextured, vertex colours, colour", false, false, false, Color(9, 9, 9, 9), 0x565, false, true, 0x46},
    {"untextured without vertex colours", false, false, false, Color(9, 9, 9, 9), 0x555, true, false, 0x63},
    {"unknown format code", true, false, false, Color::White, 0x1234, false, false, 0x10},
    {"format code 0", false, false, false, Color::White, 0, false, true, 0x04},
};

} // namespace

TEST_F(RecordingTable, SelectsTheEntryOfTheFeatures)
{
    // All three vertices lie well inside the 64 x 64 clip rectangle, so clipping never splits the
    // triangle and exactly one call is expected.
    SWTri_Vertex v[3] = {{10, 10, 0, 0, 0xFFFFFFFF}, {20, 10, 1, 0, 0xFFFFFFFF}, {10, 20, 0, 1, 0xFFFFFFFF}};
    uint32_t dest[64 * 64] = {};
    uint32_t texel = 0xFFFFFFFF;
    for (const Selection& s : kSelections) {
        SCOPED_TRACE(s.what);
        SWTri_Texture texture;
        texture.bits = &texel;
        texture.width = 1;
        texture.height = 1;
        texture.hasAlpha = s.hasAlpha;
        texture.hasTransparency = s.hasTransparency;
        gCalls.clear();
        SWTri_DrawStrip(v, 3, s.textured ? &texture : nullptr, s.colour, 0, Rect(0, 0, 64, 64), dest, 64 * 4,
            s.format, s.bilinear, s.vertexColours);
        EXPECT_EQ(gCalls, std::vector<int>{s.expected});
    }
}

// Counts calls: a strip of n vertices gives n - 2 triangles, and a clipped triangle is redrawn as
// a fan of polygon-minus-two triangles.
TEST_F(RecordingTable, StripTrianglesAndClippedFans)
{
    uint32_t dest[64 * 64] = {};
    // Four vertices: two triangles.
    SWTri_Vertex quad[4] = {{1, 1}, {9, 1}, {1, 9}, {9, 9}};
    SWTri_DrawStrip(quad, 4, nullptr, Color::White, 0, Rect(0, 0, 64, 64), dest, 256, 0x888, false, true);
    EXPECT_EQ(gCalls, (std::vector<int>{0x24, 0x24}));
    // A triangle cut by two sides near a corner becomes a pentagon: three fan triangles.
    gCalls.clear();
    SWTri_Vertex corner[3] = {{-10, 30}, {30, -10}, {30, 30}};
    SWTri_DrawStrip(corner, 3, nullptr, Color::White, 0, Rect(0, 0, 64, 64), dest, 256, 0x888, false, true);
    EXPECT_EQ(gCalls.size(), 3u);
    // Wholly outside: nothing.
    gCalls.clear();
    SWTri_Vertex outside[3] = {{-30, 1}, {-20, 1}, {-30, 9}};
    SWTri_DrawStrip(outside, 3, nullptr, Color::White, 0, Rect(0, 0, 64, 64), dest, 256, 0x888, false, true);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(RecordingTable, NonFiniteTrianglesAreDropped)
{
    uint32_t dest[16 * 16] = {};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Every triangle of this strip, (0,1,2), (1,2,3) and (2,3,4), holds the NaN vertex, so none
    // reaches the table.
    SWTri_Vertex strip[5] = {{1, 1}, {9, 1}, {nan, 9}, {9, 9}, {inf, 3}};
    SWTri_DrawStrip(strip, 5, nullptr, Color::White, 0, Rect(0, 0, 16, 16), dest, 64, 0x888, false, true);
    EXPECT_TRUE(gCalls.empty());
}

// The texture's commitBits hook runs once at the start of each DrawStrip, even when 0, 1 or 2
// vertices form no triangle, and it supplies the bits that are then drawn.
TEST(SWTriStrip, CommitRunsOnceFirstEvenForShortStrips)
{
    SWTri_InitTable();
    struct Owner {
        int commits = 0;
        uint32_t texel = 0xFF102030;
    } owner;
    SWTri_Texture texture;
    texture.owner = &owner;
    texture.commitBits = [](SWTri_Texture& t) {
        auto* o = static_cast<Owner*>(t.owner);
        ++o->commits;
        t.bits = &o->texel;
        t.width = 1;
        t.height = 1;
    };
    uint32_t dest[8 * 8] = {};
    SWTri_Vertex v[3] = {{0, 0, 0, 0}, {6, 0, 0.5f, 0}, {0, 6, 0, 0.5f}};
    for (int count : {0, 1, 2}) {
        SWTri_DrawStrip(v, count, &texture, Color::White, 0, Rect(0, 0, 8, 8), dest, 32, 0x888, false, false);
        // Commits accumulate across the loop, so after the draw with count vertices the total is
        // count + 1.
        EXPECT_EQ(owner.commits, count + 1);
    }
    for (uint32_t p : dest)
        EXPECT_EQ(p, 0u);
    // The bits the hook supplies are the ones drawn.
    SWTri_DrawStrip(v, 3, &texture, Color::White, 0, Rect(0, 0, 8, 8), dest, 32, 0x888, false, false);
    EXPECT_EQ(owner.commits, 4);
    // Index 1 * 8 + 1 is pixel (1, 1) of the 8-pixel-wide buffer, inside the triangle with corners
    // at 0 and 6.
    EXPECT_EQ(dest[1 * 8 + 1], 0xFF102030u);
}

TEST(SWTriStrip, NothingIsDrawnBeforeTheTableIsFilled)
{
    SWTri_ScanRoutine saved[SWTri_TableSize];
    std::memcpy(saved, SWTri_RoutineTable, sizeof(saved));
    // With every entry null, a draw must write nothing.
    std::memset(SWTri_RoutineTable, 0, sizeof(SWTri_RoutineTable));
    uint32_t dest[8 * 8] = {};
    SWTri_Vertex v[3] = {{0, 0, 0, 0, 0xFFFFFFFF}, {6, 0, 0, 0, 0xFFFFFFFF}, {0, 6, 0, 0, 0xFFFFFFFF}};
    SWTri_DrawStrip(v, 3, nullptr, Color::White, 0, Rect(0, 0, 8, 8), dest, 32, 0x888, false, true);
    for (uint32_t p : dest)
        EXPECT_EQ(p, 0u);
    SWTri_InitTable();
    SWTri_DrawStrip(v, 3, nullptr, Color::White, 0, Rect(0, 0, 8, 8), dest, 32, 0x888, false, true);
    EXPECT_EQ(dest[1 * 8 + 1], 0xFFFFFFFFu);
    // Restores the saved table, which was overwritten at the start of this test.
    std::memcpy(SWTri_RoutineTable, saved, sizeof(saved));
}

TEST(SWTriTable, LayoutOfTheGroups)
{
    SWTri_InitTable();
    std::set<SWTri_ScanRoutine> distinct;
    for (int i = 0; i < SWTri_TableSize; ++i) {
        ASSERT_NE(SWTri_RoutineTable[i], nullptr) << i;
        distinct.insert(SWTri_RoutineTable[i]);
    }
    // Across all 128 slots, 71 different routine pointers are used.
    EXPECT_EQ(distinct.size(), 71u);
    for (int g : {0x00, 0x20, 0x40, 0x60}) {
        // Offsets without the textured bit (0x10) or the vertex-colour bit (0x04) map to the no-op
        // routine.
        for (int k : {0, 1, 2, 3, 8, 9, 10, 11})
            EXPECT_EQ(SWTri_RoutineTable[g + k], &SWTri_NoOp) << g + k;
        // Without a texture, the bilinear and texture-alpha bits are ignored, so these offsets
        // reuse the entry at offset 4 or 6.
        for (int k : {5, 12, 13})
            EXPECT_EQ(SWTri_RoutineTable[g + k], SWTri_RoutineTable[g + 4]) << g + k;
        for (int k : {7, 14, 15})
            EXPECT_EQ(SWTri_RoutineTable[g + k], SWTri_RoutineTable[g + 6]) << g + k;
        EXPECT_NE(SWTri_RoutineTable[g + 4], SWTri_RoutineTable[g + 6]);
    }
    // The 0x8888 and 0x888 groups share the same routines for a plain texture, with and without
    // bilinear.
    EXPECT_EQ(SWTri_RoutineTable[0x10], SWTri_RoutineTable[0x30]);
    EXPECT_EQ(SWTri_RoutineTable[0x11], SWTri_RoutineTable[0x31]);
    // Filling again writes the same values.
    SWTri_ScanRoutine before[SWTri_TableSize];
    std::memcpy(before, SWTri_RoutineTable, sizeof(before));
    SWTri_InitTable();
    EXPECT_EQ(std::memcmp(before, SWTri_RoutineTable, sizeof(before)), 0);
    EXPECT_EQ(SWTri_GroupBase(0x8888), 0x00);
    EXPECT_EQ(SWTri_GroupBase(0x888), 0x20);
    EXPECT_EQ(SWTri_GroupBase(0x565), 0x40);
    EXPECT_EQ(SWTri_GroupBase(0x555), 0x60);
    // A code that matches none of the four formats falls back to base 0x00.
    EXPECT_EQ(SWTri_GroupBase(0x556), 0x00);
}

TEST(SWTriTable, DrawTriangleReadsOnlyTheLowByteOfEachFlag)
{
    SWTri_InitTable();
    uint32_t dest[8 * 8] = {};
    SWTri_FixedVertex v[3] = {};
    // Coordinates are shifted left by 16 into 16.16 fixed point, so these vertices lie at 6
    // pixels.
    v[1].x = 6 << 16;
    v[2].y = 6 << 16;
    for (auto& x : v)
        x.alpha = x.red = x.green = x.blue = 0xFF0000;
    SWTri_ClipBox box{0, 0, 8, 8};
    // 0x100 has a clear low byte: no vertex colours, so the no-op entry draws nothing.
    SWTri_DrawTriangle(0, 0, 0x100, 0, v, dest, 32, {}, {}, 0x888, 0, box);
    EXPECT_EQ(dest[9], 0u);
    SWTri_DrawTriangle(0, 0, 0x101, 0, v, dest, 32, {}, {}, 0x888, 0, box);
    EXPECT_EQ(dest[9], 0xFFFFFFFFu);
}
