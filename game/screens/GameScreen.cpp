/*
 * Runs one level of play. The screen owns the HUD, the board and the current play object, and
 * forwards board input, transforms and ticks to the play object. Entering loads the HUD record and
 * either the mode's stored board or a level file, slides the HUD in and makes board and bricks
 * appear. Each tick moves the level state from playing through won or timed out to closing. Boards
 * and HUD progress are kept in the profile as byte blobs ending in a marker, checked field by
 * field when read back. Changing the mode replaces the play object and keeps or carries over the
 * bricks.
 */
#include "game/screens/GameScreen.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/audio/SoundManager.h"
#include "framework/files/Buffer.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/app/MusicManager.h"
#include "game/app/Profile.h"
#include "game/app/ProfileManager.h"
#include "game/app/VoiceHelper.h"
#include "game/board/BoardArt.h"
#include "game/board/BrickHelper.h"
#include "game/board/GamePlayBase.h"
#include "game/board/GamePlayFactory.h"
#include "game/board/GamePlayServices.h"
#include "game/board/GfxBoardEffects.h"
#include "game/board/GfxBrickEffects.h"
#include "game/board/Grid.h"
#include "game/board/HintsHelper.h"
#include "game/board/HintsManager.h"
#include "game/board/LevelFile.h"
#include "game/board/LevelLayout.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/GfxTextEffects.h"
#include "game/effects/RandomFunctions.h"
#include "game/screens/Flower.h"
#include "game/screens/FullscreenFadder.h"
#include "game/screens/PlayBoard.h"
#include "game/screens/PlayScreenHud.h"
#include "game/screens/ScreenControls.h"
#include "game/screens/Town.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <cmath>

using namespace Zorva;

namespace {

// A quarter turn in radians. It turns the board's rotation count into the appear effect's start
// angle.
constexpr float kScreenQuarterTurn = 1.5707963f;
constexpr int kFirstSecondsWarning = 41; // the last 40 seconds tick and warn
constexpr int kBonusPanelsLockTicks = 300;
constexpr int kDefaultTypeMoves = 10;
// Hints 10, 11 and 12 are the first explanation of chain, swap and group mode.
constexpr int kChainHowToHint = 10;
constexpr int kSwapHowToHint = 11;
constexpr int kGroupHowToHint = 12;

int sMovesNeeded = -1;      // "set_game_type_moves", read on the first tick of a run
int sLevelCount = -1;       // levels on the road, read once a run
bool sHowToPlayOpen = false; // one how-to-play window at a time

// Falls back when no application exists, so the level loader and the background still get a value.
int ScreenAppInteger(const char* name, int fallback)
{
    return gZorvaApp != nullptr ? gZorvaApp->GetInteger(name, fallback) : fallback;
}

bool CheatKeysOn()
{
    return gZorvaApp != nullptr && gZorvaApp->GetBoolean("cheat_keys", false);
}

// The level loader's view of the application's integers.
class AppLevelSettings : public LevelSettings {
public:
    int GetInteger(const std::string& key, int defaultValue) override { return ScreenAppInteger(key.c_str(), defaultValue); }
    void SetInteger(const std::string& key, int value) override
    {
        if (gZorvaApp != nullptr)
            gZorvaApp->SetInteger(key, value);
    }
};

// The settings are constructed first and the loader is built with them. Both live until the
// program ends.
LevelLoader& ScreenLevelLoader()
{
    static AppLevelSettings settings;
    static LevelLoader loader(settings);
    return loader;
}

Profile* CurrentProfileForStorage()
{
    return ProfileManager::GetInstance()->GetCurrentProfile();
}

// A copy of a profile blob, read from its start; empty when missing.
bool ReadProfileBlob(const std::string& key, Buffer* out)
{
    // Returns false, leaving out untouched, when there is no profile or no blob under the key.
    Profile* profile = CurrentProfileForStorage();
    Buffer* blob = profile != nullptr ? profile->GetBuffer(key) : nullptr;
    if (blob == nullptr)
        return false;
    out->SetData(blob->GetData(), blob->GetSize());
    return true;
}

void WriteProfileBlob(const std::string& key, const Buffer* buffer)
{
    // Without a current profile nothing is written.
    if (Profile* profile = CurrentProfileForStorage())
        profile->SetBuffer(key, buffer);
}

// The hint masks of the profile: bit n of "hints_mask1" for hint n. Without a profile the
// marks last for the run, so that each mode is explained once then too.
int sHowToShownWithoutProfile = 0;

bool HasProfileForHints()
{
    return ProfileManager::GetInstance()->HasCurrentProfile();
}

// One bit per hint: hint 11 is the bit with value 2048.
bool IsHowToHintShown(int hint)
{
    if (HasProfileForHints())
        return HintsHelper::GetInstance()->IsHintShown(hint);
    return (sHowToShownWithoutProfile & (1 << hint)) != 0;
}

void MarkHowToHintShown(int hint)
{
    if (HasProfileForHints())
        HintsHelper::GetInstance()->MarkHintShown(hint);
    else
        sHowToShownWithoutProfile |= 1 << hint;
}

const char* ModeTextKey(int mode)
{
    if (mode == GameScreen::kModeChain)
        return "game_gfx_text_chainmode";
    if (mode == GameScreen::kModeSwap)
        return "game_gfx_text_swapmode";
    return "game_gfx_text_groupmode";
}

const char* ModeVoice(int mode)
{
    if (mode == GameScreen::kModeChain)
        return "VOICE_CHAIN_MODE";
    if (mode == GameScreen::kModeSwap)
        return "VOICE_SWAP_MODE";
    return "VOICE_GROUP_MODE";
}

void PlayTimerVoice(int which)
{
    PlayVoiceById(which == 0 ? "VOICE_TIMER1" : "VOICE_TIMER2");
}

void PlayModesActivatedVoice(int)
{
    PlayVoiceById("VOICE_MODES_ACTIVATED");
}

// Swap mode uses 6 colours; chain and group use 5.
int LevelColorCount(int gameType)
{
    return gameType == GameScreen::kModeSwap ? 6 : 5;
}

// Each call turns the layout by a quarter. Four quarters bring it back, which is why 4 - rotation
// turns a layout back upright.
void TurnLayout(LevelLayout& layout, int quarters)
{
    for (int i = 0; i < quarters; ++i)
        layout.Rotate90();
}

// The lookups of the play object and its effects: the application's sounds, fonts and
// texts, the profile's level and the widget manager's left button.
void InstallPlayServices()
{
    // Installed in the constructor and removed in the destructor, so play objects made in between
    // can reach the sounds, fonts and texts.
    GamePlayServices services;
    services.mSoundNumberById = [](const std::string& id) { return GetSoundNumberById(id); };
    services.mPlaySoundByNumber = [](int number) { PlaySoundByNumber(number); };
    services.mSoundInstance = [](int number) -> SoundInstance* {
        SoundManager* sounds = gZorvaApp != nullptr ? gZorvaApp->GetSoundManager() : nullptr;
        return sounds != nullptr ? sounds->GetSoundInstance(number) : nullptr;
    };
    services.mFontById = [](const std::string& id) { return GetFontById(id); };
    services.mLocalizedString = [](const std::string& key) { return GetLocalizedString(key); };
    SetGamePlayServices(services);
    // The level is read from the profile on every call, so an advanced level is seen at once.
    GamePlayBase::SetCurrentLevelSource([] { return GetProfileInt("game_current_level"); });
    GamePlayBase::SetLeftButtonSource([] {
        return gZorvaApp != nullptr && gZorvaApp->mWidgetManager != nullptr &&
               gZorvaApp->mWidgetManager->IsLeftButtonDown();
    });
}

void RemovePlayServices()
{
    SetGamePlayServices(GamePlayServices());
    GamePlayBase::SetCurrentLevelSource(nullptr);
    GamePlayBase::SetLeftButtonSource(nullptr);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Construction

GameScreen::GameScreen(PlayScreenHud* hud, bool boardWidget)
    : mHud(hud)
{
    ScreenControls* controls = GetScreenControls();
    // The HUD comes from the screen controls when none is given, and otherwise from the record
    // HUD, so mHud is never null after this.
    if (mHud == nullptr && controls != nullptr)
        mHud = controls->MakePlayScreenHud(this);
    if (mHud == nullptr)
        mHud = new PlayScreenHudRecord();
    // Null widgets are skipped, so a HUD that lacks a part still works.
    for (Widget* widget : {mHud->GetMenuButton(), mHud->GetPanel(PlayScreenHud::kLeftPanel),
                           mHud->GetPanel(PlayScreenHud::kRightPanel), mHud->GetTimerPanel()}) {
        if (widget != nullptr)
            AddWidget(widget);
    }
    if (boardWidget)
        mBoard = std::make_unique<PlayBoardWidget>(this, this);
    else
        mBoard = std::make_unique<PlayBoardRecord>(this);
    if (Widget* board = mBoard->GetWidget())
        AddWidget(board);
    LoadBoardArt([](const std::string& id) { return GetImageById(id); });
    // The result is unused. The call makes the brick helper exist before play starts;
    // DeleteBrickHelper in the destructor is its counterpart.
    GetBrickHelper();
    InstallPlayServices();
}

GameScreen::~GameScreen()
{
    // Child widgets leave the tree before the objects that own them are freed below.
    RemoveAllWidgets(false, false);
    mGamePlay.reset();
    mBoard.reset();
    mHud->DeleteWindows();
    delete mHud;
    mHud = nullptr;
    DeleteGrid();
    DeleteBrickHelper();
    VoiceHelper::DeleteInstance();
    HintsHelper::DeleteInstance();
    HintsManager::DeleteInstance();
    mEffects.Clear();
    mStartLayout.reset();
    // Services are removed last, after every play object and effect that might call them is gone.
    RemovePlayServices();
}

std::unique_ptr<GamePlayBase> GameScreen::CreateGamePlay(int gameType)
{
    std::unique_ptr<GamePlayBase> play =
        ::CreateGamePlay(gameType, new CB_Callback<GameScreen>(this, &GameScreen::OnPlayLevelComplete));
    mLevelState = kPlaying;
    return play;
}

IGamePlay* GameScreen::GetGamePlay() const
{
    return mGamePlay.get();
}

int GameScreen::MovesNeeded()
{
    // Read once a run; a later change to the setting is seen only after ResetRunState.
    if (sMovesNeeded < 0)
        sMovesNeeded = ScreenAppInteger("set_game_type_moves", kDefaultTypeMoves);
    return sMovesNeeded;
}

void GameScreen::ResetRunState()
{
    sMovesNeeded = -1;
    sLevelCount = -1;
    sHowToPlayOpen = false;
    sHowToShownWithoutProfile = 0;
}

// ---------------------------------------------------------------------------------------
// Entering and leaving

void GameScreen::OnAttach(WidgetManager* manager)
{
    BaseScreen::OnAttach(manager);
    // Progress loads before StartLevel. A restored board keeps the loaded HUD, while a level built
    // from a file resets lamps, panels and timer again in BuildLevel.
    LoadGameProgress();
    StartLevel();
    if (mGamePlay != nullptr)
        mGamePlay->OnGameEvent(kEventBricksHidden);
    // The board stays hidden with its buttons disabled; the appear effect in OnEnter shows it, and
    // StartPlay enables it.
    mBoard->SetFullAlpha();
    mBoard->HideControls(false);
    mBoard->Show(false, false);
    mBoard->SetButtonsDisabled(true);
}

void GameScreen::OnEnter()
{
    mTickCounter = 0;
    mBackground.StartZoom();

    for (PlayScreenHud::Panel panel : {PlayScreenHud::kLeftPanel, PlayScreenHud::kRightPanel}) {
        // Each panel, the menu button and the timer are first slid out and then slid in again, so
        // they enter the same way on every visit.
        mHud->SlidePanel(panel, false, 0.0f, false);
        mHud->SlidePanel(panel, true, 0.0f, true);
    }
    SetPanelsDisabled(true);
    SetPanelsPaused(false);
    mHud->SlideMenuButton(false, false);
    mHud->SlideMenuButton(true, true);
    mHud->SlideTimer(false, 0.0f, false);
    mHud->SlideTimer(true, 0.5f, true);
    mHud->SetTimerPaused(false);
    mTimerWarningGiven = false;
    // -1 means no hint hold is running.
    mHintsHeldUntil = -1;

    mEffects.Add(new GfxDelay(1.2f));
    // The board appears from its current rotation: 2 quarters start the effect at pi.
    mEffects.Add(new GfxBoardAppear(float(mBoard->GetRotationQuarters()) * kScreenQuarterTurn,
                                    new CB_Callback<GameScreen>(this, &GameScreen::OnBoardAppeared)));

    // Music numbers count from 1, level indexes from 0.
    PlayLevelMusic(GetProfileInt("game_current_level") + 1);
    mBackground.ChooseForLevel(GetProfileInt("game_current_level"),
                               [](const std::string& key, int fallback) { return ScreenAppInteger(key.c_str(), fallback); });
    HintsHelper::GetInstance()->Reset();
}

void GameScreen::OnBoardAppeared()
{
    mBoard->Show(true, false);
    if (mGamePlay == nullptr)
        return;
    // A paused play object skips the brick animation: play starts and is paused again at once,
    // with the panels and the timer paused too.
    if (mGamePlay->IsPaused()) {
        StartPlay();
        mGamePlay->SetPaused(true);
        SetPanelsPaused(true);
        mHud->SetTimerPaused(true);
        return;
    }
    // The layout is copied before the bricks are hidden. The appear effect animates the copy and
    // calls StartPlay when done; without a layout, play starts at once.
    std::unique_ptr<LevelLayout> copy = mGamePlay->CaptureLayout();
    mGamePlay->OnGameEvent(kEventBricksHidden);
    mGamePlay->OnGameEvent(kEventCellsVanish);
    mGamePlay->OnGameEvent(kEventCellsFadeIn);
    if (copy != nullptr)
        mEffects.Add(new GfxBricksAppear(*copy, new CB_Callback<GameScreen>(this, &GameScreen::StartPlay)));
    else
        StartPlay();
}

void GameScreen::StartPlay()
{
    if (mGamePlay == nullptr)
        return;
    mGamePlay->OnGameEvent(kEventBricksShown);
    // Without a level-complete callback the bricks are shown, but buttons, controls and panels
    // stay disabled and no mode intro runs.
    if (!mGamePlay->HasLevelCompleteCallback())
        return;
    mBoard->SetButtonsDisabled(false);
    mBoard->ShowControls(true);
    SetPanelsDisabled(false);
    ShowModeIntro(0.0f, true);
}

void GameScreen::OnLeave()
{
    mEffects.Clear();
}

void GameScreen::OnDetach(WidgetManager* manager)
{
    BaseScreen::OnDetach(manager);
    // The board is saved first and the play object dropped last, since SaveStoredGame needs it.
    SaveStoredGame();
    SaveGameProgress();
    mGamePlay.reset();
}

bool GameScreen::Suspend()
{
    if (gZorvaApp != nullptr && gZorvaApp->mWidgetManager != nullptr && gZorvaApp->mWidgetManager->HasWidget(this))
        gZorvaApp->mWidgetManager->RemoveWidget(this);
    return true;
}

void GameScreen::Resume()
{
    // The fader adds and later deletes itself; no pointer to it is kept here.
    new FullscreenFadder(true);
    if (gZorvaApp != nullptr && gZorvaApp->mWidgetManager != nullptr) {
        gZorvaApp->mWidgetManager->AddWidget(this);
        gZorvaApp->mWidgetManager->SetFocus(this);
    }
}

// ---------------------------------------------------------------------------------------
// Starting a level

bool GameScreen::StartLevel()
{
    const int type = GetProfileInt("game_type");
    // A new play object is made for each start. The mode arrow index counts from 0, so type 1
    // points at arrow 0.
    mGamePlay = CreateGamePlay(type);
    mBoard->SetModeArrow(type - 1, false);

    // A won level's advance is applied here. With 30 levels, current 28 becomes 29, but current 30
    // stays 30; the flag is cleared either way.
    if (GetProfileInt("game_need_next_level") != 0) {
        PrepareNewLevel();
        // The town's level count is read once a run.
        if (sLevelCount < 0)
            sLevelCount = Town::GetInstance()->GetLevelCount();
        const int next = GetProfileInt("game_current_level") + 1;
        if (next <= sLevelCount)
            SetProfileInt("game_current_level", next);
        SetProfileInt("game_need_next_level", 0);
    }

    mLevelFile.clear();
    // A stored board for the current mode wins over the level file. mLevelFile is cleared first,
    // so it names a file only when one was read.
    if (RestoreStoredGame()) {
        ++mLevelStarts;
        return true;
    }
    // Each try resets the HUD and loads again. After kBuildAttempts failures it returns false and
    // mLevelStarts stays unchanged.
    for (int attempt = 0; attempt < kBuildAttempts; ++attempt) {
        if (BuildLevel()) {
            ++mLevelStarts;
            return true;
        }
    }
    return false;
}

bool GameScreen::LoadLevelFile(int level, std::unique_ptr<LevelLayout>* layout)
{
    std::string error;
    const std::string file = ScreenLevelLoader().ChooseLevelFile(level);
    if (ReadLevelFile(layout, file, &error)) {
        mLevelFile = file;
        return true;
    }
    // The reason is printed; the caller may try again.
    DebugPrintf("Level %d: %s\n", level, error.c_str());
    return false;
}

bool GameScreen::BuildLevel()
{
    mBoard->ResetTransform();
    PrepareNewLevel();

    mHud->TurnLampsOff();
    mHud->DischargePanel(PlayScreenHud::kLeftPanel, false);
    mHud->DischargePanel(PlayScreenHud::kRightPanel, false);
    mHud->SetTotalSeconds(kLevelSeconds);
    mHud->RestartTimer(false);
    mTimerWarningGiven = false;

    mStartLayout.reset();
    std::unique_ptr<LevelLayout> layout;
    if (!LoadLevelFile(GetProfileInt("game_current_level"), &layout) || layout == nullptr)
        return false;
    // The clone is taken before colours are resolved, so it keeps the file's own brick codes for
    // SaveGameProgress and CarryBricksToNewMode.
    mStartLayout = layout->Clone();

    std::vector<int> colors;
    // Colours are picked for the mode's count, and the layout's colour codes are resolved against
    // them before the layout is applied.
    GetBrickHelper()->PickChipsetColors(colors, LevelColorCount(mGamePlay->GetGameType()));
    mGamePlay->SetLevelColors(colors);
    mGamePlay->ResolveLayoutColors(*layout);
    mGamePlay->ApplyLayout(*layout);
    return true;
}

// ---------------------------------------------------------------------------------------
// The stored board of the current mode

void GameScreen::SaveStoredGame()
{
    if (mGamePlay == nullptr)
        return;
    const int mode = GetProfileInt("game_type");
    std::unique_ptr<LevelLayout> layout = mGamePlay->CaptureLayout();
    if (layout == nullptr)
        return;
    // The captured layout is turned by the rotation's quarters. The rotation byte is written as
    // well, so a restore can turn the board back to it.
    const int rotation = mGamePlay->GetRotation();
    TurnLayout(*layout, rotation);

    Buffer buffer;
    if (!SaveLayout(layout.get(), &buffer))
        return;
    std::vector<int> colors;
    mGamePlay->GetLevelColors(colors);
    // After the layout come the colours marker, the rotation, the count, one byte per colour and
    // the end marker; swap mode's 6 colours add 10 bytes.
    buffer.WriteByte(kColorsMarker);
    buffer.WriteByte(uint8_t(rotation));
    buffer.WriteByte(uint8_t(colors.size()));
    for (int color : colors)
        buffer.WriteByte(uint8_t(color));
    buffer.WriteByte(kEndMarker);
    WriteProfileBlob(StoredGameFieldKey(mode), &buffer);
}

bool GameScreen::RestoreStoredGame()
{
    if (mGamePlay == nullptr)
        return false;
    const int mode = GetProfileInt("game_type");
    Buffer block;
    if (!ReadProfileBlob(StoredGameFieldKey(mode), &block))
        return false;
    // An empty blob is what ClearStoredGame writes and means no stored board, so it is not cleared
    // again.
    if (block.GetSize() == 0)
        return false;
    // Everything in the block must be there and make sense; a damaged block is cleared and
    // the level is built from its file instead.
    auto fail = [this] {
        ClearStoredGame();
        return false;
    };
    std::unique_ptr<LevelLayout> layout;
    if (!LoadLayout(&block, &layout) || layout == nullptr)
        return fail();
    // A stored board is the whole field, as it was captured.
    const int side = mGamePlay->GetCellsPerSide();
    // A layout of any other size counts as damaged.
    if (layout->GetWidth() != side || layout->GetHeight() != side)
        return fail();

    if (block.AtEnd() || block.ReadByte() != kColorsMarker)
        return fail();
    if (block.AtEnd())
        return fail();
    const int rotation = block.ReadByte();
    // Only 0 to 3 quarters are accepted; a byte is never negative.
    if (rotation > 3)
        return fail();
    if (block.AtEnd())
        return fail();
    // The mode's number of colours, each a brick colour and none twice.
    const int count = block.ReadByte();
    if (count != LevelColorCount(mode))
        return fail();
    std::vector<int> colors;
    for (int i = 0; i < count; ++i) {
        if (block.AtEnd())
            return fail();
        const int color = block.ReadByte();
        // A colour for which GetBrickColor gives 0 is rejected, and so is a repeated colour.
        if (GetBrickColor(color) == 0 || std::find(colors.begin(), colors.end(), color) != colors.end())
            return fail();
        colors.push_back(color);
    }
    if (block.AtEnd() || block.ReadByte() != kEndMarker)
        return fail();

    // Unlike BuildLevel, no colour resolving happens here: the stored codes are applied as they
    // were captured.
    mGamePlay->SetLevelColors(colors);
    mGamePlay->ApplyLayout(*layout);
    mBoard->ResetTransform();
    mBoard->RotateTo(rotation, false);
    return true;
}

void GameScreen::ClearStoredGame()
{
    Buffer empty;
    // Clears the board of the mode in game_type at the time of the call.
    WriteProfileBlob(StoredGameFieldKey(GetProfileInt("game_type")), &empty);
}

// ---------------------------------------------------------------------------------------
// The HUD record

void GameScreen::SaveGameProgress()
{
    Buffer buffer;
    const int lamp = mHud->GetLastLitLamp();
    // 255 stands for no lit lamp; the reader treats any byte with its top bit set as none. Lamp 2
    // lights lamps 0 to 2.
    buffer.WriteByte(lamp < 0 ? 255 : uint8_t(lamp));
    // Panel progress is written in steps of 1/100000, so 0.5 is stored as 50000.
    buffer.WriteInt32(int32_t(mHud->GetPanelProgress(PlayScreenHud::kLeftPanel) * 100000.0f));
    buffer.WriteInt32(int32_t(mHud->GetPanelProgress(PlayScreenHud::kRightPanel) * 100000.0f));
    // The layout block is always there, empty when no starting layout exists, so that the
    // reader finds the times where it looks for them.
    Buffer layout;
    if (mStartLayout == nullptr || !SaveLayout(mStartLayout.get(), &layout))
        layout.Clear();
    std::vector<uint8_t> bytes(layout.GetData(), layout.GetData() + layout.GetSize());
    buffer.WriteByteVector(bytes);
    // The bit size follows the bytes so that the reader can trim the layout to its exact length.
    buffer.WriteInt32(layout.GetDataBitSize());
    // Seconds are stored as milliseconds, so 90.5 is stored as 90500.
    buffer.WriteInt32(int32_t(mHud->GetTotalSeconds() * 1000.0f));
    buffer.WriteInt32(int32_t(mHud->GetRemainingSeconds() * 1000.0f));
    buffer.WriteByte(kEndMarker);
    WriteProfileBlob("game_progress", &buffer);
}

bool GameScreen::LoadGameProgress()
{
    mHud->TurnLampsOff();
    mHud->DischargePanel(PlayScreenHud::kLeftPanel, false);
    mHud->DischargePanel(PlayScreenHud::kRightPanel, false);
    mHud->RestartTimer(false);

    Buffer block;
    if (!ReadProfileBlob("game_progress", &block))
        return false;
    auto fail = [] {
        Buffer empty;
        WriteProfileBlob("game_progress", &empty);
        return false;
    };
    // has(n) is true when at least n whole bytes remain from the bit read position. With 10 bytes
    // and position 72, has(1) is true and has(4) is false.
    auto has = [&block](int bytes) { return block.GetSize() * 8 - block.GetReadBitPos() >= bytes * 8; };

    if (!has(1))
        return fail();
    const uint8_t lamp = block.ReadByte();
    // A byte below 128 lights lamps 0 up to that number.
    if ((lamp & 0x80) == 0) {
        for (int i = 0; i <= lamp; ++i)
            mHud->SetLamp(i, true);
    }
    if (!has(4))
        return fail();
    mHud->SetPanelProgress(PlayScreenHud::kLeftPanel, float(block.ReadInt32()) * 0.00001f);
    if (!has(4))
        return fail();
    mHud->SetPanelProgress(PlayScreenHud::kRightPanel, float(block.ReadInt32()) * 0.00001f);

    if (!has(4))
        return fail();
    std::vector<uint8_t> bytes;
    block.ReadByteVector(bytes);
    if (!has(4))
        return fail();
    const int64_t storedBits = block.ReadInt32();
    // The stored length in bits never reaches past the bytes that came with it.
    const int64_t bits = std::clamp<int64_t>(storedBits, 0, int64_t(bytes.size()) * 8);
    mStartLayout.reset();
    // Zero bits, as written for a missing start layout, leave no start layout.
    if (bits > 0) {
        Buffer layoutBuffer;
        // Bits round up to bytes: 13 bits take 2.
        layoutBuffer.SetData(bytes.data(), int((bits + 7) / 8));
        std::unique_ptr<LevelLayout> layout;
        if (!LoadLayout(&layoutBuffer, &layout) || layout == nullptr)
            return fail();
        mStartLayout = std::move(layout);
    }

    if (!has(8))
        return fail();
    const float total = float(block.ReadInt32()) * 0.001f;
    const float remaining = float(block.ReadInt32()) * 0.001f;
    // The timer is restarted before the stored total and remaining times are set, so the restart
    // does not overwrite them.
    mHud->RestartTimer(false);
    mHud->SetTotalSeconds(total);
    mHud->SetRemainingSeconds(remaining);

    // A failure past this point clears the record but leaves the lamps, panels and timer as far as
    // they were read.
    if (!has(1) || block.ReadByte() != kEndMarker)
        return fail();
    return true;
}

// ---------------------------------------------------------------------------------------
// Hosting: ticks, frames, drawing and input

void GameScreen::Update()
{
    BaseScreen::Update();
    ++mTickCounter;
    const bool transforming = mBoard->IsTransforming();

    // Once a paused play object has no board effects, the board is not transforming and no screen
    // effect runs, the board hides and its cells and bricks fade out.
    if (mGamePlay != nullptr && mGamePlay->IsPaused() && !mGamePlay->HasBoardEffects() && !transforming &&
        mEffects.IsEmpty()) {
        mBoard->Show(false, true);
        mGamePlay->OnGameEvent(kEventCellsFadeOut);
        mGamePlay->OnGameEvent(kEventBricksFadeOut);
    }

    // The division is guarded: a setting of 0 or less moves needed counts as charged.
    const int needed = MovesNeeded();
    // 4 moves of 10 gives 0.4; the value can pass 1.
    const float charge = needed > 0 ? float(GetProfileInt("game_type_moves")) / float(needed) : 1.0f;
    mBoard->AnimateModeButtons(charge, true);

    // During the first 300 ticks the panels keep their entry state. After that they are disabled
    // exactly while the board transforms.
    if (mTickCounter > kBonusPanelsLockTicks)
        SetPanelsDisabled(transforming);

    // A won level waits until the play object's effects are done, then moves to closing once. The
    // board hides after a delay of 4.4, and OnLevelCompleted runs after 5.4.
    if (mLevelState == kLevelWon && mGamePlay != nullptr && mGamePlay->GetEffectCount() == 0) {
        mLevelState = kClosing;
        mGamePlay->OnGameEvent(kEventLevelCompleted);
        mBoard->SetButtonsDisabled(true);
        mBoard->HideControls(true);
        mHud->SlidePanel(PlayScreenHud::kLeftPanel, false, 0.5f, true);
        mHud->SlidePanel(PlayScreenHud::kRightPanel, false, 0.5f, true);
        mHud->SlideMenuButton(false, true);
        SetPanelsPaused(true);
        mHud->SlideTimer(false, 0.5f, true);
        mEffects.Add(new GfxDelay(4.4f, new CB_Callback_P2<PlayBoard, bool, bool>(mBoard.get(), &PlayBoard::Show,
                                                                                   false, true)));
        mEffects.Add(new GfxDelay(5.4f, new CB_Callback<GameScreen>(this, &GameScreen::OnLevelCompleted)));
        FadeOutMusic(0.005f);
    }

    const bool timerRuns = !mHud->IsTimerStopped();
    const bool lastSeconds = mHud->GetRemainingSeconds() < float(kFirstSecondsWarning);
    // In the last seconds a tick sounds every 100 ticks while time remains.
    if (timerRuns && lastSeconds && mTickCounter % 100 == 0 && mHud->HasTimeLeft())
        PlaySoundById("SOUND_TIMER_TICK");
    // The warning is given once per level; OnEnter and BuildLevel clear the flag.
    if (!mTimerWarningGiven && timerRuns && lastSeconds) {
        mTimerWarningGiven = true;
        PlaySoundById("SOUND_TIMER_WARNING");
        // Which voice plays, 0 or 1, is chosen now; it is played after a delay of 1.0.
        mEffects.Add(new GfxDelay(1.0f, new CB_CallbackStatic_P1<int>(&PlayTimerVoice, RandomInt(0, 1))));
    }

    // A timer running out counts only while playing, so an ended timer after a win changes
    // nothing.
    if (!mHud->HasTimeLeft() && mLevelState == kPlaying) {
        mLevelState = kTimeRanOut;
        FadeOutMusic(0.005f);
        PlaySoundById("SOUND_TIMER_OUT");
    }
    // The time-out waits for the play object's effects to finish before pausing play and showing
    // the message.
    if (mLevelState == kTimeRanOut && mGamePlay != nullptr && mGamePlay->GetEffectCount() == 0) {
        mLevelState = kTimeOutPending;
        mGamePlay->SetPaused(true);
        OnTimeOut();
    }

    if (mHintsHeldUntil >= 0 && mGamePlay != nullptr) {
        // A play object made while the hints are held (a mode change) is held as well.
        const bool over = mTickCounter >= mHintsHeldUntil;
        // Hints stay off until the hold ends, and afterwards are on only while playing.
        mGamePlay->SetHintsEnabled(over && mLevelState == kPlaying);
        if (over)
            mHintsHeldUntil = -1;
    }

    // Each mode's how-to window opens at most once per profile, or once a run without one, and
    // only while play is idle. The hint is marked before the window opens.
    if (mGamePlay != nullptr && !mGamePlay->IsPaused() && !mGamePlay->HasBoardEffects() &&
        !mBoard->IsTransforming() && mEffects.IsEmpty()) {
        const int mode = mGamePlay->GetGameType();
        int hint = -1;
        if (!IsHowToHintShown(kChainHowToHint) && mode == kModeChain)
            hint = kChainHowToHint;
        else if (!IsHowToHintShown(kSwapHowToHint) && mode == kModeSwap)
            hint = kSwapHowToHint;
        else if (!IsHowToHintShown(kGroupHowToHint) && mode == kModeGroup)
            hint = kGroupHowToHint;
        if (hint >= 0) {
            MarkHowToHintShown(hint);
            ShowHowToPlay(mode);
        }
    }

    if (mGamePlay != nullptr)
        mGamePlay->Update();
    mEffects.Update();
}

void GameScreen::UpdateFraction(float frames)
{
    BaseScreen::UpdateFraction(frames);
    mBackground.Update(frames);
    mEffects.UpdateFraction(frames);
    if (mGamePlay != nullptr)
        mGamePlay->UpdateAnimations(frames);
}

void GameScreen::Draw(Graphics* g)
{
    mBackground.Draw(g);
    // Board and screen effects are drawn in the deferred pass at priority 0.
    DeferDraw(0);
}

void GameScreen::DrawDeferred(Graphics* g)
{
    if (mGamePlay != nullptr && mBoard->IsVisible())
        mGamePlay->Draw(g);
    mEffects.Draw(g);
}

void GameScreen::MouseDown(int x, int y, int button, int clickCount)
{
    BaseScreen::MouseDown(x, y, button, clickCount);
    // A press that reaches the screen itself cancels the play object's current input.
    if (mGamePlay != nullptr)
        mGamePlay->CancelInput();
}

void GameScreen::MouseUp(int x, int y)
{
    BaseScreen::MouseUp(x, y);
    if (mGamePlay != nullptr)
        mGamePlay->OnMouseUpCell();
}

void GameScreen::OnBoardTransform(float angle, float scale)
{
    if (mGamePlay != nullptr)
        mGamePlay->SetDrawTransform(angle, scale);
}

void GameScreen::OnBoardAlpha(float alpha)
{
    if (mGamePlay != nullptr)
        mGamePlay->SetDrawAlpha(alpha);
}

void GameScreen::OnMouseEnterBoard()
{
    if (mGamePlay != nullptr)
        mGamePlay->OnMouseEnterBoard();
}

void GameScreen::OnMouseLeaveBoard()
{
    if (mGamePlay != nullptr)
        mGamePlay->OnMouseLeaveBoard();
}

void GameScreen::OnMouseEnterCell(int column, int row)
{
    if (mGamePlay != nullptr)
        mGamePlay->OnMouseEnterCell(column, row);
}

void GameScreen::OnMouseLeaveCell(int column, int row)
{
    if (mGamePlay != nullptr)
        mGamePlay->OnMouseLeaveCell(column, row);
}

void GameScreen::OnMouseDownCell(int column, int row, int button)
{
    if (mGamePlay != nullptr)
        mGamePlay->OnMouseDownCell(column, row, button);
}

void GameScreen::OnMouseDragCell(int fromColumn, int fromRow, int column, int row)
{
    if (mGamePlay != nullptr)
        mGamePlay->OnMouseDragCell(fromColumn, fromRow, column, row);
}

void GameScreen::OnMouseUpCell(int, int)
{
    if (mGamePlay != nullptr)
        mGamePlay->OnMouseUpCell();
}

void GameScreen::OnBoardRotateStart(bool animated)
{
    if (mGamePlay != nullptr) {
        // The selection is cleared and the target rotation handed over as the turn starts; the
        // field itself turns in OnBoardRotateDone.
        mGamePlay->ClearSelection();
        mGamePlay->SetRotation(mBoard->GetRotationQuarters());
    }
    if (animated)
        PlaySoundById("SOUND_BOARD_ROTATE_START");
}

void GameScreen::OnBoardRotateDone(bool animated)
{
    if (mGamePlay != nullptr) {
        mGamePlay->RotateFieldTo(mBoard->GetRotationQuarters());
        mGamePlay->OnGameEvent(kEventRotated);
    }
    if (animated)
        PlaySoundById("SOUND_BOARD_ROTATE_DONE");
}

void GameScreen::OnGameModesDone()
{
    mBoard->ResetModeButtons();
    // Three bursts at x 245, 400 and 556; the voice follows after a delay of 0.4.
    mEffects.Add(new GfxPyroSystem("game_mode_done_g", 245, 555));
    mEffects.Add(new GfxPyroSystem("game_mode_done_r", 400, 555));
    mEffects.Add(new GfxPyroSystem("game_mode_done_b", 556, 555));
    PlaySoundById("SOUND_GAMEMODES_DONE");
    mEffects.Add(new GfxDelay(0.4f, new CB_CallbackStatic_P1<int>(&PlayModesActivatedVoice, 0)));
}

// ---------------------------------------------------------------------------------------
// Level end

void GameScreen::OnPlayLevelComplete()
{
    // Only the first completion while playing counts.
    if (mLevelState != kPlaying)
        return;
    mLevelState = kLevelWon;
    mHud->SetTimerPaused(true);
    if (mGamePlay != nullptr)
        mGamePlay->SetHintsEnabled(false);
}

void GameScreen::OnLevelCompleted()
{
    mBoard->Show(false, true);
    mLevelState = kClosing;
    FadeInMusic(0.01f, true);

    // The level advances at the next StartLevel through this flag. Its scores are added to the
    // total now.
    SetProfileInt("game_need_next_level", 1);
    const int bricks = GetProfileInt("score_level_bricks");
    const int bonus = GetProfileInt("score_level_bonus");
    const int combo = GetProfileInt("score_level_combo");
    SetProfileInt("score_total", GetProfileInt("score_total") + bricks + bonus + combo);
    mHud->ShowLevelCompleted(bricks, bonus, combo);

    // The flower test sees the level index that has not yet advanced.
    if (FlowerLevels::GetInstance()->IsFlowerLevelDue()) {
        if (gZorvaApp != nullptr)
            gZorvaApp->SetInteger("flower_explode", 1);
        FadeOutThen(new CB_Callback<GameScreen>(this, &GameScreen::GoToTrophyScreen));
        PlaySoundById("SOUND_FLOWER_LEVEL");
    } else {
        FadeOutThen(new CB_Callback<GameScreen>(this, &GameScreen::GoToTownScreen));
    }
}

void GameScreen::GoToTownScreen()
{
    if (mListener != nullptr)
        mListener->ChangeState(FindState("TownScreen"));
}

void GameScreen::GoToTrophyScreen()
{
    if (mListener != nullptr)
        mListener->ChangeState(FindState("TrophyScreen"));
}

void GameScreen::OnTimeOut()
{
    // Timing out restarts the same level. The HUD slides out, the message shows, the play object
    // is dropped, and StartLevel builds the level anew, from a stored board when one exists.
    mLevelState = kTimeOutShown;
    mHud->SlideTimer(false, 1.0f, true);
    SetPanelsPaused(true);
    mHud->SlidePanel(PlayScreenHud::kLeftPanel, false, 0.0f, true);
    mHud->SlidePanel(PlayScreenHud::kRightPanel, false, 0.0f, true);
    mHud->SlideMenuButton(false, true);

    // The message window says what happened in its caption as well.
    mHud->ShowMessage(GetLocalizedString("window_timeout_caption"), GetLocalizedString("message_game_time_out"));

    PrepareNewLevel();
    mGamePlay.reset();
    StartLevel();

    SetPanelsPaused(false);
    mHud->SlidePanel(PlayScreenHud::kLeftPanel, true, 0.0f, true);
    mHud->SlidePanel(PlayScreenHud::kRightPanel, true, 0.0f, true);
    mHud->SlideMenuButton(true, true);
    mBoard->Show(true, true);
    if (mGamePlay != nullptr) {
        mGamePlay->OnGameEvent(kEventCellsFadeIn);
        mGamePlay->OnGameEvent(kEventBricksFadeIn);
    }
    mHud->SlideTimer(true, 0.0f, true);
    mHud->RestartTimer(false);
    FadeInMusic(0.005f, false);
    // Hints stay off for HintsHelper::kSpacingTicks after the message.
    HoldHintsAfterWindow();
}

// ---------------------------------------------------------------------------------------
// Windows

void GameScreen::SetPanelsPaused(bool paused)
{
    mHud->SetPanelPaused(PlayScreenHud::kLeftPanel, paused);
    mHud->SetPanelPaused(PlayScreenHud::kRightPanel, paused);
}

void GameScreen::SetPanelsDisabled(bool disabled)
{
    mHud->SetPanelDisabled(PlayScreenHud::kLeftPanel, disabled);
    mHud->SetPanelDisabled(PlayScreenHud::kRightPanel, disabled);
}

void GameScreen::ResumeAfterWindow()
{
    if (mGamePlay != nullptr)
        mGamePlay->SetPaused(false);
    mBoard->Show(true, true);
    if (mGamePlay != nullptr) {
        mGamePlay->OnGameEvent(kEventCellsFadeIn);
        mGamePlay->OnGameEvent(kEventBricksFadeIn);
    }
    SetPanelsPaused(false);
    mHud->SetTimerPaused(false);
    HoldHintsAfterWindow();
}

void GameScreen::HoldHintsAfterWindow()
{
    if (mGamePlay != nullptr)
        mGamePlay->SetHintsEnabled(false);
    // At tick 500, hints come back at 500 plus kSpacingTicks.
    mHintsHeldUntil = mTickCounter + HintsHelper::kSpacingTicks;
}

void GameScreen::ShowPause()
{
    if (mGamePlay != nullptr)
        mGamePlay->SetPaused(true);
    SetPanelsPaused(true);
    mHud->SetTimerPaused(true);
    mHud->SlideMenuButton(false, true);
    const int result = mHud->ShowPause();
    // Result 1 fades out to the menu with play still paused, result 2 opens help, and anything
    // else resumes play.
    if (result == 1) {
        FadeOutThen(new CB_Callback<BaseScreen>(this, &BaseScreen::GoToMenuScreen));
        return;
    }
    if (result == 2)
        ShowHelp();
    ResumeAfterWindow();
    mHud->SlideMenuButton(true, true);
}

void GameScreen::ShowHelp()
{
    if (mGamePlay != nullptr)
        mGamePlay->SetPaused(true);
    SetPanelsPaused(true);
    mHud->SetTimerPaused(true);
    mHud->SlidePanel(PlayScreenHud::kLeftPanel, false, 0.0f, true);
    mHud->SlidePanel(PlayScreenHud::kRightPanel, false, 0.0f, true);
    mHud->SlideTimer(false, 0.0f, true);
    mHud->ShowHelp();
    mHud->SlidePanel(PlayScreenHud::kLeftPanel, true, 0.0f, true);
    mHud->SlidePanel(PlayScreenHud::kRightPanel, true, 0.0f, true);
    mHud->SlideTimer(true, 0.0f, true);
    ResumeAfterWindow();
}

void GameScreen::ShowHowToPlay(int mode)
{
    // Blocks a second how-to window while one is open.
    if (sHowToPlayOpen)
        return;
    sHowToPlayOpen = true;
    if (mGamePlay != nullptr)
        mGamePlay->SetHintsEnabled(false);
    mHud->ShowHowToPlay(mode);
    HoldHintsAfterWindow();
    sHowToPlayOpen = false;
}

// ---------------------------------------------------------------------------------------
// Buttons and keys

void GameScreen::OnButtonRelease(int id)
{
    if (id == kMenuId) {
        ShowPause();
        return;
    }
    if (mGamePlay == nullptr)
        return;
    // Rotation and mode buttons do nothing while board effects run; shuffle and mega bonus still
    // act.
    if (!mGamePlay->HasBoardEffects()) {
        if (id == kRotateRightId) {
            mBoard->RotateTo(mBoard->GetRotationQuarters() - 1, true);
        } else if (id == kRotateLeftId) {
            mBoard->RotateTo(mBoard->GetRotationQuarters() + 1, true);
        } else if (id >= kSwapModeId && id <= kChainModeId) {
            // Button ids from kSwapModeId to kChainModeId map in order onto modes starting at
            // kModeSwap. The current mode's button shows its how-to window instead of switching.
            const int mode = id - kSwapModeId + kModeSwap;
            if (mode == mGamePlay->GetGameType())
                ShowHowToPlay(mode);
            else
                ChangeGameMode(mode);
            return;
        }
    }
    if (id == kShuffleId) {
        mGamePlay->UseBonus(0, -1, -1);
        mHud->DischargePanel(PlayScreenHud::kRightPanel, true);
        mHud->PlayPanelClicked(PlayScreenHud::kRightPanel);
        PlaySoundById("SOUND_SHUFFLE_ACTION");
    } else if (id == kMegaBonusId) {
        // The mega bonus uses bonus 3 five times, then bonus 1 with -40 and -360.
        for (int i = 0; i < 5; ++i)
            mGamePlay->UseBonus(3, -1, -1);
        mGamePlay->UseBonus(1, -40, -360);
        mHud->DischargePanel(PlayScreenHud::kLeftPanel, true);
        mHud->PlayPanelClicked(PlayScreenHud::kLeftPanel);
        PlaySoundById("SOUND_MEGABONUS_ACTION");
    }
}

void GameScreen::KeyDown(int key)
{
    BaseScreen::KeyDown(key);
    // Keys act only while playing.
    if (mLevelState != kPlaying)
        return;
    if (key == Platform::VK_ESCAPE)
        ShowPause();
    else if (key == Platform::VK_F1)
        ShowHelp();
    if (mGamePlay == nullptr)
        return;
    // Arrow keys rotate like the buttons: right takes one quarter off and left adds one.
    if (mBoard->CanRotate() && !mGamePlay->HasBoardEffects()) {
        if (key == Platform::VK_RIGHT)
            mBoard->RotateTo(mBoard->GetRotationQuarters() - 1, true);
        else if (key == Platform::VK_LEFT)
            mBoard->RotateTo(mBoard->GetRotationQuarters() + 1, true);
    }
    mGamePlay->OnKey(key);

    // The letter keys below work only when the "cheat_keys" setting is on.
    if (!CheatKeysOn())
        return;
    if (key == 'M') {
        mHud->SetPanelProgress(PlayScreenHud::kLeftPanel, 0.99999f);
    } else if (key == 'S') {
        mHud->SetPanelProgress(PlayScreenHud::kRightPanel, 0.99999f);
    } else if (key == 'Z') {
        ReloadSounds();
    } else if (key == 'H') {
        HintsHelper* hints = HintsHelper::GetInstance();
        const WidgetManager* manager = gZorvaApp->mWidgetManager;
        hints->ShowHint(0, manager->mLastMouseX, manager->mLastMouseY, 0);
        hints->ClearHintShown(0);
        // Both hint masks are cleared, so every hint can show again.
        SetProfileInt("hints_mask1", 0);
        SetProfileInt("hints_mask2", 0);
        hints->Reset();
    }
}

// ---------------------------------------------------------------------------------------
// Changing the play mode of the running level

void MoveKeyToNewMode(LevelLayout& newLayout, const LevelLayout& oldLayout)
{
    // Only the area both layouts share is compared.
    const int width = std::min(newLayout.GetWidth(), oldLayout.GetWidth());
    const int height = std::min(newLayout.GetHeight(), oldLayout.GetHeight());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The key brick keeps its place across modes: it is cleared from the new layout and
            // set wherever the old one had it.
            LevelLayoutCell& cell = newLayout.At(x, y);
            if (cell.mBrickCode == GameScreen::kKeyBrickId)
                cell.mBrickCode = 0;
            if (oldLayout.At(x, y).mBrickCode == GameScreen::kKeyBrickId)
                cell.mBrickCode = GameScreen::kKeyBrickId;
        }
    }
}

void CarryBricksToNewMode(LevelLayout& newLayout, const LevelLayout* startLayout, const std::vector<int>& oldColors)
{
    for (int y = 0; y < newLayout.GetHeight(); ++y) {
        for (int x = 0; x < newLayout.GetWidth(); ++x) {
            LevelLayoutCell& cell = newLayout.At(x, y);
            if (cell.mBrickCode == GameScreen::kKeyBrickId)
                continue;
            const int oldCode = cell.mBrickCode;
            cell.mBrickCode = 0;
            if (startLayout == nullptr || !startLayout->Contains(x, y))
                continue;
            // Start codes are read as signed bytes; -2 and below name a colour slot, so -2 is slot
            // 0 and -3 is slot 1. A brick stays only if the old colour in that slot is still the
            // code there; every other cell, key bricks aside, is emptied.
            const int code = int8_t(startLayout->At(x, y).mBrickCode);
            if (code > -2)
                continue;
            const size_t slot = size_t(-code - 2);
            if (slot < oldColors.size() && oldColors[slot] == oldCode)
                cell.mBrickCode = uint8_t(oldColors[slot]);
        }
    }
}

void GameScreen::ChangeGameMode(int mode)
{
    if (mGamePlay == nullptr)
        return;
    // The mode's move count is reset and the charge shows 0.
    SetProfileInt("game_type_moves", 0);
    mBoard->AnimateModeButtons(0.0f, true);
    // The board is stored under the old mode, since game_type still holds it here.
    SaveStoredGame();

    const int oldRotation = mGamePlay->GetRotation();
    std::unique_ptr<LevelLayout> oldLayout = mGamePlay->CaptureLayout();
    std::vector<int> oldColors;
    mGamePlay->GetLevelColors(oldColors);
    // Without a capture, nothing is replaced and the stored board remains.
    if (oldLayout == nullptr)
        return;

    mGamePlay.reset();
    mGamePlay = CreateGamePlay(mode);
    // game_type is switched first, so RestoreStoredGame reads the new mode's board.
    SetProfileInt("game_type", mGamePlay->GetGameType());
    mBoard->SetModeArrow(mode - 1, true);

    // The new mode's stored board is kept, with the key moved to its old place. Both layouts are
    // turned by their own rotations for the comparison, and the old one is turned back by 4 -
    // rotation, so rotation 1 adds 3 quarters.
    if (RestoreStoredGame()) {
        const int newRotation = mGamePlay->GetRotation();
        std::unique_ptr<LevelLayout> newLayout = mGamePlay->CaptureLayout();
        if (newLayout != nullptr) {
            TurnLayout(*oldLayout, oldRotation);
            TurnLayout(*newLayout, newRotation);
            MoveKeyToNewMode(*newLayout, *oldLayout);
            mGamePlay->ApplyLayout(*newLayout);
            mBoard->ResetTransform();
            mBoard->RotateTo(oldRotation, false);
            TurnLayout(*oldLayout, 4 - oldRotation);
        }
    } else {
        // Turned back first, so that each cell is compared with the same cell of the level
        // file.
        std::unique_ptr<LevelLayout> newLayout = oldLayout->Clone();
        TurnLayout(*newLayout, oldRotation);
        CarryBricksToNewMode(*newLayout, mStartLayout.get(), oldColors);
        std::vector<int> newColors;
        // New colours are built from the old ones for the new mode's count.
        GetBrickHelper()->BuildLevelColors(newColors, oldColors, LevelColorCount(mGamePlay->GetGameType()));
        mGamePlay->SetLevelColors(newColors);
        mGamePlay->ResolveLayoutColors(*newLayout);
        mGamePlay->ApplyLayout(*newLayout);
        mBoard->ResetTransform();
        mBoard->RotateTo(oldRotation, false);
    }

    std::unique_ptr<LevelLayout> current = mGamePlay->CaptureLayout();
    // The switch effect pairs the old capture with the new one.
    if (current != nullptr)
        SwitchGameMode(*oldLayout, *current);
}

void GameScreen::SwitchGameMode(const LevelLayout& oldLayout, const LevelLayout& newLayout)
{
    mBoard->SetButtonsDisabled(true);
    if (mGamePlay != nullptr)
        mGamePlay->OnGameEvent(kEventBricksHidden);
    auto* effect = new GfxBrickGameSwitching(new CB_Callback<GameScreen>(this, &GameScreen::OnSwitchEffectDone));
    for (int y = 0; y < oldLayout.GetHeight(); ++y) {
        for (int x = 0; x < oldLayout.GetWidth(); ++x) {
            // Each old cell pairs with the new cell mirrored through the centre; in a layout 8
            // wide, x 0 pairs with x 7.
            const int newX = newLayout.GetWidth() - 1 - x;
            const int newY = newLayout.GetHeight() - 1 - y;
            if (!newLayout.Contains(newX, newY))
                continue;
            const LevelLayoutCell& from = oldLayout.At(x, y);
            const LevelLayoutCell& to = newLayout.At(newX, newY);
            effect->Setup(x, y, from.mBrickCode, from.mBrickFlags, newX, newY, to.mBrickCode, to.mBrickFlags);
        }
    }
    mEffects.Add(effect);
    mEffects.Add(new GfxPyroSystem("game_mode_switch", 400, 295));
    // The mode name appears after a delay of 0.6.
    ShowModeIntro(0.6f, true);
    PlaySoundById("SOUND_GAMEMODE_CHANGE");
}

void GameScreen::OnSwitchEffectDone()
{
    if (mGamePlay != nullptr)
        mGamePlay->OnGameEvent(kEventBricksShown);
    mBoard->SetButtonsDisabled(false);
}

void GameScreen::ShowModeIntro(float delay, bool withVoice)
{
    if (mGamePlay == nullptr)
        return;
    const int mode = mGamePlay->GetGameType();
    auto* text = new GfxSwirlText(GetLocalizedString(ModeTextKey(mode)), GetFontById("FONT_EFFECTS_BIG"), 400, 300);
    text->mColor = Color(255, 255, 255, 255);
    // The text shows at the screen centre (400, 300) and is held for 80.
    text->mHoldTime = 80.0f;
    text->mShadow = true;
    if (delay > 0.0f)
        mEffects.Add(new GfxDelay(delay, static_cast<gfxBase*>(text)));
    else
        mEffects.Add(text);
    if (!withVoice)
        return;
    // The voice number is looked up now and played either at once or after the same delay as the
    // text.
    const int voice = GetSoundNumberById(ModeVoice(mode));
    if (delay > 0.0f)
        mEffects.Add(new GfxDelay(delay, new CB_CallbackStatic_P1<int>(&PlayVoice, voice)));
    else
        PlayVoice(voice);
}
