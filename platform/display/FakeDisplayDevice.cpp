#include "platform/display/FakeDisplayDevice.h"

#include <cstring>

namespace Platform {

SurfaceResult FakeDisplayDevice::GetScanLine(uint32_t& line)
{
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
    const size_t rowBytes = size_t(lastFrameWidth) * size_t(lastFrameBitsPerPixel / 8);
    lastFrame.resize(rowBytes * size_t(lastFrameHeight));
    for (int y = 0; y < lastFrameHeight; ++y)
        std::memcpy(lastFrame.data() + rowBytes * size_t(y), primary.Pixels() + size_t(primary.Pitch()) * size_t(y),
                    rowBytes);
    return SurfaceResult::Ok;
}

ScreenArea FakeDisplayDevice::PresentationArea(int width, int height) const
{
    if (outputWidth <= 0 || outputHeight <= 0)
        return {0, 0, width, height};
    return LetterboxArea(outputWidth, outputHeight, width, height);
}

void FakeDisplayDevice::ResizeClientAboutCentre(int width, int height)
{
    clientResizes.push_back({0, 0, width, height});
}

uint32_t FakeDisplayDevice::FramePixel(int x, int y) const
{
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
