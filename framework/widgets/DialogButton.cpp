/*
 * Draws a dialog button from its frame image. When no state cels are set (the normal rect has
 * width 0), the whole image is stretched over the button. Otherwise the cel for the current state
 * is stretched over it: disabled, down, faded-in over, over or normal. The label is then centred
 * on top, with colour 1 under the mouse and colour 0 otherwise. While the button is pressed,
 * everything is shifted by the pressed shift, and the shift is taken back before returning.
 */
#include "framework/widgets/DialogButton.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

namespace Zorva {

DialogButton::DialogButton(Image* componentImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage)
{
    mWantsHandCursor = true;
    // Colours 0 and 1 are the label colours that Draw uses away from and under the mouse, which
    // makes the label white by default.
    const int colors[][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0},
                             {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    SetColorsRGB(colors, 6);
}

void DialogButton::Draw(Graphics* g)
{
    if (mComponentImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    if (mNoDraw)
        return;
    Font* font = LabelFont(12, 1);
    const bool pressed = IsPressed();
    const Rect box(0, 0, mWidth, mHeight);
    // Without cels, the shift is applied before the frame, so the frame moves with the label. With
    // cels, the down cel is drawn unshifted and only the label moves.
    if (mNormalRect.mWidth == 0) {
        if (pressed)
            g->Translate(mTranslateX, mTranslateY);
        g->DrawImageBox(box, mComponentImage);
    } else {
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
            g->DrawImageBox(mDisabledRect, box, mComponentImage);
        } else if (pressed) {
            g->DrawImageBox(mDownRect, box, mComponentImage);
        } else if (mOverAlpha > 0) {
            // During a fade the normal cel is drawn underneath and the over cel is blended on top,
            // e.g. an over alpha of 0.5 gives alpha int(127.5) = 127.
            if (mOverAlpha < 1)
                g->DrawImageBox(mNormalRect, box, mComponentImage);
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255)));
            g->DrawImageBox(mOverRect, box, mComponentImage);
            g->SetColorizeImages(false);
        } else if (mIsOver) {
            g->DrawImageBox(mOverRect, box, mComponentImage);
        } else {
            g->DrawImageBox(mNormalRect, box, mComponentImage);
        }
        if (pressed)
            g->Translate(mTranslateX, mTranslateY);
    }
    if (font != nullptr) {
        g->SetFont(font);
        g->SetColor(GetColor(mIsOver ? 1 : 0));
        const int ascent = font->GetAscent();
        const int x = (mWidth - font->StringWidth(mLabel)) / 2 + mTextOffsetX;
        // The label's baseline is centred roughly on the ascent, e.g. height 30, ascent 12 and
        // padding 0 give (30 - 2 + 12 - 1) / 2 = 19.
        const int y = mTextOffsetY + (mHeight - ascent / 6 - font->GetAscentPadding() + ascent - 1) / 2;
        g->DrawString(mLabel, x, y);
    }
    // Undoes the shift applied in either branch, so g is left as it came.
    if (pressed)
        g->Translate(-mTranslateX, -mTranslateY);
}

} // namespace Zorva
