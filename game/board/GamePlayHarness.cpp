/*
 * Drives a play object without a screen, tick by tick, feeding it mouse-style cell events. The
 * constructor saves and replaces global state: the timer hook, the random seed, the left-button
 * source and, unless sounds are recorded, the sound services. The destructor restores all of it.
 * Moves are turned into gestures that fit the play object's mode. PlayToEnd lets LevelPilot and
 * the solver choose each step. PlayScript replays a list of moves and logs every launch and the
 * level's end per tick.
 */
#include "game/board/GamePlayHarness.h"

#include "framework/files/StringFunctions.h"
#include "game/app/ProfileManager.h"
#include "game/board/Grid.h"
#include "game/board/LevelPilot.h"
#include "game/board/Solver.h"
#include "game/common/Callbacks.h"
#include "game/effects/RandomFunctions.h"

#include <algorithm>
#include <numbers>

namespace {
constexpr int kChainGame = 3;
constexpr int kGroupGame = 2;
constexpr int kShortestChain = 3;
// Ticks a quarter turn of the board takes on the play screen: its delay, then the turn.
constexpr int kTurnTicks = 65;
// Ticks the play screen's bonus bars take to fill: the mega bonus's and the shuffle's.
constexpr int kMegaBonusTicks = 7000;
constexpr int kShuffleTicks = 4500;

// The game clock's frame while a harness runs: one update tick.
double HarnessTimeStep()
{
    return 0.01;
}

// The level-complete callback of autoplay: finishing the level takes it out of the play
// object, which is all autoplay looks at.
class HarnessLevelEnd : public baseCallback {
public:
    // Does nothing: PlayToEnd detects a win by this callback having left the play object.
    void Invoke() override {}
    baseCallback* Clone() const override { return new HarnessLevelEnd(); }
};
} // namespace

std::vector<int> ChainPathThrough(const std::vector<int>& cells, int side)
{
    std::vector<int> path;
    std::vector<bool> used(cells.size(), false);
    // Cells are flat indices; column is index % side and row is index / side.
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
            // Backtracks by undoing the cell and its used flag when the deeper search fails.
            if (self(self, next))
                return true;
            path.pop_back();
            used[next] = false;
        }
        return false;
    };
    for (size_t start = 0; start < cells.size(); ++start) {
        // Each start begins a fresh search with nothing used.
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
    // The lambda captures this; the destructor clears it first so play objects never read a
    // destroyed harness.
    GamePlayBase::SetLeftButtonSource([this] { return mLeftButton; });
    if (recordSounds) {
        mSounds = std::make_unique<PlaySoundRecorder>();
        return;
    }
    // Sound is silenced on a copy, so only the three sound entries change and mPreviousServices
    // stays intact for restoring.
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
    // Solver cells come in ascending index order, not path order, so chain mode first reorders
    // them into an adjacent path.
    if (mPlay.GetGameType() == kChainGame)
        return PlayGesture(ChainPathThrough(cells, mPlay.GetCellsPerSide()));
    return PlayGesture(cells);
}

bool GamePlayHarness::PlayGesture(const std::vector<int>& cells)
{
    if (cells.empty())
        return false;
    const int side = mPlay.GetCellsPerSide();
    const int type = mPlay.GetGameType();
    if (type == kChainGame) {
        if (cells.size() < kShortestChain)
            return false;
        // The button is held through the press and drags and released before Release, as a real
        // drag would be.
        mLeftButton = true;
        Press(cells[0] % side, cells[0] / side);
        for (size_t i = 1; i < cells.size(); ++i)
            Drag(cells[i - 1] % side, cells[i - 1] / side, cells[i] % side, cells[i] / side);
        mLeftButton = false;
        Release();
        return true;
    }
    if (type == kGroupGame) {
        // The hover must come first: OnMouseDownCell rebuilds the group from the cell the last
        // hover stored.
        Hover(cells[0] % side, cells[0] / side);
        Press(cells[0] % side, cells[0] / side);
        return true;
    }
    // Swap mode needs two cells; further cells are ignored.
    if (cells.size() < 2)
        return false;
    Press(cells[0] % side, cells[0] / side);
    Press(cells[1] % side, cells[1] / side);
    return true;
}

void GamePlayHarness::TurnBoard(int quarters)
{
    const int from = mPlay.GetRotation();
    mPlay.ClearSelection();
    // Marks the turn as pending at the current angle, so the play object runs the turn's ticks
    // knowing a rotation is under way. From 3 by 1: the angle becomes 4·π/2 and RotateFieldTo(4)
    // turns the field three times, since (3 − 4) mod 4 is 3.
    mPlay.SetRotation(from);
    Run(kTurnTicks);
    mPlay.SetDrawTransform(float(from + quarters) * std::numbers::pi_v<float> / 2, 1);
    mPlay.RotateFieldTo(from + quarters);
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
    // The pick is capped at 254. With 300 moves a number from 1 to 254 is drawn; with 5 moves, one
    // from 1 to 5.
    return solver->CellsOfMove(RandomInt(1, moves > 254 ? 254 : moves));
}

void GamePlayHarness::RemoveBricks(const std::vector<int>& cells)
{
    const int side = mPlay.GetCellsPerSide();
    for (int index : cells) {
        // Indices outside 0 to side·side − 1 are skipped before they are split into column and
        // row.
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
    // The bonus bars fill as the level is played; a full one is used as a player would.
    int megaBonusCharge = 0;
    int shuffleCharge = 0;
    for (; result.mTicks < maxTicks; ++result.mTicks) {
        if (!mPlay.HasLevelCompleteCallback()) {
            result.mEnd = AutoplayEnd::Won;
            return result;
        }
        const bool still = mPlay.IsStill();
        stillTicks = still ? stillTicks + 1 : 0;
        // The bool adds 1 for each tick on which the breakable-cell count equals the key phase.
        result.mKeyTicks += mPlay.GetBreakableCellsLeft() == GamePlayBase::kKeyPhase;
        ++megaBonusCharge;
        ++shuffleCharge;
        // The play object gets one still tick of its own first: the quiet-board rules (the
        // key placed, the level finished, the no-moves help) run only then.
        if (stillTicks >= 2) {
            const LevelPilot pilot(mPlay);
            auto* solver = dynamic_cast<SolverBase*>(mPlay.GetSolver());
            const LevelPilot::Choice choice =
                solver != nullptr ? pilot.ChooseMove(*solver) : LevelPilot::Choice();
            // Priority on a still board: turn toward the keyhole, then the mega bonus, then a
            // shuffle, then the pilot's gesture. Only when none applies does the out-of-moves
            // count grow.
            if (const int quarters = pilot.QuartersTowardKeyhole()) {
                TurnBoard(quarters);
                // TurnBoard ran these ticks itself through Run, so the result and both bar charges
                // are brought up to date here.
                result.mTicks += kTurnTicks;
                megaBonusCharge += kTurnTicks;
                shuffleCharge += kTurnTicks;
                result.mTurns += std::abs(quarters);
                // Resetting stillness makes the pilot wait for two still ticks again after the
                // turn.
                stillTicks = 0;
            } else if (megaBonusCharge >= kMegaBonusTicks) {
                // As the play screen's mega bonus button does: five sparks, then the bolts.
                for (int spark = 0; spark < 5; ++spark)
                    mPlay.UseBonus(3, -1, -1);
                mPlay.UseBonus(1, -40, -360);
                megaBonusCharge = 0;
                ++result.mBonuses;
            } else if (choice.mWorth == 0 && shuffleCharge >= kShuffleTicks) {
                // Nothing useful in reach: a fresh board is worth the shuffle.
                mPlay.UseBonus(0, -1, -1);
                shuffleCharge = 0;
                ++result.mBonuses;
            } else if (PlayGesture(choice.mGesture)) {
                ++result.mMoves;
                stillWithoutMove = 0;
            } else if (++stillWithoutMove >= kOutOfMovesTicks) {
                result.mEnd = AutoplayEnd::OutOfMoves;
                return result;
            }
        }
        Tick();
    }
    // A win on the last allowed tick is still reported rather than TickLimit.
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
    // Launches are stamped with the harness's total tick count after the tick.
    for (const GamePlayGfx::Launch& launch : mPlay.GetLaunches())
        run.mEvents.push_back(Zorva::FormatString("%d %s %d %d", mTicks, launch.mName.c_str(), launch.mColumn,
                                                  launch.mRow));
    // Emptying the log means the next tick records only new launches.
    mPlay.ClearLaunches();
    // The level's end is logged once, on the first tick after the callback fired.
    if (mScriptCompleted && !run.mCompleted) {
        run.mCompleted = true;
        run.mCompletedTick = mTicks;
        run.mEvents.push_back(Zorva::FormatString("%d completed", mTicks));
    }
}

bool GamePlayHarness::TickUntilSettled(ScriptedRun& run, int maxTicks)
{
    // The budget is checked against the harness's total ticks, including any played before this
    // call. At least one tick runs even on an already still board.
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
    // Replaces any level-complete callback the play object had.
    mPlay.SetLevelCompleteCallback(new CB_Callback<GamePlayHarness>(this, &GamePlayHarness::OnScriptLevelComplete));
    for (const std::vector<int>& move : moves) {
        if (run.mCompleted || !TickUntilSettled(run, maxTicks))
            break;
        const std::vector<int> cells = move.empty() ? PickSolverMove() : move;
        // A move that yields no gesture is skipped and not counted.
        if (PlayMove(cells))
            ++run.mMovesPlayed;
    }
    while (!run.mCompleted && mTicks < maxTicks)
        TickRecorded(run);
    // Without a profile manager the scores keep their zero defaults.
    if (ProfileManager::PeekInstance() != nullptr) {
        run.mScoreBricks = GetProfileInt("score_level_bricks");
        run.mScoreBonus = GetProfileInt("score_level_bonus");
        run.mScoreCombo = GetProfileInt("score_level_combo");
        run.mModeMoves = GetProfileInt("game_type_moves");
    }
    run.mFinalBoard = mPlay.FormatDump("final");
    return run;
}
