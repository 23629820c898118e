/*
 * Tests for PathStorage, the list of board cells that the player strings together, built on a
 * TestPlay board drawn from rows of text. Add returns 1 when cells are appended, 0 when nothing is
 * added or the path is cut back, and -1 when the brick is refused. Begin and Next walk the stored
 * cells in order. The tests cover colour rules, wildcards, cutting back, filling straight runs and
 * routing around corners. The last test covers the arrow animation, which steps through the cels
 * of the image given to the arrow drawer.
 */
#include "game/board/PathStorage.h"

#include "game/board/Grid.h"

#include "tests/game/board/PlayFixture.h"
#include "framework/graphics/AnimInfo.h"
#include "framework/graphics/Image.h"

#include <gtest/gtest.h>

namespace {

class PathTest : public ::testing::Test {
protected:
    // Replaces the board of the play object; the path keeps whatever it held before.
    void Apply(const std::vector<std::string>& rows) { play.ApplyLayout(LayoutFromRows(rows)); }
    // Passes the brick currently at the cell, so every addition is judged against the board as it
    // stands.
    int Add(int column, int row) { return path.Add(column, row, play.GetBrick(column, row)); }
    // Walks the path from its start with Begin and Next, giving the cells in the order they were
    // joined.
    std::vector<std::pair<int, int>> PathCells()
    {
        std::vector<std::pair<int, int>> cells;
        int column = 0, row = 0;
        path.Begin();
        while (path.Next(&column, &row))
            cells.emplace_back(column, row);
        return cells;
    }
    TestPlay play;
    PathStorage path{&play};
};

using Cells = std::vector<std::pair<int, int>>;

TEST_F(PathTest, OtherColourIsRefusedAndWildcardLetsAnyColourFollow)
{
    Apply({"112W3"});
    // The same colour extends the path, and a brick of another colour returns -1 and leaves the
    // path unchanged.
    EXPECT_EQ(Add(0, 0), 1);
    EXPECT_EQ(Add(1, 0), 1);
    EXPECT_EQ(Add(2, 0), -1);
    EXPECT_EQ(path.Size(), 2);
    EXPECT_FALSE(path.HasWildcard());
    path.Clear();
    Apply({"11W3"});
    Add(0, 0);
    Add(1, 0);
    // A wildcard joins a path of colour 1, and after it a colour-3 brick is also accepted.
    EXPECT_EQ(Add(2, 0), 1);
    EXPECT_TRUE(path.HasWildcard());
    EXPECT_EQ(Add(3, 0), 1);
    EXPECT_TRUE(path.IsLast(3, 0));
    EXPECT_EQ(path.GetLastAddedColumn(), 3);
}

TEST_F(PathTest, GoingBackTruncates)
{
    Apply({"11111"});
    for (int column = 0; column < 5; ++column)
        ASSERT_EQ(Add(column, 0), 1);
    // Adding a cell that is already on the path cuts the path back to end at that cell and returns
    // 0.
    EXPECT_EQ(Add(1, 0), 0);
    EXPECT_EQ(PathCells(), (Cells{{0, 0}, {1, 0}}));
    // Going back to the first cell empties the path completely, so the last added column becomes
    // -1.
    EXPECT_EQ(Add(0, 0), 0);
    EXPECT_EQ(path.Size(), 0);
    EXPECT_EQ(path.GetLastAddedColumn(), -1);
    // Removing from an empty path fails.
    EXPECT_FALSE(path.Remove(play.GetBrick(4, 0), true));
}

TEST_F(PathTest, StraightRunAppendsTheBricksBetween)
{
    Apply({"11112"});
    Add(0, 0);
    // Clicking (3, 0) from (0, 0) appends the three bricks in between too, but stops before the
    // colour-2 brick at (4, 0).
    EXPECT_EQ(Add(3, 0), 1);
    EXPECT_EQ(PathCells(), (Cells{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(PathTest, ShortestRouteAroundACorner)
{
    Apply({"122", "111", "221"});
    Add(0, 0);
    // (2, 2) lies in neither row nor column of the end: the route goes through the ones.
    EXPECT_EQ(Add(2, 2), 1);
    // Only the ones are used: down from (0, 0), along row 1, then down to (2, 2). The 2s at (1, 0)
    // and (2, 0) offer no way through.
    EXPECT_EQ(PathCells(), (Cells{{0, 0}, {0, 1}, {1, 1}, {2, 1}, {2, 2}}));
}

TEST_F(PathTest, NoRouteAddsNothing)
{
    Apply({"12.", "2.1"});
    Add(0, 0);
    // The only colour-1 cells are cut off from each other by 2s and missing cells, so the click
    // adds nothing.
    EXPECT_EQ(Add(2, 1), 0);
    EXPECT_EQ(path.Size(), 1);
}

TEST_F(PathTest, BoxedBrickNeverJoinsNotEvenAsRouteCell)
{
    Apply({"1B1", "222"});
    Add(0, 0);
    // A boxed brick is refused outright, even though it has the same colour.
    EXPECT_EQ(Add(1, 0), -1);
    // The far 1 at (2, 0) can be reached only through the boxed brick or through the row of 2s, so
    // no route exists.
    EXPECT_EQ(Add(2, 0), 0);
    EXPECT_EQ(path.Size(), 1);
}

// An image of 4 cels, set up with animation data that advances a cel every 3 frames.
class CountingImage : public Zorva::Image {
public:
    CountingImage()
    {
        mWidth = 40;
        mHeight = 10;
        mCelCols = 4;
        mCelCount = 4;
        mAnimInfo = std::make_unique<Zorva::AnimInfo>();
        mAnimInfo->mFrameDelay = 3;
        mAnimInfo->mCelCount = 4;
    }
};

TEST_F(PathTest, ArrowsStepByTheImageAnimation)
{
    // No picture or no animation data: the cel stays, nothing breaks.
    path.StepArrows();
    // Without any image set, stepping leaves the cel at 0.
    EXPECT_EQ(path.GetArrowCel(), 0);
    Zorva::Image plain;
    // An image without animation data also leaves the cel at 0.
    path.GetArrowDrawer().SetImage(&plain);
    path.StepArrows();
    EXPECT_EQ(path.GetArrowCel(), 0);
    CountingImage image;
    path.GetArrowDrawer().SetImage(&image);
    for (int i = 0; i < 10; ++i)
        path.StepArrows();
    // Frame counter 12: cels advanced at 3, 6, 9, 12.
    EXPECT_EQ(path.GetArrowCel(), 0);
    path.StepArrows();
    path.StepArrows();
    path.StepArrows();
    // After 13 steps the cel has moved on to 1, and the phase reads 1.5.
    EXPECT_EQ(path.GetArrowCel(), 1);
    EXPECT_NEAR(path.GetArrowPhase(), 1.5f, 1e-4);
    // The arrows are drawn at half a grid cell from their anchor.
    EXPECT_EQ(path.GetArrowDrawer().GetDistance(), GetGrid()->GetCellSize() / 2);
    // Drawing without graphics or with a single entry does nothing.
    Apply({"11"});
    Add(0, 0);
    path.Draw(nullptr);
    Add(1, 0);
    path.Draw(nullptr);
}

} // namespace
