/*
 * Builds a nail-hung board button from a spec. The board image serves three jobs, as picture, glow
 * and hit mask, and the label image lies over it.
 */
#include "game/screens/ScreenButtons.h"

#include "game/app/GlobalLookups.h"
#include "game/ui/ButtonWithNail.h"

using namespace Zorva;

ButtonWithNail* MakeNailButton(const NailButtonSpec& spec, ButtonListener* listener)
{
    auto* button = new ButtonWithNail(spec.mId, listener, spec.mPivotX, spec.mPivotY, spec.mAngle, spec.mNailX,
                                      spec.mNailY, GetImageById(spec.mNailImage));
    Image* board = GetImageById(spec.mButtonImage);
    // The same board image serves as both the picture and the glow.
    button->mButtonImage = board;
    button->mGlowImage = board;
    button->mGlowMode = 1;
    button->mGlowColor = Color(255, 255, 255, 255);
    button->SetHitMask(board);
    button->mOverlayImage = GetImageById(spec.mLabelImage);
    // The button is sized before it is moved, so its position applies to its final size.
    button->SizeToImage();
    button->Move(spec.mX, spec.mY);
    return button;
}
