#pragma once

#include "framework/widgets/ButtonListener.h"
#include "game/board/GameBackground.h"
#include "game/effects/GfxManager.h"
#include "game/screens/BaseScreen.h"

#include <memory>
#include <string>
#include <vector>

namespace Zorva {
class Buffer;
}
class GamePlayBase;
class IGamePlay;
class LevelLayout;
class PlayBoard;
class PlayScreenHud;

// The screen where levels are played. It owns the HUD (menu button, bonus panels, time
// bottle), the board with its rotate and mode buttons, the level's background, an effect
// list of its own and the one play object of the running level. It builds or restores the
// level when it is entered, feeds the play object the board's input, ticks and frames,
// runs the level's flow (mode charge, timer, windows, mode changes, bonuses, keys), ends
// the level with its scores, and stores an unfinished level in the profile when it is left.
class GameScreen : public BaseScreen, public Zorva::ButtonListener {
public:
    // Button ids of the HUD and the board.
    static constexpr int kMenuId = 0;
    static constexpr int kRotateRightId = 1;
    static constexpr int kRotateLeftId = 2;
    static constexpr int kMegaBonusId = 3;
    static constexpr int kShuffleId = 4;
    static constexpr int kSwapModeId = 5;
    static constexpr int kGroupModeId = 6;
    static constexpr int kChainModeId = 7;

    // Play modes.
    static constexpr int kModeSwap = 1;
    static constexpr int kModeGroup = 2;
    static constexpr int kModeChain = 3;

    // Level states.
    static constexpr int kPlaying = 0;
    static constexpr int kLevelWon = 1;
    static constexpr int kClosing = 2;
    static constexpr int kTimeRanOut = 4;
    static constexpr int kTimeOutPending = 5;
    static constexpr int kTimeOutShown = 6;

    // Game events sent to the play object.
    static constexpr int kEventBricksHidden = 0;
    static constexpr int kEventBricksShown = 1;
    static constexpr int kEventCellsFadeIn = 2;
    static constexpr int kEventCellsFadeOut = 3;
    static constexpr int kEventCellsVanish = 4;
    static constexpr int kEventBricksFadeIn = 5;
    static constexpr int kEventBricksFadeOut = 6;
    static constexpr int kEventRotated = 8;
    static constexpr int kEventLevelCompleted = 9;

    // Stored forms: the markers of a stored board and of the HUD record.
    static constexpr uint8_t kColorsMarker = 255;
    static constexpr uint8_t kEndMarker = 254;
    static constexpr int kKeyBrickId = 19;
    static constexpr float kLevelSeconds = 660.0f;
    static constexpr int kBuildAttempts = 10;

    PlayScreenHud* mHud;               // owned
    std::unique_ptr<PlayBoard> mBoard;
    GfxManager mEffects;
    GameBackground mBackground;
    std::unique_ptr<GamePlayBase> mGamePlay; // null when no level runs
    int mLevelState = kPlaying;
    std::unique_ptr<LevelLayout> mStartLayout; // the level as read from its file
    // Where the running level came from: its level file, or "" for a board restored from
    // the profile; mLevelStarts counts the levels started, for whoever watches the screen.
    std::string mLevelFile;
    int mLevelStarts = 0;
    bool mTimerWarningGiven = false;
    int mTickCounter = 0;
    // After a window of the play screen closes, hints keep off until the tick counter
    // reaches this (-1: not held), so that no hint follows a window at once.
    int mHintsHeldUntil = -1;

    // The HUD (owned from here) is made by the installed screen controls when none is
    // given, and is a plain record without them. Without the board widget the board is a
    // plain record too (headless play).
    explicit GameScreen(PlayScreenHud* hud = nullptr, bool boardWidget = true);
    ~GameScreen() override;

    // A play object of the mode (2 group, 3 chain, any other swap) that reports its level's
    // end to this screen; the level state becomes playing.
    std::unique_ptr<GamePlayBase> CreateGamePlay(int gameType);
    IGamePlay* GetGamePlay() const;

    void OnEnter() override;
    void OnLeave() override;
    bool Suspend() override;
    void Resume() override;

    void OnAttach(Zorva::WidgetManager* manager) override;
    void OnDetach(Zorva::WidgetManager* manager) override;
    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
    void DrawDeferred(Zorva::Graphics* g) override;
    void KeyDown(int key) override;
    using BaseScreen::MouseDown;
    using BaseScreen::MouseUp;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y) override;
    void OnButtonRelease(int id) override;

    // What the board reports.
    void OnBoardRotateStart(bool animated);
    void OnBoardRotateDone(bool animated);
    void OnBoardTransform(float angle, float scale);
    void OnBoardAlpha(float alpha);
    void OnMouseEnterBoard();
    void OnMouseLeaveBoard();
    void OnMouseEnterCell(int column, int row);
    void OnMouseLeaveCell(int column, int row);
    void OnMouseDownCell(int column, int row, int button);
    void OnMouseDragCell(int fromColumn, int fromRow, int column, int row);
    void OnMouseUpCell(int column, int row);
    void OnGameModesDone();

    // Level start and storage.
    bool StartLevel();
    bool BuildLevel();
    bool RestoreStoredGame();
    void SaveStoredGame();
    void ClearStoredGame();
    bool LoadGameProgress();
    void SaveGameProgress();

    void OnBoardAppeared();
    void StartPlay();

    // Level flow.
    void OnPlayLevelComplete();
    void OnLevelCompleted();
    void OnTimeOut();
    void ShowPause();
    void ShowHelp();
    void ShowHowToPlay(int mode);
    void ChangeGameMode(int mode);
    void SwitchGameMode(const LevelLayout& oldLayout, const LevelLayout& newLayout);
    void OnSwitchEffectDone();
    void ShowModeIntro(float delay, bool withVoice);
    void GoToTownScreen();
    void GoToTrophyScreen();

    // Moves needed to charge the mode buttons ("set_game_type_moves", read once a run).
    static int MovesNeeded();
    // Forgets what is read once a run (tests).
    static void ResetRunState();

private:
    void SetPanelsPaused(bool paused);
    void SetPanelsDisabled(bool disabled);
    void ResumeAfterWindow();
    // Keeps the hints off for the hints' spacing from now on.
    void HoldHintsAfterWindow();
    bool LoadLevelFile(int level, std::unique_ptr<LevelLayout>* layout);
};

// The brick codes of the new mode's board when a mode is changed without a stored board:
// every brick but the key becomes a random brick of the new colours, except where the
// level file named a level colour whose slot is among the old colours and the brick still
// has that colour: that brick keeps its colour.
void CarryBricksToNewMode(LevelLayout& newLayout, const LevelLayout* startLayout,
                          const std::vector<int>& oldColors);
// The key moves with the player: every key of the new layout goes, and the new layout gets
// the key where the old one holds it. Both are seen the same way up.
void MoveKeyToNewMode(LevelLayout& newLayout, const LevelLayout& oldLayout);
