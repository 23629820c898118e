#pragma once

#include "framework/files/Vector2.h"

// from + t * (to - from) per coordinate, rounded to float once.
inline float Lerp(float from, float to, float t)
{
    return float(double(from) + double(t) * (double(to) - double(from)));
}

inline Zorva::Vector2 LerpPoint(const Zorva::Vector2& from, const Zorva::Vector2& to, float t)
{
    return Zorva::Vector2(Lerp(from.x, to.x, t), Lerp(from.y, to.y, t));
}
