#pragma once

#include "framework/files/Vector2.h"
#include "framework/files/Vector3.h"

namespace Zorva {

// Row-major 3x3 matrix; a point (x, y) is the column (x, y, 1), so m[0][2] and m[1][2]
// are the translation. Translate, Rotate and Scale apply the new step after the ones
// already in the matrix (new = step x this).
class Matrix3x3 {
public:
    float m[3][3];

    Matrix3x3() { LoadIdentity(); }

    void LoadIdentity();
    void Copy(const Matrix3x3& other) { *this = other; }
    // result = this x other; result may be either operand.
    void Multiply(const Matrix3x3& other, Matrix3x3& result) const;
    Vector2 TransformPoint(const Vector2& point) const;
    Vector3 TransformVector3(const Vector3& vector) const;
    void Translate(float tx, float ty);
    void Rotate(float angle);
    void Scale(float sx, float sy);

    Matrix3x3 operator*(const Matrix3x3& other) const
    {
        Matrix3x3 r;
        Multiply(other, r);
        return r;
    }
};

} // namespace Zorva
