/*
 * Builds the picture hint on the shared hint base with its own background, insets and close
 * position. Draw centres the picture across the content area, raised above the top inset. It then
 * pushes the text below the part of the picture that lies inside the content.
 */
#include "game/ui/WindowArrowHint.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"

using namespace Zorva;

namespace {
constexpr int kPictureHintCloseY = 215;
constexpr int kPictureRise = 20; // the picture reaches this far above the top inset
} // namespace

WindowArrowHint::WindowArrowHint() : WindowArrowHintBase(GetImageById("IMAGE_UI_WINDOW_SMALL"), kDialogId)
{
    mContentInsetLeft = 40;
    mContentInsetTop = 40;
    mContentInsetRight = 40;
    mContentInsetBottom = 80;
    // The base constructor placed the button at its own y; this window moves it.
    MoveCloseButton(kPictureHintCloseY);
}

WindowArrowHint::~WindowArrowHint() = default;

void WindowArrowHint::Draw(Graphics* g)
{
    WindowArrowHintBase::Draw(g);
    int pictureRoom = 0;
    if (mPicture != nullptr) {
        g->PushState();
        g->SetColor(Color(255, 255, 255, 255));
        g->SetColorizeImages(true);
        const int x = mContentInsetLeft +
                      (mWidth - mContentInsetRight - mContentInsetLeft - mPicture->GetCelWidth()) / 2;
        g->DrawImageCel(mPicture, x, mContentInsetTop - kPictureRise, 0);
        g->PopState();
        // The text room skips the picture less its rise: a cel 100 high starts the text 80 below
        // the top inset.
        pictureRoom = mPicture->GetCelHeight() - kPictureRise;
    }
    DrawHintText(g, mText, pictureRoom, true);
}

WindowArrowHint* GetWindowArrowHint()
{
    return WindowArrowHint::GetInstance();
}
