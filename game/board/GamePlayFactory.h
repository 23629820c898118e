#pragma once

#include "game/board/GamePlayBase.h"

#include <memory>

class baseCallback;

// The play object of a game type: 2 group, 3 chain, any other value swap. The callback
// (owned from here on, may be null) is called once when the level is complete.
std::unique_ptr<GamePlayBase> CreateGamePlay(int gameType, baseCallback* levelComplete = nullptr);
