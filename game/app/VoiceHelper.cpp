#include "game/app/VoiceHelper.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/audio/SoundInstance.h"
#include "framework/audio/SoundManager.h"
#include "framework/files/StringFunctions.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/effects/RandomFunctions.h"

using namespace Zorva;

namespace {

// Redraws allowed per family member when avoiding the last voice: enough that a family
// with another member practically always finds it, and an end when every member turns out
// to be the same sound.
constexpr int kRedrawsPerMember = 16;

bool VoicesWanted()
{
    if (gZorvaApp == nullptr || gZorvaApp->mNoSound)
        return false;
    if (ProfileManager::GetInstance()->HasCurrentProfile())
        return GetProfileInt("voice") != 0;
    return gZorvaApp->GetBoolean("voice_current", true);
}

} // namespace

VoiceHelper::~VoiceHelper() { StopCurrent(); }

void VoiceHelper::Play(int soundNumber)
{
    if (!VoicesWanted())
        return;
    if (mLastStartUpdate == gZorvaApp->mUpdateCount)
        return;
    mLastStartUpdate = gZorvaApp->mUpdateCount;
    StopCurrent();
    SoundManager* sounds = gZorvaApp->GetSoundManager();
    SoundInstance* instance = sounds != nullptr ? sounds->GetSoundInstance(soundNumber) : nullptr;
    if (instance == nullptr)
        return;
    instance->Play(false, false);
    mInstance = instance;
    mCurrentVoice = soundNumber;
}

void VoiceHelper::StopCurrent()
{
    if (mInstance == nullptr)
        return;
    mInstance->SetVolume(0.0);
    mInstance->Stop();
    mInstance->Release();
    mInstance = nullptr;
}

bool VoiceHelper::IsPlaying()
{
    return mInstance != nullptr && !mInstance->IsReleased() && mInstance->IsPlaying();
}

void PlayVoice(int soundNumber) { VoiceHelper::GetInstance()->Play(soundNumber); }

void PlayVoiceById(const std::string& id) { PlayVoice(GetSoundNumberById(id)); }

void PlayRandomVoice(const std::string& prefix, int first, int last, float probability)
{
    if (RandomFloat(0.0f, 1.0f) > probability)
        return;
    if (last < first) // an empty family
        return;
    auto lookUp = [&prefix](int n) { return GetSoundNumberById(FormatString("%s%d", prefix.c_str(), n)); };
    int number = lookUp(RandomInt(first, last));
    const int current = VoiceHelper::GetInstance()->GetCurrentVoice();
    const int64_t members = int64_t(last) - first + 1;
    int64_t redraws = members * kRedrawsPerMember;
    while (number == current && members > 1 && redraws-- > 0) {
        number = lookUp(RandomInt(first, last));
        if (number == -1)
            break;
    }
    PlayVoice(number);
}

bool IsVoicePlaying()
{
    VoiceHelper* helper = VoiceHelper::PeekInstance();
    bool playing = helper != nullptr && helper->IsPlaying();
    // When a voice ends depends on the sound device: a demo keeps the answer.
    if (gZorvaApp != nullptr)
        gZorvaApp->SyncBool(playing);
    return playing;
}
