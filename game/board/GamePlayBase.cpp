/*
 * Runs the rules of a level on top of the board classes: ApplyLayout builds the board, the key way
 * outline and the way distances from a layout, Update runs once per tick, and the listener methods
 * turn explosions, matches, combos and landings into effects, sounds, voices and profile score
 * counts. mBreakableCellsLeft is both the count of breakable cells still whole and a phase:
 * OnBrickExploded lowers it, PlaceKeyIfDue turns 0 into kKeyPhase by placing the key or into
 * kNoKeyPhase, and Update finishes the level from those phases once the board is settled. State
 * that outlives a level sits in function-local statics: the level, button and mouse sources, the
 * random brick memory, the cached full-mode move count and the last landing tick;
 * ResetProgramMemory clears the last three. Profile writes go through the Rules helpers so play
 * needs no profile manager.
 */
#include "game/board/GamePlayBase.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/ProfileManager.h"
#include "game/app/VoiceHelper.h"
#include "game/board/BrickColored.h"
#include "game/board/CellFlags.h"
#include "game/board/GamePlayServices.h"
#include "game/board/Grid.h"
#include "game/board/HintsHelper.h"
#include "game/board/HintsManager.h"
#include "game/board/KeyWay.h"
#include "game/board/PlayHud.h"
#include "game/common/Callbacks.h"
#include "game/effects/RandomFunctions.h"

#include <algorithm>
#include <deque>
#include <optional>

namespace {
// Level number source; while empty, ApplyLayout never turns random boxes on.
std::function<int()>& CurrentLevelSource()
{
    static std::function<int()> source;
    return source;
}

// When set, replaces the widget manager as the source of the left button state.
std::function<bool()>& LeftButtonSource()
{
    static std::function<bool()> source;
    return source;
}

// What the random brick factory remembers for the whole program run.
struct RandomBrickMemory {
    // Game type the colour memory belongs to; a different type resets the colour index.
    std::optional<int> mLastGameType;
    // Index into the level colours of the last random brick.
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
// Registered with the combo manager by every constructor call.
constexpr ComboKey kSharedCombos[] = {{3, 1.0f, 12}, {4, 1.4f, 3}, {1, 3.0f, 2}, {2, 3.0f, 2}};
// Game type in which two random bricks in a row never share a colour.
constexpr int kSwapGameType = 1;
// Percent chance that a random brick comes boxed.
constexpr int kRandomBoxChance = 3;
constexpr int kExplodeMasterKey = 3;
constexpr int kEnergyMasterKey = 4;
// Delay passed to the outline's fade-out once the key is home.
constexpr float kWayFadeDelay = 1.8f;
constexpr int kMatchComboKey = 0;
constexpr int kBigComboKey = 1;
constexpr int kSuperBigComboKey = 2;
constexpr int kSwapMasterKey = 5;
constexpr int kDefaultFullModeMoves = 10;
// Index of the last energizer lamp; lighting it sends the lamps flying.
constexpr int kLastLamp = 4;
constexpr int kRulesLampCount = 5;
constexpr float kKeyHoldSeconds = 1.0f;
// Fewest free bricks that still allow an automatic shuffle.
constexpr int kMinShuffleBricks = 8;
// Ticks that must pass between two landing sounds.
constexpr int kLandingGapTicks = 5;
// The finish cheat key works only after this many ticks of the level.
constexpr int kCheatFinishAfterTicks = 300;
constexpr int kHintsFromTick = 1000;
constexpr int kModeHintFromTick = 2000;
// Random draws spent looking for a breakable cell for the first hint.
constexpr int kBreakCellHintDraws = 102;

// Read once per program run, then kept until ResetProgramMemory.
std::optional<int>& FullModeMovesMemory()
{
    static std::optional<int> moves;
    return moves;
}

// Tick of the last landing sound.
std::optional<int>& LastLandingTick()
{
    static std::optional<int> tick;
    return tick;
}

// When set, replaces the widget manager's last mouse position for the cheat keys; it returns
// whether the point is known.
std::function<bool(int*, int*)>& MousePointSource()
{
    static std::function<bool(int*, int*)> source;
    return source;
}

// The current profile, only while a profile manager exists: play never makes one.
int RulesProfileInt(const char* key)
{
    return ProfileManager::PeekInstance() != nullptr ? GetProfileInt(key) : 0;
}

void RulesSetProfileInt(const char* key, int value)
{
    if (ProfileManager::PeekInstance() != nullptr)
        SetProfileInt(key, value);
}

// Without a profile manager the read gives 0 and the write is skipped.
void RulesAddProfileInt(const char* key, int amount) { RulesSetProfileInt(key, RulesProfileInt(key) + amount); }

// Cheat keys need both an application and its cheat_keys setting.
bool RulesCheatKeys() { return Zorva::gZorvaApp != nullptr && Zorva::gZorvaApp->GetBoolean("cheat_keys", false); }

// Texts of combos: the localised key and the count.
std::string ComboText(const char* key, int count) { return Zorva::FormatString("%s %d", GetPlayText(key).c_str(), count); }
} // namespace

// First call reads set_game_type_moves, or uses 10 without an application; later calls return the
// cached value.
int GamePlayBase::GetFullModeMoves()
{
    std::optional<int>& moves = FullModeMovesMemory();
    if (!moves)
        moves = Zorva::gZorvaApp != nullptr ? Zorva::gZorvaApp->GetInteger("set_game_type_moves", kDefaultFullModeMoves)
                                            : kDefaultFullModeMoves;
    return *moves;
}

void GamePlayBase::ResetProgramMemory()
{
    ResetRandomBrickMemory();
    FullModeMovesMemory().reset();
    LastLandingTick().reset();
}

void GamePlayBase::SetMousePointSource(std::function<bool(int*, int*)> source)
{
    MousePointSource() = std::move(source);
}

// Match size that counts as big: 7 for type 2, 6 for type 3, 5 otherwise.
int GamePlayBase::BigMatchSize(int gameType)
{
    switch (gameType) {
    case 2: return 7;
    case 3: return 6;
    default: return 5;
    }
}

// 0 means the game type has no super match; OnBigMatch checks for it.
int GamePlayBase::SuperBigMatchSize(int gameType)
{
    switch (gameType) {
    case 2: return 9;
    case 3: return 8;
    default: return 0;
    }
}

void GamePlayBase::SetCurrentLevelSource(std::function<int()> source)
{
    CurrentLevelSource() = std::move(source);
}

void GamePlayBase::SetLeftButtonSource(std::function<bool()> source)
{
    LeftButtonSource() = std::move(source);
}

// An installed source always wins; without one and without an application or widget manager the
// button reads as up.
bool GamePlayBase::IsLeftButtonDown()
{
    if (LeftButtonSource())
        return LeftButtonSource()();
    const Zorva::ZorvaAppBase* app = Zorva::gZorvaApp;
    return app != nullptr && app->mWidgetManager != nullptr && app->mWidgetManager->IsLeftButtonDown();
}

void GamePlayBase::ResetRandomBrickMemory()
{
    BrickMemory() = RandomBrickMemory();
}

// The object listens to its own field events, and every mode gets the shared combos.
GamePlayBase::GamePlayBase() : mComboManager(std::make_unique<ComboManager>(this))
{
    SetListener(this);
    for (const ComboKey& combo : kSharedCombos)
        mComboManager->AddCombo(combo.key, combo.window, combo.threshold);
}

// The object owns any pending level-complete callback and deletes it here.
GamePlayBase::~GamePlayBase()
{
    delete mLevelCompleteCallback;
}

// The global factory makes the brick; setting this object as its listener routes the brick's
// events, such as landings, back here.
BrickBase* GamePlayBase::CreateBrick(int id)
{
    BrickBase* brick = ::CreateBrick(id);
    brick->SetListener(this);
    return brick;
}

// Colour index memory is reset when the game type changes. In swap type the index is redrawn until
// it differs from the last, so with two or more colours no colour repeats; otherwise one draw in
// three keeps the last index. A kept index from a level with more colours (say 4 with 3 colours
// now) is drawn again. With no colours the first colour is used. Boxes come only with random boxes
// on, a 3 in 100 draw and more than two moves available.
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

// Codes are read as signed bytes; -2 and below name a slot in the level colours: -2 is slot 0 and
// byte 0xFD (-3) is slot 1. A slot past the colour list becomes the random brick code; codes above
// -2 are left alone.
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
    // Random boxes only switch on here, once the level passes kRandomBoxesAfterLevel.
    if (CurrentLevelSource() && CurrentLevelSource()() > kRandomBoxesAfterLevel)
        mRandomBoxes = true;
    mTickCounter = 0;
    mBreakableCellsLeft = 0;
    int keyStart = -1;
    bool keyPresent = false;
    const int side = GetCellsPerSide();
    // The layout is clipped to the board; cells beyond it are left as they were.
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
                // Records whether the layout itself already holds the key.
                if (brick->GetId() == kBrickKey)
                    keyPresent = true;
            } else {
                ReplaceCell(column, row, kCellTypeNone);
                ReplaceBrick(column, row, kBrickEmpty)->SetCell(column, row);
            }
            // The key start is noted even on a cell without a cell type.
            if (cell.mCellFlags & kCellKeyStart)
                keyStart = row * side + column;
        }
    }
    // With nothing to break and the key already laid out, play starts straight in the key phase.
    if (mBreakableCellsLeft == 0 && keyPresent)
        mBreakableCellsLeft = kKeyPhase;

    // The way's outline runs along the sides that face cells off the way.
    FieldWay* way = GetFieldWay();
    way->Clear();
    // If several cells carry the keyhole flag, the last one in this column-first scan becomes the
    // target.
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
        // Pieces of breakable cells start unlit; OnBrickExploded lights them when the cell breaks.
        if (GetCellFlags(edge.mColumn, edge.mRow) & kCellBreakable)
            way->SetSegmentLit(edge.mCellIndex, false);
    }
    way->GetDistanceMap().clear();
    if (keyStart >= 0)
        ComputeWayDistances(way->GetDistanceMap(), keyStart, 0);
    if (mBreakableCellsLeft == kKeyPhase)
        SetWayCellsMarked(true);
    // Makes the next settled Update run the solver on the new board.
    mResolvePending = true;
}

// A start off the way leaves the map untouched. Entries already in the map are never overwritten,
// and the map is not cleared here. On a 9-wide board, start 10 (column 1, row 1) with distance 0
// gives its way neighbours 9, 11, 1 and 19 the distance 1.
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
            // Without this test a column of -1 or side would wrap into the neighbouring row's
            // index.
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

// Brick ids and cell types are stored as single bytes.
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

// Types 0 to 3 run a bonus and return true; any other type returns false, which
// ProcessDelayedExplosions uses to fall back to type 2.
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

// Base handling and the game event's own effects run first. On level completion, whether the key
// sits in the turned keyhole cell is read before the nested OnGameEvent(0), and the board snapshot
// after it; only with the key home do the key effect and the outline fade-out start.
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

// Any earlier callback is deleted when replaced.
void GamePlayBase::SetLevelCompleteCallback(baseCallback* callback)
{
    delete mLevelCompleteCallback;
    mLevelCompleteCallback = callback;
}

// The member is cleared before the call, so a callback that leads back into FinishLevel returns at
// once and each callback runs at most once.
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
    ++mTickCounter;
    StepAll();
    DecayShake();
    // Busy means bricks still move or a board rotation is pending.
    const bool busy = IsBusy() || IsRotationPending();
    if (mSolver) {
        // A held button or a busy board restarts the solver's idle count, and a busy board also
        // asks for a fresh solve once it settles.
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
    PlaceKeyIfDue(busy);

    bool levelEnding = false;
    // In the key phase the level ends when the key sits in the keyhole under the turned target,
    // and finishes only once no cell is left empty.
    if (mBreakableCellsLeft == kKeyPhase && !busy && !mPaused) {
        int column = -1;
        int row = -1;
        if (GetFieldWay()->GetTargetCell(&column, &row) && IsInside(column, row) &&
            (GetCellFlags(column, row) & kCellKeyhole) && GetBrickId(column, row) == kBrickKey) {
            levelEnding = true;
            ClearSelection();
            // The level ends once every gap of the last explosions is filled again.
            if (!HasEmptyCell())
                FinishLevel();
        }
    }
    // No key start or keyhole on the board: the level finishes as soon as it is settled.
    if (mBreakableCellsLeft == kNoKeyPhase && !busy && !mPaused) {
        ClearSelection();
        FinishLevel();
    }
    // Running out of time only marks the level as ending here, which stops the way wave below.
    if (PlayHud* hud = GetPlayHud(); hud != nullptr && !hud->HasTimeLeft()) {
        ClearSelection();
        levelEnding = true;
    }
    if (mSolver && !busy && !mPaused) {
        // Any available move clears the count of shuffles that gave none; with no moves and no
        // board effects left, HandleNoMoves runs.
        if (GetMoveCount() > 0)
            mFruitlessShuffles = 0;
        else if (!HasBoardEffects())
            HandleNoMoves();
    }
    if (!mPaused && mHintsEnabled && mBreakableCellsLeft < 0 && !levelEnding) {
        // The wave period grows with the way: 20 way cells give (20 + 30) * 10 = 500 ticks.
        const int period = (int(GetFieldWay()->GetDistanceMap().size()) + 30) * 10;
        if (mTickCounter % period == 0)
            ShowWayWave();
    }
    mComboManager->Tick();
    UpdateContextHints();
    GetFieldWay()->StepFrame();
}

// Acts only when the break count is exactly 0 and the board is settled and not paused. The key
// goes on the first key-start cell in index order and the hole effect on the first keyhole;
// without either the level moves to the no-key phase instead.
void GamePlayBase::PlaceKeyIfDue(bool busy)
{
    if (mBreakableCellsLeft != 0 || busy || mPaused)
        return;
    mBreakableCellsLeft = kKeyPhase;
    const int side = GetCellsPerSide();
    int start = -1;
    int hole = -1;
    for (int index = 0; index < GetCellCount() && (start < 0 || hole < 0); ++index) {
        const uint32_t flags = GetCellFlags(index % side, index / side);
        if (start < 0 && (flags & kCellKeyStart))
            start = index;
        if (hole < 0 && (flags & kCellKeyhole))
            hole = index;
    }
    if (start < 0 || hole < 0) {
        mBreakableCellsLeft = kNoKeyPhase;
        return;
    }
    const int column = start % side;
    const int row = start / side;
    PlaceNewBrick(kBrickKey, column, row)->EnterState(kBrickStateAppear, 0);
    AddHold(column, row, kKeyHoldSeconds);
    GetFieldWay()->SetKeyPresent(true);
    LaunchKeyAppear(column, row);
    LaunchHoleAppear(hole % side, hole / side);
    SetWayCellsMarked(true);
}

// Only cells that exist count; an empty brick on a cell without a type is ignored.
bool GamePlayBase::HasEmptyCell() const
{
    const int side = GetCellsPerSide();
    for (int index = 0; index < GetCellCount(); ++index)
        if (GetCellType(index % side, index / side) != kCellTypeNone && GetBrickId(index % side, index / side) == kBrickEmpty)
            return true;
    return false;
}

// Index of the first key in row-major order, or -1 when there is none.
int GamePlayBase::FindKeySlot() const
{
    const int side = GetCellsPerSide();
    for (int index = 0; index < GetCellCount(); ++index)
        if (GetBrickId(index % side, index / side) == kBrickKey)
            return index;
    return -1;
}

// Returns at once while any real cell is still empty. A shuffle runs when some brick is unboxed,
// at least 8 are neither boxed nor chained and fewer than kFruitlessShuffleLimit shuffles in a row
// found no move. Otherwise random boxes are marked to break, and when none is found the mode move
// count is set to full.
void GamePlayBase::HandleNoMoves()
{
    const int side = GetCellsPerSide();
    bool anyUnboxed = false;
    int movable = 0;
    for (int index = 0; index < GetCellCount(); ++index) {
        const int column = index % side;
        const int row = index / side;
        if (GetCellType(column, row) == kCellTypeNone)
            continue;
        const BrickBase* brick = GetBrick(column, row);
        if (brick->GetId() == kBrickEmpty)
            return; // bricks are still falling in
        const bool boxed = brick->HasFlags(kBrickBoxed);
        if (!boxed)
            anyUnboxed = true;
        if (!boxed && !brick->HasFlags(kBrickChained | kBrickDoubleChained))
            ++movable;
    }
    // A board that shuffles keep leaving without a move is given up like a nearly empty one.
    if (anyUnboxed && movable >= kMinShuffleBricks && mFruitlessShuffles < kFruitlessShuffleLimit) {
        ++mFruitlessShuffles;
        PlayRandomVoice("VOICE_NO_MOVES", 1, 3, 1.0f);
        if (PlayHud* hud = GetPlayHud())
            hud->DischargeShuffle();
        Shuffle(-1, -1);
        PlaySound("SOUND_NO_MOVES");
        LaunchNoMovesMessage();
        return;
    }
    if (!MarkRandomBoxes())
        RulesSetProfileInt("game_type_moves", GetFullModeMoves());
}

void GamePlayBase::UpdateAnimations(float frames)
{
    UpdateTree(frames);
    GetFieldWay()->Update(frames);
}

// colorId is positive only for a destroyed brick; chain, box and cell reports carry 0. A broken
// cell relights its outline pieces and lowers the break count, and at 0 the next settled Update
// places the key.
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
        RulesAddProfileInt("score_level_bricks", 1);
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

// Stores the cells of the solver's suggested move and puts each in the hint state; indices outside
// the board are skipped.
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

// Counts the move, never above the full-mode value: at 10 of 10 it stays 10.
void GamePlayBase::OnMoveMade()
{
    RulesSetProfileInt("game_type_moves", std::min(RulesProfileInt("game_type_moves") + 1, GetFullModeMoves()));
}

// For type 2, counts 7 and 8 blast 3x3 and 9 or more blast 5x5; a type without a super size blasts
// 3x3 from its big size on. Every match registers a match combo hit and sends a lamp flare that
// lights the next energizer lamp on arrival.
void GamePlayBase::OnBigMatch(int column, int row, int count)
{
    const int big = BigMatchSize(GetGameType());
    const int super = SuperBigMatchSize(GetGameType());
    if (count >= big) {
        AddShake(1.0f);
        if (super > 0 && count >= super) {
            mComboManager->RegisterHit(kSuperBigComboKey, column, row);
            Blast5x5(column, row);
            RulesAddProfileInt("score_level_bonus", 10);
            // Larger super matches raise the chance of a voice line.
            const float chance = count >= 10 ? 0.7f : 0.4f;
            if (RandomInt(0, 3) == 0)
                PlayRandomVoice("VOICE_YEAH", 2, 4, chance);
            else
                PlayRandomVoice("VOICE_BIG_MATCH", 1, 3, chance);
        } else {
            mComboManager->RegisterHit(kBigComboKey, column, row);
            Blast3x3(column, row);
            RulesAddProfileInt("score_level_bonus", 20);
            PlayRandomVoice("VOICE_GREAT", 1, 2, 0.2f);
        }
    }
    mComboManager->RegisterHit(kMatchComboKey, column, row);
    LaunchLampFlare(column, row, new CB_Callback<GamePlayBase>(this, &GamePlayBase::AddEnergizerLamp));
}

// Lights the lamp after the last lit one: last 2 gives lamp 3, and last 4 turns all off and starts
// again at 0. Without a HUD the last lamp reads -1, so lamp 0 is lit every time. The lamp index
// also goes to the lamp sound, and lamp 4 starts the flight that ends in OnEnergizerLampsFull.
void GamePlayBase::AddEnergizerLamp()
{
    PlayHud* hud = GetPlayHud();
    int last = hud != nullptr ? hud->GetLastLitLamp() : -1;
    if (last == kLastLamp) {
        hud->TurnLampsOff();
        last = -1;
    }
    const int lamp = (last + 1) % kRulesLampCount;
    if (hud != nullptr)
        hud->SetLamp(lamp, true);
    PlaySoundEx("SOUND_ENERGIZER_LAMP", float(lamp), 0);
    if (lamp == kLastLamp)
        LaunchLampsFlight(new CB_Callback<GamePlayBase>(this, &GamePlayBase::OnEnergizerLampsFull));
}

// Lamps are turned off only if the last is still lit when the flight arrives.
void GamePlayBase::OnEnergizerLampsFull()
{
    PlayHud* hud = GetPlayHud();
    if (hud != nullptr && hud->GetLastLitLamp() == kLastLamp)
        hud->TurnLampsOff();
    LaunchEnergizerStart();
    LaunchEnergizerFly(true);
}

// Big and super combos add 5 points per count to the combo score; the master combos shake the
// board exactly when their count reaches 18 explode hits or 6 energy hits. A wrong-move combo
// chains a random brick only while two or more moves are available.
void GamePlayBase::OnComboProgress(int key, int count, int column, int row)
{
    switch (key) {
    case kMatchComboKey: PlaySoundEx("SOUND_COMBO", float(count - 3), 0); break;
    case kBigComboKey:
        RulesAddProfileInt("score_level_combo", 5 * count);
        LaunchFlyText(ComboText("game_big_combo", count), column, row);
        if (count > 2)
            PlayRandomVoice("VOICE_INCREDIBLE", 1, 2, 0.5f);
        else
            PlayRandomVoice("VOICE_AMAZING", 1, 2, 0.4f);
        break;
    case kSuperBigComboKey:
        RulesAddProfileInt("score_level_combo", 5 * count);
        LaunchFlyText(ComboText("game_super_big_combo", count), column, row);
        PlayRandomVoice("VOICE_INCREDIBLE", 1, 2, 0.6f);
        break;
    case kExplodeMasterKey:
    case kEnergyMasterKey:
        if (count == (key == kExplodeMasterKey ? 18 : 6)) {
            AddShake(1.0f);
            PlaySound("SOUND_FIELD_SHAKE");
        }
        break;
    case kWrongMoveKey:
        if (GetMoveCount() >= 2)
            ChainRandomBrick(0.0f);
        break;
    default: break;
    }
}

// Every combo key except the wrong-move one adds 4 per count to the combo score when it ends: a
// count of 5 adds 20.
void GamePlayBase::OnComboEnd(int key, int count, int column, int row)
{
    switch (key) {
    case kMatchComboKey:
        LaunchFlyText(ComboText("game_combo", count), column, row);
        PlaySoundEx("SOUND_COMBO_FINAL", 0.0f, 0);
        if (!IsVoicePlaying()) {
            const float chance = count >= 10 ? 0.6f : 0.4f;
            if (RandomInt(0, 1) == 0)
                PlayRandomVoice("VOICE_YEAH", 1, 5, chance);
            else
                PlayRandomVoice("VOICE_COMBO", 1, 3, chance);
        }
        break;
    case kExplodeMasterKey:
        LaunchFlyText(ComboText("game_explode_master", count), column, row);
        PlaySoundEx("SOUND_COMBO_FINAL", 2.0f, 0);
        PlayRandomVoice("VOICE_EXPLODE_MASTER", 1, 2, 0.5f);
        break;
    case kEnergyMasterKey:
        LaunchFlyText(ComboText("game_energy_master", count), column, row);
        PlaySoundEx("SOUND_COMBO_FINAL", 2.0f, 0);
        if (!IsVoicePlaying())
            PlayRandomVoice("VOICE_ENERGY_MASTER", 1, 3, 0.5f);
        break;
    case kSwapMasterKey:
        LaunchFlyText(ComboText("game_swap_master", count), column, row);
        PlaySoundEx("SOUND_COMBO_FINAL", 0.0f, 0);
        PlayRandomVoice("VOICE_SWAP_MASTER", 1, 3, 0.3f);
        break;
    default: break;
    }
    if (key != kWrongMoveKey)
        RulesAddProfileInt("score_level_combo", 4 * count);
}

// With no tick stored, or with the tick counter set back by a new level, the last tick is placed 5
// ticks back so this landing sounds. After that a sound plays at most once per 5 ticks: after a
// sound at tick 100, landings at 101 to 104 are silent and 105 sounds.
void GamePlayBase::OnBrickLanded(int /*x*/, int /*y*/)
{
    std::optional<int>& last = LastLandingTick();
    if (!last || mTickCounter < *last)
        last = mTickCounter - kLandingGapTicks;
    if (mTickCounter - *last >= kLandingGapTicks) {
        PlaySoundEx("SOUND_BRICK_LANDED", float(3 * RandomInt(0, 3)), 0);
        last = mTickCounter;
    }
}

void GamePlayBase::DumpField()
{
    DumpToFile(std::string(), Zorva::GetAppDataFolder());
}

// Does nothing unless cheat keys are on. After the plain key actions, the brick under the mouse
// may get flags: code 0x43 chains it, or adds the double chain when already chained; the solver
// then runs again. Without a cell under a known point, 0x43 chains a random brick instead.
void GamePlayBase::OnKey(int keyCode)
{
    if (!RulesCheatKeys())
        return;
    switch (keyCode) {
    case 0x47: RulesSetProfileInt("game_type_moves", GetFullModeMoves()); break;
    case 0x0D:
        if (mTickCounter > kCheatFinishAfterTicks)
            FinishLevel();
        break;
    case 0x6D:
        if (PlayHud* hud = GetPlayHud())
            hud->SetRemainingSeconds(hud->GetRemainingSeconds() - 10.0f);
        break;
    case 0x57: ShowWayWave(); break;
    default: break;
    }
    int x = 0;
    int y = 0;
    int column = -1;
    int row = -1;
    bool pointKnown = false;
    if (MousePointSource()) {
        pointKnown = MousePointSource()(&x, &y);
    } else if (Zorva::gZorvaApp != nullptr && Zorva::gZorvaApp->mWidgetManager != nullptr) {
        x = Zorva::gZorvaApp->mWidgetManager->mLastMouseX;
        y = Zorva::gZorvaApp->mWidgetManager->mLastMouseY;
        pointKnown = true;
    }
    if (pointKnown && GetGrid()->PointToCell(x, y, &column, &row) && IsInside(column, row)) {
        BrickBase* brick = GetBrick(column, row);
        if (keyCode == 0x43) {
            if (brick->HasFlags(kBrickChained))
                brick->SetFlags(kBrickDoubleChained);
            brick->SetFlags(kBrickChained);
        } else if (keyCode == 0x42) {
            brick->SetFlags(kBrickBoxed);
        } else if (keyCode == 0x45) {
            brick->SetFlags(kBrickEnergized);
        }
        if (mSolver)
            mSolver->Solve();
    } else if (keyCode == 0x43) {
        ChainRandomBrick(0.0f);
    }
}

// Runs every 10 ticks from tick 1000 while hints are on and nothing is selected, paused or
// rotating, and only while the helper exists and has a hint to show. The first-level break-cell
// hint, once shown, ends this call. The key, keyhole and rotation hints follow one another in the
// key phase, each waiting for the one before it.
void GamePlayBase::UpdateContextHints()
{
    // The play screen makes the helper when it is entered; without one nothing is shown.
    HintsHelper* hints = HintsHelper::PeekInstance();
    if (hints == nullptr || mPaused || !mHintsEnabled || HasSelection() || IsRotationPending() || !hints->AnyHintLeft() ||
        !hints->CanShowHint() || mTickCounter < kHintsFromTick || mTickCounter % 10 != 0)
        return;
    if (PlayHud* hud = GetPlayHud()) {
        if (hud->GetMegaBonusProgress() == 1.0f)
            hints->ShowHint(kHintMegaBonus, 40, 365, 20);
        if (hud->GetShuffleProgress() == 1.0f)
            hints->ShowHint(kHintShuffle, 760, 365, 20);
        if (!hud->IsTimerStopped() && hud->GetRemainingSeconds() / hud->GetTotalSeconds() < 0.6f)
            hints->ShowHint(kHintTimer, 50, 190, 0);
    }

    // The modes hint needs a played level, tick 2000 passed and the mode move count at or above
    // its full value.
    const int level = RulesProfileInt("game_current_level");
    if (level > 0 && mTickCounter > kModeHintFromTick && !hints->IsHintShown(kHintGameModes) &&
        float(RulesProfileInt("game_type_moves")) / float(GetFullModeMoves()) >= 1.0f)
        hints->ShowHint(kHintGameModes, 400, 530, 0);

    const Grid* grid = GetGrid();
    const int side = GetCellsPerSide();
    auto centreX = [&](int index) { return int(grid->GetCellCenterX(index % side, index / side)); };
    auto centreY = [&](int index) { return int(grid->GetCellCenterY(index % side, index / side)); };
    // After the first level the break-cell hint is marked as shown without showing it; on level 0
    // up to 102 random draws look for a breakable cell to point at.
    if (level != 0) {
        hints->MarkHintShown(kHintBreakCells);
    } else if (!hints->IsHintShown(kHintBreakCells)) {
        int index = -1;
        bool breakable = false;
        for (int draw = 0; draw < kBreakCellHintDraws && !breakable; ++draw) {
            index = RandomBelow(GetCellCount());
            breakable = (GetCellFlags(index % side, index / side) & kCellBreakable) != 0;
        }
        if (breakable) {
            hints->ShowHint(kHintBreakCells, centreX(index), centreY(index), 0);
            return;
        }
    }

    if (mBreakableCellsLeft != kKeyPhase)
        return;
    if (!hints->IsHintShown(kHintKeyAppear) && !IsBusy()) {
        if (const int key = FindKeySlot(); key >= 0)
            hints->ShowHint(kHintKeyAppear, centreX(key), centreY(key), 15);
        return;
    }
    if (!hints->IsHintShown(kHintHoleAppear) && hints->IsHintShown(kHintKeyAppear)) {
        int column = -1;
        int row = -1;
        if (GetFieldWay()->GetTargetCell(&column, &row))
            hints->ShowHint(kHintHoleAppear, centreX(column + row * side), centreY(column + row * side), 15);
        return;
    }
    if ((hints->IsHintShown(kHintBoardRotate) && hints->IsHintShown(kHintBoardRotate2)) || IsBusy() ||
        !hints->IsHintShown(kHintHoleAppear))
        return;
    const int key = FindKeySlot();
    if (key < 0)
        return;
    const int column = key % side;
    const int row = key / side;
    // The rotation hint is skipped when the way continues straight below the key; its side follows
    // whether the cell right of the key is on the way.
    if (HasCell(column, row + 1) && (GetCellFlags(column, row + 1) & kCellKeyWay))
        return;
    const int x = HasCell(column + 1, row) && (GetCellFlags(column + 1, row) & kCellKeyWay) ? 660 : 140;
    hints->ShowHint(kHintBoardRotate, x, 140, 0);
    hints->ShowHint(kHintBoardRotate2, x, 140, 0);
}
