#include "game/screens/MenuScreen.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"

using namespace Zorva;

void MenuScreen::Draw(Graphics* g)
{
    g->SetColor(24, 36, 52, 255);
    g->FillRect(0, 0, mWidth, mHeight);
    static const struct {
        const char* id;
        int x, y;
    } kLayers[] = {
        {"IMAGE_MENU_BACKGROUND", 0, 0}, {"IMAGE_MENU_RIVER", 269, 362},   {"IMAGE_MENU_CLOUDS", 0, 105},
        {"IMAGE_MENU_MIDDLE", 163, 155}, {"IMAGE_MENU_GRASS1", 479, 392},  {"IMAGE_MENU_GRASS2", 440, 408},
        {"IMAGE_MENU_MIDDLE2", 0, 0},    {"IMAGE_MENU_STONE_FILL", 169, 465}, {"IMAGE_MENU_STICK", 58, 205},
        {"IMAGE_MENU_FOREGROUND", 0, 460}, {"IMAGE_MENU_LAMP_LIGHT", 723, 233}, {"IMAGE_MENU_LAMP", 723, 233},
    };
    for (const auto& layer : kLayers)
        g->DrawImage(GetImageById(layer.id), layer.x, layer.y);
    if (Image* title = GetImageById("IMAGE_TITLE_TEXT"))
        g->DrawImage(title, (mWidth - title->GetWidth()) / 2, 7);
}
