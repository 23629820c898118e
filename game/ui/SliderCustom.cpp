/*
 * Shows a slider with a track image and a thumb image and handles its mouse presses itself. A
 * press on the thumb starts a drag and remembers where it was grabbed; a press elsewhere jumps the
 * value to that spot. Release reports the value to the listener. Two free functions build the
 * music and sound slider pair and turn a slider change into an app volume.
 */
#include "game/ui/SliderCustom.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetContainer.h"
#include "game/app/GlobalLookups.h"

using namespace Zorva;

SliderCustom::SliderCustom(int id, SliderListener* listener)
    : Slider(GetImageById("IMAGE_UI_SLIDER_TRACK"), GetImageById("IMAGE_UI_SLIDER_THUMB"), id, listener)
{
    mClips = false;
    mWantsHandCursor = false;
    // Sizing to the track makes the track drawn at 0,0 fill the widget.
    if (mTrackImage != nullptr)
        Resize(mX, mY, mTrackImage->mWidth, mTrackImage->mHeight);
}

SliderCustom::~SliderCustom() = default;

void SliderCustom::Draw(Graphics* g)
{
    if (mTrackImage != nullptr)
        g->DrawImage(mTrackImage, 0, 0);
    if (mThumbImage == nullptr)
        return;
    if (mHorizontal)
        g->DrawImage(mThumbImage, int((mWidth - mThumbImage->mWidth) * mVal), (mHeight - mThumbImage->mHeight) / 2);
    else
        g->DrawImage(mThumbImage, (mWidth - mThumbImage->mWidth) / 2, int((mHeight - mThumbImage->mHeight) * mVal));
}

void SliderCustom::MouseLeave() {}

void SliderCustom::MouseMove(int, int) {}

void SliderCustom::MouseDown(int x, int y, int)
{
    const int thumbSize =
        mThumbImage == nullptr ? 0 : mHorizontal ? mThumbImage->mWidth : mThumbImage->mHeight;
    const int length = mHorizontal ? mWidth : mHeight;
    const int along = mHorizontal ? x : y;
    // This uses the same formula as Draw, so the hit test matches the thumb on screen.
    const int thumbStart = int((length - thumbSize) * mVal);
    if (along >= thumbStart && along < thumbStart + thumbSize) {
        if (mHorizontal)
            mRelX = along - thumbStart;
        else
            mRelY = along - thumbStart;
        mDragging = true;
        return;
    }
    // A slider of no length has no place to jump to.
    if (length > 0)
        SetValue(double(along) / length);
}

void SliderCustom::MouseUp(int, int)
{
    mDragging = false;
    if (mListener != nullptr)
        mListener->OnSliderChanged(mId, mVal);
}

void AddVolumeSliders(WidgetContainer* window, int windowWidth, SliderListener* listener, int musicId, int soundId,
                      int musicY, int soundGap, SliderCustom*& music, SliderCustom*& sound)
{
    music = new SliderCustom(musicId, listener);
    music->Move((windowWidth - music->mWidth) / 2 + 20, musicY);
    window->AddWidget(music);
    sound = new SliderCustom(soundId, listener);
    sound->Move((windowWidth - sound->mWidth) / 2 + 20, music->mHeight + soundGap);
    window->AddWidget(sound);
}

bool ApplyVolumeSlider(int id, double value, int musicId, int soundId, const SliderCustom* sound)
{
    if (id == musicId) {
        gZorvaApp->SetMusicVolume(value);
        return true;
    }
    if (id != soundId)
        return false;
    gZorvaApp->SetSfxVolume(value);
    // While the thumb is dragged no sample plays; it is heard after a click on the track.
    if (!sound->mDragging)
        PlaySoundById("SOUND_SFX_SLIDER");
    return true;
}
