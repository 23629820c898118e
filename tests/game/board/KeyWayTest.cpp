#include "game/board/CellFlags.h"
#include "game/board/FieldWay.h"
#include "game/board/Grid.h"
#include "game/board/KeyWay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A layout from rows of text: 'S' key start, 'H' keyhole, '=' way, anything else a plain
// cell. Start and keyhole carry the way bit.
LevelLayout FromRows(const std::vector<std::string>& rows)
{
    LevelLayout layout(int(rows[0].size()), int(rows.size()));
    for (int row = 0; row < layout.GetHeight(); ++row) {
        for (int column = 0; column < layout.GetWidth(); ++column) {
            uint32_t flags = 0;
            switch (rows[size_t(row)][size_t(column)]) {
            case 'S': flags = kCellKeyWay | kCellKeyStart; break;
            case 'H': flags = kCellKeyWay | kCellKeyhole; break;
            case '=': flags = kCellKeyWay; break;
            case 's': flags = kCellKeyStart; break;
            default: break;
            }
            layout.SetCell(column, row, 0, kCellTypeCell, 0, flags);
        }
    }
    return layout;
}

// The outline drawn as text: per cell of the fixture the sides that got a piece.
TEST(KeyWayTest, BorderSegmentsOfASmallFixture)
{
    LevelLayout layout = FromRows({
        "S...",
        "==..",
        ".=H.",
        "....",
    });
    std::vector<KeyWayEdge> edges = BuildKeyWayEdges(layout);
    std::string outline;
    for (const KeyWayEdge& edge : edges)
        outline += "(" + std::to_string(edge.mColumn) + "," + std::to_string(edge.mRow) + ")" +
                   "TLRB"[edge.mSide - 1] + " ";
    // Column by column, row by row; sides in the order left, top, bottom, right; no piece
    // on the board's outer edge, none between two way cells.
    EXPECT_EQ(outline, "(0,0)R (0,1)B "
                       "(1,1)T (1,1)R (1,2)L (1,2)B "
                       "(2,2)T (2,2)B (2,2)R ");
}

TEST(KeyWayTest, LoneWayCellGetsFourPiecesAndEdgeCellsFewer)
{
    LevelLayout middle = FromRows({"...", ".=.", "..."});
    EXPECT_EQ(BuildKeyWayEdges(middle).size(), 4u);
    LevelLayout left = FromRows({"...", "=..", "..."});
    std::vector<KeyWayEdge> edges = BuildKeyWayEdges(left);
    ASSERT_EQ(edges.size(), 3u);
    for (const KeyWayEdge& edge : edges) {
        EXPECT_NE(edge.mSide, kWaySideLeft);
        EXPECT_EQ(edge.mCellIndex, 3);
    }
}

TEST(KeyWayTest, Distances)
{
    LevelLayout layout = FromRows({
        "S==.",
        "..=.",
        "=.==",
        "...H",
    });
    std::map<int, int> distances = ComputeWayDistances(layout, 0, 0);
    EXPECT_EQ(distances.size(), 7u); // the lone way cell at (0, 2) is not reached
    EXPECT_EQ(distances[0], 0);
    EXPECT_EQ(distances[2], 2);
    EXPECT_EQ(distances[15], 6);
    EXPECT_TRUE(ComputeWayDistances(FromRows({"s=", "=H"}), 0, 0).empty());
}

TEST(KeyWayTest, SoundnessTable)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        bool sound;
    };
    const Case cases[] = {
        {"no key", {"..", ".."}, true},
        {"straight down", {".S.", ".=.", ".H."}, true},
        {"straight up needs a half turn", {".H.", ".=.", ".S."}, true},
        {"corner needs a quarter turn", {"S..", "=..", "==H"}, true},
        {"winding", {"S==.", "..=.", "..==", "...H"}, true},
        {"keyhole in the middle of a straight run", {"S", "=", "H", "=", "="}, false},
        {"keyhole off the way", {"S=.", "..H"}, false},
        {"way without ends", {"==", ".."}, false},
        {"start without way bit", {"s.", "=H"}, false},
        {"two keyholes", {"S=H", "..H"}, false},
        {"no keyhole", {"S=", ".."}, false},
        // The key passes the side branch: it falls to the end of a run before it turns.
        {"side branch passed", {"S..", "==H", "=.."}, false},
        // A side way the key may take by a wrong turn, and leave again by turning back.
        {"side way that leads back", {"..S.....", "..=.....", "=======.", "......=.", "......H."}, true},
        // Up or down from a start in the middle of a run, the key never sees the branch
        // to the keyhole again.
        {"side way that traps the key", {"=...", "S==H", "=...", "=..."}, false},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(CheckKeyWay(FromRows(c.rows), &error), c.sound) << c.name << ": " << error;
        if (!c.sound) {
            EXPECT_FALSE(error.empty()) << c.name;
        }
    }
}

TEST(KeyWayTest, FieldWayPiecesTargetAndFade)
{
    FieldWay way(4);
    way.AddSegment(0, 0, 0, kWaySideLeft);
    way.AddSegment(0, 0, 0, kWaySideRight);
    way.AddSegment(0, 0, 0, kWaySideTop);
    way.AddSegment(0, 0, 0, kWaySideBottom);
    way.AddSegment(3, 0, 3, 7);
    const std::vector<FieldWaySegment>& segments = way.GetSegments();
    ASSERT_EQ(segments.size(), 5u);
    // Cell (0, 0) has its centre at (197, 92); the cell is 45 wide, the border 4.
    EXPECT_EQ(segments[0].mX, 197 + 2 - 22);
    EXPECT_EQ(segments[0].mY, 93);
    EXPECT_EQ(segments[1].mX, 197 + 22 - 2 + 1);
    EXPECT_EQ(segments[2].mY, 92 + 2 - 22);
    EXPECT_EQ(segments[3].mY, 92 + 22 - 2 + 1);
    EXPECT_EQ(segments[4].mX, int(GetGrid()->GetCellCenterX(3, 0)));

    way.SetSegmentLit(0, false);
    EXPECT_FALSE(way.GetSegments()[0].mLit);
    EXPECT_TRUE(way.GetSegments()[4].mLit);

    way.SetTransform(0, 1);
    for (const FieldWaySegment& segment : way.GetSegments()) {
        EXPECT_LE(std::abs(segment.mOffsetX), 1);
        EXPECT_LE(std::abs(segment.mOffsetY), 1);
    }

    int column = -1;
    int row = -1;
    EXPECT_FALSE(way.GetTargetCell(&column, &row));
    way.SetTarget(9, 0);
    ASSERT_TRUE(way.GetTargetCell(&column, &row));
    EXPECT_EQ(column, 9);
    EXPECT_EQ(row, 0);
    // A quarter turn of the board the other way shows the top-right keyhole top-left.
    way.SetTransform(1.5707963f, 1);
    ASSERT_TRUE(way.GetTargetCell(&column, &row));
    EXPECT_EQ(column, 0);
    EXPECT_EQ(row, 0);

    way.SetAlpha(1);
    way.StartFadeOut(0.5f);
    way.SetAlpha(0.8f); // still waiting: the board's alpha is followed
    EXPECT_FLOAT_EQ(way.GetAlpha(), 0.8f);
    way.SetAlpha(1);
    way.Update(60); // the delay runs out in this frame, which also fades by 0.6
    EXPECT_NEAR(way.GetAlpha(), 0.4f, 1e-4);
    way.SetAlpha(1);
    EXPECT_NEAR(way.GetAlpha(), 0.4f, 1e-4);
    way.SetAlpha(0.2f);
    EXPECT_FLOAT_EQ(way.GetAlpha(), 0.2f);
    way.Update(100);
    EXPECT_EQ(way.GetAlpha(), 0.0f);

    way.Clear();
    EXPECT_TRUE(way.GetSegments().empty());
    EXPECT_FALSE(way.IsKeyPresent());
}

} // namespace
