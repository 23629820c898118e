/*
 * Keeps music entries in a map keyed by id, each a stream created on the shared audio device from
 * a file read whole into memory, plus its own volume and fade state. LoadMusic creates an entry.
 * PlayMusic and FadeIn start its stream and set its volume or fade step. FadeOut and FadeOutAll
 * set a falling step. Update, called once per tick, moves each fading volume toward its limit.
 * Every volume change goes through ApplyVolume, so the stream always sounds at the entry's volume
 * times the overall music volume.
 */
#include "framework/audio/BassMusicInterface.h"

#include "framework/audio/SoundFileReaders.h"
#include "framework/files/StringFunctions.h"

namespace Zorva {

// The device may be null when none opens; LoadMusic then fails, and no entry ever exists, so every
// other method finds nothing.
BassMusicInterface::BassMusicInterface(const void*) : mDevice(Platform::AcquireAudioDevice()) {}

BassMusicInterface::~BassMusicInterface()
{
    // The streams go before the device they play on.
    mMusicMap.clear();
}

MusicInfo* BassMusicInterface::Find(int musicId)
{
    auto it = mMusicMap.find(musicId);
    // Hands out a pointer into the map; std::map keeps it valid until that id is erased.
    return it != mMusicMap.end() ? &it->second : nullptr;
}

const MusicInfo* BassMusicInterface::GetMusicInfo(int musicId) const
{
    auto it = mMusicMap.find(musicId);
    return it != mMusicMap.end() ? &it->second : nullptr;
}

void BassMusicInterface::ApplyVolume(MusicInfo& info)
{
    // The stream hears the product of the two factors, e.g. entry 0.5 under overall 0.8 plays at
    // 0.4.
    info.stream->SetVolume(float(info.volume * mMusicVolume));
}

bool BassMusicInterface::LoadMusic(int musicId, const std::string& fileName)
{
    // A second load under the same id answers true without reading the file.
    if (mMusicMap.count(musicId) != 0)
        return true;
    size_t dot = fileName.rfind('.');
    // The extension is taken after the last dot and lowercased, so "Theme.OGG" gives "ogg"; a name
    // without a dot gives an empty extension and is refused below.
    std::string extension = dot == std::string::npos ? "" : StringToLower(fileName.substr(dot + 1));
    if (extension != "wav" && extension != "ogg" && extension != "mp3") {
        DebugPrintf("Music %s: tracker modules are not supported\n", fileName.c_str());
        return false;
    }
    if (!mDevice)
        return false;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    if (!ReadWholeFile(fileName, *bytes))
        return false;
    std::unique_ptr<Platform::MusicStream> stream = Platform::MusicStream::Create(mDevice, std::move(bytes));
    if (!stream) {
        DebugPrintf("Music %s: cannot be decoded\n", fileName.c_str());
        return false;
    }
    // The entry is created only once the stream exists, so a failed load leaves the id without an
    // entry; a new entry starts at volume 0.
    MusicInfo& info = mMusicMap[musicId];
    info.stream = std::move(stream);
    return true;
}

void BassMusicInterface::StartStream(MusicInfo& info, int offset, bool noLoop)
{
    // Any offset other than -1 asks Play to restart; -1 lets the stream continue from where it
    // stands.
    info.stream->Play(offset != -1);
    // Looping is set both ways, so a track once played looping can be played once.
    info.stream->SetLooping(!noLoop);
    // Only positive offsets seek, so 0 and -1 both leave the position Play chose.
    if (offset > 0)
        info.stream->SetPosition(uint64_t(offset));
}

void BassMusicInterface::PlayMusic(int musicId, int offset, bool noLoop)
{
    MusicInfo* info = Find(musicId);
    if (info == nullptr)
        return;
    // Playing cancels any fade and jumps to the ceiling. A one-shot track is marked to stop once a
    // later fade-out reaches 0.
    info->volume = info->maxVolume;
    info->volumeStep = 0.0;
    info->stopWhenSilent = noLoop;
    ApplyVolume(*info);
    info->stream->Stop();
    StartStream(*info, offset, noLoop);
}

void BassMusicInterface::FadeIn(int musicId, int offset, double speed, bool noLoop)
{
    MusicInfo* info = Find(musicId);
    if (info == nullptr)
        return;
    // Unlike PlayMusic, the current volume is kept and only the step is set, e.g. from 0 at speed
    // 0.01 the entry reaches a ceiling of 1 after 100 updates.
    info->volumeStep = speed;
    info->stopWhenSilent = noLoop;
    info->stream->Stop();
    ApplyVolume(*info);
    StartStream(*info, offset, noLoop);
}

void BassMusicInterface::FadeOut(int musicId, bool stopWhenSilent, double speed)
{
    MusicInfo* info = Find(musicId);
    if (info == nullptr)
        return;
    // An entry already at 0 keeps its step. FadeOutAll below sets the step regardless, and Update
    // then clamps such an entry at 0 and stops it when asked to.
    if (info->volume != 0.0)
        info->volumeStep = -speed;
    info->stopWhenSilent = stopWhenSilent;
}

void BassMusicInterface::FadeOutAll(bool stopWhenSilent, double speed)
{
    for (auto& [id, info] : mMusicMap) {
        info.volumeStep = -speed;
        info.stopWhenSilent = stopWhenSilent;
    }
}

void BassMusicInterface::StopMusic(int musicId)
{
    MusicInfo* info = Find(musicId);
    if (info == nullptr)
        return;
    // The zero volume is stored but not applied to the stream, which is stopped anyway.
    info->volume = 0.0;
    info->stream->Stop();
}

void BassMusicInterface::StopAllMusic()
{
    for (auto& [id, info] : mMusicMap) {
        info.volume = 0.0;
        info.stream->Stop();
    }
}

void BassMusicInterface::PauseMusic(int musicId)
{
    if (MusicInfo* info = Find(musicId))
        info->stream->Pause();
}

void BassMusicInterface::ResumeMusic(int musicId)
{
    if (MusicInfo* info = Find(musicId))
        info->stream->Play(false);
}

void BassMusicInterface::PauseAllMusic()
{
    for (auto& [id, info] : mMusicMap)
        if (info.stream->GetState() == Platform::MusicStream::State::Playing)
            info.stream->Pause();
}

void BassMusicInterface::ResumeAllMusic()
{
    for (auto& [id, info] : mMusicMap)
        if (info.stream->GetState() == Platform::MusicStream::State::Paused)
            info.stream->Play(false);
}

void BassMusicInterface::UnloadMusic(int musicId)
{
    if (Find(musicId) == nullptr)
        return;
    // The stream is stopped before its entry, and with it the stream, is destroyed.
    StopMusic(musicId);
    mMusicMap.erase(musicId);
}

void BassMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    mMusicMap.clear();
}

void BassMusicInterface::SetSongVolume(int musicId, double volume)
{
    MusicInfo* info = Find(musicId);
    if (info == nullptr)
        return;
    info->volume = volume;
    ApplyVolume(*info);
}

void BassMusicInterface::SetSongMaxVolume(int musicId, double volume)
{
    MusicInfo* info = Find(musicId);
    if (info == nullptr)
        return;
    info->maxVolume = volume;
    // A ceiling below the current volume pulls the volume down with it, e.g. volume 0.8 under a
    // new maximum of 0.5 becomes 0.5.
    if (info->volume > volume)
        info->volume = volume;
    ApplyVolume(*info);
}

bool BassMusicInterface::IsPlaying(int musicId)
{
    MusicInfo* info = Find(musicId);
    return info != nullptr && info->stream->GetState() == Platform::MusicStream::State::Playing;
}

void BassMusicInterface::SetVolume(double volume)
{
    mMusicVolume = volume;
    for (auto& [id, info] : mMusicMap)
        ApplyVolume(info);
}

void BassMusicInterface::SetSongAmplification(int, double)
{
    // Streams have no amplification; it belonged to tracker modules.
}

void BassMusicInterface::Update()
{
    for (auto& [id, info] : mMusicMap) {
        if (info.volumeStep == 0.0)
            continue;
        // Example: volume 0.95 with step 0.1 reaches 1.05, is clamped to a ceiling of 1 and the
        // fade ends; a falling fade is clamped at 0 the same way.
        info.volume += info.volumeStep;
        if (info.volume > info.maxVolume) {
            info.volume = info.maxVolume;
            info.volumeStep = 0.0;
        } else if (info.volume < 0.0) {
            info.volume = 0.0;
            info.volumeStep = 0.0;
            // Only a silent entry marked stopWhenSilent stops; the others keep playing inaudibly.
            if (info.stopWhenSilent)
                info.stream->Stop();
        }
        ApplyVolume(info);
    }
}

} // namespace Zorva
