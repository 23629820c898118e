#pragma once

#include <vector>

namespace Zorva {
class Graphics;
}

// Small sparks that crawl along a brick's outline while it is energized: a few jagged
// strokes over the rounded rectangle of the brick mask, drawn as lines in the current
// colour. New strokes are drawn every few ticks.
class BrickLightning {
public:
    // The outline of a mask cel of this size; strokes is how many run at once.
    BrickLightning(int width, int height, int strokes);

    void Update(float frames);
    // The brick's cel, so the sparks follow an animated brick (only the stroke seed).
    void SetCel(int cel) { mCel = cel; }
    // Draws the strokes with their top-left corner at (x, y).
    void Draw(Zorva::Graphics* g, float x, float y) const;

    struct Point {
        float mX;
        float mY;
    };
    const std::vector<std::vector<Point>>& GetStrokes() const { return mStrokes; }

private:
    void Rebuild();
    // A point of the outline at distance t (0..1) around it.
    Point OutlinePoint(float t) const;

    int mWidth;
    int mHeight;
    int mStrokeCount;
    int mCel = 0;
    float mTime = 0;
    std::vector<std::vector<Point>> mStrokes;
};
