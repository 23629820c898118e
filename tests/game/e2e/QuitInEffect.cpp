// The game closed while a window's effect is still drawing it: the player opens the profile
// list from the menu, presses the button of an empty slot (the list fades out while the
// new-profile window grows in) and closes the game at once, with the window's close button
// or a SIGTERM. The whole shutdown must run clean (the sanitizer build tells) and end the
// game.
//
//   quit_in_effect
#include "framework/widgets/WidgetManager.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/GameServices.h"
#include "game/ui/ProfileSlotButton.h"
#include "game/ui/WindowEffects.h"
#include "game/ui/WindowNewProfile.h"
#include "game/ui/WindowProfiles.h"
#include "tests/game/e2e/RecordedGame.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace RecordedGames;
using namespace Zorva;

namespace {

enum class Close { Button, Terminate };

// Effects in the widget tree that still draw a window.
int WindowEffectsDrawing(ScriptedPlayer& p)
{
    int count = 0;
    for (Widget* widget : p.mWidgetManager->mWidgets)
        if (auto* effect = dynamic_cast<EffectWindowBase*>(widget); effect != nullptr && effect->mWindow != nullptr)
            ++count;
    return count;
}

std::vector<ScriptedPlayer::NamedStage> Script(Close close, std::shared_ptr<int> inFlight)
{
    return {
        TitleToMenu(kJourneyTitlePatience),
        {"profile-list",
         [](ScriptedPlayer& p) {
             if (p.Modal<WindowProfiles>() != nullptr)
                 return true;
             auto* menu = p.On<MenuScreen>();
             if (menu != nullptr && p.mStageTicks % 300 == 150 && p.mWidgetManager->mModalWidget == nullptr)
                 p.Click(menu->mWelcomePanel);
             return false;
         },
         3000},
        {"new-slot",
         [](ScriptedPlayer& p) {
             if (p.Modal<WindowNewProfile>() != nullptr)
                 return true;
             auto* list = p.Modal<WindowProfiles>();
             // Once the list has opened, the first empty slot's green button.
             if (list != nullptr && WindowEffectsDrawing(p) == 0 && p.mStageTicks % 200 == 100)
                 for (ProfileSlotButton* button : list->mButtons)
                     if (button->IsGreen()) {
                         p.Click(button);
                         break;
                     }
             return false;
         },
         3000},
        {"close",
         [close, inFlight](ScriptedPlayer& p) {
             *inFlight = WindowEffectsDrawing(p);
             if (close == Close::Button)
                 p.CloseWindow();
             else
                 std::raise(SIGTERM);
             return true;
         },
         10},
        {"shutdown", [](ScriptedPlayer&) { return false; }, 2000},
    };
}

int Run(Close close)
{
    const std::string name = close == Close::Button ? "close button" : "SIGTERM";
    return JourneyFromLevel("quit-in-effect", 1, [close, name](const std::string&) {
        return InChild([close, name] {
            auto inFlight = std::make_shared<int>(0);
            bool failed = false;
            std::string failure;
            {
                ScriptedPlayer game(Script(close, inFlight));
                game.mUpdateSpeed = kJourneySpeed;
                StartGame(game, {"quenmoor"});
                game.Run();
                RemoveGameServices();
                failed = game.mFailed;
                failure = game.mFailure;
            } // the game's whole shutdown
            if (failed)
                std::printf("%s: %s\n", name.c_str(), failure.c_str());
            else if (*inFlight == 0)
                std::printf("%s: no window effect was running when the game was closed\n", name.c_str());
            else
                std::printf("%s: closed with %d window effects running, shut down clean\n", name.c_str(), *inFlight);
            return failed || *inFlight == 0 ? 1 : 0;
        });
    });
}

} // namespace

int main()
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    int result = 0;
    for (Close close : {Close::Button, Close::Terminate})
        if (Run(close) != 0)
            result = 1;
    return result;
}
