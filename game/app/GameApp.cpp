/*
 * Starts and tears down the game on top of CustomZorvaAppBase. Initialize runs startup in a fixed
 * order: framework switches, working folder, config.xml, framework start, translation and property
 * files, the game's own switches, sound, resource manifests and the title screen; a failed
 * required step ends the process. The loading thread runs LoadResources, which counts each
 * resource into mLoadingDone against mLoadingTotal and leaves any error in mLoadingError for
 * OnLoadingComplete to show on the main thread. StartScreens registers the screens with the
 * GameStateManager and enters the first one.
 */
#include "game/app/GameApp.h"

#include "framework/files/PakInterface.h"
#include "framework/files/PathFunctions.h"
#include "framework/files/StringFunctions.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/app/MusicManager.h"
#include "game/app/ProfileManager.h"
#include "game/app/VoiceHelper.h"
#include "game/effects/ActionScriptManager.h"
#include "game/effects/ParticleLibraryManager.h"
#include "game/effects/PyroLibraryManager.h"
#include "game/effects/RandomFunctions.h"
#include "game/screens/CustomCursor.h"
#include "game/screens/GameStateManager.h"
#include "game/screens/GameScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/StoryScreen.h"
#include "game/screens/Town.h"
#include "game/screens/TownScreen.h"
#include "game/screens/TrophyScreen.h"
#include "game/screens/TitleScreen.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/Window.h"

#include <ctime>

using namespace Zorva;

namespace {

// The groups the loading thread loads, in order; "Sounds" follows unless sound is off.
const char* const kLoadedGroups[] = {"Common", "Fonts", "Town", "Room", "Bricks", "Labels"};

} // namespace

GameApp::GameApp()
{
    mProductName = "Quenmoor";
    mProductVersion = "1.10";
    // Initialize replaces the name part with the localized window_game_title when that string is
    // not empty.
    mTitle = mProductName + " v." + mProductVersion;
    mRegistryKey = "Talvenor Studio\\Quenmoor";
    mCompanyName = "Talvenor Studio";
    mAutoEnable3D = true;
    mWidth = 800;
    mHeight = 600;
    mColorDepth = 32;
    mWindowed = false;
}

GameApp::~GameApp()
{
    // Only a title screen still held here is removed and deleted; after StartScreens the pointer
    // is null and this step is skipped.
    WidgetManager* manager = mWidgetManager;
    if (mTitleScreen != nullptr) {
        if (manager->HasWidget(mTitleScreen))
            manager->RemoveWidget(mTitleScreen);
        delete mTitleScreen;
        mTitleScreen = nullptr;
    }
    if (mStateManager != nullptr) {
        mStateManager->SetQuit();
        delete mStateManager;
        mStateManager = nullptr;
    }
    if (CustomCursor* cursor = CustomCursor::PeekInstance()) {
        if (manager->HasWidget(cursor))
            manager->RemoveWidget(cursor);
        DeleteCursorPointer();
        delete cursor;
    }
    // The loading thread may still be making the managers it loads.
    WaitForLoadingThread();
    // Widgets may still hold particle systems and scripts: they go before the libraries.
    manager->RemoveAllWidgets(true, false);
    PyroLibraryManager::DeleteInstance();
    ParticleLibraryManager::DeleteInstance();
    MusicManager::DeleteInstance();
    // Its voice belongs to the sound manager, which goes with the application.
    VoiceHelper::DeleteInstance();
    ActionScriptManager::DeleteInstance();
    mResourceManager->DeleteGroup("");
    ProfileManager::DeleteInstance();
}

void GameApp::FailStartup(const std::string& text)
{
    mShutdownRequested = true;
    ShowFatalError(text);
    ExitProcess(kFatalExitStatus);
}

void GameApp::FailResources()
{
    mShutdownRequested = true;
    ShowResourceError(true);
    ExitProcess(kFatalExitStatus); // not reached: the resource error ends the process
}

void GameApp::LoadRequiredProperties(const std::string& path)
{
    // A failed required file has shown its message; running on would miss its texts.
    if (!LoadProperties(path, true, false)) {
        mShutdownRequested = true;
        ExitProcess(kFatalExitStatus);
    }
}

void GameApp::Initialize()
{
    mMainThreadId = std::this_thread::get_id();
    // The framework's switches first: the framework sets demos and the screen saver up
    // as it starts; the game's own settings come after its property files, below.
    mFrameworkSwitchPass = true;
    // In this first pass HandleCommandLineArgument gives only the '-' switches to the framework;
    // the second pass below takes only set_start_level.
    ParseCommandLine();
    mFrameworkSwitchPass = false;
    // An empty working folder means the executable's.
    if (!SkipChangeDir(mWorkingFolder)) {
        // An empty folder becomes the executable's folder without its trailing slash. A failed
        // change is only logged, and startup continues.
        if (mWorkingFolder.empty())
            mWorkingFolder = RemoveTrailingSlash(Platform::ExecutableFolder());
        if (!Platform::SetCurrentFolder(mWorkingFolder))
            Zorva::DebugPrintf("Cannot change to the working folder %s\r\n", mWorkingFolder.c_str());
    }

    ReadSettingsFile("config.xml"); // a missing file leaves every default

    mMusicVolume = GetDouble("default_music_volume", mMusicVolume);
    mSfxVolume = GetDouble("default_sound_volume", mSfxVolume);
    // Silent until the sound switch is read; the command line is read by the game below.
    mNoSound = true;
    mCommandLineParsed = true;

    CustomZorvaAppBase::Initialize();
    // If the framework's start has shut the application down, none of the game's setup runs.
    if (mShutdown)
        return;

    if (GetBoolean("voice", true))
        mMouseSensitivity = 1.0f;

    GetPakInterface()->AddPakFile("other.pak"); // either may be missing
    GetPakInterface()->AddPakFile("voice.pak");

    mCustomCursors = false;
    SetCursor(mWindowedNow ? kArrowCursor : kNoCursor);

    // The language comes from config.xml, else the registry, else 0. For example, 3 gives
    // properties\translation_03.xml, and a missing file falls back to translation_00.xml.
    int language = GetInteger("language_id", -1);
    if (language < 0)
        RegistryReadInteger("language_id", language);
    if (language < 0)
        language = 0;
    std::string translation = FormatString("properties\\translation_%02d.xml", language);
    if (!FileExists(translation))
        translation = "properties\\translation_00.xml";
    LoadRequiredProperties(translation);

    // These names are read after the translation file has loaded. Language, labels and fonts are
    // required, while an empty voice name only turns voice off below.
    const std::string languageFile = GetString("translation_file_language", "");
    const std::string labelsFile = GetString("translation_file_labels", "");
    const std::string fontsFile = GetString("translation_file_fonts", "");
    const std::string voiceFile = GetString("translation_file_voice", "");
    if (languageFile.empty() || labelsFile.empty() || fontsFile.empty())
        FailStartup(kLocalizationError);

    LoadRequiredProperties(languageFile);
    LoadRequiredProperties("properties\\gamesets.xml");

    // This second pass runs after the property files, so a set_start_level given here overwrites
    // any value those files set.
    ParseCommandLine();

    // mNoSound is cleared first, so RecreateSoundManager builds a windowed sound manager and the
    // framework's music interface.
    if (GetBoolean("sound", true)) {
        mNoSound = false;
        RecreateSoundManager();
    }
    if (GetBoolean("force3d", false))
        Set3DAcceleration(true, true);

    LoadResourceManifest();
    if (!mResourceManager->LoadResources("General"))
        FailResources();

    mWidgetManager->AddWidget(CustomCursor::GetInstance());

    // These manifests are only parsed here, and their groups load later in LoadResources. Errors
    // from all of them are checked once, after the sounds manifest.
    const std::string manifests[] = {"properties\\bricks.xml", "properties\\room.xml", "properties\\town.xml",
                                     "properties\\loading.xml", fontsFile, labelsFile};
    for (const std::string& manifest : manifests)
        mResourceManager->ParseResourcesFile(manifest);
    if (!mNoSound)
        mResourceManager->ParseResourcesFile("properties\\sounds.xml");
    if (mResourceManager->HadError())
        FailResources();

    // Voice stays on only when sound is on and a voice manifest parses; with sound off the setting
    // is left as it was.
    if (GetBoolean("voice", true) && !mNoSound) {
        if (voiceFile.empty() || !mResourceManager->ParseResourcesFile(voiceFile))
            SetBoolean("voice", false);
    }
    SetBoolean("voice_current", GetBoolean("voice_default", true));

    if (!mResourceManager->LoadResources("Loading"))
        FailResources();

    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // A demo keeps the seed, so a replay draws the same numbers.
    Buffer seed;
    // The seed is the seconds since UTC midnight, from 0 to 86399: 13:05:07 gives 13*3600 + 5*60 +
    // 7 = 47107.
    seed.WriteInt32(utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec);
    SyncBuffer(seed);
    seed.RewindRead();
    SetRandomState(uint32_t(seed.ReadInt32()));

    // The title screen is added and focused before loading, and OnLoadingComplete notifies it when
    // loading ends.
    mTitleScreen = new TitleScreen(this);
    mWidgetManager->AddWidget(mTitleScreen);
    mWidgetManager->SetFocus(mTitleScreen);

    mStateManager = new GameStateManager();

    // Counts the same groups LoadResources loads, with Sounds only when sound is on, so
    // mLoadingDone reaches mLoadingTotal once all have loaded. A group added to kLoadedGroups must
    // be counted here too.
    int total = 0;
    for (const char* group : {"Labels", "Bricks", "Room", "Town", "Fonts", "Common"})
        total += mResourceManager->CountGroupResources(group);
    if (!mNoSound)
        total += mResourceManager->CountGroupResources("Sounds");
    mLoadingTotal = total;
    mLoadingDone = 0;

    const std::string title = GetLocalizedString("window_game_title");
    if (!title.empty()) {
        mTitle = title + " v." + mProductVersion;
        if (mMainWindow != nullptr)
            mMainWindow->SetTitle(mTitle);
    }

    PlayMenuMusic();
}

bool GameApp::LoadResourceGroup(const std::string& group)
{
    // Each iteration loads one resource and reports it. A shutdown is noticed after the current
    // resource and returns false without recording an error.
    const uint32_t started = Platform::TickCount();
    mResourceManager->StartLoadResources(group);
    while (mResourceManager->LoadNextResource()) {
        ++mLoadingDone;
        OnResourceLoaded();
        if (mShutdown)
            return false;
    }
    DebugPrintf("Group %s loaded in %u ms\r\n", group.c_str(), Platform::TickCount() - started);
    // The text is stored under mLoadingErrorLock before mLoadingFailed is set; returning false
    // stops LoadResources at this group.
    if (mResourceManager->HadError()) {
        // Message boxes belong to the main thread: it shows this when loading has ended.
        {
            std::lock_guard<std::mutex> lock(mLoadingErrorLock);
            mLoadingError = mResourceManager->GetErrorText();
        }
        mLoadingFailed = true;
        return false;
    }
    return true;
}

std::string GameApp::LoadingError()
{
    std::lock_guard<std::mutex> lock(mLoadingErrorLock);
    return mLoadingError;
}

void GameApp::LoadResources()
{
    // The particle, pyro and tutorial libraries load only after every group has succeeded.
    for (const char* group : kLoadedGroups)
        if (!LoadResourceGroup(group))
            return;
    if (!mNoSound && !LoadResourceGroup("Sounds"))
        return;

    ParticleLibraryManager::GetInstance()->LoadLibrary("properties\\particles\\particles.xml");
    PyroLibraryManager* pyro = PyroLibraryManager::GetInstance();
    pyro->LoadLibrary("properties\\pyro\\particles.pyro");
    pyro->LoadLibrary("properties\\pyro\\particles_addition.pyro");
    pyro->LoadLibrary("properties\\pyro\\particles_map.pyro");
    ActionScriptManager::GetInstance()->LoadTutorialScripts();
}

void GameApp::OnLoadingComplete()
{
    DebugPrintf("Loading complete: %u ms after start\r\n", Platform::TickCount() - mTimeLoaded);
    // The stored text is shown here on the main thread, with the fatal exit status.
    if (mLoadingFailed) {
        mExitStatus = kFatalExitStatus;
        ShowFatalError(LoadingError());
        Shutdown();
        return;
    }
    if (mShutdownRequested || mShutdown)
        return;
    // Writing the choice back makes IsCustomCursorWanted return it later, whatever the setting
    // says.
    const bool wanted = IsCustomCursorWanted();
    if (wanted) {
        SetCursor(kNoCursor);
        SelectCursor(0);
    } else {
        SetCursor(kArrowCursor);
        SelectCursor(-1);
    }
    RegistryWriteBoolean("custom_cursor", wanted);
    if (mTitleScreen != nullptr)
        mTitleScreen->OnLoadingFinished();
}

void GameApp::StartScreens()
{
    // mTitleScreen is cleared here without deleting it, so the destructor skips it.
    mResourceManager->DeleteGroup("Loading");
    mTitleScreen = nullptr;
    CreateMenuScreen(mStateManager, "MenuScreen");
    CreateGameScreen(mStateManager, "GameScreen");
    CreateTownScreen(mStateManager, "TownScreen");
    CreateTrophyScreen(mStateManager, "TrophyScreen");
    CreateStoryScreen(mStateManager, "StoryScreen");
    // The town map reads its road now, which tells the play screen's backgrounds the levels
    // where they change.
    Town::GetInstance();

    // -1, the default, opens the menu. Any other value, including 0 from a switch without digits,
    // prepares a new level and opens the play screen.
    if (GetInteger("set_start_level", -1) == -1) {
        mStateManager->ChangeState(mStateManager->FindState("MenuScreen"));
    } else {
        PrepareNewLevel();
        mStateManager->ChangeState(mStateManager->FindState("GameScreen"));
    }
}

void GameApp::CreateMenuScreen(GameStateManager* manager, const std::string& name)
{
    RegisterScreen(manager, name, new MenuScreen());
}

void GameApp::CreateGameScreen(GameStateManager* manager, const std::string& name)
{
    RegisterScreen(manager, name, new GameScreen());
}

void GameApp::CreateTownScreen(GameStateManager* manager, const std::string& name)
{
    RegisterScreen(manager, name, new TownScreen());
}

void GameApp::CreateTrophyScreen(GameStateManager* manager, const std::string& name)
{
    RegisterScreen(manager, name, new TrophyScreen());
}

void GameApp::CreateStoryScreen(GameStateManager* manager, const std::string& name)
{
    RegisterScreen(manager, name, new StoryScreen());
}

void GameApp::RegisterScreen(GameStateManager* manager, const std::string& name, BaseScreen* screen)
{
    screen->mListener = manager;
    manager->RegisterState(name, screen);
}

uint32_t GameApp::DemoCheckValue()
{
    // Multiplication binds tighter than ^: the framework's value is multiplied by the constant,
    // then XORed with the current random state.
    return ZorvaAppBase::DemoCheckValue() * 2654435761u ^ GetRandomState();
}

void GameApp::HandleCommandLineArgument(const std::string& name, const std::string& value)
{
    Zorva::DebugPrintf("theParamName = \"%s\", theParamValue = \"%s\"\r\n", name.c_str(), value.c_str());
    // The framework's own switches (demos, the screen saver, the working folder), taken
    // in the first pass only.
    if (!name.empty() && name[0] == '-') {
        if (mFrameworkSwitchPass)
            ZorvaAppBase::HandleCommandLineArgument(name, value);
        return;
    }
    if (mFrameworkSwitchPass || name != "set_start_level")
        return;
    // Takes up to three characters after "level" and stops at the first non-digit: "level12" gives
    // 12, "level0457" gives 45 and "levelx" gives 0. A value without "level" stores nothing.
    const size_t at = value.find("level");
    if (at == std::string::npos)
        return;
    const std::string digits = value.substr(at + 5, 3);
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + (c - '0');
    }
    SetInteger("set_start_level", number);
}
