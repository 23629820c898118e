#include "framework/app/ZorvaAppBase.h"
#include "framework/files/Buffer.h"
#include "framework/files/PathFunctions.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/board/BrickFlags.h"
#include "game/board/CellFlags.h"
#include "game/board/GamePlayBase.h"
#include "game/board/HintsHelper.h"
#include "game/board/HintsManager.h"
#include "game/board/LevelFile.h"
#include "game/board/LevelLayout.h"
#include "game/effects/RandomFunctions.h"
#include "game/screens/Flower.h"
#include "game/screens/FullscreenFadder.h"
#include "game/screens/GameScreen.h"
#include "game/screens/PlayBoard.h"
#include "game/screens/PlayScreenHud.h"
#include "game/screens/Town.h"
#include "platform/window/VirtualKeys.h"
#include "tests/framework/app/TestApp.h"
#include "tests/support/ScopedSetting.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Zorva;

namespace {

// A HUD record that also remembers the windows it was asked to show and what the play
// object looked like while the pause window was open.
class GameScreenTestHud : public PlayScreenHudRecord {
public:
    int pauseResult = 0;
    int pauses = 0;
    int helps = 0;
    std::vector<int> howToPlay;
    std::vector<std::vector<int>> completed;
    std::vector<std::string> messages;
    GameScreen* screen = nullptr;
    bool pausedDuringWindow = false;

    int ShowPause() override
    {
        ++pauses;
        pausedDuringWindow = screen != nullptr && screen->GetGamePlay() != nullptr &&
                             screen->GetGamePlay()->IsPaused() && mTimerPaused && mPanels[0].paused;
        return pauseResult;
    }
    void ShowHelp() override { ++helps; }
    void ShowHowToPlay(int mode) override { howToPlay.push_back(mode); }
    void ShowLevelCompleted(int bricks, int bonus, int combo) override { completed.push_back({bricks, bonus, combo}); }
    void ShowMessage(const std::string& caption, const std::string& text) override
    {
        messages.push_back(caption + ": " + text);
    }
};

// The level file of the tests: random bricks on every cell, the bottom row breakable, a
// key way down the first column from the key start at the top to the keyhole at the
// bottom, and the level's second colour at (5, 5).
LevelLayout GameScreenTestLevel()
{
    LevelLayout layout(10, 10);
    for (int row = 0; row < 10; ++row) {
        for (int column = 0; column < 10; ++column) {
            uint32_t cellFlags = 0;
            if (row == 9 && column > 3)
                cellFlags |= kCellBreakable;
            if (column == 0)
                cellFlags |= kCellKeyWay;
            if (column == 0 && row == 0)
                cellFlags |= kCellKeyStart;
            if (column == 0 && row == 9)
                cellFlags |= kCellKeyhole;
            layout.SetCell(column, row, kRandomBrickCode, kCellTypeCell, 0, cellFlags);
        }
    }
    layout.At(5, 5).mBrickCode = kLevelColorCode - 1;
    return layout;
}

std::vector<uint8_t> ScreenBlobBytes(const std::string& key)
{
    Profile* profile = ProfileManager::GetInstance()->GetCurrentProfile();
    Buffer* blob = profile != nullptr ? profile->GetBuffer(key) : nullptr;
    if (blob == nullptr || blob->GetSize() == 0)
        return {};
    return std::vector<uint8_t>(blob->GetData(), blob->GetData() + blob->GetSize());
}

void SetScreenBlobBytes(const std::string& key, const std::vector<uint8_t>& bytes)
{
    Buffer buffer;
    buffer.SetDataVector(bytes);
    ProfileManager::GetInstance()->GetCurrentProfile()->SetBuffer(key, &buffer);
}

class GameScreenTest : public ::testing::Test {
protected:
    AppTest::TestApp app;
    TestSupport::TempDir data;
    TestSupport::ScopedSetting folder =
        TestSupport::ScopedSetting::Change(GetAppDataFolder, SetAppDataFolder, data.Path() + "/");
    std::filesystem::path previousFolder = std::filesystem::current_path();

    GameScreenTest()
    {
        app.mWidth = 800;
        app.mHeight = 600;
        app.mRegistryKey = "Talvenor Studio\\GameScreenTest";
        std::vector<uint8_t> level;
        std::string error;
        EXPECT_TRUE(EncodeLevelFile(GameScreenTestLevel(), &level, &error)) << error;
        std::filesystem::create_directories(data.Path() + "/levels");
        data.WriteFile("levels/level001.level", std::string(level.begin(), level.end()));
        std::filesystem::current_path(data.Path());
        GameScreen::ResetRunState();
        GamePlayBase::ResetRandomBrickMemory();
        SetRandomState(7);
        ProfileManager* manager = ProfileManager::GetInstance();
        EXPECT_TRUE(manager->CreateSlot(0));
        manager->SelectSlot(0);
    }
    ~GameScreenTest() override
    {
        // Faders still running, as the application's end deletes them.
        std::vector<Widget*> faders;
        for (Widget* widget : app.mWidgetManager->mWidgets)
            if (dynamic_cast<FullscreenFadder*>(widget) != nullptr)
                faders.push_back(widget);
        for (Widget* widget : faders) {
            app.mWidgetManager->RemoveWidget(widget);
            delete widget;
        }
        app.ProcessSafeDeletes();
        std::filesystem::current_path(previousFolder);
        Town::DeleteInstance();
        FlowerLevels::DeleteInstance();
        ProfileManager::DeleteInstance();
        GameScreen::ResetRunState();
    }

    // A play screen with a recording HUD, its level started as attaching it does.
    std::unique_ptr<GameScreen> MakeScreen(GameScreenTestHud** hud = nullptr)
    {
        auto* record = new GameScreenTestHud();
        auto screen = std::make_unique<GameScreen>(record, false);
        record->screen = screen.get();
        if (hud != nullptr)
            *hud = record;
        return screen;
    }

    // Leaves the screen as detaching does: the board and the HUD record stored.
    static void Leave(GameScreen& screen)
    {
        screen.SaveStoredGame();
        screen.SaveGameProgress();
        screen.mGamePlay.reset();
    }

    static void Run(GameScreen& screen, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            screen.UpdateFraction(1.0f);
            screen.Update();
        }
    }

    // Enters the screen as the state change does and runs it until the bricks have arrived.
    static void EnterAndStart(GameScreen& screen)
    {
        screen.LoadGameProgress();
        ASSERT_TRUE(screen.StartLevel());
        screen.mGamePlay->OnGameEvent(GameScreen::kEventBricksHidden);
        screen.mBoard->SetFullAlpha();
        screen.mBoard->HideControls(false);
        screen.mBoard->Show(false, false);
        screen.mBoard->SetButtonsDisabled(true);
        screen.OnEnter();
        Run(screen, 600);
    }
};

TEST_F(GameScreenTest, LevelSavedMidwayRestoresBoardScoreTimeAndMode)
{
    SetProfileInt("game_type", GameScreen::kModeChain);
    GameScreenTestHud* hud = nullptr;
    std::vector<uint8_t> storedBoard;
    std::unique_ptr<LevelLayout> before;
    std::vector<int> colorsBefore;
    {
        auto screen = MakeScreen(&hud);
        EnterAndStart(*screen);
        for (int lamp = 0; lamp < 3; ++lamp)
            hud->SetLamp(lamp, true);
        hud->SetPanelProgress(PlayScreenHud::kLeftPanel, 0.5f);
        hud->SetPanelProgress(PlayScreenHud::kRightPanel, 0.25f);
        hud->SetRemainingSeconds(300.0f);
        SetProfileInt("score_level_bricks", 120);
        screen->mBoard->RotateTo(1, false);
        Run(*screen, 300);
        before = screen->mGamePlay->CaptureLayout();
        screen->mGamePlay->GetLevelColors(colorsBefore);
        Leave(*screen);
        storedBoard = ScreenBlobBytes(StoredGameFieldKey(GameScreen::kModeChain));
    }
    // Through the profile file, as quitting the game and starting it again does.
    ASSERT_TRUE(ProfileManager::GetInstance()->SaveCurrent());
    ProfileManager::DeleteInstance();
    ASSERT_TRUE(ProfileManager::GetInstance()->SelectSlot(0));

    // The stored board: the layout's sizes, then its marker, the rotation, the colours and
    // the end marker.
    ASSERT_EQ(storedBoard.size(), size_t(kStoredLayoutHeaderBytes + 100 * kStoredLayoutCellBytes + 9));
    EXPECT_EQ(std::vector<uint8_t>(storedBoard.begin(), storedBoard.begin() + 8),
              (std::vector<uint8_t>{10, 0, 0, 0, 10, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(storedBoard.end() - 9, storedBoard.end()),
              (std::vector<uint8_t>{255, 1, 5, 1, 2, 3, 4, 5, 254}));
    // The HUD record: lamp 2, the charges, the starting layout and its bits, the times.
    const std::vector<uint8_t> progress = ScreenBlobBytes("game_progress");
    const std::vector<uint8_t> head = {2, 0x50, 0xC3, 0, 0, 0xA8, 0x61, 0, 0, 0xF0, 0x03, 0, 0};
    ASSERT_EQ(progress.size(), head.size() + 1008 + 4 + 4 + 4 + 1);
    EXPECT_EQ(std::vector<uint8_t>(progress.begin(), progress.begin() + 13), head);
    const std::vector<uint8_t> tail = {0x80, 0x1F, 0, 0, 0x20, 0x12, 0x0A, 0, 0xE0, 0x93, 0x04, 0, 254};
    EXPECT_EQ(std::vector<uint8_t>(progress.end() - 13, progress.end()), tail);

    GameScreenTestHud* again = nullptr;
    auto screen = MakeScreen(&again);
    EXPECT_TRUE(screen->LoadGameProgress());
    ASSERT_TRUE(screen->StartLevel());
    EXPECT_EQ(screen->mGamePlay->GetGameType(), GameScreen::kModeChain);
    EXPECT_EQ(screen->mGamePlay->GetRotation(), 1);
    EXPECT_EQ(screen->mBoard->GetRotationQuarters(), 1);
    std::unique_ptr<LevelLayout> after = screen->mGamePlay->CaptureLayout();
    ASSERT_NE(after, nullptr);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column)
            EXPECT_EQ(after->At(column, row), before->At(column, row)) << column << ", " << row;
    std::vector<int> colorsAfter;
    screen->mGamePlay->GetLevelColors(colorsAfter);
    EXPECT_EQ(colorsAfter, colorsBefore);
    EXPECT_EQ(again->GetLastLitLamp(), 2);
    EXPECT_FLOAT_EQ(again->GetPanelProgress(PlayScreenHud::kLeftPanel), 0.5f);
    EXPECT_FLOAT_EQ(again->GetPanelProgress(PlayScreenHud::kRightPanel), 0.25f);
    EXPECT_FLOAT_EQ(again->GetTotalSeconds(), 660.0f);
    EXPECT_FLOAT_EQ(again->GetRemainingSeconds(), 300.0f);
    EXPECT_EQ(GetProfileInt("score_level_bricks"), 120);
    ASSERT_NE(screen->mStartLayout, nullptr);
    EXPECT_EQ(*screen->mStartLayout, GameScreenTestLevel());
}

TEST_F(GameScreenTest, HudRecordIsWrittenByteForByte)
{
    GameScreenTestHud* hud = nullptr;
    auto screen = MakeScreen(&hud);
    hud->SetLamp(0, true);
    hud->SetPanelProgress(PlayScreenHud::kLeftPanel, 0.75f);
    hud->SetPanelProgress(PlayScreenHud::kRightPanel, 1.0f);
    hud->SetTotalSeconds(660.0f);
    hud->SetRemainingSeconds(12.5f);
    screen->mStartLayout = std::make_unique<LevelLayout>(1, 1);
    screen->mStartLayout->SetCell(0, 0, 3, kCellTypeCell, kBrickChained, kCellBreakable);
    screen->SaveGameProgress();
    const std::vector<uint8_t> expected = {
        0,                                   // lamp 0 is the last lit
        0xF8, 0x24, 0x01, 0,                 // 75000
        0xA0, 0x86, 0x01, 0,                 // 100000
        18, 0, 0, 0,                         // the stored layout, 18 bytes:
        1, 0, 0, 0, 1, 0, 0, 0,              //   1 by 1
        1, 8, 0, 0, 0, 3, 1, 0, 0, 0,        //   type, cell flags, brick code, brick flags
        144, 0, 0, 0,                        // its 144 bits
        0x20, 0x12, 0x0A, 0,                 // 660000 ms
        0xD4, 0x30, 0, 0,                    // 12500 ms
        254};
    EXPECT_EQ(ScreenBlobBytes("game_progress"), expected);

    // Without a starting layout the block is there, empty, and the record reads back whole.
    screen->mStartLayout.reset();
    screen->SaveGameProgress();
    const std::vector<uint8_t> empty = {0,    0xF8, 0x24, 0x01, 0, 0xA0, 0x86, 0x01, 0, 0,    0,    0,   0,
                                        0,    0,    0,    0,    0x20, 0x12, 0x0A, 0, 0xD4, 0x30, 0,   0, 254};
    EXPECT_EQ(ScreenBlobBytes("game_progress"), empty);
    hud->TurnLampsOff();
    EXPECT_TRUE(screen->LoadGameProgress());
    EXPECT_EQ(hud->GetLastLitLamp(), 0);
    EXPECT_FLOAT_EQ(hud->GetRemainingSeconds(), 12.5f);
    EXPECT_EQ(screen->mStartLayout, nullptr);
}

// Damaged stored boards: each is cleared and the level is built from its file instead.
TEST_F(GameScreenTest, DamagedStoredBoardsAreClearedAndTheLevelIsBuilt)
{
    SetProfileInt("game_type", GameScreen::kModeGroup);
    const std::string key = StoredGameFieldKey(GameScreen::kModeGroup);
    std::vector<uint8_t> good;
    {
        auto screen = MakeScreen();
        ASSERT_TRUE(screen->StartLevel());
        screen->SaveStoredGame();
        good = ScreenBlobBytes(key);
    }
    ASSERT_GT(good.size(), size_t(20));
    const size_t tail = good.size() - 9; // 255, rotation, count 5, five colours, 254
    ASSERT_EQ(good[tail], 255);

    struct Damage {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> cases;
    std::vector<uint8_t> bytes = good;
    bytes[tail + 1] = 4;
    cases.push_back({"rotation 4", bytes});
    bytes = good;
    bytes[tail + 1] = 200;
    cases.push_back({"rotation 200", bytes});
    bytes = good;
    bytes[tail + 3] = 0;
    cases.push_back({"colour 0", bytes});
    bytes = good;
    bytes[tail + 4] = 77;
    cases.push_back({"unknown colour 77", bytes});
    bytes = good;
    bytes.resize(tail + 5);
    cases.push_back({"cut inside the colours", bytes});
    bytes = good;
    bytes.resize(tail);
    cases.push_back({"cut after the layout", bytes});
    bytes = good;
    bytes.back() = 253;
    cases.push_back({"wrong end marker", bytes});
    bytes = good;
    bytes[tail] = 0;
    cases.push_back({"wrong colours marker", bytes});
    bytes = good;
    bytes[0] = bytes[1] = bytes[2] = 0xFF;
    bytes[3] = 0x7F;
    cases.push_back({"huge width", bytes});
    bytes = good;
    bytes.resize(100);
    cases.push_back({"cut inside the layout", bytes});
    const std::vector<uint8_t> colourTail(good.begin() + long(tail), good.end());
    bytes = std::vector<uint8_t>(good.begin(), good.begin() + long(tail));
    bytes.insert(bytes.end(), {255, 0, 0, 254});
    cases.push_back({"no colours", bytes});
    bytes = good;
    for (int i = 0; i < 5; ++i)
        bytes[tail + 3 + size_t(i)] = good[tail + 3];
    cases.push_back({"one colour five times", bytes});
    bytes = good;
    bytes[tail + 2] = 4;
    bytes.erase(bytes.begin() + long(tail + 7));
    cases.push_back({"four colours", bytes});
    // A one-cell board without a keyhole would be won at once.
    bytes = {1, 0, 0, 0, 1, 0, 0, 0, kCellTypeCell, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    bytes.insert(bytes.end(), colourTail.begin(), colourTail.end());
    cases.push_back({"a 1x1 board", bytes});
    bytes = good;
    bytes[4] = 9;
    bytes.erase(bytes.begin() + long(tail - 10 * kStoredLayoutCellBytes), bytes.begin() + long(tail));
    cases.push_back({"a row short", bytes});

    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        SetScreenBlobBytes(key, damage.bytes);
        auto screen = MakeScreen();
        screen->mGamePlay = screen->CreateGamePlay(GameScreen::kModeGroup);
        EXPECT_FALSE(screen->RestoreStoredGame());
        EXPECT_TRUE(ScreenBlobBytes(key).empty());
        SetScreenBlobBytes(key, damage.bytes);
        ASSERT_TRUE(screen->StartLevel());
        EXPECT_TRUE(ScreenBlobBytes(key).empty());
        std::unique_ptr<LevelLayout> layout = screen->mGamePlay->CaptureLayout();
        ASSERT_NE(layout, nullptr);
        EXPECT_EQ(CountBreakableCells(*layout), 6);
        EXPECT_EQ(screen->mBoard->GetRotationQuarters(), 0);
        Run(*screen, 600);
        EXPECT_EQ(screen->mLevelState, GameScreen::kPlaying);
    }
}

// Damaged HUD records: what comes before the damage is applied, the rest stays reset, and
// the record is emptied. A bit length beyond the bytes is cut to them.
TEST_F(GameScreenTest, DamagedHudRecordsApplyWhatTheyHoldAndAreEmptied)
{
    GameScreenTestHud* hud = nullptr;
    auto screen = MakeScreen(&hud);
    for (int lamp = 0; lamp < 4; ++lamp)
        hud->SetLamp(lamp, true);
    hud->SetPanelProgress(PlayScreenHud::kLeftPanel, 0.5f);
    hud->SetPanelProgress(PlayScreenHud::kRightPanel, 0.5f);
    hud->SetTotalSeconds(660.0f);
    hud->SetRemainingSeconds(100.0f);
    screen->mStartLayout = std::make_unique<LevelLayout>(GameScreenTestLevel());
    screen->SaveGameProgress();
    const std::vector<uint8_t> good = ScreenBlobBytes("game_progress");
    const size_t bitsAt = 13 + 1008;

    // The bit length claims far more than the bytes hold: the layout still loads.
    std::vector<uint8_t> bytes = good;
    bytes[bitsAt + 3] = 0x7F;
    SetScreenBlobBytes("game_progress", bytes);
    screen->mStartLayout.reset();
    EXPECT_TRUE(screen->LoadGameProgress());
    ASSERT_NE(screen->mStartLayout, nullptr);
    EXPECT_EQ(*screen->mStartLayout, GameScreenTestLevel());
    EXPECT_FALSE(ScreenBlobBytes("game_progress").empty());

    struct Damage {
        const char* name;
        std::vector<uint8_t> bytes;
        int lamp;
        float left;
        float remaining;
    };
    std::vector<Damage> cases;
    bytes = good;
    bytes.resize(3);
    cases.push_back({"cut inside the left charge", bytes, 3, 0.0f, 660.0f});
    bytes = good;
    bytes.resize(bitsAt + 6);
    cases.push_back({"cut inside the times", bytes, 3, 0.5f, 660.0f});
    bytes = good;
    bytes.back() = 0;
    cases.push_back({"wrong end byte", bytes, 3, 0.5f, 100.0f});
    bytes = good;
    bytes[9] = bytes[10] = bytes[11] = 0xFF;
    bytes[12] = 0x7F;
    cases.push_back({"huge layout length", bytes, 3, 0.5f, 660.0f});
    bytes = good;
    bytes[13] = 0xFF;
    bytes[14] = bytes[15] = bytes[16] = 0x7F;
    cases.push_back({"layout of a huge width", bytes, 3, 0.5f, 660.0f});
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.name);
        SetScreenBlobBytes("game_progress", damage.bytes);
        EXPECT_FALSE(screen->LoadGameProgress());
        EXPECT_TRUE(ScreenBlobBytes("game_progress").empty());
        EXPECT_EQ(hud->GetLastLitLamp(), damage.lamp);
        EXPECT_FLOAT_EQ(hud->GetPanelProgress(PlayScreenHud::kLeftPanel), damage.left);
        EXPECT_FLOAT_EQ(hud->GetRemainingSeconds(), damage.remaining);
        // The level is still played.
        ASSERT_TRUE(screen->StartLevel());
        Run(*screen, 50);
    }
}

TEST_F(GameScreenTest, LampBytesLightTheRunFromLampZero)
{
    GameScreenTestHud* hud = nullptr;
    auto screen = MakeScreen(&hud);
    for (auto [lamp, lastLit] : {std::pair{2, 2}, {255, -1}, {4, 4}, {9, 4}, {127, 4}, {128, -1}}) {
        hud->SetPanelProgress(PlayScreenHud::kLeftPanel, 0.0f);
        screen->SaveGameProgress();
        std::vector<uint8_t> bytes = ScreenBlobBytes("game_progress");
        bytes[0] = uint8_t(lamp);
        SetScreenBlobBytes("game_progress", bytes);
        EXPECT_TRUE(screen->LoadGameProgress());
        EXPECT_EQ(hud->GetLastLitLamp(), lastLit) << lamp;
        hud->TurnLampsOff();
    }
}

TEST_F(GameScreenTest, TheModeChargeIsGuardedAgainstNoMovesNeeded)
{
    app.SetInteger("set_game_type_moves", 0);
    auto screen = MakeScreen();
    ASSERT_TRUE(screen->StartLevel());
    SetProfileInt("game_type_moves", 5);
    Run(*screen, 3);
    auto* board = static_cast<PlayBoardRecord*>(screen->mBoard.get());
    EXPECT_FLOAT_EQ(board->mCharge, 1.0f);
}

TEST_F(GameScreenTest, LevelFlowStartSwitchBonusesPauseWinAndLose)
{
    SetProfileInt("game_type", GameScreen::kModeGroup);
    GameScreenTestHud* hud = nullptr;
    auto screen = MakeScreen(&hud);
    EnterAndStart(*screen);
    auto* board = static_cast<PlayBoardRecord*>(screen->mBoard.get());

    // Started: the board and its controls are in, the panels enabled, group mode explained.
    EXPECT_TRUE(board->mVisible);
    EXPECT_TRUE(board->mControlsShown);
    EXPECT_FALSE(board->mButtonsDisabled);
    EXPECT_FALSE(hud->mPanels[0].disabled);
    EXPECT_EQ(hud->howToPlay, std::vector<int>{GameScreen::kModeGroup});
    EXPECT_EQ(board->mModeIndex, 1);

    // The button of the current mode explains it again and changes nothing.
    screen->OnButtonRelease(GameScreen::kGroupModeId);
    EXPECT_EQ(hud->howToPlay.size(), size_t(2));
    EXPECT_EQ(screen->mGamePlay->GetGameType(), GameScreen::kModeGroup);

    // To chain mode: the group board is stored, the chain board carries the bricks over.
    SetProfileInt("game_type_moves", 10);
    screen->OnButtonRelease(GameScreen::kChainModeId);
    EXPECT_EQ(screen->mGamePlay->GetGameType(), GameScreen::kModeChain);
    EXPECT_EQ(GetProfileInt("game_type"), GameScreen::kModeChain);
    EXPECT_EQ(GetProfileInt("game_type_moves"), 0);
    EXPECT_EQ(board->mModeIndex, 2);
    EXPECT_FALSE(ScreenBlobBytes(StoredGameFieldKey(GameScreen::kModeGroup)).empty());
    Run(*screen, 400);
    EXPECT_FALSE(board->mButtonsDisabled);
    // And back: the stored group board is used again.
    std::vector<uint8_t> groupBoard = ScreenBlobBytes(StoredGameFieldKey(GameScreen::kModeGroup));
    screen->OnButtonRelease(GameScreen::kGroupModeId);
    EXPECT_EQ(screen->mGamePlay->GetGameType(), GameScreen::kModeGroup);
    Run(*screen, 400);

    // Pause and resume; the pause's help opens the help.
    screen->KeyDown(Platform::VK_ESCAPE);
    EXPECT_EQ(hud->pauses, 1);
    EXPECT_TRUE(hud->pausedDuringWindow);
    EXPECT_FALSE(screen->mGamePlay->IsPaused());
    EXPECT_FALSE(hud->mTimerPaused);
    EXPECT_FALSE(hud->mPanels[1].paused);
    hud->pauseResult = 2;
    screen->OnButtonRelease(GameScreen::kMenuId);
    EXPECT_EQ(hud->pauses, 2);
    EXPECT_EQ(hud->helps, 1);
    EXPECT_FALSE(screen->mGamePlay->IsPaused());
    screen->KeyDown(Platform::VK_F1);
    EXPECT_EQ(hud->helps, 2);

    // Lose: the time runs out, the player is told and the level starts again. A new play
    // object may reuse the old one's memory: its tick count tells them apart.
    Run(*screen, 700);
    app.SetString("window_timeout_caption", u"Out of time");
    app.SetString("message_game_time_out", u"The level begins again.");
    const int lostTicks = screen->mGamePlay->GetTickCounter();
    ASSERT_GT(lostTicks, 1002);
    hud->SetRemainingSeconds(0.0f);
    Run(*screen, 1);
    EXPECT_TRUE(screen->mLevelState == GameScreen::kTimeRanOut || screen->mLevelState == GameScreen::kPlaying);
    Run(*screen, 1000);
    ASSERT_EQ(hud->messages.size(), size_t(1));
    EXPECT_EQ(hud->messages[0], "Out of time: The level begins again.");
    EXPECT_EQ(screen->mLevelState, GameScreen::kPlaying);
    EXPECT_LT(screen->mGamePlay->GetTickCounter(), lostTicks) << "lost " << lostTicks;
    EXPECT_FLOAT_EQ(hud->GetRemainingSeconds(), hud->GetTotalSeconds());
    EXPECT_TRUE(hud->HasTimeLeft());

    // Win: the play object reports the level won; the closing sequence runs, the scores are
    // added and shown, and the screen fades out.
    Run(*screen, 200);
    SetProfileInt("score_total", 1000);
    SetProfileInt("score_level_bricks", 340);
    SetProfileInt("score_level_bonus", 50);
    SetProfileInt("score_level_combo", 25);
    screen->mGamePlay->FinishLevel();
    EXPECT_EQ(screen->mLevelState, GameScreen::kLevelWon);
    EXPECT_TRUE(hud->mTimerPaused);
    // A second report and a time-out change nothing now.
    screen->OnPlayLevelComplete();
    hud->SetRemainingSeconds(0.0f);
    Run(*screen, 1000);
    EXPECT_EQ(screen->mLevelState, GameScreen::kClosing);
    EXPECT_EQ(hud->messages.size(), size_t(1));
    ASSERT_EQ(hud->completed.size(), size_t(1));
    EXPECT_EQ(hud->completed[0], (std::vector<int>{340, 50, 25}));
    EXPECT_EQ(GetProfileInt("score_total"), 1000 + 340 + 50 + 25);
    EXPECT_EQ(GetProfileInt("game_need_next_level"), 1);
    EXPECT_TRUE(screen->mFading);
    // Escape during the closing sequence does nothing.
    screen->KeyDown(Platform::VK_ESCAPE);
    EXPECT_EQ(hud->pauses, 2);
}

TEST_F(GameScreenTest, BonusButtonsSpendTheirBarsOnTheirBonus)
{
    SetProfileInt("game_type", GameScreen::kModeSwap);
    GameScreenTestHud* hud = nullptr;
    auto screen = MakeScreen(&hud);
    EnterAndStart(*screen);
    // Each bonus: the bar is spent and the play object gets the bonus's effects.
    hud->SetPanelProgress(PlayScreenHud::kRightPanel, 1.0f);
    screen->OnButtonRelease(GameScreen::kShuffleId);
    EXPECT_FLOAT_EQ(hud->GetPanelProgress(PlayScreenHud::kRightPanel), 0.0f);
    Run(*screen, 400);
    hud->SetPanelProgress(PlayScreenHud::kLeftPanel, 1.0f);
    screen->OnButtonRelease(GameScreen::kMegaBonusId);
    EXPECT_FLOAT_EQ(hud->GetPanelProgress(PlayScreenHud::kLeftPanel), 0.0f);
    EXPECT_GT(screen->mGamePlay->GetEffectCount(), 0);
}

TEST_F(GameScreenTest, AWonLevelIsNotResumedButTheNextIsBuilt)
{
    {
        auto screen = MakeScreen();
        ASSERT_TRUE(screen->StartLevel());
        Leave(*screen);
    }
    EXPECT_FALSE(ScreenBlobBytes(StoredGameFieldKey(2)).empty());
    SetProfileInt("game_need_next_level", 1);
    SetProfileInt("score_level_bricks", 99);
    auto screen = MakeScreen();
    ASSERT_TRUE(screen->StartLevel());
    EXPECT_EQ(GetProfileInt("game_need_next_level"), 0);
    EXPECT_EQ(GetProfileInt("score_level_bricks"), 0);
    // No road is read here, so the level count is 0 and the index stays.
    EXPECT_EQ(GetProfileInt("game_current_level"), 0);
}

// A mode change without a stored board keeps the level-coloured brick of the level file
// (its second colour at (5, 5)) whichever way the board has been turned.
TEST_F(GameScreenTest, ModeChangeOnATurnedBoardKeepsTheLevelsColours)
{
    for (int turns = 0; turns < 4; ++turns) {
        SCOPED_TRACE(turns);
        SetProfileInt("game_type", GameScreen::kModeChain);
        for (int mode = 1; mode <= 3; ++mode)
            SetScreenBlobBytes(StoredGameFieldKey(mode), {});
        auto screen = MakeScreen();
        EnterAndStart(*screen);
        screen->mBoard->RotateTo(turns, false);
        Run(*screen, 300);
        ASSERT_EQ(screen->mGamePlay->GetRotation(), turns);
        std::vector<int> colors;
        screen->mGamePlay->GetLevelColors(colors);
        ASSERT_GE(colors.size(), 2u);
        // The board as the level file sees it.
        auto asFiled = [&] {
            std::unique_ptr<LevelLayout> layout = screen->mGamePlay->CaptureLayout();
            for (int i = 0; i < screen->mGamePlay->GetRotation(); ++i)
                layout->Rotate90();
            return layout;
        };
        ASSERT_EQ(asFiled()->At(5, 5).mBrickCode, colors[1]);

        screen->ChangeGameMode(GameScreen::kModeSwap);
        EXPECT_EQ(screen->mGamePlay->GetRotation(), turns);
        EXPECT_EQ(asFiled()->At(5, 5).mBrickCode, colors[1]);
        screen->mEffects.Clear();
    }
}

TEST_F(GameScreenTest, CarryingBricksKeepsLevelColoursThatStillMatch)
{
    LevelLayout start(3, 1);
    start.SetCell(0, 0, kLevelColorCode, kCellTypeCell, 0, 0);     // slot 0
    start.SetCell(1, 0, kLevelColorCode - 1, kCellTypeCell, 0, 0); // slot 1
    start.SetCell(2, 0, kLevelColorCode - 7, kCellTypeCell, 0, 0); // slot 7: no such colour
    LevelLayout now(3, 1);
    now.SetCell(0, 0, 4, kCellTypeCell, kBrickChained, kCellBreakable); // still slot 0's colour
    now.SetCell(1, 0, 9, kCellTypeCell, 0, 0);                          // no longer slot 1's
    now.SetCell(2, 0, 6, kCellTypeCell, 0, 0);
    CarryBricksToNewMode(now, &start, {4, 5, 6});
    EXPECT_EQ(now.At(0, 0), (LevelLayoutCell{4, kCellTypeCell, kBrickChained, kCellBreakable}));
    EXPECT_EQ(now.At(1, 0).mBrickCode, 0);
    EXPECT_EQ(now.At(2, 0).mBrickCode, 0);

    LevelLayout keyed(2, 1);
    keyed.SetCell(0, 0, GameScreen::kKeyBrickId, kCellTypeCell, 0, 0);
    keyed.SetCell(1, 0, 3, kCellTypeCell, 0, 0);
    LevelLayout old(2, 1);
    old.SetCell(1, 0, GameScreen::kKeyBrickId, kCellTypeCell, 0, 0);
    MoveKeyToNewMode(keyed, old);
    EXPECT_EQ(keyed.At(0, 0).mBrickCode, 0);
    EXPECT_EQ(keyed.At(1, 0).mBrickCode, GameScreen::kKeyBrickId);
}

} // namespace

TEST_F(GameScreenTest, NoHintFollowsAWindowOfThePlayScreenWithinTheHintsSpacing)
{
    // The first level's hint at a breakable cell is due once the play object has run ten
    // seconds; the hints' clock is the application's update count.
    HintWindows* installed = HintsHelper::GetWindows();
    HintsHelper::SetWindows(nullptr); // remembered, nothing opens
    GameScreenTestHud* hud = nullptr;
    auto screen = MakeScreen(&hud);
    EnterAndStart(*screen);
    auto run = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) {
            ++app.mUpdateCount;
            Run(*screen, 1);
        }
    };
    HintsHelper* hints = HintsHelper::GetInstance();
    run(2500);
    ASSERT_TRUE(hints->IsHintShown(kHintBreakCells));

    // Due again, but a window of the play screen has just closed: it waits ten seconds.
    hints->ClearHintShown(kHintBreakCells);
    screen->KeyDown(Platform::VK_ESCAPE);
    ASSERT_EQ(hud->pauses, 1);
    run(HintsHelper::kSpacingTicks - 20);
    EXPECT_FALSE(hints->IsHintShown(kHintBreakCells));
    run(40);
    EXPECT_TRUE(hints->IsHintShown(kHintBreakCells));

    // The same after the how-to-play window.
    hints->ClearHintShown(kHintBreakCells);
    screen->OnButtonRelease(GameScreen::kSwapModeId + screen->mGamePlay->GetGameType() - GameScreen::kModeSwap);
    ASSERT_EQ(hud->howToPlay.size(), size_t(2));
    run(HintsHelper::kSpacingTicks - 20);
    EXPECT_FALSE(hints->IsHintShown(kHintBreakCells));
    run(40);
    EXPECT_TRUE(hints->IsHintShown(kHintBreakCells));
    HintsHelper::DeleteInstance();
    HintsManager::DeleteInstance();
    HintsHelper::SetWindows(installed);
}
