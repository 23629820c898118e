/*
 * Implements a slider whose value mVal, from 0 to 1, maps to the thumb's offset along the travel,
 * which is the slider's length minus the thumb's. A press on the thumb starts a drag that keeps
 * the grab offset. A press elsewhere jumps the value. Drag changes and every release are reported
 * to the listener, so a jump reaches the listener only through the release that follows. The track
 * is drawn as start, repeated middle and end cels.
 */
#include "framework/widgets/Slider.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetHost.h"

#include <algorithm>

namespace Zorva {

Slider::Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener)
    : mListener(listener), mId(id), mTrackImage(trackImage), mThumbImage(thumbImage)
{
}

// Clamps the value and redraws, without telling the listener.
void Slider::SetValue(double value)
{
    mVal = std::clamp(value, 0.0, 1.0);
    MarkDirtyWithOverlaps();
}

// For example, a width of 200 with a 20-pixel thumb gives a travel of 180.
int Slider::TravelLength()
{
    if (mHorizontal)
        return mWidth - (mThumbImage != nullptr ? mThumbImage->mWidth : 0);
    return mHeight - (mThumbImage != nullptr ? mThumbImage->mHeight : 0);
}

int Slider::ThumbPosition()
{
    // A track no longer than the thumb keeps it at the start.
    const int travel = TravelLength();
    // For example, a travel of 180 at value 0.5 puts the thumb at 90.
    return travel > 0 ? int(travel * mVal) : 0;
}

bool Slider::IsOverThumb(int x, int y)
{
    // Only the coordinate along the slider is tested; the other one is ignored.
    const int along = mHorizontal ? x : y;
    const int size = mThumbImage == nullptr ? 0 : mHorizontal ? mThumbImage->mWidth : mThumbImage->mHeight;
    const int position = ThumbPosition();
    return along >= position && along < position + size;
}

void Slider::MouseDown(int x, int y, int)
{
    if (IsOverThumb(x, y)) {
        SetAppCursor(kDragCursor);
        // The grab offset keeps the thumb from jumping, e.g. a thumb at 90 pressed at 95 keeps an
        // offset of 5.
        if (mHorizontal)
            mRelX = x - ThumbPosition();
        else
            mRelY = y - ThumbPosition();
        mDragging = true;
        return;
    }
    const int along = mHorizontal ? x : y;
    const int length = mHorizontal ? mWidth : mHeight;
    // Divides by the full length, not the travel, e.g. a press at 100 of 200 gives 0.5, which puts
    // the thumb at 90.
    SetValue(TravelLength() > 0 && length > 0 ? double(along) / length : 0.0);
}

void Slider::MouseMove(int x, int y)
{
    SetAppCursor(IsOverThumb(x, y) ? kDragCursor : kArrowCursor);
}

void Slider::MouseDrag(int x, int y)
{
    if (!mDragging)
        return;
    const int travel = TravelLength();
    double value = 0.0;
    // For example, x = 125 with offset 5 and travel 180 gives 120 / 180 ≈ 0.667. An unchanged
    // value is neither reported nor redrawn.
    if (travel > 0)
        value = std::clamp(double(mHorizontal ? x - mRelX : y - mRelY) / travel, 0.0, 1.0);
    if (value == mVal)
        return;
    mVal = value;
    if (mListener != nullptr)
        mListener->OnSliderChanged(mId, mVal);
    MarkDirtyWithOverlaps();
}

void Slider::MouseUp(int, int)
{
    mDragging = false;
    SetAppCursor(kArrowCursor);
    // Reports the value on every release, even without a drag.
    if (mListener != nullptr)
        mListener->OnSliderChanged(mId, mVal);
}

void Slider::MouseLeave()
{
    // Keeps the drag cursor while a drag continues outside the slider.
    if (!mDragging)
        SetAppCursor(kArrowCursor);
}

void Slider::Draw(Graphics* g)
{
    if (mTrackImage != nullptr) {
        // The track image holds three equal cels, side by side for horizontal sliders and stacked
        // for vertical ones.
        const int celWidth = mHorizontal ? mTrackImage->mWidth / 3 : mTrackImage->mWidth;
        const int celHeight = mHorizontal ? mTrackImage->mHeight : mTrackImage->mHeight / 3;
        // Start, middle and end cels side by side (horizontal) or stacked (vertical).
        auto cel = [&](int index) {
            return mHorizontal ? Rect(celWidth * index, 0, celWidth, celHeight)
                               : Rect(0, celHeight * index, celWidth, celHeight);
        };
        Graphics middle(*g);
        if (mHorizontal) {
            const int y = (mHeight - celHeight) / 2;
            g->DrawImage(mTrackImage, 0, y, cel(0));
            // The middle cels are clipped between the end cels only when drawing is unscaled.
            if (middle.mScaleX == 1.0f)
                middle.ClipRect(celWidth, y, mWidth - 2 * celWidth, celHeight);
            // A track image narrower than three pixels has empty cels: no middle part.
            const int count = celWidth > 0 ? (mWidth - celWidth - 1) / celWidth : 0;
            for (int i = 1; i <= count; ++i)
                middle.DrawImage(mTrackImage, celWidth * i, y, cel(1));
            g->DrawImage(mTrackImage, mWidth - celWidth, y, cel(2));
        } else {
            g->DrawImage(mTrackImage, 0, 0, cel(0));
            if (middle.mScaleX == 1.0f)
                middle.ClipRect(0, celHeight, celWidth, mHeight - 2 * celHeight);
            const int count = celHeight > 0 ? (mHeight - celHeight - 1) / celHeight : 0;
            for (int i = 1; i <= count; ++i)
                middle.DrawImage(mTrackImage, 0, celHeight * i, cel(1));
            g->DrawImage(mTrackImage, 0, mHeight - celHeight, cel(2));
        }
    }
    if (mThumbImage != nullptr) {
        // The thumb is centred across the track and placed at its position along it.
        if (mHorizontal)
            g->DrawImage(mThumbImage, ThumbPosition(), (mHeight - mThumbImage->mHeight) / 2);
        else
            g->DrawImage(mThumbImage, (mWidth - mThumbImage->mWidth) / 2, ThumbPosition());
    }
}

} // namespace Zorva
