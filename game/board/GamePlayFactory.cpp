/*
 * Builds the play object for a game type: the group and chain types get their own classes, every
 * other value falls back to swap, and the level-complete callback is set before returning.
 */
#include "game/board/GamePlayFactory.h"

#include "game/board/GamePlayChain.h"
#include "game/board/GamePlayGroup.h"
#include "game/board/GamePlaySwap.h"

std::unique_ptr<GamePlayBase> CreateGamePlay(int gameType, baseCallback* levelComplete)
{
    std::unique_ptr<GamePlayBase> play;
    if (gameType == GamePlayGroup::kGameType)
        play = std::make_unique<GamePlayGroup>();
    else if (gameType == GamePlayChain::kGameType)
        play = std::make_unique<GamePlayChain>();
    else
        play = std::make_unique<GamePlaySwap>();
    play->SetLevelCompleteCallback(levelComplete);
    return play;
}
