/*
 * Implements the checkbox: each mouse press flips mChecked through SetChecked, which notifies the
 * listener when asked and marks the widget dirty. Draw picks one of three looks from which images
 * and cels are set.
 */
#include "framework/widgets/Checkbox.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/CheckboxListener.h"

namespace Zorva {

Checkbox::Checkbox(Image* uncheckedImage, Image* checkedImage, int id, CheckboxListener* listener)
    : mListener(listener), mId(id), mUncheckedImage(uncheckedImage), mCheckedImage(checkedImage)
{
    mWantsHandCursor = true;
}

void Checkbox::SetChecked(bool checked, bool notify)
{
    mChecked = checked;
    if (notify && mListener != nullptr)
        mListener->OnCheckboxChanged(mId, mChecked);
    MarkDirty();
}

bool Checkbox::IsChecked()
{
    return mChecked;
}

void Checkbox::Draw(Graphics* g)
{
    // The pair of images is used when no cel is set. If one image of the pair is missing and there
    // is no cel, nothing is drawn.
    if (mCheckedRect.mWidth == 0 && mCheckedImage != nullptr && mUncheckedImage != nullptr) {
        g->DrawImage(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
    } else if (mCheckedRect.mWidth != 0 && mUncheckedImage != nullptr) {
        g->DrawImage(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
    } else if (mCheckedImage == nullptr && mUncheckedImage == nullptr) {
        g->SetColor(mOutlineColor);
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(mInsideColor);
        g->FillRect(1, 1, mWidth - 2, mHeight - 2);
        // The cross runs corner to corner inside the one-pixel outline.
        if (mChecked) {
            g->SetColor(mCheckColor);
            g->DrawLine(1, 1, mWidth - 2, mHeight - 2);
            g->DrawLine(mWidth - 1, 1, 1, mHeight - 2);
        }
    }
}

void Checkbox::MouseDown(int, int, int, int)
{
    // Any button and any click count flip the state, and the listener is always told.
    SetChecked(!mChecked, true);
}

} // namespace Zorva
