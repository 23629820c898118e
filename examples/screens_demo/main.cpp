// Opens one of the game's screens straight after loading, for a player at a given point of
// the game, with its profile in a folder of its own (the player's profiles are untouched):
//
//   screens_demo menu|story|town|trophy [level] [petals] [map offset]
//   screens_demo title
//
// "title" loads at a slow pace (about ten seconds in all), so that the title screen's
// loading bar can be seen filling after the logos.
// "town 3" shows the town after three won levels; "trophy 0 1" the trophy room with one
// petal open. Settings and profiles go to $TMPDIR (or /tmp) plus "quenmoor_screens_demo",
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
        if (mScreen != "MenuScreen")
            mStateManager->ChangeState(mStateManager->FindState(mScreen));
    }
};

} // namespace

int main(int argc, char** argv)
{
    static const std::map<std::string, std::string> kScreens = {
        {"menu", "MenuScreen"}, {"story", "StoryScreen"}, {"town", "TownScreen"}, {"trophy", "TrophyScreen"}};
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
        SetNewProfilePrompt(PromptForFirstProfile);
        SetScreenControls(GetGameScreenControls());
        if (argc > 1 && kScreens.count(argv[1]) != 0)
            app.mScreen = kScreens.at(argv[1]);
        app.mSlowLoading = argc > 1 && std::string(argv[1]) == "title";
        app.mLevel = argc > 2 ? std::atoi(argv[2]) : 0;
        app.mPetals = argc > 3 ? std::atoi(argv[3]) : 0;
        app.mOffset = argc > 4 ? std::atoi(argv[4]) : 0;
        app.SetArguments(1, argv);
        app.Initialize();
        app.Run();
        status = app.mExitStatus;
    }
    return status;
}
