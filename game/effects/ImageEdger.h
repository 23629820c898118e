#pragma once

namespace Zorva {
class Graphics;
class Image;
class MemoryImage;
} // namespace Zorva

// Finds the outline of the figure drawn in a cel by casting rays from the cel's centre:
// dark pixels (red + green + blue below 5) are background. Works on images that keep
// their pixels in memory (the game's pictures and display images alike); on any other
// image it keeps none and finds no edge.
class ImageEdger {
public:
    int mCel = 0;                       // the cel searched
    Zorva::MemoryImage* mImage = nullptr; // not owned
    int mRadius = 1;                    // ray length: half the cel's diagonal
    int mCenterX = 0;                   // half the cel's size
    int mCenterY = 0;

    explicit ImageEdger(Zorva::Image* image);
    ImageEdger(const ImageEdger&) = delete;
    ImageEdger& operator=(const ImageEdger&) = delete;
    virtual ~ImageEdger() = default;

    // The first background point on the ray at angle (radians; 0 points down, pi/2 right)
    // in the cel's own coordinates; false when the figure reaches past the radius or
    // there is no image. x and y may be null.
    virtual bool FindEdge(float angle, int* x, int* y);
    // Draws the cel with its centre and the outline found, in white.
    virtual void DrawDebug(Zorva::Graphics* g, int x, int y);
    // In image pixel coordinates; outside the cel counts as background.
    bool IsBackground(int x, int y);
};
