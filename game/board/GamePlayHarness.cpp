#include "game/board/GamePlayHarness.h"

#include "framework/files/StringFunctions.h"
#include "game/app/ProfileManager.h"
#include "game/board/Grid.h"
#include "game/effects/RandomFunctions.h"
#include "game/screens/Callbacks.h"

#include <algorithm>

namespace {
constexpr int kChainGame = 3;
constexpr int kGroupGame = 2;
constexpr int kShortestChain = 3;

// The game clock's frame while a harness runs: one update tick.
double HarnessTimeStep()
{
    return 0.01;
}

// The level-complete callback of autoplay: finishing the level takes it out of the play
// object, which is all autoplay looks at.
class HarnessLevelEnd : public baseCallback {
public:
    void Invoke() override {}
    baseCallback* Clone() const override { return new HarnessLevelEnd(); }
};
} // namespace

std::vector<int> ChainPathThrough(const std::vector<int>& cells, int side)
{
    std::vector<int> path;
    std::vector<bool> used(cells.size(), false);
    auto neighbours = [side](int a, int b) {
        return GetGrid()->AreNeighbours(a % side, a / side, b % side, b / side);
    };
    // Depth first; stops as soon as the path is long enough.
    auto grow = [&](auto&& self, size_t at) -> bool {
        if (path.size() >= kShortestChain)
            return true;
        for (size_t next = 0; next < cells.size(); ++next) {
            if (used[next] || !neighbours(cells[at], cells[next]))
                continue;
            used[next] = true;
            path.push_back(cells[next]);
            if (self(self, next))
                return true;
            path.pop_back();
            used[next] = false;
        }
        return false;
    };
    for (size_t start = 0; start < cells.size(); ++start) {
        std::fill(used.begin(), used.end(), false);
        path.assign(1, cells[start]);
        used[start] = true;
        if (grow(grow, start))
            return path;
    }
    return {};
}

GamePlayHarness::GamePlayHarness(GamePlayBase& play, uint32_t seed, bool recordSounds)
    : mPlay(play), mPreviousServices(GetGamePlayServices()), mPreviousTimerHooks(gModuleTimerHooks)
{
    gModuleTimerHooks.timeStep = &HarnessTimeStep;
    SetRandomState(seed);
    GamePlayBase::ResetProgramMemory();
    GamePlayBase::SetLeftButtonSource([this] { return mLeftButton; });
    if (recordSounds) {
        mSounds = std::make_unique<PlaySoundRecorder>();
        return;
    }
    GamePlayServices silent = mPreviousServices;
    silent.mSoundNumberById = nullptr;
    silent.mPlaySoundByNumber = nullptr;
    silent.mSoundInstance = nullptr;
    SetGamePlayServices(silent);
}

GamePlayHarness::~GamePlayHarness()
{
    GamePlayBase::SetLeftButtonSource(nullptr);
    mSounds.reset();
    SetGamePlayServices(mPreviousServices);
    gModuleTimerHooks = mPreviousTimerHooks;
}

bool GamePlayHarness::PlayMove(const std::vector<int>& cells)
{
    if (cells.empty())
        return false;
    const int side = mPlay.GetCellsPerSide();
    const int type = mPlay.GetGameType();
    if (type == kChainGame) {
        std::vector<int> path = ChainPathThrough(cells, side);
        if (path.empty())
            return false;
        mLeftButton = true;
        Press(path[0] % side, path[0] / side);
        for (size_t i = 1; i < path.size(); ++i)
            Drag(path[i - 1] % side, path[i - 1] / side, path[i] % side, path[i] / side);
        mLeftButton = false;
        Release();
        return true;
    }
    if (type == kGroupGame) {
        Hover(cells[0] % side, cells[0] / side);
        Press(cells[0] % side, cells[0] / side);
        return true;
    }
    if (cells.size() < 2)
        return false;
    Press(cells[0] % side, cells[0] / side);
    Press(cells[1] % side, cells[1] / side);
    return true;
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
    auto* solver = dynamic_cast<SolverBase*>(mPlay.GetSolver());
    if (!solver)
        return {};
    const int moves = solver->Solve();
    if (moves == 0)
        return {};
    return solver->CellsOfMove(RandomInt(1, moves > 254 ? 254 : moves));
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

GamePlayHarness::AutoplayResult GamePlayHarness::PlayToEnd(int maxTicks)
{
    AutoplayResult result;
    if (!mPlay.HasLevelCompleteCallback())
        mPlay.SetLevelCompleteCallback(new HarnessLevelEnd());
    int stillWithoutMove = 0;
    int stillTicks = 0;
    for (; result.mTicks < maxTicks; ++result.mTicks) {
        if (!mPlay.HasLevelCompleteCallback()) {
            result.mEnd = AutoplayEnd::Won;
            return result;
        }
        const bool still = mPlay.IsStill();
        stillTicks = still ? stillTicks + 1 : 0;
        // The play object gets one still tick of its own first: the quiet-board rules (the
        // key placed, the level finished, the no-moves help) run only then.
        if (stillTicks >= 2) {
            if (PlayMove(PickSolverMove())) {
                ++result.mMoves;
                stillWithoutMove = 0;
            } else if (++stillWithoutMove >= kOutOfMovesTicks) {
                result.mEnd = AutoplayEnd::OutOfMoves;
                return result;
            }
        }
        Tick();
    }
    if (!mPlay.HasLevelCompleteCallback())
        result.mEnd = AutoplayEnd::Won;
    return result;
}

void GamePlayHarness::OnScriptLevelComplete()
{
    mScriptCompleted = true;
}

void GamePlayHarness::TickRecorded(ScriptedRun& run)
{
    Tick();
    for (const GamePlayGfx::Launch& launch : mPlay.GetLaunches())
        run.mEvents.push_back(Zorva::FormatString("%d %s %d %d", mTicks, launch.mName.c_str(), launch.mColumn,
                                                  launch.mRow));
    mPlay.ClearLaunches();
    if (mScriptCompleted && !run.mCompleted) {
        run.mCompleted = true;
        run.mCompletedTick = mTicks;
        run.mEvents.push_back(Zorva::FormatString("%d completed", mTicks));
    }
}

bool GamePlayHarness::TickUntilSettled(ScriptedRun& run, int maxTicks)
{
    while (mTicks < maxTicks) {
        TickRecorded(run);
        if (mPlay.IsStill())
            return true;
    }
    return false;
}

GamePlayHarness::ScriptedRun GamePlayHarness::PlayScript(const std::vector<std::vector<int>>& moves, int maxTicks)
{
    ScriptedRun run;
    mScriptCompleted = false;
    mPlay.SetLevelCompleteCallback(new CB_Callback<GamePlayHarness>(this, &GamePlayHarness::OnScriptLevelComplete));
    for (const std::vector<int>& move : moves) {
        if (run.mCompleted || !TickUntilSettled(run, maxTicks))
            break;
        const std::vector<int> cells = move.empty() ? PickSolverMove() : move;
        if (PlayMove(cells))
            ++run.mMovesPlayed;
    }
    while (!run.mCompleted && mTicks < maxTicks)
        TickRecorded(run);
    if (ProfileManager::PeekInstance() != nullptr) {
        run.mScoreBricks = GetProfileInt("score_level_bricks");
        run.mScoreBonus = GetProfileInt("score_level_bonus");
        run.mScoreCombo = GetProfileInt("score_level_combo");
        run.mModeMoves = GetProfileInt("game_type_moves");
    }
    run.mFinalBoard = mPlay.FormatDump("final");
    return run;
}
