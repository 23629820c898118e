/*
 * Evaluates a quadratic curve with an absolute control point by two rounds of linear
 * interpolation.
 */
#include "game/effects/BezierCurve2.h"

#include "game/effects/CurveFunctions.h"

BezierCurve2::BezierCurve2(float startX, float startY, float controlX, float controlY, float endX, float endY)
    : mStartX(startX), mStartY(startY), mControlX(controlX), mControlY(controlY), mEndX(endX), mEndY(endY)
{
}

std::unique_ptr<BezierCurve2> BezierCurve2::Clone() const { return std::make_unique<BezierCurve2>(*this); }

Zorva::Vector2 BezierCurve2::GetPoint(float t) const
{
    Zorva::Vector2 p0(mStartX, mStartY);
    Zorva::Vector2 q(mControlX, mControlY);
    Zorva::Vector2 p2(mEndX, mEndY);
    Zorva::Vector2 a = LerpPoint(p0, q, t);
    Zorva::Vector2 b = LerpPoint(q, p2, t);
    // At t = 0.5 with start (0, 0), control (2, 2) and end (4, 0): a = (1, 1), b = (3, 1), result
    // (2, 1).
    return LerpPoint(a, b, t);
}
