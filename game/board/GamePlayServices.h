#pragma once

#include <functional>
#include <string>

namespace Zorva {
class Font;
class SoundInstance;
} // namespace Zorva

// How the play object and its effects reach the game's sounds, fonts and texts. The game
// installs the application's lookups; tests install recorders. Anything not installed
// answers -1, null or "" and plays nothing.
struct GamePlayServices {
    std::function<int(const std::string&)> mSoundNumberById;
    std::function<void(int)> mPlaySoundByNumber;
    // A new instance of the sound number owned by the sound manager, or null.
    std::function<Zorva::SoundInstance*(int)> mSoundInstance;
    std::function<Zorva::Font*(const std::string&)> mFontById;
    std::function<std::string(const std::string&)> mLocalizedString;
};

void SetGamePlayServices(const GamePlayServices& services);
const GamePlayServices& GetGamePlayServices();

// Shorthands through the installed services.
int PlaySoundNumberById(const std::string& id);
void PlayEffectSound(const std::string& id);
Zorva::Font* GetPlayFont(const std::string& id);
std::string GetPlayText(const std::string& key);
