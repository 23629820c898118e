#include "game/ui/ProfileSmallSlot.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"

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

void ProfileSmallSlot::Draw(Graphics* g)
{
    ButtonBase::Draw(g);
    Image* icon = mPlayType == kPlayTimed ? mTimedIcon : mPlayType == kPlayRelaxed ? mRelaxedIcon : nullptr;
    if (icon == nullptr)
        return;
    g->DrawImageStretched(icon, mWidth - icon->mWidth / 2, 0, icon->mWidth / 2, icon->mHeight / 2);
}
