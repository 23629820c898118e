/*
 * Keeps a transform as separate parts for as long as it can. Translate, RotateRad and Scale adjust
 * the parts and mark them dirty, and BuildMatrix assembles mMatrix only when they are dirty. Once
 * SwitchToFullMatrix has run, each call acts on mMatrix directly.
 */
#include "framework/files/Transform2D.h"

namespace Zorva {

void Transform2D::SwitchToFullMatrix()
{
    mFullMatrix = true;
    // The parts are folded in first, so the operation that caused the switch applies on top of
    // them.
    BuildMatrix();
}

void Transform2D::Translate(float tx, float ty)
{
    if (mFullMatrix) {
        mMatrix.Translate(tx, ty);
        return;
    }
    mDirty = true;
    // Once a rotation or scale exists, a translation belongs after it.
    if (mHaveRot || mHaveScale) {
        mTransX2 += tx;
        mTransY2 += ty;
    } else {
        mTransX1 += tx;
        mTransY1 += ty;
    }
}

void Transform2D::RotateRad(float angle)
{
    if (mFullMatrix) {
        mMatrix.Rotate(angle);
        return;
    }
    if (!mHaveScale) {
        mRot += angle;
        mHaveRot = true;
        mDirty = true;
        return;
    }
    // A rotation after a scale cannot be kept as one part.
    SwitchToFullMatrix();
    mMatrix.Rotate(angle);
}

void Transform2D::Scale(float sx, float sy)
{
    if (mFullMatrix) {
        mMatrix.Scale(sx, sy);
        return;
    }
    // A scale stays a part only while it cannot disagree with the first translation;
    // a negative x scale is allowed as a plain horizontal mirror.
    bool mirrorOnly = sx * mScaleX == -1.0f;
    // With mScaleX 1, Scale(-1, 1) makes the product -1 and stays a part; Scale(-2, 1) makes it -2
    // and switches to the matrix.
    if (!mHaveRot && mTransX1 == 0 && mTransY1 == 0 && sy >= 0 && (sx >= 0 || mirrorOnly)) {
        mScaleX *= sx;
        mScaleY *= sy;
        mHaveScale = true;
        mDirty = true;
        return;
    }
    SwitchToFullMatrix();
    mMatrix.Scale(sx, sy);
}

void Transform2D::BuildMatrix()
{
    if (!mDirty)
        return;
    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mTransX1;
    mMatrix.m[1][2] = mTransY1;
    mDirty = false;
    if (mHaveScale) {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    } else if (mHaveRot) {
        mMatrix.Rotate(mRot);
    }
    if (mTransX2 != 0 || mTransY2 != 0)
        mMatrix.Translate(mTransX2, mTransY2);
}

} // namespace Zorva
