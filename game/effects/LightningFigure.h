#pragma once

#include "game/effects/ImageEdger.h"
#include "game/effects/Lightning.h"

#include <memory>
#include <vector>

// Small electric arcs running along the outline of the figure in an image: a fixed
// number of strokes, each a bow or a jagged line whose ends slide along the outline and
// which is replaced by a new random stroke after 0.8 to 1.5 seconds, or at once when its
// ends leave the figure or meet.
class LightningFigure : public ImageEdger {
public:
    struct Stroke {
        std::unique_ptr<LightningBase> mLightning;
        float mStartAngle = 0; // radians, seen from the cel's centre
        float mEndAngle = 0;
        float mStartSpeed = 0; // radians per second
        float mEndSpeed = 0;
        float mLife = 0; // seconds
    };
    std::vector<Stroke> mStrokes;
    int mLineCount = 0; // strokes that are lines now

    // No strokes without an image (or on an image the outline search cannot read).
    LightningFigure(Zorva::Image* image, int strokeCount);

    void Update(float frames);
    void Draw(Zorva::Graphics* g, float x, float y);

private:
    void NewStroke(Stroke& stroke);
};
