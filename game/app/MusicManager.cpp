/*
 * Holds the game's choice of music. The constructor reads the track list and loads each named file
 * into the music interface under the index of its element. SwitchTo keeps the current id and fades
 * between ids, and the free functions reach it through the singleton. ReloadSounds rebuilds the
 * "Sounds" group and reports a failure through a display function that can be replaced.
 */
#include "game/app/MusicManager.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/audio/MusicInterface.h"
#include "framework/files/StringFunctions.h"
#include "framework/files/TinyXmlFunctions.h"
#include "framework/resources/ResourceManager.h"

#include <iterator>

using namespace Zorva;

namespace {

// The track list's element of each music id, in the order of the ids.
const char* const kTrackElements[] = {"menu_track", "room_track", "level_track1", "level_track2", "level_track3"};

MusicInterface* Music()
{
    return gZorvaApp != nullptr ? gZorvaApp->mMusicInterface : nullptr;
}

void (*gReloadErrorDisplay)(const std::string&) = nullptr;

void ShowReloadError(const std::string& text)
{
    // A display set through SetReloadErrorDisplay takes precedence over the message box. With
    // neither, the error goes unshown.
    if (gReloadErrorDisplay != nullptr)
        gReloadErrorDisplay(text);
    else if (gZorvaApp != nullptr)
        gZorvaApp->ShowMessageBox(text, "Error", 0);
}

} // namespace

MusicManager::MusicManager()
{
    TiXmlDocument document;
    std::string reason;
    if (!LoadXmlDocument(document, kTrackList, &reason)) {
        if (gZorvaApp != nullptr)
            gZorvaApp->ShowMessageBox(FormatString("Couldn't open %s. Error returned:\n\"%s\"", "music.xml",
                                                   reason.c_str()),
                                      "Error", 0);
        return;
    }
    const TiXmlElement* root = document.RootElement();
    MusicInterface* music = Music();
    // Without a root element or a music interface, no track is loaded and no message is shown.
    if (root == nullptr || music == nullptr)
        return;
    for (int id = 0; id < int(std::size(kTrackElements)); ++id) {
        const TiXmlElement* track = root->FirstChildElement(kTrackElements[id]);
        if (track == nullptr)
            continue;
        const char* file = track->Attribute("file");
        if (file == nullptr) {
            DebugPrintf("%s: \"%s\" names no file; the track is left out\r\n", kTrackList, kTrackElements[id]);
            continue;
        }
        // The loop index doubles as the music id, so the element order has to match kMenuTrack,
        // kRoomTrack and the level ids.
        music->LoadMusic(id, file);
    }
}

MusicManager::~MusicManager() = default;

void MusicManager::SwitchTo(int track)
{
    if (track == mCurrentTrack)
        return;
    MusicInterface* music = Music();
    // Before the first switch there is no track to fade out.
    if (music != nullptr && mCurrentTrack != -1)
        music->FadeOut(mCurrentTrack, true, kSwitchFadeSpeed);
    // The id is recorded even without a music interface, so GetCurrentTrack stays in step with the
    // requests.
    mCurrentTrack = track;
    if (music != nullptr)
        music->FadeIn(track, 0, kSwitchFadeSpeed, false);
}

void PlayMenuMusic() { MusicManager::GetInstance()->SwitchTo(MusicManager::kMenuTrack); }

void PlayRoomMusic() { MusicManager::GetInstance()->SwitchTo(MusicManager::kRoomTrack); }

void PlayLevelMusic(int levelNumber)
{
    // C's remainder: level 0 gives -1, so track 1.
    const int track = (levelNumber - 1) % MusicManager::kLevelTrackCount + MusicManager::kFirstLevelTrack;
    // Example: level 5 gives (4 % 3) + 2 = track 3.
    MusicManager::GetInstance()->SwitchTo(track);
}

void FadeOutMusic(float speed)
{
    const int track = MusicManager::GetInstance()->GetCurrentTrack();
    if (MusicInterface* music = Music())
        music->FadeOut(track, false, speed);
}

void FadeInMusic(float speed, bool resume)
{
    const int track = MusicManager::GetInstance()->GetCurrentTrack();
    if (MusicInterface* music = Music())
        music->FadeIn(track, resume ? -1 : 0, speed, false);
}

void SetReloadErrorDisplay(void (*show)(const std::string& text)) { gReloadErrorDisplay = show; }

bool ReloadSounds()
{
    if (gZorvaApp == nullptr || gZorvaApp->mResourceManager == nullptr)
        return false;
    ResourceManager* resources = gZorvaApp->mResourceManager;
    resources->DeleteGroup("Sounds");
    // The group is loaded only after the file has been parsed again. The error shown is that of
    // whichever step failed.
    if (resources->ReparseResourcesFile("properties\\sounds.xml") && resources->LoadResources("Sounds"))
        return true;
    ShowReloadError(resources->GetErrorText());
    return false;
}
