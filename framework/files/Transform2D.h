#pragma once

#include "framework/files/Matrix3x3.h"

namespace Zorva {

// A 2-D transform kept as parts (translation, rotation or scale, translation) for as long
// as possible, so drawing can take a plain, mirrored, stretched or rotated path; once a
// combination cannot be expressed by the parts it switches to the full matrix for good.
// The parts describe: second translation x (rotation or scale) x first translation.
class Transform2D {
public:
    Matrix3x3 mMatrix;
    bool mDirty = true;
    bool mFullMatrix = false;
    bool mHaveRot = false;
    bool mHaveScale = false;
    float mTransX1 = 0, mTransY1 = 0; // applied before the rotation or scale
    float mTransX2 = 0, mTransY2 = 0; // applied after it
    float mScaleX = 1, mScaleY = 1;
    float mRot = 0; // radians

    Transform2D() = default;

    void Reset() { *this = Transform2D(); }
    void Translate(float tx, float ty);
    void RotateRad(float angle);
    void Scale(float sx, float sy);
    void BuildMatrix();
    const Matrix3x3& GetMatrix()
    {
        BuildMatrix();
        return mMatrix;
    }

private:
    void SwitchToFullMatrix();
};

} // namespace Zorva
