#include "game/ui/ProfilePanel.h"

#include "framework/files/StringFunctions.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"

#include <algorithm>

using namespace Zorva;

namespace {

constexpr int kTextX = 30;
constexpr int kTextBaseline = 27;
constexpr int kFitMargin = 45;
constexpr float kSmallScale = 0.8f;
constexpr float kSmallestScale = 0.5f;
constexpr int kNameGap = 8; // between the welcome and the invitation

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
    // otherwise the welcome is drawn smaller, and a long name smaller still, so that it
    // always ends before the invitation begins.
    if (w1 + w2 >= mWidth - std::max(kFitMargin, 2 * kTextX + kNameGap)) {
        const float invitationLeft = float(mWidth) - float(w1 + kTextX) * kSmallScale;
        const float fit = (invitationLeft - float(kNameGap)) / float(kTextX + w2);
        const float scale = std::clamp(fit, kSmallestScale, kSmallScale);
        g->SetScale(scale, scale, 0.0f, float(mHeight) * 0.5f);
    }
    g->DrawString(mWelcomeText, kTextX, kTextBaseline);
    g->SetFont(windowFont);
    g->SetScale(kSmallScale, kSmallScale, float(mWidth), float(mHeight) * 0.5f);
    g->DrawString(invitation, mWidth - w1 - kTextX, kTextBaseline);
    g->PopState();
}
