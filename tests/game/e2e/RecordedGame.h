#pragma once

#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Zorva {
class Widget;
}
class GameState;

namespace RecordedGames {

// What a recorded game must come back to: the profiles on disk and the picture at a tick.
struct Expectation {
    int pictureTick = 0;
    // "level N FILE CRC" for each level started: its number, the level file it was built
    // from ("stored" for a board restored from the profile) and the CRC-32 of the board's
    // layout as it started.
    std::vector<std::string> levelLines;
    std::vector<std::string> profileLines; // "slot N", then the slot's fields, one a line
};

// The profiles of the home's profile folder as text lines, fields in key order (blobs by
// their size and CRC-32).
std::vector<std::string> DumpProfiles();
bool ReadExpectation(const std::string& path, Expectation& expectation, std::string& error);
bool WriteExpectation(const std::string& path, const Expectation& expectation);
// Whether two screen pictures agree to within rounding: at most 1 in 1,000 pixels differ
// by more than 8 in a channel. "why" says how far apart they are.
bool PicturesAgree(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, std::string& why);

// Initializes a game with the command line given and the game's services installed; the
// caller runs it and then removes the services.
void StartGame(GameApp& game, const std::vector<std::string>& arguments);

// Runs one game in a child process (a game's singletons and its SDL state live once a
// process): the body's result, or 1 when the child died.
int InChild(const std::function<int()>& body);

// The game as the recordings see it: windowed, demo recording or replay from the
// command line, and the screen pictured at a chosen tick right after that tick's frame
// step, so the picture depends on the update count alone.
class RecordedGameApp : public GameApp {
public:
    void LoadSettings() override;
    void TickUpdate() override;
    void FractionalUpdate(float fraction) override;

    // The picture is taken after the frame step of this update (0: none).
    int mPictureTick = 0;
    // The levels started so far, as Expectation::levelLines.
    std::vector<std::string> mLevelLines;
    std::vector<uint32_t> mPicture;
    int mPictureWidth = 0;
    int mPictureHeight = 0;

    GameState* Current() const;
    template <typename T> T* On() const { return dynamic_cast<T*>(Current()); }
    template <typename T> T* Modal() const;

protected:
    void TakePicture();

private:
    int mLevelStartsSeen = 0;
};

// A player who follows a script through the game by real input: SDL events of the game
// window, so that the demo records them as it records a person's.
class ScriptedPlayer : public RecordedGameApp {
public:
    // One stage of the script, run at each update tick while no input is under way; true
    // when the stage is over.
    using Stage = std::function<bool(ScriptedPlayer&)>;
    struct NamedStage {
        std::string name;
        Stage run;
        int patience; // ticks the stage may take
    };

    explicit ScriptedPlayer(std::vector<NamedStage> stages);

    void TickUpdate() override;

    // ---- Input, queued a few ticks apart ----
    void Click(Zorva::Widget* widget);
    void ClickAt(int x, int y);
    void MoveTo(int x, int y);
    void PressAt(int x, int y);
    void DragTo(int x, int y);
    void ReleaseAt(int x, int y);
    void Key(SDL_Keycode sym, SDL_Scancode scancode);
    void Type(const std::string& text);
    void Wait(int ticks);
    // The window's close button, as the desktop reports it.
    void CloseWindow();

    // Closes the window on top when it is one a player would dismiss; true when one was.
    bool DismissWindow();
    // One move on the play screen (the board still): a solver move near the cells still
    // to break; true when a move was queued.
    bool PlayOneMove();
    // Clicks the button of a mode not played yet once it is charged; true when clicked.
    bool SwitchMode();
    // Takes the picture at the next frame step.
    void PictureNow() { mPictureTick = mUpdateCount; }

    int mStageTicks = 0; // ticks spent in the current stage
    bool mFailed = false;
    std::string mFailure;
    bool mFinished = false;

private:
    void Queue(int delay, const SDL_Event& event);
    void WindowPoint(int x, int y, int& wx, int& wy) const;

    std::vector<NamedStage> mStages;
    size_t mStage = 0;
    struct Pending {
        int delay;
        SDL_Event event;
    };
    std::deque<Pending> mPending;
    int mDelay = 0;
    int mMouseX = 0;
    int mMouseY = 0;
    bool mFocusAsked = false;
    int mStillTicks = 0; // ticks the board has been still
    std::set<int> mModesPlayed;
};

template <typename T> T* RecordedGameApp::Modal() const
{
    return mWidgetManager != nullptr ? dynamic_cast<T*>(mWidgetManager->mModalWidget) : nullptr;
}

// Makes a profile on the menu and quits through the real shutdown, which saves it: a
// player named "Road" who has won every level before `level` (1-based) and seen the story.
class ProfileMaker : public RecordedGameApp {
public:
    explicit ProfileMaker(int level, double speed);
    void TickUpdate() override;

private:
    int mLevel;
    bool mDone = false;
};

// The title screen, left with Enter once the game has loaded, until the menu shows. The
// patience counts updates: a faster player needs more of them for the same loading time.
ScriptedPlayer::NamedStage TitleToMenu(int patience = 8000);

// Journeys: single runs of the whole game that check one thing a player does. They record
// nothing, so they run many times faster than the game's own pace.
constexpr double kJourneySpeed = 20.0;
// Updates the title may take at that speed: the loading takes many more of them.
constexpr int kJourneyTitlePatience = 200000;
// Runs the body in a fresh temporary home (settings, profiles), removed afterwards: first a
// game (in a child process) that makes the profile of a player at `level` in slot 0, then
// the body, which is given the home's folder.
int JourneyFromLevel(const std::string& name, int level, const std::function<int(const std::string& home)>& body);

// The scripted players of the recorded games, by name.
std::vector<ScriptedPlayer::NamedStage> NewPlayerScript();
std::vector<ScriptedPlayer::NamedStage> ResumeScript();

} // namespace RecordedGames
