/*
 * Drives and checks whole runs of the game for recorded demos. RecordedGameApp extends the game's
 * update loop: after each tick it logs a line for each level that starts (its number, its level
 * file and the CRC-32 of its starting layout) and can write a trace. After the frame step of one
 * chosen update, it redraws everything and copies the screen. ScriptedPlayer runs its named stages
 * one tick at a time, but only once its queue of SDL events and its delay are both spent; each
 * queued event carries the ticks to wait after it. The free functions turn the profiles on disk
 * and the screen pictures into expectations that can be written, read back and compared, and
 * InChild and JourneyFromLevel run games in forked processes.
 */
#include "tests/game/e2e/RecordedGame.h"

#include "framework/files/Buffer.h"
#include "framework/files/DiskFileFunctions.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/board/GamePlayBase.h"
#include "game/board/GamePlayHarness.h"
#include "game/board/Grid.h"
#include "game/board/LevelLayout.h"
#include "game/board/Solver.h"
#include "game/effects/RandomFunctions.h"
#include "game/screens/GameScreen.h"
#include "game/screens/PlayBoard.h"
#include "game/screens/GameStateManager.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/ButtonGameMode.h"
#include "game/ui/WindowArrowHintBase.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowHelp.h"
#include "game/ui/WindowHowToPlay.h"
#include "game/ui/WindowLevelCompleted.h"
#include "game/ui/WindowMessage.h"
#include "game/ui/GameServices.h"
#include "platform/files/Folders.h"
#include "platform/window/Window.h"
#include "tests/game/e2e/RandomInput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>
#include <sys/wait.h>
#include <unistd.h>

using namespace Zorva;

namespace RecordedGames {

namespace {

// These are compared with GetGameType(); PlayOneMove plays any other mode as a swap of two clicked
// cells.
constexpr int kChainMode = 3;
constexpr int kGroupMode = 2;
// Ticks between the events of one gesture, and after a gesture.
constexpr int kEventGap = 3;
// Follows the last event of a gesture (a release or a key up) and each move, so the board reacts
// before the stage runs again.
constexpr int kAfterGesture = 12;
// Ticks the board must have been still before a move.
constexpr int kStillTicks = 20;
// Updates a second while recording, in multiples of the game's own pace.
constexpr double kRecordingSpeed = 4.0;

// Eight lowercase hex digits, zero-padded: 255 gives "000000ff".
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", value);
    return text;
}

// The widget's top left corner in logical screen coordinates.
void ScreenPosition(Widget* widget, int& x, int& y)
{
    // Each mX/mY is relative to its parent, so the offsets are summed up to the root, which
    // includes the widget manager itself.
    x = 0;
    y = 0;
    for (WidgetContainer* at = widget; at != nullptr; at = at->mParent) {
        x += at->mX;
        y += at->mY;
    }
}

// RECORDED_GAME_TRACE_FILE=FILE: a line a tick and one a frame step; a recording's and its
// replay's differ first where the replay parts from the demo.
std::FILE* TraceFile()
{
    // Opened once, on the first call. When the variable is unset, every call returns null and no
    // trace is written.
    static std::FILE* trace = [] {
        const char* path = std::getenv("RECORDED_GAME_TRACE_FILE");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    return trace;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Expectations

std::vector<std::string> DumpProfiles()
{
    // Slots with no file are skipped, so no saved profiles gives an empty list. A slot whose file
    // fails to load gives "slot N" and then "unreadable REASON".
    std::vector<std::string> lines;
    for (int slot = 0; slot < ProfileManager::kSlotCount; ++slot) {
        const std::string path = GetProfileSlotPath(slot);
        std::error_code error;
        if (!std::filesystem::exists(ResolveDiskPath(path), error))
            continue;
        Profile profile;
        std::string reason;
        lines.push_back("slot " + std::to_string(slot));
        if (!profile.LoadFromFile(path, &reason)) {
            lines.push_back("unreadable " + reason);
            continue;
        }
        for (const auto& [key, value] : profile.Strings())
            lines.push_back("string " + key + " " + value);
        for (const auto& [key, value] : profile.Integers())
            lines.push_back("int " + key + " " + std::to_string(value));
        for (const auto& [key, buffer] : profile.Buffers()) {
            // A null buffer and an empty one are both written as size 0 with CRC 00000000.
            const int size = buffer != nullptr ? buffer->GetSize() : 0;
            const uint32_t crc = size > 0 ? UpdateCrc32(size, 0, buffer->GetData()) : 0;
            lines.push_back("blob " + key + " " + std::to_string(size) + " " + Hex(crc));
        }
    }
    return lines;
}

bool ReadExpectation(const std::string& path, Expectation& expectation, std::string& error)
{
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::string line;
    // Cleared first, so nothing the caller held survives into the result.
    expectation = Expectation();
    while (std::getline(in, line)) {
        // 13 is the length of "picture_tick ". Any other non-empty line that does not start with
        // '#' becomes a profile line, so the header WriteExpectation writes is dropped.
        if (line.rfind("picture_tick ", 0) == 0)
            expectation.pictureTick = std::atoi(line.c_str() + 13);
        else if (line.rfind("level ", 0) == 0)
            expectation.levelLines.push_back(line);
        else if (!line.empty() && line[0] != '#')
            expectation.profileLines.push_back(line);
    }
    // A missing or non-numeric tick is left at 0 (atoi gives 0), and the file is refused because a
    // replay needs a tick for its picture.
    if (expectation.pictureTick <= 0) {
        error = path + " names no picture tick";
        return false;
    }
    return true;
}

bool WriteExpectation(const std::string& path, const Expectation& expectation)
{
    std::ofstream out(path, std::ios::trunc);
    out << "# What the replay of the demo beside this file must come back to: the update at which\n"
        << "# the picture beside it is taken, the levels started (number, level file or \"stored\",\n"
        << "# CRC-32 of the starting board) and the profiles on disk when the game has ended.\n"
        << "picture_tick " << expectation.pictureTick << "\n";
    for (const std::string& line : expectation.levelLines)
        out << line << "\n";
    for (const std::string& line : expectation.profileLines)
        out << line << "\n";
    // False when the file could not be opened or a write failed.
    return bool(out);
}

bool PicturesAgree(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, std::string& why)
{
    // Two empty pictures also count as differing.
    if (a.size() != b.size() || a.empty()) {
        why = "the pictures differ in size";
        return false;
    }
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        int most = 0;
        // Only bits 0 to 23 are compared, as three 8-bit channels; the top byte is ignored. "most"
        // is the pixel's largest channel difference.
        for (int shift = 0; shift < 24; shift += 8)
            most = std::max(most, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        worst = std::max(worst, most);
        if (most > 8)
            ++differing;
    }
    std::ostringstream text;
    text << differing << " of " << a.size() << " pixels differ by more than 8 (largest difference " << worst << ")";
    why = text.str();
    // At most one pixel in a thousand may differ. For example, 640×480 = 307,200 pixels allows 307
    // (307,000 ≤ 307,200), and 308 fails.
    return differing * 1000 <= a.size();
}

// ---------------------------------------------------------------------------------------
// The game

void RecordedGameApp::LoadSettings()
{
    // Set after the stored settings load, so the game runs windowed whatever those settings say.
    GameApp::LoadSettings();
    mWindowed = true;
}

GameState* RecordedGameApp::Current() const
{
    return mStateManager != nullptr ? mStateManager->GetCurrentState() : nullptr;
}

void StartGame(GameApp& game, const std::vector<std::string>& arguments)
{
    std::vector<const char*> pointers;
    for (const std::string& argument : arguments)
        pointers.push_back(argument.c_str());
    game.SetArguments(int(pointers.size()), pointers.data());
    // Services are installed before Initialize; the caller runs the game and then calls
    // RemoveGameServices.
    InstallGameServices();
    game.Initialize();
}

int InChild(const std::function<int()>& body)
{
    // Flushed before the fork so buffered output is not printed twice, once by each process.
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child < 0) {
        std::perror("fork");
        return 1;
    }
    if (child == 0) {
        const int status = body();
        std::fflush(stdout);
        // _Exit skips atexit handlers and static destructors in the child, so stdout is flushed by
        // hand just before it.
        std::_Exit(status);
    }
    int status = 0;
    // A failed wait, a signal or any other abnormal end counts as 1.
    if (::waitpid(child, &status, 0) != child)
        return 1;
    if (WIFSIGNALED(status)) {
        std::fprintf(stderr, "the game died of signal %d\n", WTERMSIG(status));
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

void RecordedGameApp::TickUpdate()
{
    GameApp::TickUpdate();
    // A level start shows up as a change in the screen's mLevelStarts counter. It is checked after
    // the base tick, so the new board already exists.
    if (auto* screen = On<GameScreen>(); screen != nullptr && screen->mLevelStarts != mLevelStartsSeen) {
        mLevelStartsSeen = screen->mLevelStarts;
        std::unique_ptr<LevelLayout> board = screen->mGamePlay != nullptr ? screen->mGamePlay->CaptureLayout() : nullptr;
        Buffer bytes;
        // If no layout is captured or saving it fails, the CRC is written as 0.
        const uint32_t crc = board != nullptr && SaveLayout(board.get(), &bytes)
                                 ? UpdateCrc32(bytes.GetSize(), 0, bytes.GetData())
                                 : 0;
        // The profile keeps the level 0-based, so a stored 2 is logged as level 3.
        mLevelLines.push_back("level " + std::to_string(GetProfileInt("game_current_level") + 1) + " "
                              + (screen->mLevelFile.empty() ? std::string("stored") : screen->mLevelFile) + " "
                              + Hex(crc));
    }
    if (std::FILE* trace = TraceFile()) {
        GameState* state = Current();
        Widget* modal = mWidgetManager->mModalWidget;
        // On the play screen, an indented state line comes before the tick's main line. The type
        // names come from typeid and so depend on the compiler.
        if (auto* screen = dynamic_cast<GameScreen*>(state); screen != nullptr && screen->mGamePlay != nullptr) {
            GamePlayBase* play = screen->mGamePlay.get();
            std::fprintf(trace, "  play mode %d busy %d effects %d turn %d level %d fx %d\n", play->GetGameType(), int(play->IsBusy()),
                         int(play->HasBoardEffects()), int(play->IsRotationPending()), screen->mLevelState,
                         screen->mEffects.Count());
        }
        std::fprintf(trace, "%d %08x mouse %d,%d %s %s loaded %d\n", int(mUpdateCount), unsigned(GetRandomState()),
                     mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY,
                     state != nullptr ? typeid(*state).name() : "-", modal != nullptr ? typeid(*modal).name() : "-",
                     int(mLoaded));
    }
}

void RecordedGameApp::FractionalUpdate(float fraction)
{
    GameApp::FractionalUpdate(fraction);
    if (std::FILE* trace = TraceFile())
        std::fprintf(trace, "  frame step %g: %08x\n", double(fraction), unsigned(GetRandomState()));
    // Taken once, after the base frame step of update mPictureTick; a non-empty mPicture stops any
    // repeat. Tying it to the update count, not to time, makes a recording and its replay capture
    // the same moment.
    if (mPictureTick > 0 && mUpdateCount == mPictureTick && mPicture.empty())
        TakePicture();
}

void RecordedGameApp::TakePicture()
{
    if (mWidgetManager == nullptr || mDisplay == nullptr)
        return;
    // Every widget is marked dirty so the whole screen is redrawn, not only what changed since the
    // last frame.
    mWidgetManager->MarkAllDirty();
    DrawIfNeeded();
    CopyScreenPixels(mPicture, mPictureWidth, mPictureHeight);
}

ProfileMaker::ProfileMaker(int level, double speed) : mLevel(level)
{
    mUpdateSpeed = speed;
}

void ProfileMaker::TickUpdate()
{
    RecordedGameApp::TickUpdate();
    // Acts once, on the first tick the menu is the current state.
    if (mDone || On<MenuScreen>() == nullptr)
        return;
    mDone = true;
    ProfileManager* profiles = ProfileManager::GetInstance();
    profiles->CreateSlot(0);
    profiles->SelectSlot(0);
    SetProfileString("user_name", "Road");
    // Stored 0-based: level 3 is written as 2.
    SetProfileInt("game_current_level", mLevel - 1);
    SetProfileInt("game_need_next_level", 0);
    SetProfileInt("story", 0);
    // Quits through the game's own shutdown, which saves the profile.
    Shutdown();
}

// ---------------------------------------------------------------------------------------
// The scripted player

ScriptedPlayer::ScriptedPlayer(std::vector<NamedStage> stages) : mStages(std::move(stages))
{
    // The demo keeps update ticks, not time: the player may play faster than a person.
    mUpdateSpeed = kRecordingSpeed;
}

void ScriptedPlayer::TickUpdate()
{
    RecordedGameApp::TickUpdate();
    // Nothing happens once the game is shutting down or the script has ended or failed, nor before
    // the main window exists.
    if (mShutdown || mFinished || mFailed || mMainWindow == nullptr)
        return;
    // The desktop gives a new window the focus.
    if (!mHasFocus && !mFocusAsked) {
        // Asked for only once; the focus events queue like any other input.
        mFocusAsked = true;
        for (SDL_Event& event : RandomRun::RandomInput::ComeBackEvents(mMainWindow->Id(), false))
            Queue(kEventGap, event);
    }
    // Each tick either counts the delay down or sends the next event and takes on its delay. For
    // example, Key queues "down" with 3 and "up" with 12: down is sent, three ticks pass, up is
    // sent, twelve ticks pass, and then the stage runs again.
    if (!mPending.empty() || mDelay > 0) {
        if (mDelay > 0) {
            --mDelay;
            return;
        }
        Pending next = mPending.front();
        mPending.pop_front();
        SDL_PushEvent(&next.event);
        mDelay = next.delay;
        return;
    }
    if (mStage >= mStages.size()) {
        mFinished = true;
        return;
    }
    NamedStage& stage = mStages[mStage];
    // After a stage is done, the next one first runs on the next tick that has no input left.
    if (stage.run(*this)) {
        std::printf("stage %s done at update %d after %d ticks\n", stage.name.c_str(), int(mUpdateCount), mStageTicks);
        std::fflush(stdout);
        ++mStage;
        mStageTicks = 0;
        return;
    }
    // Patience counts only the ticks on which the stage ran and returned false; ticks spent
    // sending queued input are not counted.
    if (++mStageTicks > stage.patience) {
        mFailed = true;
        GameState* state = Current();
        Widget* modal = mWidgetManager->mModalWidget;
        mFailure = "stage " + stage.name + " did not end within " + std::to_string(stage.patience) + " ticks (on "
                   + (state != nullptr ? typeid(*state).name() : "no screen") + ", window on top "
                   + (modal != nullptr ? typeid(*modal).name() : "none") + ")";
        Shutdown();
    }
}

void ScriptedPlayer::Queue(int delay, const SDL_Event& event)
{
    mPending.push_back({delay, event});
}

void ScriptedPlayer::WindowPoint(int x, int y, int& wx, int& wy) const
{
    wx = x;
    wy = y;
    // Scripts use logical screen coordinates; SDL events carry window pixels.
    mWidgetManager->MapScreenToWindow(wx, wy);
}

void ScriptedPlayer::MoveTo(int x, int y)
{
    int wx = 0, wy = 0;
    WindowPoint(x, y, wx, wy);
    // Kept so that PressAt sends the button at the point just moved to.
    mMouseX = wx;
    mMouseY = wy;
    Queue(kEventGap, RandomRun::MotionEvent(mMainWindow->Id(), wx, wy, 0));
}

void ScriptedPlayer::PressAt(int x, int y)
{
    MoveTo(x, y);
    Queue(kEventGap, RandomRun::ButtonEvent(mMainWindow->Id(), true, SDL_BUTTON_LEFT, 1, mMouseX, mMouseY));
}

void ScriptedPlayer::DragTo(int x, int y)
{
    int wx = 0, wy = 0;
    WindowPoint(x, y, wx, wy);
    mMouseX = wx;
    mMouseY = wy;
    // Motion with the left button held is how a chain is traced.
    Queue(kEventGap, RandomRun::MotionEvent(mMainWindow->Id(), wx, wy, SDL_BUTTON_LMASK));
}

void ScriptedPlayer::ReleaseAt(int x, int y)
{
    int wx = 0, wy = 0;
    WindowPoint(x, y, wx, wy);
    // The longer gap after the release ends the gesture.
    Queue(kAfterGesture, RandomRun::ButtonEvent(mMainWindow->Id(), false, SDL_BUTTON_LEFT, 1, wx, wy));
}

void ScriptedPlayer::ClickAt(int x, int y)
{
    PressAt(x, y);
    ReleaseAt(x, y);
}

void ScriptedPlayer::Click(Widget* widget)
{
    // Clicks the centre of the widget's bounds; a null widget queues nothing.
    if (widget == nullptr)
        return;
    int x = 0, y = 0;
    ScreenPosition(widget, x, y);
    ClickAt(x + widget->mWidth / 2, y + widget->mHeight / 2);
}

void ScriptedPlayer::Key(SDL_Keycode sym, SDL_Scancode scancode)
{
    Queue(kEventGap, RandomRun::KeyEvent(mMainWindow->Id(), true, sym, scancode, 0));
    Queue(kAfterGesture, RandomRun::KeyEvent(mMainWindow->Id(), false, sym, scancode, 0));
}

void ScriptedPlayer::Type(const std::string& text)
{
    // One text event per character, each followed by a double gap.
    for (char c : text)
        Queue(kEventGap * 2, RandomRun::TextEvent(mMainWindow->Id(), c));
}

void ScriptedPlayer::CloseWindow()
{
    for (SDL_Event& event : RandomRun::RandomInput::CloseEvents(mMainWindow->Id()))
        Queue(kEventGap, event);
}

void ScriptedPlayer::Wait(int ticks)
{
    // Lengthens the pause after the last queued event, or the current delay when nothing is
    // queued, so the wait always comes after the input already queued.
    if (!mPending.empty())
        mPending.back().delay += ticks;
    else
        mDelay += ticks;
}

bool ScriptedPlayer::DismissWindow()
{
    Widget* modal = mWidgetManager != nullptr ? mWidgetManager->mModalWidget : nullptr;
    if (modal == nullptr)
        return false;
    Widget* button = nullptr;
    if (auto* window = dynamic_cast<WindowHowToPlay*>(modal))
        button = window->mCloseButton;
    else if (auto* hint = dynamic_cast<WindowArrowHintBase*>(modal))
        button = hint->mCloseButton;
    else if (auto* message = dynamic_cast<WindowMessage*>(modal))
        button = message->mCloseButton;
    else if (auto* completed = dynamic_cast<WindowLevelCompleted*>(modal))
        button = completed->mContinueButton;
    // Only these four kinds of window are dismissed. Any other window, or a hidden or disabled
    // button, returns false so the stage can keep waiting.
    if (button == nullptr || !button->mVisible || button->mDisabled)
        return false;
    Click(button);
    return true;
}

bool ScriptedPlayer::PlayOneMove()
{
    auto* screen = On<GameScreen>();
    if (screen == nullptr || screen->mGamePlay == nullptr || mWidgetManager->mModalWidget != nullptr)
        return false;
    GamePlayBase* play = screen->mGamePlay.get();
    const bool still = play->IsStill() && !screen->mBoard->IsTransforming();
    mStillTicks = still ? mStillTicks + 1 : 0;
    // The board must stay still for kStillTicks ticks in a row; any busy tick starts the count
    // again.
    if (mStillTicks < kStillTicks)
        return false;
    // Reset here, so even a move refused below makes the next attempt wait again.
    mStillTicks = 0;

    // A solver of the player's own: the game's keeps its labels for its hints.
    const int mode = play->GetGameType();
    // SwitchMode skips the modes recorded here.
    mModesPlayed.insert(mode);
    std::unique_ptr<SolverBase> solver;
    if (mode == kChainMode || mode == kGroupMode)
        solver = std::make_unique<SolverChain>(play, nullptr);
    else
        solver = std::make_unique<SolverSwap>(play, nullptr);
    // Moves are labelled 1 to the returned count; when there are none, nothing is played.
    const int moves = solver->Solve();
    if (moves == 0)
        return false;
    const int side = play->GetCellsPerSide();
    std::vector<int> breakable;
    // Cells are indexed row by row: on a side-8 board, index 19 is x 3, y 2.
    for (int index = 0; index < side * side; ++index)
        if (play->HasCell(index % side, index / side) && (play->GetCellFlags(index % side, index / side) & kCellBreakable))
            breakable.push_back(index);
    // The move with the most cells still to break; then the one nearest one; then the
    // biggest.
    std::vector<int> best;
    long bestScore = -1;
    // Labels above 254 are not considered.
    for (int label = 1; label <= std::min(moves, 254); ++label) {
        const std::vector<int> cells = solver->CellsOfMove(label);
        if (cells.empty())
            continue;
        int onBreakable = 0;
        // 2*side is larger than any Manhattan distance on the board (at most 2*(side-1)), so it
        // stands for "no breakable cell".
        int nearest = 2 * side;
        for (int cell : cells)
            for (int target : breakable) {
                const int distance = std::abs(cell % side - target % side) + std::abs(cell / side - target / side);
                onBreakable += distance == 0 ? 1 : 0;
                nearest = std::min(nearest, distance);
            }
        // On a side-8 board, a 3-cell move with one breakable cell scores 1*100000 + 16*100 + 3 =
        // 101603. A 5-cell move with none, whose nearest breakable cell is 2 away, scores 14*100 +
        // 5 = 1405. The strict ">" keeps the earlier label on a tie.
        const long score = long(onBreakable) * 100000 + long(2 * side - nearest) * 100 + long(cells.size());
        if (score > bestScore) {
            bestScore = score;
            best = cells;
        }
    }
    if (best.empty())
        return false;

    auto centre = [&](int cell, int& x, int& y) {
        x = int(GetGrid()->GetCellCenterX(cell % side, cell / side));
        y = int(GetGrid()->GetCellCenterY(cell % side, cell / side));
    };
    int x = 0, y = 0;
    if (mode == kChainMode) {
        // The chain is pressed on its first cell, dragged through every other cell and released on
        // the last; a path shorter than 3 is refused before any input is queued.
        const std::vector<int> path = ChainPathThrough(best, side);
        if (path.size() < 3)
            return false;
        centre(path[0], x, y);
        PressAt(x, y);
        for (size_t i = 1; i < path.size(); ++i) {
            centre(path[i], x, y);
            DragTo(x, y);
        }
        ReleaseAt(x, y);
    } else if (mode == kGroupMode) {
        // In group mode, one click on any cell of the move.
        centre(best[0], x, y);
        ClickAt(x, y);
    } else {
        // A swap clicks the move's first two cells in turn.
        if (best.size() < 2)
            return false;
        centre(best[0], x, y);
        ClickAt(x, y);
        centre(best[1], x, y);
        ClickAt(x, y);
    }
    // Adds to the gap after the release, so the next check starts later.
    Wait(kAfterGesture);
    return true;
}

int JourneyFromLevel(const std::string& name, int level, const std::function<int(const std::string& home)>& body)
{
    const std::string home = Platform::UseTemporaryHome(name);
    if (home.empty()) {
        std::perror("temporary home");
        return 1;
    }
    // The profile is made in its own process, and the body runs in this one only when that child
    // exits with 0.
    int status = InChild([level] {
        ProfileMaker game(level, kJourneySpeed);
        StartGame(game, {"quenmoor"});
        game.Run();
        RemoveGameServices();
        return 0;
    });
    if (status == 0)
        status = body(home);
    std::error_code ignored;
    // The home is removed whether or not the body passed.
    std::filesystem::remove_all(home, ignored);
    return status;
}

ScriptedPlayer::NamedStage TitleToMenu(int patience)
{
    return {"title",
            [](ScriptedPlayer& p) {
                if (p.On<MenuScreen>() != nullptr)
                    return true;
                // Enter is pressed only once the game has loaded, at stage ticks 399, 799 and so
                // on, so a press that came too early is tried again 400 ticks later.
                if (p.mTitleScreen != nullptr && p.mLoaded && p.mStageTicks % 400 == 399)
                    p.Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
                return false;
            },
            patience};
}

bool ScriptedPlayer::SwitchMode()
{
    auto* screen = On<GameScreen>();
    if (screen == nullptr || screen->mGamePlay == nullptr || mWidgetManager->mModalWidget != nullptr)
        return false;
    // The screen changes modes only on a quiet board.
    GamePlayBase* play = screen->mGamePlay.get();
    if (!play->IsStill())
        return false;
    const int current = play->GetGameType();
    std::vector<ButtonGameMode*> buttons;
    // Walks the whole widget tree under the widget manager, depth first, collecting every mode
    // button.
    std::function<void(WidgetContainer*)> collect = [&](WidgetContainer* container) {
        for (Widget* widget : container->mWidgets) {
            if (auto* button = dynamic_cast<ButtonGameMode*>(widget))
                buttons.push_back(button);
            collect(widget);
        }
    };
    collect(mWidgetManager);
    // Each button's mode by its id: swap 5, group 6, chain 7.
    for (ButtonGameMode* button : buttons) {
        // Any id that is neither the swap id nor the group id is taken as chain.
        const int mode = button->mId == ButtonGameMode::kSwapId    ? 1
                         : button->mId == ButtonGameMode::kGroupId ? kGroupMode
                                                                   : kChainMode;
        // Skips the current mode, modes already played, hidden or disabled buttons and any button
        // whose charge is below 1.0. The first button left, in tree order, is clicked.
        if (mode == current || mModesPlayed.count(mode) != 0 || !button->mVisible || button->mDisabled
            || button->mCharge.mCurrent < 1.0f)
            continue;
        Click(button);
        return true;
    }
    return false;
}

} // namespace RecordedGames
