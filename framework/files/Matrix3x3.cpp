/*
 * Affine 2D transforms held as row-major 3x3 matrices. Multiply builds the product in a temporary,
 * so the result may be either operand. Translate, Rotate and Scale each build a one-step matrix
 * and multiply it onto the left of this one, so the steps take effect in the order they are
 * called.
 */
#include "framework/files/Matrix3x3.h"

#include <cmath>

namespace Zorva {

void Matrix3x3::LoadIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = r == c ? 1.0f : 0.0f;
}

void Matrix3x3::Multiply(const Matrix3x3& other, Matrix3x3& result) const
{
    float out[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = m[r][0] * other.m[0][c] + m[r][1] * other.m[1][c] + m[r][2] * other.m[2][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[r][c] = out[r][c];
}

Vector2 Matrix3x3::TransformPoint(const Vector2& p) const
{
    return Vector2(m[0][0] * p.x + m[0][1] * p.y + m[0][2], m[1][0] * p.x + m[1][1] * p.y + m[1][2]);
}

Vector3 Matrix3x3::TransformVector3(const Vector3& v) const
{
    return Vector3(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                   m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                   m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
}

void Matrix3x3::Translate(float tx, float ty)
{
    Matrix3x3 t;
    t.m[0][2] = tx;
    t.m[1][2] = ty;
    // Example: from identity, Translate(2, 3) then Scale(2, 2) maps (1, 1) first to (3, 4), then
    // to (6, 8).
    t.Multiply(*this, *this);
}

void Matrix3x3::Rotate(float angle)
{
    Matrix3x3 r;
    float c = std::cos(angle);
    float s = std::sin(angle);
    // With these signs an angle of pi/2 maps (1, 0) to (0, -1).
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    r.Multiply(*this, *this);
}

void Matrix3x3::Scale(float sx, float sy)
{
    Matrix3x3 s;
    s.m[0][0] = sx;
    s.m[1][1] = sy;
    s.Multiply(*this, *this);
}

} // namespace Zorva
