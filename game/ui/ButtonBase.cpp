/*
 * Gives buttons a shared look: a one-pixel pressed offset, label placement, an optional cross-fade
 * between up and down states driven by mPressValue, a hover glow driven by mHoverValue, an overlay
 * image, and an alpha hit mask. UpdateFraction steps both values. Draw composes the state, glow
 * and overlay within one pushed state, scaled by mOpacity and the incoming alpha. Mouse enter and
 * down also play sounds.
 */
#include "game/ui/ButtonBase.h"

#include "framework/graphics/DDImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GlobalLookups.h"

using namespace Zorva;

namespace {
const Color kOpaqueWhite(255, 255, 255, 255);
} // namespace

ButtonBase::ButtonBase(int id, ButtonListener* listener) : ButtonWidget(id, listener)
{
    mPressedOffsetX = 0;
    mPressedOffsetY = 1;
    mLabelOffsetX = 0;
    mLabelOffsetY = -3;
    // The glow and the over-image may reach outside the rectangle; the animations redraw
    // the button on every tick.
    mClips = false;
    mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
}

ButtonBase::~ButtonBase() = default;

void ButtonBase::SizeToImage()
{
    if (mButtonImage == nullptr)
        return;
    // A cel count of 0 counts as 1. For example, a 300-wide image with 3 columns gives a 100-wide
    // button.
    const int cols = mButtonImage->mCelCols > 0 ? mButtonImage->mCelCols : 1;
    const int rows = mButtonImage->mCelRows > 0 ? mButtonImage->mCelRows : 1;
    Resize(mX, mY, mButtonImage->mWidth / cols, mButtonImage->mHeight / rows);
}

void ButtonBase::SetHitMask(Image* image)
{
    // An image that is not a DDImage gives no mask, and HitTestPoint falls back to the rectangle.
    mHitMask = dynamic_cast<DDImage*>(image);
}

bool ButtonBase::ShowsDownLook()
{
    // mInverted swaps the looks, so an inverted button shows its down look while not pressed.
    return IsPressed() != mInverted;
}

void ButtonBase::UpdateFraction(float step)
{
    mHoverValue.SetTargetInt(mIsOver ? 1 : 0);
    mHoverValue.Update(step);
    if (!mCrossFade)
        return;
    mPressValue.Update(step);
    // With mHoldPress set, a release does not start fading back until the press has reached the
    // full down look.
    if (ShowsDownLook())
        mPressValue.SetTargetInt(1);
    else if (!mHoldPress || mPressValue.mCurrent == 1.0f)
        mPressValue.SetTargetInt(0);
    // else a running press reaches the full down look first
}

bool ButtonBase::PrepareGlow(Graphics* g)
{
    // The strength is relative to the alpha the button is drawn with, so a fading window
    // fades its buttons' glow too.
    const float outer = g->GetAlphaFactor();
    float alpha;
    // Mode 1 glows as the hover rises; mode 0 glows when not hovered and fades as the hover rises.
    // For example, strength 255 at hover 0.5 gives 0.5 either way. Any other mode draws no glow.
    if (mGlowMode == 1) {
        g->SetDrawMode(1);
        alpha = float(mGlowStrength) * mHoverValue.mCurrent / 255.0f;
    } else if (mGlowMode == 0) {
        alpha = (1.0f - mHoverValue.mCurrent) * float(mGlowStrength) / 255.0f;
    } else {
        return false;
    }
    g->SetColor(mGlowColor);
    g->SetAlphaFactor(outer * alpha);
    return true;
}

void ButtonBase::Draw(Graphics* g)
{
    if (mNoDraw)
        return;
    g->PushState();
    const float outer = g->GetAlphaFactor();
    if (mOpacity != 1.0f) {
        g->SetColorizeImages(true);
        g->SetColor(kOpaqueWhite);
        g->SetAlphaFactor(outer * mOpacity);
    }
    const float drawAlpha = g->GetAlphaFactor();

    Font* font = LabelFont(10, 0);
    int labelX = 0;
    int labelY = 0;
    if (font != nullptr) {
        const int labelWidth = font->StringWidth(mLabel);
        if (mLabelJustify == 0)
            labelX = (mWidth - labelWidth) / 2;
        else if (mLabelJustify == 1)
            labelX = mWidth - labelWidth;
        const int ascent = font->GetAscent();
        // For example, with height 40 and ascent 18, labelY is (40 - 3 + 18 - 1) / 2, which is 27.
        labelY = (mHeight - ascent / 6 + ascent - 1) / 2;
    }
    labelX += mLabelOffsetX;
    labelY += mLabelOffsetY;
    g->SetFont(font);

    // While the press value moves, the other state is laid over the current one with alpha taken
    // from mPressValue.
    const bool fading = mCrossFade && mPressValue.IsMoving();
    if (!ShowsDownLook()) {
        DrawUpState(g, labelX, labelY);
        if (fading) {
            g->PushState();
            g->SetColorizeImages(true);
            g->SetColor(kOpaqueWhite);
            g->SetAlphaFactor(drawAlpha * mPressValue.mCurrent);
            DrawDownState(g, labelX + mPressedOffsetX, labelY + mPressedOffsetY);
            g->PopState();
        }
    } else {
        DrawDownState(g, labelX + mPressedOffsetX, labelY + mPressedOffsetY);
        if (fading) {
            g->PushState();
            g->SetColorizeImages(true);
            g->SetColor(kOpaqueWhite);
            g->SetAlphaFactor(drawAlpha * (1.0f - mPressValue.mCurrent));
            DrawUpState(g, labelX, labelY);
            g->PopState();
        }
    }

    if (mGlowImage != nullptr) {
        g->SetColorizeImages(true);
        if (PrepareGlow(g))
            g->DrawImage(mGlowImage, 0, 0);
        g->SetColorizeImages(false);
        g->SetDrawMode(0);
        // The draw mode and alpha go back to the button's own alpha after the glow.
        g->SetAlphaFactor(drawAlpha);
    }
    // The glow block switched colorizing off, so the opacity tint is set again for the overlay.
    if (mOpacity != 1.0f) {
        g->SetColorizeImages(true);
        g->SetAlphaFactor(1.0f);
        g->SetColor(kOpaqueWhite);
        g->SetAlphaFactor(outer * mOpacity);
    }
    DrawOverImage(g);
    g->PopState();
}

void ButtonBase::DrawOverImage(Graphics* g)
{
    if (mOverlayImage == nullptr)
        return;
    g->SetColor(kOpaqueWhite);
    if (ShowsDownLook())
        g->DrawImage(mOverlayImage, mPressedOffsetX, mPressedOffsetY);
    else
        g->DrawImage(mOverlayImage, 0, 0);
}

void ButtonBase::DrawUpState(Graphics* g, int labelX, int labelY)
{
    // The disabled look wins over hover, and hover or a held press wins over normal.
    if (mDisabled && HasDisabledState())
        DrawStateImage(g, mDisabledImage, mDisabledRect, 0, 0);
    else if ((mIsOver || mIsDown) && HasOverState())
        DrawStateImage(g, mOverImage, mOverRect, 0, 0);
    else if (HasNormalState())
        DrawStateImage(g, mButtonImage, mNormalRect, 0, 0);
    g->SetColor(GetColor(mIsOver ? 1 : 0));
    g->DrawString(mLabel, labelX, labelY);
}

void ButtonBase::DrawDownState(Graphics* g, int labelX, int labelY)
{
    if (HasDownState())
        DrawStateImage(g, mDownImage, mDownRect, 0, 0);
    else if (HasOverState())
        DrawStateImage(g, mOverImage, mOverRect, 1, 1);
    else if (HasNormalState())
        DrawStateImage(g, mButtonImage, mNormalRect, 1, 1);
    g->SetColor(GetColor(1));
    g->DrawString(mLabel, labelX, labelY);
}

void ButtonBase::MouseEnter()
{
    ButtonWidget::MouseEnter();
    PlayEnterSound();
}

void ButtonBase::MouseDown(int x, int y, int clickCode)
{
    ButtonWidget::MouseDown(x, y, clickCode);
    PlayDownSound();
}

bool ButtonBase::HitTestPoint(int x, int y)
{
    if (mHitMask == nullptr)
        return ButtonWidget::HitTestPoint(x, y);
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return false;
    // A mask smaller than the button covers only its own pixels.
    if (x >= mHitMask->mWidth || y >= mHitMask->mHeight)
        return false;
    const uint32_t* bits = mHitMask->GetBits();
    if (bits == nullptr)
        return false;
    // The mask is read as 32-bit pixels with alpha in the top byte, and only pixels above
    // kHitMaskAlpha take clicks.
    const int alpha = int(bits[size_t(y) * size_t(mHitMask->mWidth) + size_t(x)] >> 24);
    return alpha > kHitMaskAlpha;
}

void ButtonBase::PlayEnterSound()
{
    PlaySoundById("SOUND_BUTTON_ENTER");
}

void ButtonBase::PlayDownSound()
{
    PlaySoundById("SOUND_BUTTON_DOWN");
}
