#include "game/ui/ProfileSmallSlot.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/ui/TextFit.h"

using namespace Zorva;

ProfileSmallSlot::ProfileSmallSlot(int id, ButtonListener* listener)
    : ButtonBase(id, listener), mTimedIcon(GetImageById("IMAGE_UI_ICON_TIMED")),
      mRelaxedIcon(GetImageById("IMAGE_UI_ICON_RELAXED"))
{
    mButtonImage = GetImageById("IMAGE_UI_PROFILE_SLOT");
    mDownImage = mButtonImage;
    mGlowImage = mButtonImage;
    SizeToImage();
    SetFont(GetFontById("FONT_PROFILE"));
    SetColor(0, Color(242, 255, 133, 255));
    SetColor(1, Color(242, 255, 172, 255));
}

ProfileSmallSlot::~ProfileSmallSlot() = default;

namespace {
constexpr int kNameMargin = 8; // between the name and the row's ends or the icon
} // namespace

void ProfileSmallSlot::Draw(Graphics* g)
{
    Image* icon = mPlayType == kPlayTimed ? mTimedIcon : mPlayType == kPlayRelaxed ? mRelaxedIcon : nullptr;
    const int iconLeft = icon != nullptr ? mWidth - icon->mWidth / 2 : mWidth;
    // The name is centred in the room left of the icon and cut short when it would reach
    // it (a name from an older profile file may be longer than the name field allows).
    const std::string name = mLabel;
    const int room = iconLeft - 2 * kNameMargin;
    mLabel = CutToWidth(mFont.get(), name, room);
    const int width = mFont != nullptr ? mFont->StringWidth(mLabel) : 0;
    const int offset = mLabelOffsetX;
    mLabelOffsetX += kNameMargin + (room - width) / 2 - (mWidth - width) / 2;
    ButtonBase::Draw(g);
    mLabel = name;
    mLabelOffsetX = offset;
    if (icon != nullptr)
        g->DrawImageStretched(icon, iconLeft, 0, icon->mWidth / 2, icon->mHeight / 2);
}
