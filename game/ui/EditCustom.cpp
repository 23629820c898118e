#include "game/ui/EditCustom.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "platform/window/VirtualKeys.h"

using namespace Zorva;

EditCustom::EditCustom(int id, EditListener* listener)
    : EditWidget(id, listener), mBackgroundImage(GetImageById("IMAGE_UI_PROFILE_SLOT"))
{
    SetFont(GetFontById("FONT_PROFILE"));
    mMaxChars = kMaxChars;
    SetColor(0, Color(0, 0, 0, 0));
    SetColor(1, Color(0, 0, 0, 0));
    SetColor(2, Color(242, 255, 133, 255));
    SetColor(3, Color(242, 255, 133, 255));
    SetColor(4, Color(0, 0, 0, 80));
    if (mBackgroundImage != nullptr)
        Resize(mX, mY, mBackgroundImage->mWidth, mBackgroundImage->mHeight);
}

EditCustom::~EditCustom() = default;

void EditCustom::Draw(Graphics* g)
{
    if (mBackgroundImage != nullptr)
        g->DrawImage(mBackgroundImage, 0, 0);
    g->Translate(kTextShift, 0);
    EditWidget::Draw(g);
    g->Translate(-kTextShift, 0);
}

void EditCustom::MouseEnter() {}

void EditCustom::MouseLeave() {}

void EditCustom::HandleKey(int key, char character)
{
    if (character >= 'a' && character <= 'z')
        character = char(character - 'a' + 'A');
    EditWidget::HandleKey(key, character);
}

void EditCustom::KeyDown(int key)
{
    EditWidget::KeyDown(key);
    // The field has no use for Esc: it belongs to the window the field is in, which the
    // field keeps from ever seeing it while it holds the focus.
    if (key == Platform::VK_ESCAPE)
        if (auto* window = dynamic_cast<Widget*>(mParent))
            window->KeyDown(key);
}
