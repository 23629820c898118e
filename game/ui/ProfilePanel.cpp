#include "game/ui/ProfilePanel.h"

#include "framework/files/StringFunctions.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/ui/TextFit.h"

#include <algorithm>

using namespace Zorva;

namespace {

constexpr int kTextX = 30;
constexpr int kTextBaseline = 27;
constexpr int kFitMargin = 45;
constexpr float kSmallScale = 0.8f;
constexpr int kNameGap = 8; // between the welcome and the invitation
// A welcome too long to stand beside the invitation even at the smaller size takes the
// first of two lines, the invitation the second; each keeps this far from the plate's ends.
constexpr int kTwoLineMargin = 16;
constexpr int kFirstLineBaseline = 25;
constexpr int kSecondLineBaseline = 43;

int WidthIn(Font* font, const std::string& text)
{
    return font != nullptr ? font->StringWidth(text) : 0;
}

} // namespace

ProfilePanel::ProfilePanel(int id, ButtonListener* listener) : ButtonBase(id, listener), mRestY(mY)
{
    mButtonImage = GetImageById("IMAGE_UI_PROFILE_PANEL");
    mGlowImage = mButtonImage;
    mGlowMode = 1;
    mGlowColor = Color(180, 180, 180, 255);
    SizeToImage();
    mRestY = mY;
}

ProfilePanel::~ProfilePanel() = default;

void ProfilePanel::Move(int x, int y)
{
    ButtonBase::Move(x, y);
    mRestY = y;
}

void ProfilePanel::SlideIn(bool animate)
{
    if (mWelcomeText.empty())
        return;
    mSlideValue.SetTargetInt(0);
    if (!animate) {
        mSlideValue.mCurrent = 0;
        mY = mRestY;
    }
}

std::string ProfilePanel::MakeWelcomeText(int slot, const std::string& userName)
{
    if (slot < 0)
        return std::string();
    return FormatString("%s %s", GetLocalizedString("label_profile_welcome").c_str(), userName.c_str());
}

void ProfilePanel::SlideOutAndRefresh(bool animate)
{
    mSlideValue.SetTargetInt(1);
    if (animate)
        return;
    mSlideValue.mCurrent = 1;
    mY = kOutOfViewY;
    mWelcomeText =
        MakeWelcomeText(Singleton<ProfileManager>::GetInstance()->GetCurrentSlot(), GetProfileString("user_name"));
}

void ProfilePanel::UpdateFraction(float step)
{
    ButtonBase::UpdateFraction(step);
    mSlideValue.Update(step);
    if (mSlideValue.IsMoving())
        mY = mRestY + int(float(kOutOfViewY - mRestY) * mSlideValue.mCurrent);
    if (mSlideValue.JustArrived()) {
        if (mSlideValue.mCurrent == 0.0f)
            mY = mRestY;
        else if (mSlideValue.mCurrent == 1.0f)
            mY = kOutOfViewY;
    }
}

void ProfilePanel::Draw(Graphics* g)
{
    Font* windowFont = GetFontById("FONT_WINDOW");
    Font* profileFont = GetFontById("FONT_PROFILE");
    const std::string invitation = GetLocalizedString("label_clicktochange");
    const int w1 = WidthIn(windowFont, invitation);
    const int w2 = WidthIn(profileFont, mWelcomeText);
    ButtonBase::Draw(g);
    g->PushState();
    g->SetFont(profileFont);
    g->SetColor(Color(255, 255, 255, 255));
    // Both lines at full size need the margins on either side and a gap between them;
    // otherwise the welcome is drawn smaller. Never smaller than that: a welcome that
    // still reaches the invitation goes on a line of its own above it, whole unless it is
    // wider than the plate.
    const float invitationLeft = float(mWidth) - float(w1 + kTextX) * kSmallScale;
    const bool fullSize = w1 + w2 < mWidth - std::max(kFitMargin, 2 * kTextX + kNameGap);
    const bool sideBySide = float(kTextX + w2) * kSmallScale <= invitationLeft - float(kNameGap);
    if (fullSize || sideBySide) {
        if (!fullSize)
            g->SetScale(kSmallScale, kSmallScale, 0.0f, float(mHeight) * 0.5f);
        g->DrawString(mWelcomeText, kTextX, kTextBaseline);
        g->SetFont(windowFont);
        g->SetScale(kSmallScale, kSmallScale, float(mWidth), float(mHeight) * 0.5f);
        g->DrawString(invitation, mWidth - w1 - kTextX, kTextBaseline);
    } else {
        const int room = int(float(mWidth - 2 * kTwoLineMargin) / kSmallScale);
        g->SetScale(kSmallScale, kSmallScale, float(kTwoLineMargin), float(kFirstLineBaseline));
        g->DrawString(CutToWidth(profileFont, mWelcomeText, room), kTwoLineMargin, kFirstLineBaseline);
        g->SetFont(windowFont);
        g->SetScale(kSmallScale, kSmallScale, float(mWidth - kTwoLineMargin), float(kSecondLineBaseline));
        g->DrawString(invitation, mWidth - kTwoLineMargin - w1, kSecondLineBaseline);
    }
    g->PopState();
}
