// The application's side of demo recording and replay: the operations the rest of the
// program calls, handed to the demo recorder, and the demo parts of the main loop.
#include "framework/app/DemoRecorder.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/audio/SoundManager.h"
#include "framework/graphics/DDInterface.h"
#include "platform/system/Clock.h"
#include "platform/system/Threads.h"

namespace Zorva {

bool ZorvaAppBase::WriteDemoFile()
{
    if (!mDemoRecording)
        return false;
    return mDemo->WriteFile();
}

bool ZorvaAppBase::ReadDemoFile(std::string& error)
{
    return mDemo->ReadFile(error);
}

void ZorvaAppBase::DemoWriteTimeDelta()
{
    mDemo->WriteTimeDelta();
}

bool ZorvaAppBase::DemoReadNextCommand()
{
    return mDemo->ReadNextCommand();
}

void ZorvaAppBase::PlayDemoInput()
{
    // The recorded input waits while a replay dialog is open: it belongs to the replay's
    // widgets, not to the dialog.
    if (mDemoPlaying && !mDemoDialogOpen)
        mDemo->PlayInput();
}

void ZorvaAppBase::DemoWriteVideoData()
{
    if (mDisplay != nullptr)
        mRefreshRate = int32_t(mDisplay->mRefreshRate);
    if (mDemoRecording)
        mDemo->RecordVideo(mWindowedNow, mRefreshRate);
}

void ZorvaAppBase::SyncBuffer(Buffer& buffer)
{
    mDemo->SyncBuffer(buffer);
}

void ZorvaAppBase::SyncBool(bool& value)
{
    Buffer buffer;
    buffer.WriteBool(value);
    SyncBuffer(buffer);
    buffer.RewindRead();
    value = buffer.ReadBool();
}

void ZorvaAppBase::SyncString(std::string& text)
{
    Buffer buffer;
    buffer.WriteString(text);
    SyncBuffer(buffer);
    buffer.RewindRead();
    text = buffer.ReadString();
}

void ZorvaAppBase::SyncTestOutcome(std::string& failureReason, std::string& warning, bool& freshResult)
{
    SyncString(failureReason);
    SyncString(warning);
    SyncBool(freshResult);
}

bool ZorvaAppBase::ReadBufferFromFile(const std::string& path, Buffer& buffer, bool bypass)
{
    return mDemo->ReadBufferFromFile(path, buffer, bypass);
}

bool ZorvaAppBase::FileExists(const std::string& path)
{
    return mDemo->FileExists(path);
}

void ZorvaAppBase::ToggleDemoMute()
{
    if (GetMusicVolume() != 0.0) {
        mSavedMusicVolume = mMusicVolume;
        SetMusicVolume(0.0);
    } else {
        SetMusicVolume(mSavedMusicVolume);
    }
    if (GetSfxVolume() != 0.0) {
        mSavedSfxVolume = mSfxVolume;
        SetSfxVolume(0.0);
    } else {
        SetSfxVolume(mSavedSfxVolume);
    }
}

void ZorvaAppBase::HandleDemoReplayChar(int character)
{
    if (character == 'L' || character == 'l')
        ShowMarkerListDialog();
    else if (character == 'J' || character == 'j')
        ShowJumpToTimeDialog();
    else
        mDemo->HandleReplayChar(char(character));
}

void ZorvaAppBase::CompleteLoading()
{
    Platform::SetCurrentThreadPriority(Platform::ThreadPriority::Normal);
    mLoaded = true;
    mLoadingInProgress = false;
    OnLoadingComplete();
}

bool ZorvaAppBase::RunDemoFastForward()
{
    if (!mDemoPlaying)
        return false;
    static uint32_t lastForcedDraw = 0;
    // Fast-forward to the end stops there: the run goes on at its own pace.
    if (mDemoFastForward && mUpdateCount >= mDemoLength)
        mDemoFastForward = false;
    // One update a call: a loop of a modal window sees its window close at the update it
    // closes, as at the run's own pace.
    if (mUpdateCount < mDemoJumpTarget || mDemoFastForward) {
        if (!mFastForwardMuted && !mDemoStepDraw) {
            Mute(true);
            mFastForwardMuted = true;
        }
        mLastTimeCheck = Platform::TickCount();
        mPendingTime = 0.0;
        const int32_t before = mUpdateCount;
        PlayDemoInput();
        if (TryTickUpdate()) {
            ProcessSafeDeletes();
            FractionalUpdate(1.0f);
            ProcessSafeDeletes();
        }
        if (mUpdateCount == before)
            return true;
        if (mDemoFastForward && mUpdateCount >= mDemoLength)
            mDemoFastForward = false;
        const uint32_t now = Platform::TickCount();
        if (uint32_t(now - lastForcedDraw) >= 1000 || mDemoStepDraw) {
            mDemoStepDraw = false;
            lastForcedDraw = now;
            DrawIfNeeded();
        }
        return true;
    }
    if (mFastForwardMuted) {
        mFastForwardMuted = false;
        if (mSoundManager != nullptr)
            mSoundManager->StopAllInstances();
        Unmute(true);
    }
    return false;
}

} // namespace Zorva
