#pragma once

#include <string>

// Plays a voice-over by resource id while sound is on and the voice switch
// ("voice_current") is on. The one-voice-at-a-time rule and the profile's own switch come
// with the voice-over helper.
void PlayVoiceById(const std::string& id);
