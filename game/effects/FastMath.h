#pragma once

#include <cstdint>

#include "framework/files/Vector2.h"

// Cheap approximations used by per-frame code. Several motions (swinging images,
// waving meshes, flares) are tuned to these exact results, so each one keeps its
// formula and single-precision constants; intermediate values are carried in
// double and rounded to float once, on return.

// Parabolic sine; x is first wrapped into [-pi, pi] one turn at a time.
float FastSin(float x);
// The parabola refined by y + 0.225 * (y * |y| - y).
float FastSinPrecise(float x);
float FastCos(float x);
float FastCosPrecise(float x);

// Eases from a (t = 0) to b (t = 1) along half a cosine wave.
float CosineBlend(const float& a, const float& b, float t);
// The quadratic Bezier value of p0, p1, p2 at t.
float QuadraticBlend(float p0, float p1, float p2, float t);

float FastAbs(float x);
// floor(sqrt(n)); 0 for n < 1.
int IntSqrt(int n);
// Bit-trick inverse square root with one Newton step.
float FastInvSqrt(float x);
float FastSqrt(float x);
// Ceiling by truncation: -1.5 gives -1.
float CeilF(float x);
float Atan2F(float y, float x);

// One-dimensional gradient noise, 0 at every whole x. The cell of x is x
// truncated toward zero, less one for x <= 0 (so x = 0 lies in cell -1).
float Noise1D(float x, uint32_t seed);

// In-place vector operations; each returns the vector it changed.
// Turns v by angle radians (counter-clockwise with y up).
Zorva::Vector2& Vector2Rotate(Zorva::Vector2& v, float angle);
// (x, y) becomes (-y, x).
Zorva::Vector2& Vector2Perpendicular(Zorva::Vector2& v);
// Without other: atan2(y, x) of v. With other: the unsigned angle between the two
// (0 to pi), from directions normalised with FastInvSqrt; the cosine is clamped
// to [-1, 1], so two equal vectors give 0 or a value a hair above it.
float Vector2Angle(const Zorva::Vector2& v, const Zorva::Vector2* other = nullptr);
