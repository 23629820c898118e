#pragma once

#include "framework/widgets/Widget.h"

namespace Zorva {

class Image;
class SliderListener;

// A value from 0 to 1 set by dragging a thumb along a track (left to right, or top to
// bottom) or by clicking the track. The listener hears every change of a drag and the
// final value on release; SetValue and clicks on the track tell it nothing at once.
// The track image holds three equal cels: start, middle (repeated) and end.
class Slider : public Widget {
public:
    SliderListener* mListener;
    double mVal = 0.0; // always within 0 to 1
    int32_t mId;
    Image* mTrackImage; // images are not owned
    Image* mThumbImage;
    bool mDragging = false;
    int32_t mRelX = 0; // where on the thumb the drag began
    int32_t mRelY = 0;
    bool mHorizontal = true;

    Slider(Image* trackImage, Image* thumbImage, int id, SliderListener* listener);

    // Clamped to 0 to 1; the listener is not told.
    virtual void SetValue(double value);

    // The thumb's position along the track, in own coordinates.
    int ThumbPosition();

    using Widget::MouseDown;
    using Widget::MouseUp;
    void Draw(Graphics* g) override;
    void MouseDown(int x, int y, int clickCode) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override;
    void MouseUp(int x, int y) override;
    void MouseLeave() override;

private:
    bool IsOverThumb(int x, int y);
    // The room the thumb moves in along the track; 0 or less when it cannot move.
    int TravelLength();
};

} // namespace Zorva
