#pragma once

namespace Zorva {
class ButtonListener;
}
class ButtonWithNail;

// A wooden board on a nail, as the menu and the town hang them: the board image is also
// its additive white glow and its hit mask, the label picture lies over it, and it is
// sized to its image and placed at (x, y).
struct NailButtonSpec {
    int mId;
    int mPivotX, mPivotY;
    float mAngle;
    int mNailX, mNailY;
    const char* mNailImage;
    const char* mButtonImage;
    const char* mLabelImage;
    int mX, mY;
};
ButtonWithNail* MakeNailButton(const NailButtonSpec& spec, Zorva::ButtonListener* listener);
