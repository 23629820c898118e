/*
 * Stands in for the FMOD music back end: it logs that the back end is unavailable and every load
 * method answers false.
 */
#include "framework/audio/FModMusicInterface.h"

#include "framework/files/StringFunctions.h"

namespace Zorva {

FModMusicInterface::FModMusicInterface(const void*)
{
    DebugPrintf("The FMOD music back end is not available: music stays silent\n");
}

bool FModMusicInterface::LoadMusicWithIntro(int, const std::string&, const std::string&, bool) { return false; }

bool FModMusicInterface::LoadSampleMusic(int, const std::string&, bool) { return false; }

} // namespace Zorva
