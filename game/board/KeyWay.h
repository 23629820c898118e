#pragma once

#include "game/board/LevelLayout.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// Sides of a way cell toward a neighbour (a numbering of its own, not the step directions
// of the grid).
constexpr int kWaySideTop = 1;
constexpr int kWaySideLeft = 2;
constexpr int kWaySideRight = 3;
constexpr int kWaySideBottom = 4;

// A border piece of the key way: the way cell it belongs to and the side it lies on.
struct KeyWayEdge {
    int mColumn = 0;
    int mRow = 0;
    int mCellIndex = 0;
    int mSide = 0;

    bool operator==(const KeyWayEdge&) const = default;
};

// The outline of the key way on a square board of the given side: for every way cell,
// in column order and within a column in row order, a piece toward each orthogonal
// neighbour that lies on the board and is not a way cell, in the order left, top,
// bottom, right. The board's outer edge gets no piece. cellIndex gives a cell's index.
std::vector<KeyWayEdge> BuildKeyWayEdges(int side, const std::function<bool(int, int)>& isWayCell,
                                         const std::function<int(int, int)>& cellIndex);
std::vector<KeyWayEdge> BuildKeyWayEdges(const LevelLayout& layout);

// Shortest number of way steps from the start cell to every way cell reachable from it
// through orthogonally adjacent way cells, by cell index. Empty when the start is no way
// cell.
std::map<int, int> ComputeWayDistances(const LevelLayout& layout, int startColumn, int startRow);

// Where the key can go. The key falls one cell at a time downward and only onto way
// cells; the board turns in quarters, so each quarter makes another side "down". Once it
// falls, the key keeps falling until the next cell down is no way cell. A layout's key
// way is sound when it has no key start and no keyhole and no way cells, or exactly one
// key start and one keyhole, both way cells, and the key can come to rest on the keyhole
// from the key start through falls in turned boards, and from every place it can come to
// rest on the way there (no side way traps it). False with a message otherwise.
bool CheckKeyWay(const LevelLayout& layout, std::string* error = nullptr);

// The cells at which the key can come to rest, starting from the given cell.
std::vector<std::pair<int, int>> KeyRestingCells(const LevelLayout& layout, int startColumn, int startRow);

// The falls of the key: down, right, left, up (rows grow downward).
enum class KeyFall { Down, Right, Left, Up };
// The first fall of the key's shortest way, counted in falls, from a cell to another along
// the way; false when the key is there already or no way leads there.
bool FirstFallToward(const LevelLayout& layout, int fromColumn, int fromRow, int toColumn, int toRow, KeyFall* fall);
