#include "game/board/GamePlayServices.h"

namespace {
GamePlayServices& Services()
{
    static GamePlayServices services;
    return services;
}
} // namespace

void SetGamePlayServices(const GamePlayServices& services) { Services() = services; }

const GamePlayServices& GetGamePlayServices() { return Services(); }

int PlaySoundNumberById(const std::string& id)
{
    return Services().mSoundNumberById ? Services().mSoundNumberById(id) : -1;
}

void PlayEffectSound(const std::string& id)
{
    int number = PlaySoundNumberById(id);
    if (number >= 0 && Services().mPlaySoundByNumber)
        Services().mPlaySoundByNumber(number);
}

Zorva::Font* GetPlayFont(const std::string& id)
{
    return Services().mFontById ? Services().mFontById(id) : nullptr;
}

std::string GetPlayText(const std::string& key)
{
    return Services().mLocalizedString ? Services().mLocalizedString(key) : std::string();
}
