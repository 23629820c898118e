/*
 * Pure rectangle arithmetic for placing framed windows and letterboxing pictures, with no SDL
 * calls.
 */
#include "platform/window/WindowPlacement.h"

#include <cstdint>

namespace Platform {

void PlaceFramedWindow(const ScreenArea& workArea, int frameWidth, int frameHeight,
                       int preferredX, int preferredY, int& x, int& y)
{
    const int left = workArea.x;
    const int top = workArea.y;
    const int right = workArea.x + workArea.width;
    const int bottom = workArea.y + workArea.height;
    if (preferredX == -1) {
        // For a work area of 0,0,1920x1040 and an 800x600 frame this gives x = 560 and y = int(440
        // * 0.382) = 168.
        x = left + (right - left - frameWidth) / 2;
        y = top + int((bottom - top - frameHeight) * 0.382);
        return;
    }
    x = preferredX;
    y = preferredY;
    if (x < left + 4)
        x = left + 4;
    if (y < top + 4)
        y = top + 4;
    // The right and bottom checks run after the left and top ones, so they win when the frame is
    // too large for the work area.
    if (x + frameWidth >= right - 4)
        x = right - 4 - frameWidth;
    if (y + frameHeight >= bottom - 4)
        y = bottom - 4 - frameHeight;
}

ScreenArea LetterboxArea(int outputWidth, int outputHeight, int width, int height)
{
    if (outputWidth <= 0 || outputHeight <= 0 || width <= 0 || height <= 0)
        return {};
    ScreenArea area;
    // Compare the aspects in 64-bit so large outputs cannot overflow.
    if (int64_t(outputWidth) * height > int64_t(outputHeight) * width) {
        area.height = outputHeight;
        area.width = int(int64_t(width) * outputHeight / height);
    } else {
        area.width = outputWidth;
        area.height = int(int64_t(height) * outputWidth / width);
    }
    area.x = (outputWidth - area.width) / 2;
    area.y = (outputHeight - area.height) / 2;
    return area;
}

} // namespace Platform
