/*
 * Swaps this button's normal and pressed images between green and red while keeping the glow
 * green.
 */
#include "game/ui/ProfileSlotButton.h"

#include "game/app/GlobalLookups.h"

using namespace Zorva;

ProfileSlotButton::ProfileSlotButton(int id, ButtonListener* listener) : ButtonBase(id, listener)
{
    mGlowImage = GetImageById("IMAGE_UI_BUTTON_GREEN");
    SetGreen(true);
    SizeToImage();
}

ProfileSlotButton::~ProfileSlotButton() = default;

void ProfileSlotButton::SetGreen(bool green)
{
    mGreen = green;
    // The normal and pressed images always change together, so the colour never mixes.
    mButtonImage = GetImageById(green ? "IMAGE_UI_BUTTON_GREEN" : "IMAGE_UI_BUTTON_RED");
    mDownImage = GetImageById(green ? "IMAGE_UI_BUTTON_GREEN_DOWN" : "IMAGE_UI_BUTTON_RED_DOWN");
}
