/*
 * Draws a board button that turns by mAngle about the pivot while the down look shows. The board,
 * glow and label all pass through DrawBoardPart, so they turn together, and the nail is drawn last
 * without turning. Draw replaces ButtonBase::Draw entirely rather than calling it.
 */
#include "game/ui/ButtonWithNail.h"

#include "framework/graphics/Graphics.h"
#include "game/app/GlobalLookups.h"

using namespace Zorva;

ButtonWithNail::ButtonWithNail(int id, ButtonListener* listener, int pivotX, int pivotY, float angle, int nailX,
                               int nailY, Image* nailImage)
    : ButtonBase(id, listener), mNailImage(nailImage), mNailX(nailX), mNailY(nailY), mPivotX(pivotX),
      mPivotY(pivotY), mAngle(angle)
{
}

ButtonWithNail::~ButtonWithNail() = default;

void ButtonWithNail::UpdateFraction(float step)
{
    // Only forwards to the base, so hover and press values advance as usual.
    ButtonBase::UpdateFraction(step);
}

void ButtonWithNail::DrawBoardPart(Graphics* g, Image* image, bool down)
{
    if (image == nullptr)
        return;
    // The rotation applies only while the down look shows; otherwise the image is drawn flat at
    // the origin.
    if (down)
        g->DrawImageRotated(image, 0, 0, mAngle, mPivotX, mPivotY);
    else
        g->DrawImage(image, 0, 0);
}

void ButtonWithNail::Draw(Graphics* g)
{
    g->PushState();
    const bool down = ShowsDownLook();
    DrawBoardPart(g, mButtonImage, down);
    // The glow is drawn only when there is a glow image and PrepareGlow accepts the mode.
    if (mGlowImage != nullptr) {
        g->SetColorizeImages(true);
        if (PrepareGlow(g))
            DrawBoardPart(g, mGlowImage, down);
    }
    g->SetColorizeImages(false);
    g->SetDrawMode(0);
    g->PopState();
    // A fresh state for the label and the nail, so the glow's colour and alpha settings cannot
    // reach them.
    g->PushState();
    DrawBoardPart(g, mOverlayImage, down);
    if (mNailImage != nullptr)
        g->DrawImage(mNailImage, mNailX, mNailY);
    g->PopState();
}

void ButtonWithNail::PlayEnterSound()
{
    PlaySoundById("SOUND_BUTTON_WOOD_ENTER");
}

void ButtonWithNail::PlayDownSound()
{
    PlaySoundById("SOUND_BUTTON_WOOD_DOWN");
}
