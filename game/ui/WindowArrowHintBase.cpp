/*
 * Holds what the hint windows share: a close button, shadowed wrapped text, and an arrow drawn
 * outside the window that points at a screen spot. PointAt puts the window toward the screen
 * corner farthest from the spot and turns the arrow toward it. A close by button, Enter or Escape
 * only sets mPendingResult. Update then fades the arrow out and copies the result once the opacity
 * reaches 0.
 */
#include "game/ui/WindowArrowHintBase.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/Transform2D.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/FastMath.h"
#include "game/ui/WindowButton.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <cmath>

using namespace Zorva;

namespace {
constexpr int kHintCloseY = 215;
constexpr float kHintPi = 3.1415925f;
} // namespace

WindowArrowHintBase::WindowArrowHintBase(Image* background, int dialogId)
    : WindowBase(background, "", false, dialogId), mArrowImage(GetImageById("IMAGE_UI_WINDOW_HINT_ARROW"))
{
    mClips = false;
    mContentInsetLeft = 40;
    mContentInsetTop = 40;
    mContentInsetRight = 40;
    mContentInsetBottom = 75;
    // This window is the button's listener, so a release comes back through OnButtonRelease.
    mCloseButton = new WindowButton(kCloseId, this);
    mCloseButton->mLabel = GetLocalizedString("window_hint_button_close");
    MoveCloseButton(kHintCloseY);
    AddWidget(mCloseButton);
    mPendingResult = mResult;
}

WindowArrowHintBase::~WindowArrowHintBase() = default; // the button goes with the children

void WindowArrowHintBase::MoveCloseButton(int y)
{
    mCloseButton->Move((mWidth - mCloseButton->mWidth) / 2, y);
}

void WindowArrowHintBase::PointAt(int x, int y, int gap)
{
    mTargetX = x;
    mTargetY = y;
    mGap = gap;
    mSwingPhase = 0.0f;

    // Without an app, the screen is taken as 800×600.
    const int screenWidth = gZorvaApp != nullptr ? gZorvaApp->mWidth : 800;
    const int screenHeight = gZorvaApp != nullptr ? gZorvaApp->mHeight : 600;
    const float corners[4][2] = {{0.0f, 0.0f},
                                 {float(screenWidth), 0.0f},
                                 {float(screenWidth), float(screenHeight)},
                                 {0.0f, float(screenHeight)}};
    float dx = 0.0f;
    float dy = 0.0f;
    float farthest = -1.0f;
    // Picks the farthest corner, where there is most room: for a spot at (100,100) on 800×600 this
    // is (800,600), giving the direction (700,500).
    for (const auto& corner : corners) {
        const float cx = corner[0] - float(x);
        const float cy = corner[1] - float(y);
        const float distance = cx * cx + cy * cy;
        if (distance > farthest) {
            farthest = distance;
            dx = cx;
            dy = cy;
        }
    }
    const float length = dx * dx + dy * dy;
    // A zero length keeps the direction zero, so the window centres on the spot.
    const float inverse = length > 0.0f ? FastInvSqrt(length) : 0.0f;
    const float ux = dx * inverse;
    const float uy = dy * inverse;
    // For (700,500) the unit vector is about (0.814,0.581), so atan2 is 0.620 and the angle is
    // about 2.52 rad.
    mArrowAngle = kHintPi - std::atan2(uy, ux);

    const float imageWidth = mArrowImage != nullptr ? float(mArrowImage->mWidth) : 0.0f;
    // The distance runs from 1 to 1.5 image widths and is greatest when the arrow lies flat: cos
    // 2.52 ≈ −0.814 gives 1.41.
    const float distance = imageWidth * (1.0f + std::fabs(std::cos(mArrowAngle) * 0.5f));
    int left = int(float(x) + ux * distance) - mWidth / 2;
    int top = int(float(y) + uy * distance) - mHeight / 2;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    // The right and bottom clamps come last, so a window larger than the screen keeps those edges
    // on screen.
    if (left + mWidth > screenWidth)
        left = screenWidth - mWidth;
    if (top + mHeight > screenHeight)
        top = screenHeight - mHeight;
    Move(left, top);
}

void WindowArrowHintBase::Update()
{
    WindowBase::Update();
    if (mVisible) {
        mArrowOpacity.mSpeed = kFadeInSpeed;
        mShownTicks = std::min(mShownTicks + 1, kInputGraceTicks);
    }
    // In the same tick this overrides the fade-in speed set above. The result only arrives once
    // the arrow has fully faded.
    if (mPendingResult != kNoResult) {
        mArrowOpacity.mTarget = 0.0f;
        mArrowOpacity.mSpeed = kFadeOutSpeed;
        if (mArrowOpacity.mCurrent == 0.0f)
            mResult = mPendingResult;
    }
}

void WindowArrowHintBase::UpdateFraction(float frames)
{
    WindowBase::UpdateFraction(frames);
    // The swing only runs at full opacity, so the arrow holds still while it fades.
    if (mArrowOpacity.mCurrent == 1.0f)
        mSwingPhase += frames * kSwingSpeed;
    mArrowOpacity.Update(frames);
}

void WindowArrowHintBase::DrawArrow(Graphics* g)
{
    if (mArrowImage == nullptr)
        return;
    const float opacity = mArrowOpacity.mCurrent;
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, int(opacity * 255.0f)));
    Transform2D transform;
    if (opacity != 1.0f)
        transform.Scale(opacity, opacity);
    // The arrow is moved back along its own x by half its width plus 10, plus the gap, plus a ±10
    // swing. It is then rotated and moved to the spot, so it lies along the angle at that distance
    // from the spot.
    transform.Translate(-(float(mArrowImage->mWidth) * 0.5f) - 10.0f, 0.0f);
    transform.Translate(-float(mGap), 0.0f);
    transform.Translate(std::sin(mSwingPhase) * 10.0f, 0.0f);
    transform.RotateRad(mArrowAngle);
    transform.Translate(float(mTargetX), float(mTargetY));
    g->DrawImageTransformedF(mArrowImage, transform, 0.0f, 0.0f);
    g->PopState();
}

void WindowArrowHintBase::Draw(Graphics* g)
{
    if (mArrowShown) {
        // The arrow uses screen coordinates, so the window offset is undone around it.
        g->Translate(-mX, -mY);
        DrawArrow(g);
        g->Translate(mX, mY);
    }
    WindowBase::Draw(g);
}

void WindowArrowHintBase::DrawHintText(Graphics* g, const std::string& text, int pictureRoom, bool limit)
{
    const int innerWidth = mWidth - mContentInsetLeft - mContentInsetRight;
    const int room = mHeight - mContentInsetBottom - mContentInsetTop;
    g->PushState();
    g->SetColorizeImages(false);
    g->SetFont(GetFontById("FONT_WINDOW"));
    g->SetColor(Color(0, 0, 0, 100));
    int height = g->GetWrappedHeight(innerWidth, text, kTextLineSpacing);
    // With limit set, the text may not run into the space taken by the picture.
    if (limit)
        height = std::min(height, room - pictureRoom);
    // This centres the text in the room below the picture: room 200, picture 80 and height 60 give
    // a top of inset + 110.
    const int top = mContentInsetTop + pictureRoom + (room - height - pictureRoom) / 2;
    // A black pass one pixel down and right at alpha 100 makes a shadow under the white text.
    g->DrawStringWrapped(Rect(mContentInsetLeft + 1, top + 1, innerWidth, height), text, kTextLineSpacing, 0);
    g->SetColor(Color(255, 255, 255, 255));
    g->DrawStringWrapped(Rect(mContentInsetLeft, top, innerWidth, height), text, kTextLineSpacing, 0);
    g->PopState();
}

void WindowArrowHintBase::KeyDown(int key)
{
    // Keys are ignored while the window is hidden or not taking input.
    if (!mVisible || !TakesInput())
        return;
    WindowBase::KeyDown(key);
    // Enter and Escape close the window the way the close button does, with result 0.
    if (key == Platform::VK_RETURN || key == Platform::VK_ESCAPE)
        mPendingResult = 0;
}

void WindowArrowHintBase::OnShow()
{
    PlaySoundById("SOUND_WINDOW_HINT_SHOW");
}

void WindowArrowHintBase::OnHide()
{
    PlaySoundById("SOUND_WINDOW_HINT_HIDE");
}

void WindowArrowHintBase::OnButtonRelease(int id)
{
    WindowBase::OnButtonRelease(id);
    if (id == kCloseId && TakesInput())
        mPendingResult = 0;
}
