/*
 * Implements a display that records frames instead of showing them. Present copies the primary row
 * by row into lastFrame without padding. PresentArea patches only a rectangle of that copy, and
 * FramePixel reads pixels back. The remaining calls count, log, or answer with values the test
 * set.
 */
#include "platform/display/FakeDisplayDevice.h"

#include <algorithm>
#include <cstring>

namespace Platform {

SurfaceResult FakeDisplayDevice::GetScanLine(uint32_t& line)
{
    // line is zeroed before the callback runs. Without a callback the answer is Unsupported.
    line = 0;
    return scanLine ? scanLine(line) : SurfaceResult::Unsupported;
}

SurfaceResult FakeDisplayDevice::WaitForVerticalBlank()
{
    ++verticalBlankWaits;
    return SurfaceResult::Ok;
}

SurfaceResult FakeDisplayDevice::Present(const Surface& primary)
{
    ++presents;
    lastFrameWidth = primary.Width();
    lastFrameHeight = primary.Height();
    lastFrameBitsPerPixel = primary.BitsPerPixel();
    // The source pitch may be wider than the row; for example, 640 pixels at 16 bits gives a
    // rowBytes of 1280 whatever the pitch is.
    const size_t rowBytes = size_t(lastFrameWidth) * size_t(lastFrameBitsPerPixel / 8);
    lastFrame.resize(rowBytes * size_t(lastFrameHeight));
    for (int y = 0; y < lastFrameHeight; ++y)
        std::memcpy(lastFrame.data() + rowBytes * size_t(y), primary.Pixels() + size_t(primary.Pitch()) * size_t(y),
                    rowBytes);
    return SurfaceResult::Ok;
}

SurfaceResult FakeDisplayDevice::PresentArea(const Surface& primary, const ScreenArea& area)
{
    // When no frame is kept yet, or its size or depth differs, the whole primary is copied
    // instead.
    if (lastFrameWidth != primary.Width() || lastFrameHeight != primary.Height()
        || lastFrameBitsPerPixel != primary.BitsPerPixel())
        return Present(primary);
    ++presents;
    // The area is clipped to the frame. An area lying wholly outside it leaves the loop empty, or
    // gives rows of zero bytes.
    const int left = std::max(area.x, 0), top = std::max(area.y, 0);
    const int right = std::min(area.x + area.width, lastFrameWidth);
    const int bottom = std::min(area.y + area.height, lastFrameHeight);
    const size_t bytes = size_t(lastFrameBitsPerPixel / 8);
    const size_t rowBytes = size_t(lastFrameWidth) * bytes;
    for (int y = top; y < bottom; ++y)
        std::memcpy(lastFrame.data() + rowBytes * size_t(y) + size_t(left) * bytes,
                    primary.Pixels() + size_t(primary.Pitch()) * size_t(y) + size_t(left) * bytes,
                    size_t(std::max(right - left, 0)) * bytes);
    return SurfaceResult::Ok;
}

ScreenArea FakeDisplayDevice::PresentationArea(int width, int height) const
{
    // With no output size set, the picture sits unscaled at the origin.
    if (outputWidth <= 0 || outputHeight <= 0)
        return {0, 0, width, height};
    return LetterboxArea(outputWidth, outputHeight, width, height);
}

void FakeDisplayDevice::ResizeClientAboutCentre(int width, int height)
{
    // Only the request is recorded, at x and y 0; nothing is resized.
    clientResizes.push_back({0, 0, width, height});
}

uint32_t FakeDisplayDevice::FramePixel(int x, int y) const
{
    // The offset counts pixels and is then scaled by the depth; any depth other than 16 is read as
    // 32 bits.
    const size_t index = size_t(y) * size_t(lastFrameWidth) + size_t(x);
    if (lastFrameBitsPerPixel == 16) {
        uint16_t p;
        std::memcpy(&p, lastFrame.data() + index * 2, 2);
        return p;
    }
    uint32_t p;
    std::memcpy(&p, lastFrame.data() + index * 4, 4);
    return p;
}

} // namespace Platform
