/*
 * Builds the game's check box from the two checkbox pictures and resizes it to one cel of the
 * checked picture.
 */
#include "game/ui/CheckboxCustom.h"

#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"

using namespace Zorva;

CheckboxCustom::CheckboxCustom(int id, CheckboxListener* listener)
    : Checkbox(GetImageById("IMAGE_UI_CHECKBOX"), GetImageById("IMAGE_UI_CHECKBOX_CHECKED"), id, listener)
{
    mClips = false;
    mWantsHandCursor = false;
    if (mCheckedImage != nullptr) {
        // A cel count of zero or less counts as 1, so the division stays defined. For example, a
        // picture 60 wide with 2 columns gives a width of 30.
        const int cols = mCheckedImage->mCelCols > 0 ? mCheckedImage->mCelCols : 1;
        const int rows = mCheckedImage->mCelRows > 0 ? mCheckedImage->mCelRows : 1;
        Resize(mX, mY, mCheckedImage->mWidth / cols, mCheckedImage->mHeight / rows);
    }
}

CheckboxCustom::~CheckboxCustom() = default;
