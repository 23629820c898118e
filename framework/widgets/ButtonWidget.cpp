/*
 * Implements the push button. Mouse events are forwarded to the listener by mId and mark the
 * button dirty. Update drives the hold callback and the fade of the over look. Draw picks between
 * a bevel drawn from colours 2 to 5 and per-state images or cels. In both paths, IsPressed
 * combined with mInverted decides the pressed look, and mOverAlpha, set by MouseEnter and
 * MouseLeave and stepped by Update, sets how strongly the over image is blended.
 */
#include "framework/widgets/ButtonWidget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/WidgetFonts.h"
#include "framework/widgets/WidgetManager.h"

namespace Zorva {

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mButtonListener(listener)
{
    mHasTransparencies = true;
    // Black label, hover label and dark edge, a white light edge, a mid grey inner shade and a
    // light grey face.
    const int colors[][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, {132, 132, 132}, {212, 212, 212}};
    SetColorsRGB(colors, 6);
}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::DrawStateImage(Graphics* g, Image* image, const Rect& cel, int x, int y)
{
    // A zero cel width means the state uses the image passed in; otherwise the cel is cut from
    // mButtonImage whatever image was passed.
    if (cel.mWidth != 0)
        g->DrawImage(mButtonImage, x, y, cel);
    else
        g->DrawImage(image, x, y);
}

void ButtonWidget::SetFont(Font* font)
{
    // Duplicate gives the button its own font, so the caller's font may go away; null clears it,
    // and LabelFont then makes a default on the next draw when there is a label.
    mFont.reset(font != nullptr ? font->Duplicate() : nullptr);
}

bool ButtonWidget::IsPressed()
{
    return mIsDown && mIsOver && !mDisabled;
}

Font* ButtonWidget::LabelFont(int pointSize, int charSet)
{
    if (mFont == nullptr && !mLabel.empty())
        mFont.reset(CreateWidgetFont("Arial Unicode MS", pointSize, charSet));
    return mFont.get();
}

void ButtonWidget::Update()
{
    Widget::Update();
    // Runs every tick while held over the button, so OnButtonHeld repeats.
    if (mIsDown && mIsOver && mButtonListener != nullptr)
        mButtonListener->OnButtonHeld(mId);
    if (mIsOver) {
        // Example: a speed of 0.25 from 0 reaches 1 after four ticks, and min keeps it from
        // passing 1.
        if (mFadeInSpeed > 0 && mOverAlpha < 1) {
            mOverAlpha = std::min(1.0, mOverAlpha + mFadeInSpeed);
            MarkDirty();
        }
    } else if (!mIsDown && mOverAlpha > 0) {
        if (mFadeOutSpeed > 0)
            mOverAlpha = std::max(0.0, mOverAlpha - mFadeOutSpeed);
        else
            mOverAlpha = 0;
        MarkDirty();
    }
}

void ButtonWidget::Draw(Graphics* g)
{
    if (mNoDraw)
        return;
    Font* font = LabelFont(10, 0);
    const bool looksPressed = IsPressed() != mInverted;
    int labelX = 0;
    int labelY = 0;
    if (font != nullptr) {
        const int labelWidth = font->StringWidth(mLabel);
        // Any other justify value leaves labelX at 0, so the label is left-aligned; with width 100
        // and a label 40 wide, centring gives 30.
        if (mLabelJustify == 0)
            labelX = (mWidth - labelWidth) / 2;
        else if (mLabelJustify == 1)
            labelX = mWidth - labelWidth;
        const int ascent = font->GetAscent();
        // Baseline for vertical centring: with ascent 12 and height 30, (12 + 30 - 2 - 1) / 2 =
        // 19.
        labelY = (ascent + mHeight - ascent / 6 - 1) / 2;
    }
    labelX += mLabelOffsetX;
    labelY += mLabelOffsetY;
    g->SetFont(font);
    // Used for released labels only; the pressed image path always uses colour 1.
    const Color& labelColor = GetColor(mIsOver ? 1 : 0);

    if (mButtonImage == nullptr && mDownImage == nullptr) {
        if (!mNoFrame) {
            g->SetColor(GetColor(5));
            g->FillRect(0, 0, mWidth, mHeight);
        }
        if (!mNoFrame) {
            // Pressed: dark edges top and left, shade inside them; released: the other way.
            const int topLeft = looksPressed ? 2 : 3;
            const int bottomRight = looksPressed ? 3 : 2;
            g->SetColor(GetColor(topLeft));
            g->FillRect(0, 0, mWidth - 1, 1);
            g->FillRect(0, 0, 1, mHeight - 1);
            g->SetColor(GetColor(bottomRight));
            g->FillRect(0, mHeight - 1, mWidth, 1);
            g->FillRect(mWidth - 1, 0, 1, mHeight);
            g->SetColor(GetColor(4));
            // The inner shade lies inside the dark edges: along the top and left when pressed,
            // along the bottom and right when released.
            if (looksPressed) {
                g->FillRect(1, 1, mWidth - 3, 1);
                g->FillRect(1, 1, 1, mHeight - 3);
            } else {
                g->FillRect(1, mHeight - 2, mWidth - 2, 1);
                g->FillRect(mWidth - 2, 1, 1, mHeight - 2);
            }
        }
        g->SetColor(labelColor);
        if (looksPressed)
            g->DrawString(mLabel, labelX + mPressedOffsetX, labelY + mPressedOffsetY);
        else
            g->DrawString(mLabel, labelX, labelY);
        return;
    }

    // Released look, in order of preference: disabled state, fading over look, over look while
    // hovered or held, normal.
    if (!looksPressed) {
        if (mDisabled && HasDisabledState()) {
            DrawStateImage(g, mDisabledImage, mDisabledRect, 0, 0);
        } else if (mOverAlpha > 0 && HasOverState()) {
            // While the over look is partly faded the normal look goes underneath so the over look
            // blends onto it; at full strength the over look alone covers it.
            if (HasNormalState() && mOverAlpha < 1)
                DrawStateImage(g, mButtonImage, mNormalRect, 0, 0);
            g->SetColorizeImages(true);
            // Colourizing with white at alpha mOverAlpha * 255 draws the over image at that
            // opacity, so 0.5 gives 127.
            g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255)));
            DrawStateImage(g, mOverImage, mOverRect, 0, 0);
            g->SetColorizeImages(false);
        } else if ((mIsOver || mIsDown) && HasOverState()) {
            DrawStateImage(g, mOverImage, mOverRect, 0, 0);
        } else if (HasNormalState()) {
            DrawStateImage(g, mButtonImage, mNormalRect, 0, 0);
        }
        g->SetColor(labelColor);
        g->DrawString(mLabel, labelX, labelY);
        return;
    }

    // Pressed look: the down state, or else the over or normal look shifted one pixel to seem
    // pushed in.
    if (HasDownState())
        DrawStateImage(g, mDownImage, mDownRect, 0, 0);
    else if (HasOverState())
        DrawStateImage(g, mOverImage, mOverRect, 1, 1);
    else
        DrawStateImage(g, mButtonImage, mNormalRect, 1, 1);
    g->SetColor(GetColor(1));
    g->DrawString(mLabel, labelX + mPressedOffsetX, labelY + mPressedOffsetY);
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    // Redraws only when there is a disabled look to switch to.
    if (HasDisabledState())
        MarkDirty();
}

void ButtonWidget::MouseEnter()
{
    // Without fade-in the over look shows at once through mIsOver, so a leftover fade value is
    // cleared.
    if (mFadeInSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    // Redraws only when entering can change the look: a held button, an over state, or a different
    // hover label colour.
    if (mIsDown || HasOverState() || GetColor(1) != GetColor(0))
        MarkDirty();
    if (mButtonListener != nullptr)
        mButtonListener->OnButtonEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    if (mFadeOutSpeed == 0 && mOverAlpha > 0)
        mOverAlpha = 0;
    else if (mFadeOutSpeed > 0 && mOverAlpha == 0)
        mOverAlpha = 1; // the over look fades out from full strength
    if (mIsDown || HasOverState() || GetColor(1) != GetColor(0))
        MarkDirty();
    if (mButtonListener != nullptr)
        mButtonListener->OnButtonLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    if (mButtonListener != nullptr)
        mButtonListener->OnButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDown(int, int, int, int clickCount)
{
    if (mButtonListener != nullptr)
        mButtonListener->OnButtonPress(mId, clickCount);
    MarkDirty();
}

void ButtonWidget::MouseUp(int, int, int, int)
{
    // A release away from the button is no click.
    const bool appHasFocus = mWidgetManager == nullptr || mWidgetManager->mHasFocus;
    // With no widget manager, focus is assumed.
    if (mIsOver && appHasFocus && mButtonListener != nullptr)
        mButtonListener->OnButtonRelease(mId);
    MarkDirty();
}

} // namespace Zorva
