#pragma once

#include "game/common/Singleton.h"

#include <string>

// The game's five music tracks, read from "properties\music.xml" and loaded into the
// application's music interface under fixed ids: 0 the menu and town, 1 the story and
// trophy room, 2 to 4 the levels in turn. Switching fades the current track out (and stops
// it) while the new one fades in from its beginning, each over one second.
// Main thread only.
class MusicManager : public Singleton<MusicManager> {
public:
    static constexpr int kMenuTrack = 0;
    static constexpr int kRoomTrack = 1;
    static constexpr int kFirstLevelTrack = 2;
    static constexpr int kLevelTrackCount = 3;
    // The fade of a switch, in volume per 10 ms update: one second.
    static constexpr float kSwitchFadeSpeed = 0.01f;
    static constexpr const char* kTrackList = "properties\\music.xml";

    // Reads the track list and loads every track it names. A list that cannot be read is
    // reported in a message box and the game runs without music; an entry without a
    // "file" is left out.
    MusicManager();
    ~MusicManager() override;

    // Fades over to the track; nothing when it already is the current one.
    void SwitchTo(int track);
    // The track last switched to, -1 before the first switch.
    int GetCurrentTrack() const { return mCurrentTrack; }

private:
    int mCurrentTrack = -1;
};

void PlayMenuMusic();
void PlayRoomMusic();
// The track of a level number (1 for the first level): levels 1, 4, 7... take track 2,
// levels 2, 5, 8... track 3 and levels 3, 6, 9... track 4.
void PlayLevelMusic(int levelNumber);
// The current track fades to silence at the speed (volume per update) and keeps playing.
void FadeOutMusic(float speed);
// The current track fades in to its full volume: from where it stands when resume is set,
// else from its beginning.
void FadeInMusic(float speed, bool resume);

// What the message about a failed reload shows; until one is set, a message box.
void SetReloadErrorDisplay(void (*show)(const std::string& text));
// Debug: releases the "Sounds" group, reads "properties\sounds.xml" again (changed entries
// take their new files) and loads the group. False, after the resource manager's error is
// shown, when reading or loading failed.
bool ReloadSounds();
