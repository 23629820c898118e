#include "game/board/GamePlayHarness.h"

#include "game/effects/RandomFunctions.h"

GamePlayHarness::GamePlayHarness(GamePlayBase& play, uint32_t seed) : mPlay(play)
{
    SetRandomState(seed);
}

void GamePlayHarness::StartLevel(const LevelLayout& layout, const std::vector<int>& colors)
{
    mPlay.SetLevelColors(colors);
    auto resolved = layout.Clone();
    mPlay.ResolveLayoutColors(*resolved);
    mPlay.ApplyLayout(*resolved);
}

void GamePlayHarness::Tick()
{
    mPlay.Update();
    mPlay.UpdateAnimations(1);
    ++mTicks;
}

void GamePlayHarness::Run(int ticks)
{
    for (int i = 0; i < ticks; ++i)
        Tick();
}

void GamePlayHarness::Press(int column, int row, int button)
{
    mPlay.OnMouseDownCell(column, row, button);
}

void GamePlayHarness::Drag(int fromColumn, int fromRow, int toColumn, int toRow)
{
    mPlay.OnMouseDragCell(fromColumn, fromRow, toColumn, toRow);
}

void GamePlayHarness::Release()
{
    mPlay.OnMouseUpCell();
}

void GamePlayHarness::Hover(int column, int row)
{
    mPlay.OnMouseEnterCell(column, row);
}

std::vector<int> GamePlayHarness::PickSolverMove()
{
    std::vector<int> cells;
    auto* solver = dynamic_cast<SolverBase*>(mPlay.GetSolver());
    if (!solver)
        return cells;
    const int moves = solver->Solve();
    if (moves == 0)
        return cells;
    const int label = RandomInt(1, moves > 254 ? 254 : moves);
    const int side = mPlay.GetCellsPerSide();
    for (int index = 0; index < side * side; ++index)
        if (solver->GetLabel(index % side, index / side) == label)
            cells.push_back(index);
    return cells;
}

void GamePlayHarness::RemoveBricks(const std::vector<int>& cells)
{
    const int side = mPlay.GetCellsPerSide();
    for (int index : cells) {
        if (index < 0 || index >= side * side)
            continue;
        const int column = index % side;
        const int row = index / side;
        if (mPlay.HasCell(column, row))
            mPlay.ReplaceBrick(column, row, kBrickEmpty)->SetCell(column, row);
    }
}
