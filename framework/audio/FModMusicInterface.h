#pragma once

#include "framework/audio/MusicInterface.h"

#include <string>

namespace Zorva {

// The music back end the application picks when its FMOD flag is set, which nothing in
// this program does. The FMOD library does not exist on this system, so this back end
// loads nothing: every load answers false and every track stays silent, like the base
// class.
class FModMusicInterface : public MusicInterface {
public:
    explicit FModMusicInterface(const void* window);

    // Music made of an intro joined to a loop, and music made of one cached sample.
    virtual bool LoadMusicWithIntro(int musicId, const std::string& introFile, const std::string& loopFile,
                                    bool loop);
    virtual bool LoadSampleMusic(int musicId, const std::string& fileName, bool loop);
};

} // namespace Zorva
