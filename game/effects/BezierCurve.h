#pragma once

#include <memory>

#include "framework/files/Vector2.h"

// A cubic curve from its start point to its end point. Each control point is given
// as an offset from its end point, so a straight line has both offsets 0.
class BezierCurve {
public:
    float mStartX = 0;
    float mStartY = 0;
    float mStartControlX = 0;
    float mStartControlY = 0;
    float mEndX = 0;
    float mEndY = 0;
    float mEndControlX = 0;
    float mEndControlY = 0;

    BezierCurve(float startX, float startY, float startControlX, float startControlY,
                float endX, float endY, float endControlX, float endControlY);
    virtual ~BezierCurve() = default;
    virtual std::unique_ptr<BezierCurve> Clone() const;

    // The point at t (0 start, 1 end); t outside 0..1 extrapolates.
    Zorva::Vector2 GetPoint(float t) const;
    // The straight distance from start to end, not the arc length.
    float GetChordLength() const;
};
