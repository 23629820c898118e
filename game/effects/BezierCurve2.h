#pragma once

#include <memory>

#include "framework/files/Vector2.h"

// A quadratic curve from its start point to its end point through the pull of one
// control point (an absolute position).
class BezierCurve2 {
public:
    float mStartX = 0;
    float mStartY = 0;
    float mControlX = 0;
    float mControlY = 0;
    float mEndX = 0;
    float mEndY = 0;

    BezierCurve2(float startX, float startY, float controlX, float controlY, float endX, float endY);
    virtual ~BezierCurve2() = default;
    virtual std::unique_ptr<BezierCurve2> Clone() const;

    // The point at t (0 start, 1 end); t outside 0..1 extrapolates.
    Zorva::Vector2 GetPoint(float t) const;
};
