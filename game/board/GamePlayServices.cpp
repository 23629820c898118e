/*
 * Keeps a single process-wide GamePlayServices in a function-local static, built on first use, and
 * sends every shorthand through it. SetGamePlayServices copies a whole set over it, so any lookup
 * left empty in the new set stops answering.
 */
#include "game/board/GamePlayServices.h"

namespace {
GamePlayServices& InstalledPlayServices()
{
    static GamePlayServices services;
    return services;
}
} // namespace

void SetGamePlayServices(const GamePlayServices& services) { InstalledPlayServices() = services; }

const GamePlayServices& GetGamePlayServices() { return InstalledPlayServices(); }

int PlaySoundNumberById(const std::string& id)
{
    return InstalledPlayServices().mSoundNumberById ? InstalledPlayServices().mSoundNumberById(id) : -1;
}

void PlayEffectSound(const std::string& id)
{
    int number = PlaySoundNumberById(id);
    // Negative numbers stand for unknown ids and are never passed to the player.
    if (number >= 0 && InstalledPlayServices().mPlaySoundByNumber)
        InstalledPlayServices().mPlaySoundByNumber(number);
}

Zorva::Font* GetPlayFont(const std::string& id)
{
    return InstalledPlayServices().mFontById ? InstalledPlayServices().mFontById(id) : nullptr;
}

std::string GetPlayText(const std::string& key)
{
    return InstalledPlayServices().mLocalizedString ? InstalledPlayServices().mLocalizedString(key) : std::string();
}
