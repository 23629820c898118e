#include "game/effects/FastMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// libnoise's table of 256 random unit vectors (x, y, z, 0). The header defines the
// array itself, so it is included here only, and kept local to this file.
#include <libnoise/vectortable.h>

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kHalfPi = 1.5707964f;
// One unit below kPi: the cosine blend was tuned with it.
constexpr float kBlendPi = 3.1415925f;
constexpr float kSinLinear = 1.2732395f;     // 4 / pi
constexpr float kSinQuadratic = 0.40528473f; // 4 / pi^2
constexpr float kSinRefine = 0.225f;
constexpr float kNoiseScale = 2.12f;

// Beyond this the step-wise wrap below takes too long or, in floats, stops moving.
constexpr float kWrapLimit = 65536.0f;

// The parabola after wrapping, not yet rounded.
double SinCore(float x)
{
    // Huge phases are first brought near zero in one step (an infinity becomes NaN); the
    // step-wise wrap keeps its exact results for every phase a game produces.
    if (!(std::fabs(x) <= kWrapLimit))
        x = float(std::fmod(double(x), double(kTwoPi)));
    while (x < -kPi)
        x += kTwoPi;
    while (x > kPi)
        x -= kTwoPi;
    double d = x;
    if (x < 0)
        return d * (double(kSinLinear) + double(kSinQuadratic) * d);
    return double(kSinLinear) * d - double(kSinQuadratic) * d * d;
}

double SinPreciseCore(float x)
{
    double y = SinCore(x);
    return y + double(kSinRefine) * (y * std::fabs(y) - y);
}

// The magic-constant first guess of 1 / sqrt(x).
double InvSqrtGuess(float x)
{
    int32_t i = std::bit_cast<int32_t>(x);
    uint32_t bits = 0x5F3759DFu - uint32_t(i >> 1);
    return std::bit_cast<float>(bits);
}

// Truncation toward zero as the processor's conversion does it: values outside
// the int range and NaN give INT_MIN.
int TruncToInt(float x)
{
    if (!(x > -2147483648.0f && x < 2147483648.0f))
        return std::numeric_limits<int>::min();
    return int(x);
}

double NoiseGradient(int cell, uint32_t seed)
{
    int32_t h = int32_t(1619u * uint32_t(cell) + 1013u * seed);
    int index = ((h >> 8) ^ h) & 255;
    return noise::g_randomVectors[index * 4];
}

float SquaredLength(const Zorva::Vector2& v)
{
    return float(double(v.x) * double(v.x) + double(v.y) * double(v.y));
}

} // namespace

float FastSin(float x) { return float(SinCore(x)); }

float FastSinPrecise(float x) { return float(SinPreciseCore(x)); }

float FastCos(float x) { return FastSin(x + kHalfPi); }

float FastCosPrecise(float x) { return FastSinPrecise(x + kHalfPi); }

float CosineBlend(const float& a, const float& b, float t)
{
    float phase = float(double(t) * double(kBlendPi) + double(kHalfPi));
    double w = (1.0 - double(FastSin(phase))) * 0.5;
    return float((1.0 - w) * double(a) + w * double(b));
}

float QuadraticBlend(float p0, float p1, float p2, float t)
{
    double u = 1.0 - double(t);
    double dt = t;
    return float(u * (u * double(p0) + 2.0 * dt * double(p1)) + dt * dt * double(p2));
}

float FastAbs(float x) { return x < 0 ? -x : x; }

int IntSqrt(int n)
{
    if (n < 1)
        return 0;
    int result = 0;
    int bit = 1 << 30;
    while (bit != 0) {
        int t = result | bit;
        result >>= 1;
        if (n >= t) {
            n -= t;
            result |= bit;
        }
        bit >>= 2;
    }
    return result;
}

float FastInvSqrt(float x)
{
    double y = InvSqrtGuess(x);
    return float(y * (1.5 - y * y * double(x) * double(0.4999f)));
}

float FastSqrt(float x)
{
    double y = InvSqrtGuess(x);
    double dx = x;
    return float((1.5 - 0.5 * dx * y * y) * y * dx);
}

float CeilF(float x)
{
    float a = std::trunc(x);
    return a < x ? float(double(a) + 1.0) : a;
}

float Atan2F(float y, float x) { return float(std::atan2(double(y), double(x))); }

float Noise1D(float x, uint32_t seed)
{
    int k = TruncToInt(x);
    if (!(x > 0))
        k = int(uint32_t(k) - 1u);
    int next = int(uint32_t(k) + 1u);
    float t = float(double(x) - double(k));
    double dt = t;
    float s = float(dt * dt * (3.0 - 2.0 * dt));
    double ds = s;
    double scale = kNoiseScale;
    return float(scale * NoiseGradient(k, seed) * dt * (1.0 - ds)
                 + scale * NoiseGradient(next, seed) * (double(x) - double(next)) * ds);
}

Zorva::Vector2& Vector2Rotate(Zorva::Vector2& v, float angle)
{
    double c = std::cos(double(angle));
    double s = std::sin(double(angle));
    double x = v.x;
    double y = v.y;
    v.x = float(c * x - s * y);
    v.y = float(s * x + c * y);
    return v;
}

Zorva::Vector2& Vector2Perpendicular(Zorva::Vector2& v)
{
    float x = v.x;
    v.x = -v.y;
    v.y = x;
    return v;
}

float Vector2Angle(const Zorva::Vector2& v, const Zorva::Vector2* other)
{
    if (other == nullptr)
        return Atan2F(v.y, v.x);
    double inv = FastInvSqrt(SquaredLength(v));
    double otherInv = FastInvSqrt(SquaredLength(*other));
    double dot = (double(v.x) * inv) * (double(other->x) * otherInv)
               + (double(v.y) * inv) * (double(other->y) * otherInv);
    return float(std::acos(std::clamp(dot, -1.0, 1.0)));
}
