#pragma once

#include "game/screens/Singleton.h"

// The game's choice of music per screen. Only what start-up needs is here so far: the
// menu music starts (and the music list is read) when the music manager is built.
class MusicManager : public Singleton<MusicManager> {
public:
    MusicManager() = default;
    ~MusicManager() override = default;
};

// Fades in the menu music. Nothing yet: the music list and its player come with the
// music manager.
void PlayMenuMusic();
