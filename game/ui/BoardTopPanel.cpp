/*
 * Draws a plate from its image with a label and a right-aligned number. It slides down by its own
 * height and back up, driven by mSlide in UpdateFraction. Move records the resting y, while the
 * slide moves through Widget::Move directly so the rest position stays put.
 */
#include "game/ui/BoardTopPanel.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"

#include <string>

using namespace Zorva;

BoardTopPanel::BoardTopPanel()
{
    mMouseVisible = false;
    mImage = GetImageById("IMAGE_GAME_UI_BOARD_TOP_PANEL");
    // One extra pixel of height is added. Without the image the panel is zero-sized.
    Resize(mX, mY, mImage != nullptr ? mImage->mWidth : 0, mImage != nullptr ? mImage->mHeight + 1 : 0);
    mRestY = mY;
}

BoardTopPanel::~BoardTopPanel() = default;

void BoardTopPanel::Move(int x, int y)
{
    Widget::Move(x, y);
    mRestY = y;
}

void BoardTopPanel::SlideOut(bool animated)
{
    mSlide.Start(1.0f, animated);
    if (!animated)
        Widget::Move(mX, mRestY + mHeight);
}

void BoardTopPanel::SlideIn(bool animated)
{
    mSlide.Start(0.0f, animated);
    if (!animated)
        Widget::Move(mX, mRestY);
}

void BoardTopPanel::UpdateFraction(float step)
{
    Widget::UpdateFraction(step);
    switch (mSlide.Step(step)) {
    case SlideStep::Moving:
        Widget::Move(mX, mRestY + mSlide.Offset(mHeight));
        break;
    case SlideStep::AtRest:
        Widget::Move(mX, mRestY);
        break;
    case SlideStep::Hidden:
        Widget::Move(mX, mRestY + mHeight);
        break;
    case SlideStep::Idle:
        break;
    }
}

void BoardTopPanel::Draw(Graphics* g)
{
    g->PushState();
    if (mAlpha != 1.0f) {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, 255));
        g->SetAlphaFactor(g->GetAlphaFactor() * mAlpha);
    }
    // The clip stays at the resting rectangle while the panel moves. For example, slid 10 pixels
    // down, the clip runs from local y -10, so the bottom 10 rows are hidden and the plate seems
    // to sink.
    g->ClipRect(0, mRestY - mY, mWidth, mHeight);
    if (mImage != nullptr)
        g->DrawImage(mImage, 0, 0);
    g->SetFont(GetFontById("FONT_BOARD"));
    g->SetColor(Color(255, 255, 255, 255));
    g->DrawString(mLabel, kTextX, kTextY);
    const std::string number = std::to_string(mNumber);
    // The number ends at kNumberRight. For example, a 42-pixel-wide number starts at x 118.
    g->DrawString(number, kNumberRight - g->StringWidth(number), kTextY);
    g->PopState();
}
