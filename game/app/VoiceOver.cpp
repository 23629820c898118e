/*
 * Plays a sound by id only while the application exists, sound is on and "voice_current" is on.
 */
#include "game/app/VoiceOver.h"

#include "framework/app/ZorvaAppBase.h"
#include "game/app/GlobalLookups.h"

void PlayVoiceById(const std::string& id)
{
    if (Zorva::gZorvaApp == nullptr || Zorva::gZorvaApp->mNoSound)
        return;
    if (!Zorva::gZorvaApp->GetBoolean("voice_current", true))
        return;
    PlaySoundById(id);
}
