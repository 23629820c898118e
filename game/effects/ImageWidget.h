#pragma once

#include "framework/widgets/Widget.h"

namespace Zorva {
class DDImage;
class Image;
} // namespace Zorva

// A widget that shows one image at its corner and, once the hit mask is on, takes mouse
// hits only where the image is not transparent.
class ImageWidget : public Zorva::Widget {
public:
    Zorva::Image* mImage = nullptr;      // not owned
    Zorva::DDImage* mHitMask = nullptr;  // not owned; null until enabled

    // Alpha above this is solid for the hit mask.
    static constexpr int kHitAlphaThreshold = 20;

    explicit ImageWidget(Zorva::Image* image);

    // Uses the image as the hit mask when it is a display image; otherwise no mask.
    void EnableHitMask();
    void Draw(Zorva::Graphics* g) override;
    // Without a mask, the whole rectangle; with one, only pixels inside both the widget
    // and the mask whose alpha is above the threshold.
    bool HitTestPoint(int x, int y) override;
};
