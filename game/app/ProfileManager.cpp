#include "game/app/ProfileManager.h"

void PrepareNewLevel()
{
    if (ProfileManager::GetInstance()->mCurrentSlot < 0)
        return;
}
