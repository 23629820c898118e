/*
 * Builds the standard window button from its looked-up images and font, sized to the normal image,
 * with a white label in both colour slots and its own enter and press sounds.
 */
#include "game/ui/WindowButton.h"

#include "game/app/GlobalLookups.h"

using namespace Zorva;

WindowButton::WindowButton(int id, ButtonListener* listener) : ButtonBase(id, listener)
{
    mButtonImage = GetImageById("IMAGE_UI_BUTTON");
    mDownImage = GetImageById("IMAGE_UI_BUTTON_DOWN");
    mGlowImage = GetImageById("IMAGE_UI_BUTTON_MASK");
    SetFont(GetFontById("FONT_BUTTON"));
    SetColor(0, Color(255, 255, 255, 255));
    SetColor(1, Color(255, 255, 255, 255));
    SizeToImage();
    mGlowColor = Color(100, 100, 20, 255);
    mGlowMode = 1;
}

WindowButton::~WindowButton() = default;

void WindowButton::PlayEnterSound()
{
    PlaySoundById("SOUND_BUTTON_ENTER");
}

void WindowButton::PlayDownSound()
{
    PlaySoundById("SOUND_BUTTON_DOWN");
}
