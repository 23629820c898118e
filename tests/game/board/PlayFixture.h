#pragma once

#include "game/board/CellFlags.h"
#include "game/board/GamePlayBase.h"
#include "game/board/LevelFile.h"
#include "game/board/LevelLayout.h"
#include "game/board/Solver.h"
#include "game/effects/RandomFunctions.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// A play object for tests: the shared play rules plus gravity, with a chosen solver.
class TestPlay : public GamePlayBase {
public:
    explicit TestPlay(bool swapSolver = false)
    {
        if (swapSolver)
            SetSolver(std::make_unique<SolverSwap>(this, this));
        else
            SetSolver(std::make_unique<SolverChain>(this, this));
    }
    void Update() override
    {
        GamePlayBase::Update();
        StepGravity(!IsPaused());
    }
    int GetGameType() const override { return 3; }
    // Wildcards have no brick class of their own; the tests need them on the field.
    BrickBase* CreateBrick(int id) override
    {
        if (id != kBrickWildcard)
            return GamePlayBase::CreateBrick(id);
        BrickBase* brick = new BrickBase(id);
        brick->SetListener(this);
        return brick;
    }
    // Steps until the board has not changed for 50 ticks (at most maxTicks); the ticks taken.
    int Settle(int maxTicks = 3000)
    {
        auto last = CaptureLayout();
        int still = 0;
        for (int tick = 1; tick <= maxTicks; ++tick) {
            Update();
            UpdateAnimations(1);
            auto now = CaptureLayout();
            still = *now == *last ? still + 1 : 0;
            if (still >= 50)
                return tick;
            last = std::move(now);
        }
        return maxTicks;
    }
};

// A layout from rows of text, one character per cell: '.' no cell, a digit a brick of
// that id on a plain cell, 'W' a wildcard, 'K' the key, '_' an empty cell, 'B'/'C' a red
// (1) brick boxed / chained. The rest of the 10 by 10 board has no cells.
inline LevelLayout LayoutFromRows(const std::vector<std::string>& rows)
{
    LevelLayout layout(10, 10);
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int column = 0; column < int(rows[size_t(row)].size()); ++column) {
            char c = rows[size_t(row)][size_t(column)];
            uint8_t code = 0;
            uint32_t brickFlags = 0;
            if (c == '.')
                continue;
            if (c >= '0' && c <= '9')
                code = uint8_t(c == '0' ? 10 : c - '0');
            else if (c == 'W')
                code = kBrickWildcard;
            else if (c == 'K')
                code = kBrickKey;
            else if (c == 'B' || c == 'C') {
                code = 1;
                brickFlags = c == 'B' ? kBrickBoxed : kBrickChained;
            } else if (c == '_')
                code = 200; // no brick class: an empty brick
            layout.SetCell(column, row, code, kCellTypeCell, brickFlags, 0);
        }
    }
    return layout;
}

// The brick ids of the board's top-left corner as rows of text ('_' for id 0 on a cell,
// '.' without a cell, 'K' the key, digits for colours).
inline std::vector<std::string> BoardRows(const FieldBase& field, int columns, int rows)
{
    std::vector<std::string> out;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            if (field.GetCellType(column, row) == kCellTypeNone)
                line += '.';
            else if (field.GetBrickId(column, row) == kBrickEmpty)
                line += '_';
            else if (field.GetBrickId(column, row) == kBrickKey)
                line += 'K';
            else if (field.GetBrickId(column, row) == kBrickWildcard)
                line += 'W';
            else
                line += char('0' + field.GetBrickId(column, row) % 10);
        }
        out.push_back(line);
    }
    return out;
}

#ifdef ZORVA_LEVEL_STAGE
// A shipped level from the build's level stage; null when it cannot be read.
inline std::unique_ptr<LevelLayout> ReadShippedLevel(int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "level%03d.level", number);
    std::ifstream in(std::filesystem::path(ZORVA_LEVEL_STAGE) / "levels" / name, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<LevelLayout> layout;
    if (!ParseLevelFile(bytes.data(), bytes.size(), &layout))
        return nullptr;
    return layout;
}
#endif
