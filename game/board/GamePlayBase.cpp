#include "game/board/GamePlayBase.h"

#include "game/board/BrickColored.h"
#include "game/board/CellFlags.h"
#include "game/board/KeyWay.h"
#include "game/effects/RandomFunctions.h"
#include "game/screens/Callbacks.h"

#include <deque>
#include <optional>

namespace {
std::function<int()>& CurrentLevelSource()
{
    static std::function<int()> source;
    return source;
}

std::function<bool()>& LeftButtonSource()
{
    static std::function<bool()> source;
    return source;
}

// What the random brick factory remembers for the whole program run.
struct RandomBrickMemory {
    std::optional<int> mLastGameType;
    int mLastColorIndex = 0;
};
RandomBrickMemory& BrickMemory()
{
    static RandomBrickMemory memory;
    return memory;
}

// Combo keys every mode shares: key, window in seconds, threshold.
struct ComboKey {
    int key;
    float window;
    int threshold;
};
constexpr ComboKey kSharedCombos[] = {{3, 1.0f, 12}, {4, 1.4f, 3}, {1, 3.0f, 2}, {2, 3.0f, 2}};
constexpr int kSwapGameType = 1;
constexpr int kRandomBoxChance = 3;
constexpr int kExplodeMasterKey = 3;
constexpr int kEnergyMasterKey = 4;
constexpr float kWayFadeDelay = 1.8f;
} // namespace

void GamePlayBase::SetCurrentLevelSource(std::function<int()> source)
{
    CurrentLevelSource() = std::move(source);
}

void GamePlayBase::SetLeftButtonSource(std::function<bool()> source)
{
    LeftButtonSource() = std::move(source);
}

bool GamePlayBase::IsLeftButtonDown()
{
    return LeftButtonSource() && LeftButtonSource()();
}

void GamePlayBase::ResetRandomBrickMemory()
{
    BrickMemory() = RandomBrickMemory();
}

GamePlayBase::GamePlayBase() : mComboManager(std::make_unique<ComboManager>(this))
{
    SetListener(this);
    for (const ComboKey& combo : kSharedCombos)
        mComboManager->AddCombo(combo.key, combo.window, combo.threshold);
}

GamePlayBase::~GamePlayBase()
{
    delete mLevelCompleteCallback;
}

BrickBase* GamePlayBase::CreateBrick(int id)
{
    BrickBase* brick = ::CreateBrick(id);
    brick->SetListener(this);
    return brick;
}

BrickBase* GamePlayBase::CreateRandomBrick()
{
    RandomBrickMemory& memory = BrickMemory();
    const int gameType = GetGameType();
    if (!memory.mLastGameType || *memory.mLastGameType != gameType) {
        memory.mLastGameType = gameType;
        memory.mLastColorIndex = 0;
    }
    const int count = int(mLevelColors.size());
    int color = kBrickFirstColor;
    if (count == 1) {
        // Nothing to choose from: swap mode's "another colour" can never be met.
        memory.mLastColorIndex = 0;
        color = mLevelColors[0];
    } else if (count > 1) {
        int index = memory.mLastColorIndex;
        if (gameType == kSwapGameType) {
            do
                index = RandomBelow(count);
            while (index == memory.mLastColorIndex);
        } else if (RandomBelow(3) != 0) {
            index = RandomBelow(count);
        }
        if (index >= count)
            index = RandomBelow(count);
        memory.mLastColorIndex = index;
        color = mLevelColors[size_t(index)];
    }
    BrickBase* brick = CreateBrick(color);
    if (mRandomBoxes && RandomBelow(100) < kRandomBoxChance && GetMoveCount() > 2)
        brick->SetFlags(kBrickBoxed);
    return brick;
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

bool GamePlayBase::UseBonus(int type, int column, int row)
{
    switch (type) {
    case 0: Shuffle(column, row); return true;
    case 1: MegaBonus(column, row); return true;
    case 2:
        mComboManager->RegisterHit(kEnergyMasterKey, column, row);
        BlastNeighbours(column, row);
        return true;
    case 3: LaunchEnergizerFly(false); return true;
    default: return false;
    }
}

void GamePlayBase::OnGameEvent(int event)
{
    GamePlayDraw::OnGameEvent(event);
    ApplyGameEvent(event);
    if (event != kLevelCompletedEvent)
        return;
    int column = -1;
    int row = -1;
    FieldWay* way = GetFieldWay();
    const bool keyHome = way->GetTargetCell(&column, &row) && GetBrickId(column, row) == kBrickKey;
    OnGameEvent(0);
    auto layout = CaptureLayout();
    if (keyHome) {
        LaunchLevelCompleted(*layout, column, row);
        LaunchKeyDone(column, row);
        way->StartFadeOut(kWayFadeDelay);
    } else {
        LaunchLevelCompleted(*layout, 4, 4);
    }
}

void GamePlayBase::SetLevelCompleteCallback(baseCallback* callback)
{
    delete mLevelCompleteCallback;
    mLevelCompleteCallback = callback;
}

void GamePlayBase::FinishLevel()
{
    if (!mLevelCompleteCallback)
        return;
    SetWayCellsMarked(false);
    baseCallback* callback = mLevelCompleteCallback;
    mLevelCompleteCallback = nullptr;
    callback->Invoke();
    delete callback;
}

void GamePlayBase::Update()
{
    // The shared part of a tick: the field's holds and the shake, the solver fed while the
    // player is idle and a new move count once the field has settled, the combos and the
    // key way's animation.
    ++mTickCounter;
    StepAll();
    DecayShake();
    const bool busy = IsBusy() || IsRotationPending();
    if (mSolver) {
        if (IsLeftButtonDown() || busy) {
            mSolver->ResetIdle();
            if (busy)
                mResolvePending = true;
        } else if (!mPaused) {
            mSolver->TickIdle();
        }
        if (mResolvePending && !busy && !mPaused) {
            mSolver->Solve();
            mResolvePending = false;
        }
    }
    mComboManager->Tick();
    GetFieldWay()->StepFrame();
}

void GamePlayBase::UpdateAnimations(float frames)
{
    UpdateTree(frames);
    GetFieldWay()->Update(frames);
}

void GamePlayBase::OnBrickExploded(int column, int row, int colorId, bool chainBroken, bool secondChainBroken,
                                   bool boxBroken, bool cellBroken, int explosionType)
{
    if (colorId > 0) {
        if (explosionType == kExplodeEnergizer) {
            mComboManager->RegisterHit(kExplodeMasterKey, column, row);
            LaunchEnergizedExplosion(column, row, colorId);
        } else {
            LaunchBrickExplosion(column, row, colorId);
        }
    }
    if (cellBroken && IsInside(column, row)) {
        GetFieldWay()->SetSegmentLit(GetSlot(column, row).mIndex, true);
        LaunchCellBreak(column, row);
        --mBreakableCellsLeft;
    }
    if (chainBroken)
        LaunchChainBreak(column, row, 1);
    if (secondChainBroken)
        LaunchChainBreak(column, row, 2);
    if (boxBroken)
        LaunchBoxBreak(column, row);
}

void GamePlayBase::OnSolverMove(int cellCount, const int* cellIndices)
{
    mHintCells.assign(cellIndices, cellIndices + cellCount);
    const int side = GetCellsPerSide();
    for (int index : mHintCells) {
        if (index < 0 || index >= side * side)
            continue;
        GetBrick(index % side, index / side)->EnterState(kBrickStateHint, 0);
        LaunchHint(index % side, index / side);
    }
}
