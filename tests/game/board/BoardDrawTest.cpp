#include "tests/game/board/BoardArtFixture.h"

#include "game/board/BrickColored.h"
#include "game/board/CellItem.h"
#include "game/board/GamePlayDraw.h"
#include "game/board/Grid.h"
#include "game/effects/RandomFunctions.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace BoardArtFixture;
using Zorva::Color;
using Zorva::Graphics;
using Zorva::MemoryImage;

namespace {

constexpr uint32_t kScreenPixel = 0xFF204060;

class DrawField : public GamePlayDraw {
public:
    BrickBase* CreateBrick(int id) override { return ::CreateBrick(id); }
    BrickBase* CreateRandomBrick() override { return ::CreateBrick(1); }
    // The turning state the drawing asks the play interface for.
    bool IsRotationPending() const override { return mPending; }
    int GetRotation() const override { return mQuarters; }
    void SetRotationPending(bool pending, int quarters)
    {
        mPending = pending;
        mQuarters = quarters;
    }

private:
    bool mPending = false;
    int mQuarters = 0;
};

struct FixtureCell {
    int mColumn;
    int mRow;
    bool mBreakable;
    int mBrick; // 0: none
};

// A 6 by 6 playing area in the top-left corner of the board (the other slots are no
// cells), two breakable cells, bricks of four colours, one of them on a breakable cell.
const FixtureCell kFixture[] = {
    {1, 1, false, 1}, {2, 1, false, 2}, {4, 0, false, 7}, {0, 5, false, 10},
    {3, 3, true, 3},  {5, 2, true, 0},  {2, 4, false, 4},
};

void BuildFixture(DrawField& field)
{
    for (int row = 0; row < 6; ++row)
        for (int column = 0; column < 6; ++column)
            field.ReplaceCell(column, row, kCellTypeCell);
    for (const FixtureCell& cell : kFixture) {
        if (cell.mBreakable)
            field.GetCell(cell.mColumn, cell.mRow)->SetFlags(kCellBreakable);
        if (cell.mBrick)
            field.PlaceNewBrick(cell.mBrick, cell.mColumn, cell.mRow);
    }
}

std::unique_ptr<MemoryImage> Screen()
{
    return Solid(800, 600, kScreenPixel);
}

// The board as it should look, filled rectangle by rectangle. place maps a cell to where
// it is seen; brickShiftY moves the bricks (a turned brick may land a pixel off).
std::unique_ptr<MemoryImage> Reference(void (*place)(int, int, int*, int*), int brickShiftY)
{
    auto image = Screen();
    Graphics g(image.get());
    const Grid* grid = GetGrid();
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            int c = 0;
            int r = 0;
            place(column, row, &c, &r);
            Zorva::Rect rect = grid->GetCellRect(c, r);
            if (column >= 6 || row >= 6) {
                g.SetColor(Color(0, 0, 0, 80));
                g.FillRect(rect);
            }
        }
    for (const FixtureCell& cell : kFixture) {
        int c = 0;
        int r = 0;
        place(cell.mColumn, cell.mRow, &c, &r);
        Zorva::Rect rect = grid->GetCellRect(c, r);
        if (cell.mBreakable) {
            g.SetColor(Color(0xC0, 0x80, 0x40, 255));
            g.FillRect(rect);
        }
        if (cell.mBrick) {
            uint32_t pixel = BrickPixel(cell.mBrick);
            g.SetColor(Color(int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF), 255));
            g.FillRect(rect.mX, rect.mY + brickShiftY, kBrickSize, kBrickSize);
        }
    }
    return image;
}

void Unturned(int column, int row, int* c, int* r)
{
    *c = column;
    *r = row;
}

// A quarter turn counter-clockwise as seen on the screen: the right side goes up.
void QuarterTurned(int column, int row, int* c, int* r)
{
    *c = row;
    *r = 9 - column;
}

} // namespace

TEST(BoardDraw, FixtureLevelMatchesReference)
{
    Art art;
    DrawField field;
    BuildFixture(field);
    auto drawn = Screen();
    Graphics g(drawn.get());
    field.Draw(&g);

    auto reference = Reference(Unturned, 0);
    Keep(*drawn, "board_drawn");
    Keep(*reference, "board_reference");
    // Untransformed, every picture lands on its own pixels: the same place, the colours
    // within the rounding of the blending.
    EXPECT_EQ(CountUnmatched(*drawn, *reference, 2, 0), 0);
}

TEST(BoardDraw, QuarterTurnInProgressMatchesTurnedReference)
{
    Art art;
    DrawField field;
    BuildFixture(field);
    field.SetDrawTransform(std::numbers::pi_v<float> / 2, 1);
    field.SetRotationPending(true, 0);
    auto drawn = Screen();
    Graphics g(drawn.get());
    field.Draw(&g);

    auto reference = Reference(QuarterTurned, 0);
    Keep(*drawn, "board_turned_drawn");
    Keep(*reference, "board_turned_reference");
    EXPECT_EQ(CountUnmatched(*drawn, *reference, 8), 0);
}

TEST(BoardDraw, TurnTakenByTheFieldDrawsBricksUnturned)
{
    // Once the field model has taken the quarter, only the cells still follow the angle.
    Art art;
    DrawField field;
    BuildFixture(field);
    field.SetDrawTransform(std::numbers::pi_v<float> / 2, 1);
    field.SetRotationPending(true, 1);
    auto pending = Screen();
    Graphics g1(pending.get());
    field.Draw(&g1);
    field.SetRotationPending(false, 1);
    auto resting = Screen();
    Graphics g2(resting.get());
    field.Draw(&g2);
    EXPECT_EQ(CountUnmatched(*pending, *resting, 2), 0);
}

TEST(BoardDraw, ShakeMovesEverythingAndDiesDown)
{
    Art art;
    DrawField field;
    BuildFixture(field);
    GetGrid()->mShakeOffsetX = 0;
    GetGrid()->mShakeOffsetY = 0;

    // Without a shake no random number is drawn; drawing never draws one.
    SetRandomState(99);
    auto still = Screen();
    Graphics g(still.get());
    field.Draw(&g);
    field.DecayShake();
    EXPECT_EQ(GetRandomState(), 99u);

    field.OnGameEvent(GamePlayDraw::kShakeEvent);
    field.OnGameEvent(GamePlayDraw::kShakeEvent);
    EXPECT_FLOAT_EQ(field.GetShake(), 1);
    field.OnGameEvent(3);
    EXPECT_FLOAT_EQ(field.GetShake(), 1);

    // Seeds until the shake moves the board; the picture is the still one moved by the
    // grid's shake offset, and the translation is undone afterwards.
    int dx = 0;
    int dy = 0;
    std::unique_ptr<MemoryImage> shaken;
    for (uint32_t seed = 1; seed < 50 && dx == 0 && dy == 0; ++seed) {
        SetRandomState(seed);
        field.OnGameEvent(GamePlayDraw::kShakeEvent);
        field.DecayShake(); // the tick picks the board's place
        dx = GetGrid()->mShakeOffsetX;
        dy = GetGrid()->mShakeOffsetY;
        const uint32_t state = GetRandomState();
        shaken = Screen();
        Graphics gs(shaken.get());
        field.Draw(&gs);
        EXPECT_EQ(GetRandomState(), state);
        EXPECT_FLOAT_EQ(gs.mTranslateX, 0);
        EXPECT_FLOAT_EQ(gs.mTranslateY, 0);
    }
    ASSERT_TRUE(dx != 0 || dy != 0);
    EXPECT_LE(std::abs(dx), 3);
    EXPECT_LE(std::abs(dy), 3);
    int x = 175 + 45 + 10; // inside brick (1, 1)
    int y = 70 + 45 + 10;
    EXPECT_EQ(shaken->GetBits()[(y + dy) * 800 + x + dx], still->GetBits()[y * 800 + x]);

    // A full shake lasts 20 ticks (give or take the rounding of the steps).
    field.OnGameEvent(GamePlayDraw::kShakeEvent);
    for (int tick = 0; tick < 18; ++tick)
        field.DecayShake();
    EXPECT_GT(field.GetShake(), 0);
    for (int tick = 0; tick < 4; ++tick)
        field.DecayShake();
    EXPECT_EQ(field.GetShake(), 0);
    EXPECT_EQ(GetGrid()->mShakeOffsetX, 0);
    EXPECT_EQ(GetGrid()->mShakeOffsetY, 0);
}

TEST(BoardDraw, CellsDrawDarkSquareCoverOrNothing)
{
    Art art;
    struct Case {
        int type;
        uint32_t flags;
        bool drawsDark;
        bool drawsCover;
    };
    const Case cases[] = {
        {kCellTypeNone, 0, true, false},
        {kCellTypeCell, 0, false, false},
        {kCellTypeCell, kCellBreakable, false, true},
        {2, kCellBreakable, false, false}, // a plain cell of no known type draws nothing
    };
    for (const Case& c : cases) {
        auto cell = CreateCell(c.type, 2, 3);
        cell->SetFlags(c.flags);
        auto image = Screen();
        Graphics g(image.get());
        cell->Draw(&g, 0, 1, 1);
        uint32_t inside = image->GetBits()[(70 + 3 * 45 + 20) * 800 + 175 + 2 * 45 + 20];
        uint32_t outside = image->GetBits()[(70 + 3 * 45 + 20) * 800 + 175 + 3 * 45 + 20];
        EXPECT_EQ(outside, kScreenPixel);
        if (c.drawsCover)
            EXPECT_EQ(inside, kCoverPixel);
        else if (c.drawsDark)
            EXPECT_LT(inside & 0xFF, kScreenPixel & 0xFF);
        else
            EXPECT_EQ(inside, kScreenPixel);
    }
}

TEST(BoardDraw, WayWaveRunsAlongTheWayAndMarksItsCells)
{
    Art art;
    DrawField field;
    // Without a key way no cell changes.
    field.ShowWayWave();
    field.SetWayCellsMarked(true);
    for (int index = 0; index < field.GetCellCount(); ++index) {
        auto* cell = static_cast<CellItem*>(field.GetSlotAt(index).mCell);
        EXPECT_FALSE(cell->IsWayGlowOn());
        EXPECT_FALSE(cell->IsHighlightOn());
    }

    // A straight way of five cells down column 2: pulses 0, 10, 20, 30 and 40 ticks on.
    for (int row = 0; row < 5; ++row) {
        field.ReplaceCell(2, row, kCellTypeCell);
        field.GetFieldWay()->GetDistanceMap()[2 + row * 10] = row;
    }
    field.ShowWayWave();
    for (int row = 0; row < 5; ++row) {
        auto* cell = static_cast<CellItem*>(field.GetCell(2, row));
        EXPECT_TRUE(cell->IsWayGlowOn());
        EXPECT_NEAR(cell->GetWayGlowDelay(), float(row * 10), 1e-3f) << row;
    }
    EXPECT_FALSE(static_cast<CellItem*>(field.GetCell(3, 0))->IsWayGlowOn());

    field.SetWayCellsMarked(true);
    EXPECT_TRUE(static_cast<CellItem*>(field.GetCell(2, 4))->IsHighlightOn());
    EXPECT_FALSE(static_cast<CellItem*>(field.GetCell(1, 4))->IsHighlightOn());
    field.SetWayCellsMarked(false);
    EXPECT_FALSE(static_cast<CellItem*>(field.GetCell(2, 4))->IsHighlightOn());
}
