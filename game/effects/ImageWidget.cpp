/*
 * Shows one image at the widget's origin, sized to that image, and after EnableHitMask tests hits
 * against the image's per-pixel alpha when the image is a DDImage.
 */
#include "game/effects/ImageWidget.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Graphics.h"

using namespace Zorva;

ImageWidget::ImageWidget(Image* image) : mImage(image)
{
    Resize(0, 0, image != nullptr ? image->GetWidth() : 0, image != nullptr ? image->GetHeight() : 0);
}

void ImageWidget::EnableHitMask()
{
    // The dynamic_cast gives null for any other kind of image, leaving the plain rectangle test.
    mHitMask = dynamic_cast<DDImage*>(mImage);
}

void ImageWidget::Draw(Graphics* g)
{
    if (mImage != nullptr)
        g->DrawImage(mImage, 0, 0);
}

bool ImageWidget::HitTestPoint(int x, int y)
{
    if (mHitMask == nullptr)
        return Widget::HitTestPoint(x, y);
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return false;
    // The mask may be smaller than the widget: its own size bounds the read.
    if (x >= mHitMask->GetWidth() || y >= mHitMask->GetHeight())
        return false;
    const uint32_t* bits = mHitMask->GetBits();
    if (bits == nullptr)
        return false;
    // Indexed in 64 bits so row times width cannot overflow int.
    const uint32_t pixel = bits[int64_t(y) * mHitMask->GetWidth() + x];
    // The top byte is read as alpha: 20 misses, 21 hits.
    return int(pixel >> 24) > kHitAlphaThreshold;
}
