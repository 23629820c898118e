/*
 * Checks DistortionMesh, ImageMesh and ImageEdger. TriangleCounter is an image target that records
 * the triangles passed to BlitTrianglesTex instead of rasterizing them, so tests can count
 * triangles and inspect vertices. Other tests draw into memory images and compare the pixels with
 * a reference drawing. The DistortionMesh tests cover grid fitting, bounds checks on vertex
 * access, position modes, alpha scaling, and drawing shifted or bent grids. The ImageMesh tests
 * cover cell counts, jitter of inner vertices and per-piece transforms; the ImageEdger tests cover
 * finding a figure's outline along rays from the image centre.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/effects/DistortionMesh.h"
#include "game/effects/ImageEdger.h"
#include "game/effects/ImageMesh.h"
#include "game/effects/RandomFunctions.h"

using namespace Zorva;

namespace {

// A target that only counts the triangles it is asked to draw and keeps their vertices.
struct TriangleCounter : Image {
    // Adds up over every draw into this target.
    int mTriangles = 0;
    std::vector<TriVertex> mVertices;
    TriangleCounter()
    {
        mWidth = 800;
        mHeight = 600;
    }
    // Ignores every parameter except the vertices and the count.
    void BlitTrianglesTex(Image*, const TriVertex* v, int count, const Rect&, const Color&, int, float, float,
                          bool) override
    {
        mTriangles += count;
        // Each triangle brings three vertices, so v must hold 3 * count entries.
        mVertices.insert(mVertices.end(), v, v + 3 * count);
    }
};

// An opaque picture whose every pixel differs from its neighbours.
std::unique_ptr<MemoryImage> Pattern(int width, int height)
{
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    // The byte at shift 16 grows with x and the byte at shift 8 grows with y, in steps of 8, while
    // the low byte alternates between 0 and 255 like a checkerboard, so neighbouring pixels always
    // differ. Up to 32 pixels wide and high, each value stays within its byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y * width + x)] = 0xFF000000u | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8
                                            | uint32_t(((x ^ y) & 1) * 255);
    image->SetBits(pixels.data(), width, height, true);
    return image;
}

// Largest difference of one colour channel between two images of one size.
int MaxChannelDifference(MemoryImage& a, MemoryImage& b, int* differing = nullptr)
{
    // Compares all four bytes of each pixel, including alpha, using a's size for both images.
    // differing, when given, receives the number of pixels with any difference.
    int worst = 0, count = 0;
    const uint32_t* pa = a.GetBits();
    const uint32_t* pb = b.GetBits();
    for (int i = 0; i < a.mWidth * a.mHeight; ++i) {
        int pixelWorst = 0;
        for (int shift = 0; shift < 32; shift += 8)
            pixelWorst = std::max(pixelWorst, std::abs(int((pa[i] >> shift) & 0xFF) - int((pb[i] >> shift) & 0xFF)));
        worst = std::max(worst, pixelWorst);
        count += pixelWorst > 0;
    }
    if (differing != nullptr)
        *differing = count;
    return worst;
}

TEST(DistortionMesh, FittedGridSpacingAndTextureCoordinates)
{
    MemoryImage image;
    image.Create(300, 150);
    DistortionMesh mesh(4, 4);
    mesh.SetImage(&image);
    mesh.FitToImage();
    // Four vertices per side make three cells, so the steps are 300 / 3 and 150 / 3.
    EXPECT_EQ(mesh.mStepX, 100.0f);
    EXPECT_EQ(mesh.mStepY, 50.0f);
    const TriVertex* corner = mesh.GetVertex(3, 3);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->x, 300.0f);
    EXPECT_EQ(corner->y, 150.0f);
    EXPECT_EQ(corner->u, 1.0f);
    EXPECT_EQ(corner->v, 1.0f);
    // Fitted vertices start with the colour value 0xFFFFFFFF.
    EXPECT_EQ(corner->color, 0xFFFFFFFFu);
    TriangleCounter target;
    Graphics g(&target);
    mesh.Draw(&g);
    // 3 x 3 cells of two triangles each give 18.
    EXPECT_EQ(target.mTriangles, 18);
}

TEST(DistortionMesh, VerticesOutsideTheGridAreIgnored)
{
    DistortionMesh mesh(3, 2);
    mesh.SetSourceRect(0, 0, 20, 10);
    // The list includes the int extremes, so the bounds check must reject them without
    // overflowing.
    const struct {
        int column, row;
    } outside[] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}, {-2147483647 - 1, 1}, {1, 2147483647}};
    for (const auto& c : outside) {
        // Writes outside the grid are ignored, and reads there return nullptr.
        mesh.SetVertexPos(c.column, c.row, 99, 99, 1);
        mesh.SetVertexColor(c.column, c.row, Color(1, 2, 3, 4));
        mesh.SetVertexUV(c.column, c.row, 7, 7);
        EXPECT_EQ(mesh.GetVertex(c.column, c.row), nullptr);
    }
    // The valid vertices keep the layout from the source rect: 20 / 2 and 10 / 1 both give
    // 10-pixel steps.
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 3; ++column) {
            const TriVertex* v = mesh.GetVertex(column, row);
            EXPECT_EQ(v->x, 10.0f * float(column));
            EXPECT_EQ(v->y, 10.0f * float(row));
            EXPECT_EQ(v->color, 0xFFFFFFFFu);
        }
    }
}

TEST(DistortionMesh, VertexPositionModes)
{
    DistortionMesh mesh(3, 3);
    mesh.SetSourceRect(0, 0, 40, 20); // steps 20, 10; centre (20, 10)
    // Mode 0 adds (2, 3) to vertex (1, 1)'s grid position (20, 10), giving (22, 13), and mode 1
    // sets the position outright. Mode 2 is expected to act like 0, and mode 7 like 1.
    const struct {
        int mode;
        float x, y;
    } cases[] = {{0, 22, 13}, {2, 22, 13}, {1, 2, 3}, {7, 2, 3}};
    // Vertex (1, 0) has grid position (20, 0), so the offset moves it to (22, 3).
    mesh.SetVertexPos(1, 0, 2, 3, cases[0].mode);
    EXPECT_EQ(mesh.GetVertex(1, 0)->x, 22.0f);
    EXPECT_EQ(mesh.GetVertex(1, 0)->y, 3.0f);
    for (const auto& c : cases) {
        mesh.SetVertexPos(1, 1, 2, 3, c.mode);
        EXPECT_EQ(mesh.GetVertex(1, 1)->x, c.x) << c.mode;
        EXPECT_EQ(mesh.GetVertex(1, 1)->y, c.y) << c.mode;
    }
}

TEST(DistortionMesh, SingleRowOrColumnOrEmptyDrawsNothing)
{
    TriangleCounter target;
    Graphics g(&target);
    // The sizes include a dimension of 1, zero or negative dimensions, and a 100000 x 100000 grid.
    // Each is expected to draw nothing, and any vertex that did reach the target would have to be
    // finite.
    for (auto size : {std::pair{1, 4}, std::pair{4, 1}, std::pair{0, 0}, std::pair{-3, 5}, std::pair{5, -3},
                      std::pair{100000, 100000}}) {
        DistortionMesh mesh(size.first, size.second);
        mesh.SetSourceRect(0, 0, 10, 10);
        mesh.ResetGrid(Color(255, 255, 255, 255));
        mesh.ScaleAlpha(0.5f);
        mesh.Draw(&g);
        for (const TriVertex& v : target.mVertices)
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
    // The triangle count is summed over all sizes.
    EXPECT_EQ(target.mTriangles, 0);
}

TEST(DistortionMesh, ScaleAlphaTruncatesAndKeepsTheColour)
{
    DistortionMesh mesh(2, 2);
    mesh.SetVertexColor(1, 1, Color(10, 20, 30, 0));
    mesh.ScaleAlpha(0.5f);
    // 0.5 takes alpha 255 to 127 by truncation and leaves the other three bytes alone.
    EXPECT_EQ(mesh.GetVertex(0, 0)->color, 0x7FFFFFFFu);
    // Alpha 0 stays 0, and the colour bytes 10, 20 and 30 are kept.
    EXPECT_EQ(mesh.GetVertex(1, 1)->color, 0x000A141Eu);
    mesh.ScaleAlpha(1000.0f);
    EXPECT_EQ(mesh.GetVertex(0, 0)->color, 0xFFFFFFFFu) << "saturates";
    mesh.ScaleAlpha(-1.0f);
    // A negative factor clamps alpha to 0.
    EXPECT_EQ(mesh.GetVertex(0, 0)->color, 0x00FFFFFFu);
}

TEST(DistortionMesh, ShiftedGridDrawsThePictureMoved)
{
    auto picture = Pattern(32, 32);
    DistortionMesh mesh(5, 5);
    mesh.SetImage(picture.get());
    mesh.FitToImage();
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column)
            mesh.SetVertexPos(column, row, 5, 3, 0);
    MemoryImage drawn, reference;
    drawn.Create(48, 48);
    reference.Create(48, 48);
    Graphics gd(&drawn), gr(&reference);
    // The draw position (2, 1) adds to the offset, so the picture lands at (7, 4), the same as the
    // reference.
    mesh.DrawAt(&gd, 2, 1);
    gr.DrawImage(picture.get(), 7, 4);
    int differing = 0;
    EXPECT_LE(MaxChannelDifference(drawn, reference, &differing), 1);
    // The picture's first pixel lands exactly at (7, 4).
    EXPECT_EQ(drawn.GetBits()[4 * 48 + 7], picture->GetBits()[0]);
}

// Whether colour a is colour b within the rasterizer's rounding (it modulates by the
// vertex colour, so 255 may come out as 254).
bool CloseColors(uint32_t a, uint32_t b)
{
    // Allows up to 2 per byte, including alpha.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

TEST(DistortionMesh, BentGridMatchesItsReferencePicture)
{
    // A 3 x 2 grid over a 16 x 16 picture: the left half stretched to 24 pixels, the right
    // half squeezed to 4. The reference maps each
    // pixel centre back into the picture; the drawn pixel must be that texel or one beside
    // it (where the centre lies on a texel border, rounding may pick the neighbour).
    auto picture = Pattern(16, 16);
    DistortionMesh mesh(3, 2);
    mesh.SetImage(picture.get());
    mesh.FitToImage();
    // Mode 1 places vertices absolutely: the middle column at x = 24 and the right column at x =
    // 28.
    mesh.SetVertexPos(1, 0, 24, 0, 1);
    mesh.SetVertexPos(2, 0, 28, 0, 1);
    mesh.SetVertexPos(0, 1, 0, 16, 1);
    mesh.SetVertexPos(1, 1, 24, 16, 1);
    mesh.SetVertexPos(2, 1, 28, 16, 1);
    MemoryImage drawn;
    drawn.Create(32, 20);
    Graphics g(&drawn);
    mesh.Draw(&g);
    const uint32_t* texels = picture->GetBits();
    int checked = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 28; ++x) {
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            // Expected u in texels. The left part maps 24 pixels to texels 0 to 8, and the right
            // part maps 4 pixels to 8 to 16. For example, x = 25 gives cx = 25.5 and u = 8 + 1.5 /
            // 4 * 8 = 11.
            const float u = cx < 24 ? cx / 24 * 8 : 8 + (cx - 24) / 4 * 8;
            const int tx = int(u), ty = int(cy);
            bool matched = false;
            // The neighbours searched are clamped to the 16 x 16 picture.
            for (int ny = std::max(0, ty - 1); ny <= std::min(15, ty + 1) && !matched; ++ny)
                for (int nx = std::max(0, tx - 1); nx <= std::min(15, tx + 1) && !matched; ++nx)
                    matched = CloseColors(drawn.GetBits()[y * 32 + x], texels[ny * 16 + nx]);
            EXPECT_TRUE(matched) << x << "," << y << std::hex << " drawn " << drawn.GetBits()[y * 32 + x]
                                 << " expected " << texels[ty * 16 + tx];
            ++checked;
        }
    }
    EXPECT_EQ(checked, 28 * 16);
    // Pixels on row 5 past x = 28 must stay 0.
    for (int x = 28; x < 32; ++x)
        EXPECT_EQ(drawn.GetBits()[5 * 32 + x], 0u) << "nothing right of the grid";
}

TEST(ImageMesh, CellsAndJitterMoveOnlyInnerVertices)
{
    MemoryImage image;
    image.Create(64, 32);
    // A fixed random state makes the jitter repeatable.
    SetRandomState(42);
    // 16-pixel cells over 64 x 32 make 4 x 2 cells, and so 5 x 3 vertices.
    ImageMesh mesh(&image, 16, 0);
    ASSERT_EQ(mesh.mColumns, 5);
    ASSERT_EQ(mesh.mRows, 3);
    // Copies all 15 vertices before the jitter.
    std::vector<TriVertex> before(mesh.mVertices.get(), mesh.mVertices.get() + 15);
    mesh.Jitter(1.0f);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 5; ++column) {
            const TriVertex& was = before[size_t(row * 5 + column)];
            const TriVertex* now = mesh.GetVertex(column, row);
            // Only the three interior vertices of the middle row may move; every border vertex
            // must stay put.
            const bool inner = row == 1 && column >= 1 && column <= 3;
            if (inner) {
                EXPECT_NE(now->x, was.x) << column;
                // Jitter 1.0 on 16-pixel cells stays within half a cell, with a little slack.
                EXPECT_LE(std::abs(now->x - was.x), 8.5f);
                // The texture point moves with the vertex.
                EXPECT_NEAR((now->u - was.u) * 64, now->x - was.x, 1e-3);
            } else {
                EXPECT_EQ(now->x, was.x) << row << "," << column;
                EXPECT_EQ(now->y, was.y) << row << "," << column;
                EXPECT_EQ(now->u, was.u);
            }
        }
    }
}

TEST(ImageMesh, CellSizeBelowOneCountsAsOne)
{
    MemoryImage image;
    image.Create(4, 2);
    for (int size : {0, -5}) {
        ImageMesh mesh(&image, size, 1.0f);
        EXPECT_EQ(mesh.mCellSize, 1);
        // Cell size 1 on a 4 x 2 image gives 5 x 3 vertices.
        EXPECT_EQ(mesh.mColumns, 5);
        EXPECT_EQ(mesh.mRows, 3);
    }
    // A mesh without an image draws no pieces.
    ImageMesh none(nullptr, 16, 1.0f);
    TriangleCounter target;
    Graphics g(&target);
    none.DrawPieces(&g);
    EXPECT_EQ(target.mTriangles, 0);
}

TEST(ImageMesh, UntransformedPiecesDrawTheSamePictureAsTheMesh)
{
    auto picture = Pattern(32, 32);
    SetRandomState(7);
    ImageMesh mesh(picture.get(), 8, 0.6f);
    MemoryImage pieces, whole;
    pieces.Create(40, 40);
    whole.Create(40, 40);
    Graphics gp(&pieces), gw(&whole);
    // With no piece transform, drawing cell by cell gives exactly the pixels of the whole mesh,
    // even with jitter 0.6.
    mesh.DrawPieces(&gp);
    mesh.Draw(&gw);
    EXPECT_EQ(MaxChannelDifference(pieces, whole), 0);
}

// Pieces fading, turning and flying apart.
struct FlungMesh : ImageMesh {
    using ImageMesh::ImageMesh;
    // Column 0 gets alpha 0 and every other column gets alpha 2, above full. Pieces are halved,
    // turned by angle 1, and moved 10 for each column and row.
    void GetPieceTransform(int column, int row, float* ox, float* oy, float* scale, float* angle,
                           float* alpha) override
    {
        *ox = float(column) * 10;
        *oy = float(row) * 10;
        *scale = 0.5f;
        *angle = 1.0f;
        *alpha = column == 0 ? 0.0f : 2.0f;
    }
};

TEST(ImageMesh, PieceTransformsSkipInvisibleCellsAndSaturateAlpha)
{
    MemoryImage image;
    image.Create(32, 16);
    // 32 x 16 with 16-pixel cells gives two cells in one row.
    FlungMesh mesh(&image, 16, 0);
    TriangleCounter target;
    Graphics g(&target);
    mesh.DrawPieces(&g);
    EXPECT_EQ(target.mTriangles, 2) << "cell 0 has alpha 0; cell 1 drawn";
    // The pieces are scaled by half about the centre (24, 8) of cell (1, 0), then moved by 10.
    float minX = 1e9f, maxX = -1e9f;
    for (const TriVertex& v : target.mVertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        // Alpha 2 is saturated to full.
        EXPECT_EQ(v.color >> 24, 0xFFu);
    }
    // The bounds give slack on both sides of the moved centre, 24 + 10 = 34.
    EXPECT_GT(minX, 24.0f + 10 - 12);
    EXPECT_LT(maxX, 24.0f + 10 + 12);
}

// A 21 x 21 display image, black but for a white 9 x 9 square at (6, 6).
std::unique_ptr<DDImage> SquareFigure()
{
    auto image = std::make_unique<DDImage>(nullptr);
    std::vector<uint32_t> pixels(21 * 21, 0xFF000000u);
    // Rows and columns 6 to 14 form the 9 x 9 square centred on pixel (10, 10).
    for (int y = 6; y < 15; ++y)
        for (int x = 6; x < 15; ++x)
            pixels[size_t(y * 21 + x)] = 0xFFFFFFFFu;
    image->SetBits(pixels.data(), 21, 21, true);
    return image;
}

TEST(ImageEdger, FindsTheOutlineAlongEachRay)
{
    auto image = SquareFigure();
    ImageEdger edger(image.get());
    EXPECT_EQ(edger.mCenterX, 10);
    EXPECT_EQ(edger.mCenterY, 10);
    EXPECT_EQ(edger.mRadius, 14);
    // Angle 0 points along +y and angle pi/2 along +x. The edge reported is the first background
    // pixel past the square, at 15 or at 5.
    const struct {
        float angle;
        int x, y;
    } cases[] = {{0.0f, 10, 15}, {1.5707963f, 15, 10}, {3.1415926f, 10, 5}, {4.712389f, 5, 10},
                 {0.7853982f, 15, 15}};
    for (const auto& c : cases) {
        int x = -1, y = -1;
        ASSERT_TRUE(edger.FindEdge(c.angle, &x, &y)) << c.angle;
        EXPECT_EQ(x, c.x) << c.angle;
        EXPECT_EQ(y, c.y) << c.angle;
    }
    // Null outputs are allowed; only the found flag comes back.
    EXPECT_TRUE(edger.FindEdge(2.0f, nullptr, nullptr));
}

TEST(ImageEdger, DarkCentreIsTheEdgeAndAFigurePastTheRadiusIsNone)
{
    auto dark = std::make_unique<DDImage>(nullptr);
    std::vector<uint32_t> pixels(9 * 9, 0xFF010101u); // 1 + 1 + 1 below 5
    dark->SetBits(pixels.data(), 9, 9, true);
    ImageEdger darkEdger(dark.get());
    int x = -1, y = -1;
    // The centre pixel is already background, so the edge is the centre (4, 4) itself.
    ASSERT_TRUE(darkEdger.FindEdge(0.3f, &x, &y));
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);

    // A cel of 2 x 2 cels: the figure fills the first cel, so every ray runs out on the
    // figure; only rays leaving the cel meet background.
    auto wide = std::make_unique<DDImage>(nullptr);
    std::vector<uint32_t> bright(40 * 10, 0xFFFFFFFFu);
    wide->SetBits(bright.data(), 40, 10, true);
    ImageEdger wideEdger(wide.get());
    // FindEdge returns false when the ray meets no background.
    EXPECT_FALSE(wideEdger.FindEdge(1.5707963f, &x, &y)) << "the figure reaches past the radius";
}

// The game's pictures are memory images, not display images: the outline is found on them
// just the same.
TEST(ImageEdger, MemoryImagesAreSearchedLikeDisplayImages)
{
    auto display = SquareFigure();
    MemoryImage memory;
    // The memory image gets the same pixels as the display image.
    memory.SetBits(display->GetBits(), 21, 21, true);
    ImageEdger displayEdger(display.get());
    ImageEdger memoryEdger(&memory);
    ASSERT_EQ(memoryEdger.mImage, &memory);
    EXPECT_EQ(memoryEdger.mRadius, displayEdger.mRadius);
    // Every quarter-turn-of-a-radian ray over a full circle must give the same edge for both
    // images.
    for (float angle = 0; angle < 6.28f; angle += 0.25f) {
        int x1 = -1, y1 = -1, x2 = -2, y2 = -2;
        ASSERT_TRUE(memoryEdger.FindEdge(angle, &x1, &y1)) << angle;
        ASSERT_TRUE(displayEdger.FindEdge(angle, &x2, &y2)) << angle;
        EXPECT_EQ(x1, x2) << angle;
        EXPECT_EQ(y1, y2) << angle;
    }
}

// An image without memory pixels (only a size and drawing operations).
struct PixelessImage : Image {
    PixelessImage()
    {
        mWidth = 8;
        mHeight = 8;
    }
};

TEST(ImageEdger, OtherImagesGiveNoEdger)
{
    PixelessImage plain;
    ImageEdger edger(&plain);
    // An image that has no memory pixels leaves mImage null and the radius at 1, and every query
    // fails.
    EXPECT_EQ(edger.mImage, nullptr);
    EXPECT_EQ(edger.mRadius, 1);
    EXPECT_FALSE(edger.FindEdge(0, nullptr, nullptr));
    EXPECT_FALSE(edger.IsBackground(0, 0));
    // A null image fails the same way.
    ImageEdger none(nullptr);
    EXPECT_FALSE(none.FindEdge(1, nullptr, nullptr));
}

TEST(ImageEdger, DebugDrawingMarksTheCentreAndOutline)
{
    auto image = SquareFigure();
    ImageEdger edger(image.get());
    MemoryImage target;
    target.Create(30, 30);
    Graphics g(&target);
    edger.DrawDebug(&g, 2, 3);
    // With offset (2, 3), the edge point (10, 15) is drawn at (12, 18).
    EXPECT_EQ(target.GetBits()[(3 + 15) * 30 + 2 + 10], 0xFFFFFFFFu) << "edge point below the square";
    // Pixel (0, 0) of the figure's background is drawn at (2, 3).
    EXPECT_EQ(target.GetBits()[(3 + 0) * 30 + 2 + 0], 0xFF000000u) << "the cel itself";
    // DrawDebug leaves the graphics translation at 0 afterwards.
    EXPECT_EQ(g.mTranslateX, 0.0f);
}

} // namespace
