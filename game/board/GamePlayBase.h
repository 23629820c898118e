#pragma once

#include "game/board/ComboManager.h"
#include "game/board/GamePlayActions.h"
#include "game/board/GamePlayDraw.h"
#include "game/board/LevelLayout.h"
#include "game/board/Solver.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class baseCallback;

// The play object shared by every play mode: one field (a virtual base, seen by every
// layer), sounds, effect lists, falling and refill, rotation, actions and drawing, plus
// the shared rules: the solver, the combo manager, the level colours, the layout it was
// given and the listeners through which the field, solver, bricks and combos report.
// The modes derive from it, create their solver and register their combo keys.
class GamePlayBase : public GamePlayActions,
                     public FieldListener,
                     public SolverListener,
                     public BrickListener,
                     public ComboManagerListener,
                     public GamePlayDraw {
public:
    // Breakable cells left in the key phase and when no key is wanted.
    static constexpr int kKeyPhase = -1;
    static constexpr int kNoKeyPhase = -2;
    // Levels above this one get random boxes.
    static constexpr int kRandomBoxesAfterLevel = 8;
    static constexpr int kLevelCompletedEvent = 9;
    // Mouse button 1 is the right one; combo key 6 counts wrong moves.
    static constexpr int kRightButton = 1;
    static constexpr int kWrongMoveKey = 6;

    GamePlayBase();
    ~GamePlayBase() override;

    // Field factories: every brick made here reports its landing to the play object.
    BrickBase* CreateBrick(int id) override;
    // A brick of one of the level's colours: swap mode never repeats the last colour,
    // the other modes repeat it one time in three. One colour is always that colour, no
    // colours at all give colour 1.
    BrickBase* CreateRandomBrick() override;

    void SetLevelColors(const std::vector<int>& colors) override { mLevelColors = colors; }
    void GetLevelColors(std::vector<int>& colors) const override { colors = mLevelColors; }
    void ResolveLayoutColors(LevelLayout& layout) override;
    void ApplyLayout(const LevelLayout& layout) override;
    std::unique_ptr<LevelLayout> CaptureLayout() const override;

    void CancelInput() override { ClearSelection(); }
    void ClearSelection() override;
    void SetPaused(bool paused) override { mPaused = paused; }
    bool IsPaused() const override { return mPaused; }
    void SetHintsEnabled(bool enabled) override { mHintsEnabled = enabled; }
    int GetMoveCount() const override;
    // 0 shuffle, 1 mega bonus, 2 energizer blast, 3 energizer flight; false for others.
    bool UseBonus(int type, int column, int row) override;
    // The drawing layer's part, the effect layer's part, then the level-completed event.
    void OnGameEvent(int event) override;
    void Update() override;
    void UpdateAnimations(float frames) override;

    void OnBrickExploded(int column, int row, int colorId, bool chainBroken, bool secondChainBroken,
                         bool boxBroken, bool cellBroken, int explosionType) override;
    // Scores go to the current profile: bricks, bonuses of big matches, combos and the
    // moves that charge the mode-change counter.
    void OnMoveMade() override;
    void OnBigMatch(int column, int row, int count) override;
    void OnSolverMove(int cellCount, const int* cellIndices) override;
    // At most one landing sound every 5 ticks, however many bricks land.
    void OnBrickLanded(int x, int y) override;
    void OnComboProgress(int key, int count, int column, int row) override;
    void OnComboEnd(int key, int count, int column, int row) override;

    // The energizer: every match lights the next of the left panel's five lamps; the fifth
    // sends a spark that energizes a random brick.
    void AddEnergizerLamp();
    void OnEnergizerLampsFull();
    // Debug keys, only with the application boolean "cheat_keys".
    void OnKey(int keyCode) override;
    // The field as text into the next free dump file of the application data folder.
    void DumpField() override;
    // The arrow hints of play: full bonus panels, the timer, the mode-change counter, a
    // breakable cell on the first level, the key, the keyhole and the rotate buttons.
    void UpdateContextHints();
    // The big-match and super-big-match sizes of a game type (0: never).
    static int BigMatchSize(int gameType);
    static int SuperBigMatchSize(int gameType);
    // The application integer "set_game_type_moves" (default 10), read once per run.
    static int GetFullModeMoves();

    // Cell index -> way steps from the key start, through orthogonal way cells.
    void ComputeWayDistances(std::map<int, int>& distances, int index, int distance) const;

    // The level-complete callback, owned; invoked at most once.
    void SetLevelCompleteCallback(baseCallback* callback);
    bool HasLevelCompleteCallback() const { return mLevelCompleteCallback != nullptr; }
    void FinishLevel();

    // Where the play object learns the current level number (the player's profile in the
    // game); levels above 8 get random boxes. Without a source the level counts as 0.
    static void SetCurrentLevelSource(std::function<int()> source);
    // Whether the left mouse button is down; without a source, the application's widget
    // manager tells (up when there is none).
    static void SetLeftButtonSource(std::function<bool()> source);
    static bool IsLeftButtonDown();
    // Forgets the game type and colour the random brick factory remembers between play
    // objects (a new program run).
    static void ResetRandomBrickMemory();
    // Forgets everything remembered for the whole program run: the random brick factory,
    // the last landing sound and the full mode-change count.
    static void ResetProgramMemory();
    // Where the debug keys find the mouse (screen pixels); false when it is unknown.
    // Without a source, the widget manager's last mouse position.
    static void SetMousePointSource(std::function<bool(int*, int*)> source);

    ISolver* GetSolver() const { return mSolver.get(); }
    // Nothing falls, no board effect runs and no turn is pending: a player's move is taken.
    bool IsStill() const { return !IsBusy() && !HasBoardEffects() && !IsRotationPending(); }
    ComboManager* GetComboManager() const { return mComboManager.get(); }
    int GetTickCounter() const { return mTickCounter; }
    int GetBreakableCellsLeft() const { return mBreakableCellsLeft; }
    // Shuffles in a row, since the board last had a move, that left it without one.
    int GetFruitlessShuffles() const { return mFruitlessShuffles; }
    bool HasRandomBoxes() const { return mRandomBoxes; }
    bool IsResolvePending() const { return mResolvePending; }
    int GetSelectedColumn() const { return mSelectedColumn; }
    int GetSelectedRow() const { return mSelectedRow; }
    // The cells of the last hint move.
    const std::vector<int>& GetHintCells() const { return mHintCells; }
    // The first slot index holding the key, -1 when none.
    int FindKeySlot() const;

    // Shuffles in a row without a move after which the board is given up as the no-moves
    // path does with a nearly empty board (boxes broken, else the mode-change counter full).
    static constexpr int kFruitlessShuffleLimit = 8;

protected:
    void SetSolver(std::unique_ptr<ISolver> solver) { mSolver = std::move(solver); }
    void PlaceKeyIfDue(bool busy);
    void HandleNoMoves();
    bool HasEmptyCell() const;
    int mFruitlessShuffles = 0;

    int mTickCounter = 0;
    int mSelectedColumn = -1;
    int mSelectedRow = -1;
    bool mPaused = false;
    bool mHintsEnabled = true;
    bool mRandomBoxes = false;
    bool mResolvePending = true;
    int mBreakableCellsLeft = 0;
    std::vector<int> mLevelColors;
    std::unique_ptr<ISolver> mSolver;
    std::unique_ptr<ComboManager> mComboManager;
    baseCallback* mLevelCompleteCallback = nullptr;
    std::vector<int> mHintCells;
};
