#pragma once

namespace Platform {

// A rectangle of desktop or window pixels.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ScreenArea&) const = default;
};

// Top-left corner of a framed window of frameWidth x frameHeight (frame included) on the
// work area. Without a remembered corner (preferredX -1) the window is centred across and
// put at 38.2 % of the free height; a remembered corner is kept 4 pixels inside the work
// area, the right and bottom limits winning over the left and top ones.
void PlaceFramedWindow(const ScreenArea& workArea, int frameWidth, int frameHeight,
                       int preferredX, int preferredY, int& x, int& y);

// Where a picture of width x height lands when it is scaled to fit an output of
// outputWidth x outputHeight with its aspect kept: centred, with bars on two sides.
ScreenArea LetterboxArea(int outputWidth, int outputHeight, int width, int height);

} // namespace Platform
