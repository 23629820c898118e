#include "game/app/MusicManager.h"

void PlayMenuMusic()
{
    MusicManager::GetInstance();
}
