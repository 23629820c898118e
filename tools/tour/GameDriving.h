#pragma once

// Driving the game through its screens from its own main loop: the screen tour and the
// screens benchmark go from screen to screen with these, for a player part of the way
// through the game.

#include "game/app/GameApp.h"
#include "game/app/ProfileManager.h"
#include "game/screens/GameStateManager.h"
#include "game/screens/Town.h"

#include <string>

namespace GameDriving {

inline GameState* Current(const GameApp& game)
{
    return game.mStateManager != nullptr ? game.mStateManager->GetCurrentState() : nullptr;
}

template <typename T> bool On(const GameApp& game) { return dynamic_cast<T*>(Current(game)) != nullptr; }

inline void Go(GameApp& game, const std::string& screen)
{
    if (game.mStateManager != nullptr)
        game.mStateManager->ChangeState(game.mStateManager->FindState(screen));
}

// A player at a level with some petals of the flower open, in profile slot 0. Set between
// screens: the town and the trophy room store their state in the profile when they are left.
inline void SetProgress(int level, int petals)
{
    ProfileManager* profiles = ProfileManager::GetInstance();
    if (!profiles->HasCurrentProfile()) {
        profiles->CreateSlot(0);
        profiles->SelectSlot(0);
    }
    SetProfileInt("game_current_level", level);
    SetProfileInt("game_need_next_level", 0);
    SetProfileInt("flower", petals);
    SetProfileInt("story", 0);
    SetProfileInt("town_offset", 0);
    Town* town = Town::GetInstance();
    town->ReloadRoadProgress();
    town->SetLevel(false, level);
}

// The town map of a player at a level with some petals open, entered from the menu.
inline void OpenTown(GameApp& game, int level, int petals)
{
    Go(game, "MenuScreen");
    SetProgress(level, petals);
    Go(game, "TownScreen");
}

} // namespace GameDriving
