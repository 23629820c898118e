#pragma once

#include "game/board/GamePlayBase.h"
#include "game/board/GamePlayServices.h"
#include "game/board/PlaySoundRecorder.h"
#include "game/effects/ModuleTweens.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A simple orthogonal path of three of the cells (indices column + row * side), found
// depth first from each cell in turn: a chain gesture over a solver move. Empty when there
// is none.
std::vector<int> ChainPathThrough(const std::vector<int>& cells, int side);

// Plays a play object without a screen: seeds the game's random numbers (and starts the
// random brick factory afresh, as a new program run would), hands it a level,
// steps it tick by tick as the play screen does (Update, then the animations by one tick)
// and feeds input as cell events. Tests and tools drive whole levels through it. While a
// harness lives it owns the left mouse button the play objects see, the game clock the
// effects' timed modules read (one tick, 10 ms, per frame) and, with recording on, the
// play services' sounds (sound is off otherwise).
class GamePlayHarness {
public:
    GamePlayHarness(GamePlayBase& play, uint32_t seed, bool recordSounds = false);
    ~GamePlayHarness();
    GamePlayHarness(const GamePlayHarness&) = delete;
    GamePlayHarness& operator=(const GamePlayHarness&) = delete;

    // Colours, colour codes resolved, then the layout applied.
    void StartLevel(const LevelLayout& layout, const std::vector<int>& colors);
    void Tick();
    void Run(int ticks);
    int GetTicks() const { return mTicks; }

    void Press(int column, int row, int button = 0);
    void Drag(int fromColumn, int fromRow, int toColumn, int toRow);
    void Release();
    void Hover(int column, int row);
    void SetLeftButton(bool down) { mLeftButton = down; }

    // Plays one move over the cells of a solver move as the player would, by the cell
    // events of the play object's mode: chain drags a path of three or more through them,
    // group points at the first cell and clicks, swap clicks the two cells one after the
    // other. False when the cells give no such gesture.
    bool PlayMove(const std::vector<int>& cells);
    // Plays a gesture whose cells are in order: chain drags along them as a path, group
    // points at the first and clicks, swap clicks the first two.
    bool PlayGesture(const std::vector<int>& cells);
    // Turns the board by quarters (positive counter-clockwise) as the play screen does:
    // the play object hears of the turn when it starts, the turn takes its time while the
    // play object runs on, then the field turns and the drawing takes the new angle.
    void TurnBoard(int quarters);
    // What was played while recording; null when sound is off.
    PlaySoundRecorder* GetSounds() { return mSounds.get(); }

    // The cells of one move the solver found, chosen with the game's random numbers (cell
    // indices, ascending); empty when there is none.
    std::vector<int> PickSolverMove();
    enum class AutoplayEnd {
        Won,        // the level finished
        OutOfMoves, // the board stayed still without a move to play
        TickLimit,  // neither within the ticks allowed
    };
    struct AutoplayResult {
        AutoplayEnd mEnd = AutoplayEnd::TickLimit;
        int mTicks = 0; // ticks played by this call
        int mMoves = 0;
        int mTurns = 0; // quarter turns of the board
        int mKeyTicks = 0; // ticks played with the key on the board
        int mBonuses = 0; // mega bonuses and shuffles used
    };
    // Still ticks without a move after which the level counts as out of moves; enough for
    // the play object's own no-moves help (a shuffle, broken boxes) to show.
    static constexpr int kOutOfMovesTicks = 300;
    // Plays the level to its end in the play object's mode as a player who knows what the
    // level asks (LevelPilot): every tick the board is still (nothing falling, no board
    // effect, no turn pending) and was still on the tick before, the board is turned when
    // the key's next fall toward the keyhole would not go down; else the mega bonus is
    // used once its bar would be full on the play screen (70 seconds), the shuffle once
    // its bar is full (45 seconds) and no move reaches anything useful, and otherwise the
    // solver's most useful move is played. Installs a level-complete callback of its own
    // when the play object has none.
    AutoplayResult PlayToEnd(int maxTicks);
    // Takes the bricks of the given cells off the board, as an explosion would, so that
    // falling and refill take over; cells off the board are passed over.
    void RemoveBricks(const std::vector<int>& cells);

    // What a scripted run saw: every launch of the play object as "tick name column row"
    // and the level's end as "tick completed", the profile's level scores (0 without a
    // profile), the moves played and the board at the end.
    struct ScriptedRun {
        std::vector<std::string> mEvents;
        bool mCompleted = false;
        int mCompletedTick = -1;
        int mMovesPlayed = 0;
        int mScoreBricks = 0;
        int mScoreBonus = 0;
        int mScoreCombo = 0;
        int mModeMoves = 0;
        std::string mFinalBoard;
        bool operator==(const ScriptedRun&) const = default;
    };
    // Plays the moves in order, each once the board has settled (no busy brick, no board
    // effect, no turn), an empty move meaning one the solver finds; then runs on until the
    // level ends. Stops after maxTicks ticks in all. Installs its own level-complete
    // callback and empties the launch log as it reads it.
    ScriptedRun PlayScript(const std::vector<std::vector<int>>& moves, int maxTicks);

private:
    void OnScriptLevelComplete();
    // Ticks until the board has settled or the tick budget is spent; false then.
    bool TickUntilSettled(ScriptedRun& run, int maxTicks);
    void TickRecorded(ScriptedRun& run);

    bool mScriptCompleted = false;
    GamePlayBase& mPlay;
    int mTicks = 0;
    bool mLeftButton = false;
    std::unique_ptr<PlaySoundRecorder> mSounds;
    GamePlayServices mPreviousServices;
    ModuleTimerHooks mPreviousTimerHooks;
};
