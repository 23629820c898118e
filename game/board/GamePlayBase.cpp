#include "game/board/GamePlayBase.h"

#include "game/board/BrickColored.h"
#include "game/board/CellFlags.h"
#include "game/board/KeyWay.h"
#include "game/effects/RandomFunctions.h"

#include <deque>

namespace {
std::function<int()>& CurrentLevelSource()
{
    static std::function<int()> source;
    return source;
}

// Combo keys every mode shares: key, window in seconds, threshold.
struct ComboKey {
    int key;
    float window;
    int threshold;
};
constexpr ComboKey kSharedCombos[] = {{3, 1.0f, 12}, {4, 1.4f, 3}, {1, 3.0f, 2}, {2, 3.0f, 2}};
} // namespace

void GamePlayBase::SetCurrentLevelSource(std::function<int()> source)
{
    CurrentLevelSource() = std::move(source);
}

GamePlayBase::GamePlayBase() : mComboManager(std::make_unique<ComboManager>(this))
{
    SetListener(this);
    for (const ComboKey& combo : kSharedCombos)
        mComboManager->AddCombo(combo.key, combo.window, combo.threshold);
}

GamePlayBase::~GamePlayBase() = default;

BrickBase* GamePlayBase::CreateBrick(int id)
{
    BrickBase* brick = ::CreateBrick(id);
    brick->SetListener(this);
    return brick;
}

BrickBase* GamePlayBase::CreateRandomBrick()
{
    // One colour takes it without drawing; none at all falls back to colour 1.
    int color = kBrickFirstColor;
    if (mLevelColors.size() == 1)
        color = mLevelColors[0];
    else if (!mLevelColors.empty())
        color = mLevelColors[size_t(RandomBelow(int(mLevelColors.size())))];
    return CreateBrick(color);
}

void GamePlayBase::ResolveLayoutColors(LevelLayout& layout)
{
    for (int row = 0; row < layout.GetHeight(); ++row) {
        for (int column = 0; column < layout.GetWidth(); ++column) {
            LevelLayoutCell& cell = layout.At(column, row);
            const int code = int(int8_t(cell.mBrickCode));
            if (code > -2)
                continue;
            const size_t slot = size_t(-2 - code);
            cell.mBrickCode = slot < mLevelColors.size() ? uint8_t(mLevelColors[slot] & 0xff) : kRandomBrickCode;
        }
    }
}

void GamePlayBase::ApplyLayout(const LevelLayout& layout)
{
    if (CurrentLevelSource() && CurrentLevelSource()() > kRandomBoxesAfterLevel)
        mRandomBoxes = true;
    mTickCounter = 0;
    mBreakableCellsLeft = 0;
    int keyStart = -1;
    bool keyPresent = false;
    const int side = GetCellsPerSide();
    const int width = std::min(layout.GetWidth(), side);
    const int height = std::min(layout.GetHeight(), side);

    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const LevelLayoutCell& cell = layout.At(column, row);
            if (cell.mCellType != kCellTypeNone) {
                ReplaceCell(column, row, cell.mCellType);
                GetCell(column, row)->SetFlags(cell.mCellFlags);
                BrickBase* brick;
                if (cell.mBrickCode == kRandomBrickCode || cell.mBrickCode == kRandomBrickCodeAlt) {
                    int color = kBrickFirstColor;
                    if (!mLevelColors.empty())
                        color = mLevelColors[size_t(RandomBelow(int(mLevelColors.size())))];
                    brick = PlaceNewBrick(color, column, row);
                } else {
                    brick = ReplaceBrick(column, row, cell.mBrickCode);
                }
                brick->SetFlags(cell.mBrickFlags);
                brick->SetCell(column, row);
                if (cell.mCellFlags & kCellBreakable)
                    ++mBreakableCellsLeft;
                if (brick->GetId() == kBrickKey)
                    keyPresent = true;
            } else {
                ReplaceCell(column, row, kCellTypeNone);
                ReplaceBrick(column, row, kBrickEmpty)->SetCell(column, row);
            }
            if (cell.mCellFlags & kCellKeyStart)
                keyStart = row * width + column;
        }
    }
    if (mBreakableCellsLeft == 0 && keyPresent)
        mBreakableCellsLeft = kKeyPhase;

    // The way's outline runs along the sides that face cells off the way.
    FieldWay* way = GetFieldWay();
    way->Clear();
    for (int column = 0; column < side; ++column) {
        for (int row = 0; row < side; ++row) {
            if (GetCellFlags(column, row) & kCellKeyhole) {
                way->SetTarget(column, row);
                way->SetKeyPresent(keyPresent);
            }
        }
    }
    auto isWayCell = [this](int column, int row) {
        return HasCell(column, row) && (GetCellFlags(column, row) & kCellKeyWay) != 0;
    };
    auto cellIndex = [this](int column, int row) { return GetSlot(column, row).mIndex; };
    for (const KeyWayEdge& edge : BuildKeyWayEdges(side, isWayCell, cellIndex)) {
        way->AddSegment(edge.mColumn, edge.mRow, edge.mCellIndex, edge.mSide);
        if (GetCellFlags(edge.mColumn, edge.mRow) & kCellBreakable)
            way->SetSegmentLit(edge.mCellIndex, false);
    }
    way->GetDistanceMap().clear();
    if (keyStart >= 0)
        ComputeWayDistances(way->GetDistanceMap(), keyStart, 0);
    if (mBreakableCellsLeft == kKeyPhase)
        SetWayCellsMarked(true);
    mResolvePending = true;
}

void GamePlayBase::ComputeWayDistances(std::map<int, int>& distances, int index, int distance) const
{
    // Breadth first, so every entry is the shortest way-step distance from the start.
    const int side = GetCellsPerSide();
    auto isWay = [&](int at) {
        return at >= 0 && at < side * side && GetCellType(at % side, at / side) != kCellTypeNone &&
               (GetCellFlags(at % side, at / side) & kCellKeyWay) != 0;
    };
    if (!isWay(index))
        return;
    std::deque<int> queue{index};
    distances[index] = distance;
    while (!queue.empty()) {
        const int at = queue.front();
        queue.pop_front();
        const int column = at % side;
        const int row = at / side;
        const int next[4][2] = {{column - 1, row}, {column + 1, row}, {column, row - 1}, {column, row + 1}};
        for (const auto& n : next) {
            if (!IsInside(n[0], n[1]))
                continue;
            const int to = n[0] + n[1] * side;
            if (!isWay(to) || distances.count(to))
                continue;
            distances[to] = distances[at] + 1;
            queue.push_back(to);
        }
    }
}

std::unique_ptr<LevelLayout> GamePlayBase::CaptureLayout() const
{
    const int side = GetCellsPerSide();
    auto layout = std::make_unique<LevelLayout>(side, side);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            layout->SetCell(column, row, uint8_t(GetBrickId(column, row)), uint8_t(GetCellType(column, row)),
                            GetBrickFlags(column, row), GetCellFlags(column, row));
    return layout;
}

void GamePlayBase::ClearSelection()
{
    mSelectedColumn = -1;
    mSelectedRow = -1;
}

int GamePlayBase::GetMoveCount() const
{
    return mSolver ? mSolver->GetMoveCount() : 0;
}

void GamePlayBase::OnGameEvent(int event)
{
    GamePlayDraw::OnGameEvent(event);
    ApplyGameEvent(event);
}

void GamePlayBase::SetRotation(int quarters)
{
    GamePlayMovement::SetRotation(quarters);
    SetRotationPending(true, GetRotation());
}

void GamePlayBase::RotateFieldTo(int quarters)
{
    GamePlayMovement::RotateFieldTo(quarters);
    SetRotationPending(false, GetRotation());
    mResolvePending = true;
}

void GamePlayBase::Update()
{
    // The shared part of a tick: the field's holds, combos, the idle hint and a new move
    // count once the field has settled.
    ++mTickCounter;
    StepAll();
    mComboManager->Tick();
    DecayShake();
    if (!mSolver)
        return;
    if (mResolvePending && !IsBusy() && !IsRotationPending()) {
        mSolver->Solve();
        mResolvePending = false;
    }
    if (mHintsEnabled && !mPaused)
        mSolver->TickIdle();
}

void GamePlayBase::UpdateAnimations(float frames)
{
    UpdateTree(frames);
    GetFieldWay()->Update(frames);
    UpdateEffects(frames);
}

void GamePlayBase::OnSolverMove(int cellCount, const int* cellIndices)
{
    mHintCells.assign(cellIndices, cellIndices + cellCount);
    const int side = GetCellsPerSide();
    for (int index : mHintCells)
        if (index >= 0 && index < side * side)
            GetBrick(index % side, index / side)->EnterState(kBrickStateHint, 0);
}
