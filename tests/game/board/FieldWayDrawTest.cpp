#include "tests/game/board/BoardArtFixture.h"

#include "game/board/FieldWay.h"
#include "game/board/Grid.h"
#include "game/board/KeyWay.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <set>

using namespace BoardArtFixture;
using Zorva::Color;
using Zorva::Graphics;
using Zorva::MemoryImage;

namespace {

constexpr uint32_t kBlack = 0xFF000000;

// An L of way cells: down from (2, 2) to (2, 4), then right to (4, 4), the keyhole.
bool IsWay(int column, int row)
{
    return (column == 2 && row >= 2 && row <= 4) || (row == 4 && column >= 2 && column <= 4);
}

FieldWay MakeWay()
{
    FieldWay way(4);
    auto edges = BuildKeyWayEdges(10, IsWay, [](int c, int r) { return c + r * 10; });
    for (const KeyWayEdge& edge : edges)
        way.AddSegment(edge.mColumn, edge.mRow, edge.mCellIndex, edge.mSide);
    way.SetTarget(4, 4);
    return way;
}

// The outline as it should be: a 4-pixel band just inside each way cell along every
// side that faces a cell off the way.
std::unique_ptr<MemoryImage> ExpectedOutline()
{
    auto image = Solid(800, 600, kBlack);
    Graphics g(image.get());
    g.SetColor(Color(255, 255, 255, 255));
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            if (!IsWay(column, row))
                continue;
            int cx = 175 + column * 45 + 22;
            int cy = 70 + row * 45 + 22;
            if (!IsWay(column - 1, row))
                g.FillRect(cx - 22, cy + 1 - 22, 4, 44);
            if (!IsWay(column + 1, row))
                g.FillRect(cx + 22 - 4 + 1, cy - 22, 4, 44);
            if (!IsWay(column, row - 1))
                g.FillRect(cx - 22, cy - 22, 44, 4);
            if (!IsWay(column, row + 1))
                g.FillRect(cx - 22, cy + 22 - 4 + 1, 44, 4);
        }
    return image;
}

} // namespace

TEST(FieldWayDraw, OutlineMatchesExpected)
{
    Art art;
    FieldWay way = MakeWay();
    // Five cells of an L: 12 sides face cells off the way.
    EXPECT_EQ(way.GetSegments().size(), 12u);
    auto drawn = Solid(800, 600, kBlack);
    Graphics g(drawn.get());
    way.Draw(&g);
    auto expected = ExpectedOutline();
    EXPECT_EQ(CountUnmatched(*drawn, *expected, 2), 0);
}

TEST(FieldWayDraw, UnlitPiecesAndFadeOut)
{
    Art art;
    FieldWay way = MakeWay();
    way.SetSegmentLit(2 + 2 * 10, false);
    auto drawn = Solid(800, 600, kBlack);
    Graphics g(drawn.get());
    way.Draw(&g);
    // The top of (2, 2) is not drawn; the left of (2, 3) is.
    EXPECT_EQ(drawn->GetBits()[(70 + 2 * 45 + 1) * 800 + 175 + 2 * 45 + 20], kBlack);
    EXPECT_NE(drawn->GetBits()[(70 + 3 * 45 + 20) * 800 + 175 + 2 * 45 + 1], kBlack);

    way.SetAlpha(0);
    auto faded = Solid(800, 600, kBlack);
    Graphics gf(faded.get());
    way.Draw(&gf);
    for (int i = 0; i < 800 * 600; ++i)
        ASSERT_EQ(faded->GetBits()[i], kBlack);
}

TEST(FieldWayDraw, KeyholeAndGlowsCentredOnTarget)
{
    Art art;
    art.mArt.mKeyholeGlow = art.Keep(Solid(100, 100, 0xFF404040));
    art.mArt.mTargetCell = art.Keep(Solid(40, 10, 0xFFFF0000, 4));
    art.Install();
    FieldWay way = MakeWay();

    // Without a key nothing of the keyhole shows, though its target is set.
    auto none = Solid(800, 600, kBlack);
    Graphics g0(none.get());
    way.DrawKeyholeGlow(&g0);
    for (int i = 0; i < 800 * 600; ++i)
        ASSERT_EQ(none->GetBits()[i], kBlack);

    way.SetKeyPresent(true);
    auto drawn = Solid(800, 600, kBlack);
    Graphics g(drawn.get());
    way.DrawKeyholeGlow(&g);
    // Glow phase 0: the first glow is 43 pixels wide round (tx + 1, ty + 2), the second
    // 51 round (tx + 2, ty + 1), both unturned; the keyhole (a 10 by 10 cel) lies over
    // them round (tx + 1, ty + 2).
    float tx = 175 + 4 * 45 + 22.5f;
    float ty = 70 + 4 * 45 + 22.5f;
    auto at = [&](float x, float y) { return drawn->GetBits()[int(y) * 800 + int(x)]; };
    auto red = [](uint32_t p) { return int(p >> 16 & 0xFF); };
    EXPECT_GE(red(at(tx + 1, ty + 2)), 0xF0);
    EXPECT_EQ(at(tx + 1, ty + 2) & 0xFFFF, 0u);
    EXPECT_NE(at(tx + 1 + 15, ty + 2), kBlack);  // inside both glows
    EXPECT_NE(at(tx + 2 + 24, ty + 1), kBlack);  // inside the wider one only
    EXPECT_EQ(at(tx + 2 + 27, ty + 1), kBlack);  // past both
    EXPECT_EQ(at(tx - 1 - 27, ty + 1), kBlack);
    EXPECT_EQ(at(tx + 1, ty + 2 + 30), kBlack);
}

TEST(FieldWayDraw, TargetCelsClampToTheSheet)
{
    Art art;
    FieldWay way = MakeWay();
    // No picture, no animation: the cel stays.
    for (int tick = 0; tick < 10; ++tick)
        way.StepFrame();
    EXPECT_EQ(way.GetTargetCel(), 0);

    // An animation that claims more cels than its sheet holds runs round the sheet only.
    auto sheet = Solid(30, 10, 0xFFFFFFFF, 3);
    sheet->mAnimInfo = std::make_unique<Zorva::AnimInfo>();
    sheet->mAnimInfo->mType = Zorva::AnimType_Loop;
    sheet->mAnimInfo->mFrameDelay = 1;
    sheet->mAnimInfo->mCelCount = 8;
    art.mArt.mTargetCell = art.Keep(std::move(sheet));
    art.Install();
    std::set<int> seen;
    for (int tick = 0; tick < 20; ++tick) {
        way.StepFrame();
        seen.insert(way.GetTargetCel());
    }
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));

    // A frame delay of 0 never advances (and never divides by it).
    art.mArt.mTargetCell->mAnimInfo->mFrameDelay = 0;
    int cel = way.GetTargetCel();
    way.StepFrame();
    EXPECT_EQ(way.GetTargetCel(), cel);
}
