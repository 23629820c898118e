// Opens one of the game's screens straight after loading, for a player at a given point of
// the game, with its profile in a folder of its own (the player's profiles are untouched):
//
//   screens_demo [-windowed] menu|story|town|trophy|play [level] [petals] [map offset]
//   screens_demo [-windowed] title
//
// "title" loads at a slow pace (about ten seconds in all), so that the title screen's
// loading bar can be seen filling after the logos.
// "town 3" shows the town after three won levels; "trophy 0 1" the trophy room with one
// petal open; "play 6" the play screen on level 7, a new level. -windowed opens a window
// however the settings say (scripts/cpu-share.sh measures the game so). Settings and
// profiles go to $TMPDIR (or /tmp) plus "quenmoor_screens_demo",
// emptied at start.
#include "game/app/GameApp.h"
#include "game/app/ProfileManager.h"
#include "game/screens/GameStateManager.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/Town.h"
#include "game/ui/GameScreenControls.h"
#include "game/ui/WindowNewProfile.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace {

class ScreensDemo : public GameApp {
public:
    std::string mScreen = "MenuScreen";
    int mLevel = 0;
    int mPetals = 0;
    int mOffset = 0;
    bool mOpened = false;
    bool mSlowLoading = false;
    bool mForceWindowed = false;

    void LoadSettings() override
    {
        GameApp::LoadSettings();
        if (mForceWindowed)
            mWindowed = true;
    }

    void OnResourceLoaded() override
    {
        if (mSlowLoading && mLoadingTotal > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10000 / mLoadingTotal));
    }

    void TickUpdate() override
    {
        GameApp::TickUpdate();
        if (mOpened || mStateManager == nullptr ||
            dynamic_cast<MenuScreen*>(mStateManager->GetCurrentState()) == nullptr)
            return;
        mOpened = true;
        ProfileManager* profiles = ProfileManager::GetInstance();
        if (!profiles->HasCurrentProfile()) {
            profiles->CreateSlot(0);
            profiles->SelectSlot(0);
        }
        SetProfileInt("game_current_level", mLevel);
        SetProfileInt("game_need_next_level", 0);
        SetProfileInt("flower", mPetals);
        SetProfileInt("story", 0);
        SetProfileInt("town_offset", 0);
        Town* town = Town::GetInstance();
        town->ReloadRoadProgress();
        town->SetLevel(false, mLevel);
        town->mOffset = float(mOffset);
        if (mScreen == "GameScreen")
            PrepareNewLevel();
        if (mScreen != "MenuScreen")
            mStateManager->ChangeState(mStateManager->FindState(mScreen));
    }
};

} // namespace

int main(int argc, char** argv)
{
    static const std::map<std::string, std::string> kScreens = {
        {"menu", "MenuScreen"}, {"story", "StoryScreen"}, {"town", "TownScreen"}, {"trophy", "TrophyScreen"},
        {"play", "GameScreen"}};
    // The switch comes first; the words after it as without it.
    const bool windowed = argc > 1 && std::string(argv[1]) == "-windowed";
    char** words = windowed ? argv + 1 : argv;
    const int count = windowed ? argc - 1 : argc;
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path folder = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / "quenmoor_screens_demo";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Settings and profiles of this run live in the folder.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    int status = 0;
    {
        ScreensDemo app;
        app.mForceWindowed = windowed;
        SetNewProfilePrompt(PromptForFirstProfile);
        SetScreenControls(GetGameScreenControls());
        if (count > 1 && kScreens.count(words[1]) != 0)
            app.mScreen = kScreens.at(words[1]);
        app.mSlowLoading = count > 1 && std::string(words[1]) == "title";
        app.mLevel = count > 2 ? std::atoi(words[2]) : 0;
        app.mPetals = count > 3 ? std::atoi(words[3]) : 0;
        app.mOffset = count > 4 ? std::atoi(words[4]) : 0;
        app.SetArguments(1, argv);
        app.Initialize();
        app.Run();
        status = app.mExitStatus;
    }
    return status;
}
