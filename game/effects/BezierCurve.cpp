/*
 * Evaluates a cubic curve whose control points are kept as offsets from the end points. GetPoint
 * adds each offset to its end point, then blends the four points by three rounds of linear
 * interpolation through the shared helpers, rounding every intermediate point to float.
 * GetChordLength measures only start to end.
 */
#include "game/effects/BezierCurve.h"

#include <cmath>

#include "game/effects/CurveFunctions.h"

BezierCurve::BezierCurve(float startX, float startY, float startControlX, float startControlY,
                         float endX, float endY, float endControlX, float endControlY)
    : mStartX(startX), mStartY(startY), mStartControlX(startControlX), mStartControlY(startControlY),
      mEndX(endX), mEndY(endY), mEndControlX(endControlX), mEndControlY(endControlY)
{
}

std::unique_ptr<BezierCurve> BezierCurve::Clone() const { return std::make_unique<BezierCurve>(*this); }

Zorva::Vector2 BezierCurve::GetPoint(float t) const
{
    Zorva::Vector2 p0(mStartX, mStartY);
    Zorva::Vector2 p3(mEndX, mEndY);
    // Offset plus end point, summed in double and rounded once: start (10, 0) with offset (5, 5)
    // gives the control point (15, 5).
    Zorva::Vector2 p1(float(double(mStartX) + double(mStartControlX)),
                      float(double(mStartY) + double(mStartControlY)));
    Zorva::Vector2 p2(float(double(mEndX) + double(mEndControlX)),
                      float(double(mEndY) + double(mEndControlY)));
    // Repeated linear interpolation, each point rounded to float.
    Zorva::Vector2 a = LerpPoint(p0, p1, t);
    Zorva::Vector2 b = LerpPoint(p1, p2, t);
    Zorva::Vector2 c = LerpPoint(p2, p3, t);
    Zorva::Vector2 d = LerpPoint(a, b, t);
    Zorva::Vector2 e = LerpPoint(b, c, t);
    return LerpPoint(d, e, t);
}

float BezierCurve::GetChordLength() const
{
    double dx = double(mEndX) - double(mStartX);
    double dy = double(mEndY) - double(mStartY);
    return float(std::sqrt(dx * dx + dy * dy));
}
