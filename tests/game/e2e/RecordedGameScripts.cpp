// The players of the recorded games: a new player's first run of the game, and the run
// after it that resumes the level left unfinished.
#include "tests/game/e2e/RecordedGame.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/board/GamePlayBase.h"
#include "game/screens/GameScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/StoryScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/TownScreen.h"
#include "game/screens/TrophyScreen.h"
#include "game/ui/ButtonSun.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/EditCustom.h"
#include "game/ui/GameScreenHud.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowLevelCompleted.h"
#include "game/ui/WindowNewProfile.h"
#include "game/ui/WindowOptions.h"
#include "game/ui/WindowPause.h"

using namespace Zorva;

namespace RecordedGames {

namespace {

using Stage = ScriptedPlayer::NamedStage;

// Ticks a screen is given to arrive and settle before the player acts on it.
constexpr int kSettle = 150;
// Ticks a window on top is looked at before it is dismissed.
constexpr int kReadWindow = 80;
// Ticks a level may take.
constexpr int kLevelPatience = 60000;

bool Usable(Widget* widget)
{
    return widget != nullptr && widget->mVisible && !widget->mDisabled;
}

// Acts once the player has been on a screen for the settling time: clicks the button
// (again after a while, should the first click have come too early) until done() says so.
Stage ClickUntil(const std::string& name, std::function<Widget*(ScriptedPlayer&)> button,
                 std::function<bool(ScriptedPlayer&)> done, int settle = kSettle)
{
    return {name,
            [button, done, settle](ScriptedPlayer& p) {
                if (done(p))
                    return true;
                if (p.mStageTicks >= settle && (p.mStageTicks - settle) % 300 == 0) {
                    Widget* widget = button(p);
                    if (Usable(widget) && p.mWidgetManager->mModalWidget == nullptr)
                        p.Click(widget);
                }
                return false;
            },
            settle + 3000};
}

Stage NewProfile(const std::string& name)
{
    return {"new-profile",
            [name](ScriptedPlayer& p) {
                auto* window = p.Modal<WindowNewProfile>();
                if (window == nullptr)
                    return p.mStageTicks > kSettle && p.mWidgetManager->mModalWidget == nullptr;
                if (p.mStageTicks == kReadWindow) {
                    p.Click(window->mNameField);
                    for (size_t i = window->mNameField->mText.size(); i > 0; --i)
                        p.Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
                    p.Type(name);
                    p.Wait(30);
                } else if (p.mStageTicks > kReadWindow && p.mStageTicks % 200 == 0 && Usable(window->mOkButton)) {
                    p.Click(window->mOkButton);
                }
                return false;
            },
            3000};
}

Stage PressPlayOnMenu(const std::string& name, std::function<bool(ScriptedPlayer&)> arrived)
{
    return ClickUntil(name, [](ScriptedPlayer& p) -> Widget* {
        auto* menu = p.On<MenuScreen>();
        return menu != nullptr ? menu->mStartButton : nullptr;
    }, arrived);
}

// A level played to its end: moves while the board is still, the windows on top
// dismissed (the level-completed window after a good look), a mode change as soon as a
// mode button is charged when asked for. Over when the play screen has been left.
Stage PlayLevel(const std::string& name, bool changeMode)
{
    auto startMode = std::make_shared<int>(0); // the mode the level began in
    auto looked = std::make_shared<int>(0);    // ticks the window on top has been looked at
    return {name,
            [changeMode, startMode, looked](ScriptedPlayer& p) {
                if (p.On<GameScreen>() == nullptr)
                    return p.mStageTicks > kSettle;
                if (p.mWidgetManager->mModalWidget != nullptr) {
                    const bool completed = p.Modal<WindowLevelCompleted>() != nullptr;
                    if (++*looked >= (completed ? 3 * kReadWindow : kReadWindow) && p.DismissWindow())
                        *looked = 0;
                    return false;
                }
                // Another mode than the one the level began in, tried now and then until
                // the screen has changed it.
                auto* screen = p.On<GameScreen>();
                const int mode = screen->mGamePlay != nullptr ? screen->mGamePlay->GetGameType() : 0;
                if (*startMode == 0)
                    *startMode = mode;
                if (changeMode && mode == *startMode && p.mStageTicks % 50 == 0 && p.SwitchMode()) {
                    p.Wait(100);
                    return false;
                }
                p.PlayOneMove();
                return false;
            },
            kLevelPatience};
}

// A few moves of a level, then back to the menu through the pause window.
Stage PlaySomeMovesThenMenu(const std::string& name, int moves)
{
    auto played = std::make_shared<int>(0);
    return {name,
            [moves, played](ScriptedPlayer& p) {
                if (p.On<MenuScreen>() != nullptr)
                    return true;
                // The moves may have won the level: on to the menu from where it led.
                if (p.mStageTicks % 300 == 299 && p.mWidgetManager->mModalWidget == nullptr) {
                    if (auto* room = p.On<TrophyScreen>(); room != nullptr && Usable(room->mBackButton))
                        p.Click(room->mBackButton);
                    else if (auto* town = p.On<TownScreen>(); town != nullptr && Usable(town->mMenuButton))
                        p.Click(town->mMenuButton);
                }
                auto* screen = p.On<GameScreen>();
                if (screen == nullptr)
                    return false;
                if (auto* pause = p.Modal<WindowPause>()) {
                    if (p.mStageTicks % 100 == 0 && Usable(pause->mMenuButton))
                        p.Click(pause->mMenuButton);
                    return false;
                }
                if (p.mWidgetManager->mModalWidget != nullptr) {
                    if (p.mStageTicks % kReadWindow == 0)
                        p.DismissWindow();
                    return false;
                }
                if (*played < moves) {
                    if (p.PlayOneMove())
                        ++*played;
                    return false;
                }
                auto* hud = dynamic_cast<GameScreenHud*>(screen->mHud);
                if (hud != nullptr && p.mStageTicks % 200 == 0 && Usable(hud->mMenuButton))
                    p.Click(hud->mMenuButton);
                return false;
            },
            kLevelPatience};
}

Stage Look(const std::string& name, int ticks)
{
    return {name, [ticks](ScriptedPlayer& p) { return p.mStageTicks >= ticks; }, ticks + 10};
}

Stage Picture()
{
    return {"picture",
            [](ScriptedPlayer& p) {
                p.PictureNow();
                return true;
            },
            10};
}

Stage ExitFromMenu()
{
    return ClickUntil("exit", [](ScriptedPlayer& p) -> Widget* {
        auto* menu = p.On<MenuScreen>();
        return menu != nullptr ? menu->mExitButton : nullptr;
    }, [](ScriptedPlayer&) { return false; }, 60);
}

template <typename Screen> std::function<bool(ScriptedPlayer&)> Arrived()
{
    return [](ScriptedPlayer& p) { return p.On<Screen>() != nullptr && p.mWidgetManager->mModalWidget == nullptr; };
}

Stage TownButton(const std::string& name, ButtonWidget* TownScreen::*button, std::function<bool(ScriptedPlayer&)> arrived)
{
    return ClickUntil(name, [button](ScriptedPlayer& p) -> Widget* {
        auto* town = p.On<TownScreen>();
        return town != nullptr ? town->*button : nullptr;
    }, arrived, 250);
}

Stage TrophyBack(const std::string& name, int look)
{
    return ClickUntil(name, [](ScriptedPlayer& p) -> Widget* {
        auto* room = p.On<TrophyScreen>();
        return room != nullptr ? room->mBackButton : nullptr;
    }, Arrived<TownScreen>(), look);
}

// The options window: the custom cursor switched and the window closed.
Stage ChangeOptions()
{
    return {"options",
            [](ScriptedPlayer& p) {
                auto* menu = p.On<MenuScreen>();
                auto* options = p.Modal<WindowOptions>();
                if (options == nullptr) {
                    if (p.mStageTicks > 600)
                        return true;
                    if (menu != nullptr && p.mStageTicks == kSettle)
                        p.Click(menu->mOptionsButton);
                    return false;
                }
                if (p.mStageTicks < 600) {
                    p.mStageTicks = 600 - kReadWindow - 1;
                    p.Click(options->mCursorBox);
                    p.Wait(kReadWindow);
                    p.Click(options->mCloseButton);
                    p.mStageTicks = 600;
                }
                return false;
            },
            3000};
}

} // namespace

std::vector<ScriptedPlayer::NamedStage> NewPlayerScript()
{
    return {
        TitleToMenu(),
        PressPlayOnMenu("menu-play", [](ScriptedPlayer& p) { return p.Modal<WindowNewProfile>() != nullptr; }),
        NewProfile("Ada"),
        Look("story", 500),
        ClickUntil("story-continue", [](ScriptedPlayer& p) -> Widget* {
            auto* story = p.On<StoryScreen>();
            return story != nullptr ? story->mContinueButton : nullptr;
        }, Arrived<TownScreen>(), 0),
        TownButton("town-play-1", &TownScreen::mPlayButton, Arrived<GameScreen>()),
        PlayLevel("level-1", false),
        TownButton("town-play-2", &TownScreen::mPlayButton, Arrived<GameScreen>()),
        PlayLevel("level-2", true),
        TrophyBack("flower", 800),
        TownButton("town-play-3", &TownScreen::mPlayButton, Arrived<GameScreen>()),
        PlayLevel("level-3", true),
        TownButton("town-room", &TownScreen::mRoomButton, Arrived<TrophyScreen>()),
        TrophyBack("trophy-room", 400),
        TownButton("town-menu", &TownScreen::mMenuButton, Arrived<MenuScreen>()),
        ChangeOptions(),
        PressPlayOnMenu("menu-play-again", Arrived<TownScreen>()),
        TownButton("town-play-4", &TownScreen::mPlayButton, Arrived<GameScreen>()),
        PlaySomeMovesThenMenu("level-4-begun", 1),
        Look("menu", kSettle),
        Picture(),
        ExitFromMenu(),
    };
}

std::vector<ScriptedPlayer::NamedStage> ResumeScript()
{
    return {
        TitleToMenu(),
        PressPlayOnMenu("menu-play", Arrived<TownScreen>()),
        TownButton("town-play-4", &TownScreen::mPlayButton, Arrived<GameScreen>()),
        PlayLevel("level-4", false),
        TrophyBack("flower", 800),
        TownButton("town-menu", &TownScreen::mMenuButton, Arrived<MenuScreen>()),
        Look("menu", kSettle),
        Picture(),
        ExitFromMenu(),
    };
}

} // namespace RecordedGames
