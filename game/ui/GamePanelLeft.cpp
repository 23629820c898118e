/*
 * Builds the mega-bonus panel on top of BonusPanel from a fixed look table, adds a piece image and
 * the label as children, and owns one waving cover mesh and five lamps. BonusPanel calls back
 * through WaveCovers, DrawCovers and DrawLamps, and the lamp methods are what the HUD classes
 * forward to. Lamp positions stay in panel coordinates until GetLampCentre adds the panel's own
 * position.
 */
#include "game/ui/GamePanelLeft.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/effects/DistortionMesh.h"
#include "game/effects/ImageWidget.h"
#include "game/ui/ButtonGameBonus.h"

using namespace Zorva;

namespace {
// Passed whole to the BonusPanel constructor. It has the same layout as the right panel's table,
// with its own images, sounds and values; the final flag is true here and false there.
const BonusPanelLook kLeftLook = {
    GamePanelLeft::kButtonId,
    3,
    95,
    "IMAGE_GAME_UI_PANEL_LEFT",
    "IMAGE_GAME_UI_PANEL_LEFT_BUTTON",
    "IMAGE_GAME_UI_PANEL_LEFT_BUTTON_DOWN",
    "IMAGE_LABEL_GAME_PANEL_LEFT",
    "IMAGE_GAME_UI_PANEL_LEFT_PROGRESS",
    "IMAGE_GAME_UI_PANEL_LEFT_PROGRESS_FILL",
    7000.0f,
    32,
    208,
    39,
    131,
    "SOUND_MEGA_BONUS_READY",
    "VOICE_MEGABONUS_READY",
    true,
};

struct LeftLampPlace {
    int x;
    int y;
    const char* image;
    int offsetX;
    int offsetY;
};
// Kept in lamp order, because GetLastLitLamp counts the lit run starting from entry 0.
const LeftLampPlace kLeftLamps[GamePanelLeft::kLampCount] = {
    {69, 238, "IMAGE_GAME_UI_PANEL_LEFT_LIGHT1", 1, -1},  {72, 265, "IMAGE_GAME_UI_PANEL_LEFT_LIGHT2", 2, 0},
    {82, 291, "IMAGE_GAME_UI_PANEL_LEFT_LIGHT3", -2, -2}, {97, 313, "IMAGE_GAME_UI_PANEL_LEFT_LIGHT4", -1, -1},
    {114, 334, "IMAGE_GAME_UI_PANEL_LEFT_LIGHT5", 0, -2},
};
constexpr int kLeftCoverX = 0;
constexpr int kLeftCoverY = 187;
} // namespace

// The centre is the image's middle plus the centre offset. A lamp at x 69 with a 20-pixel-wide
// image and offset 1 reports 69 + 10 + 1 = 80. A lamp without an image reports its position plus
// the offset.
void LeftPanelLight::GetCentre(int* x, int* y) const
{
    const int width = mImage != nullptr ? mImage->mWidth : 0;
    const int height = mImage != nullptr ? mImage->mHeight : 0;
    if (x != nullptr)
        *x = mX + width / 2 + mCentreOffsetX;
    if (y != nullptr)
        *y = mY + height / 2 + mCentreOffsetY;
}

void LeftPanelLight::Draw(Graphics* g)
{
    if (mLit && mImage != nullptr)
        g->DrawImage(mImage, mX, mY);
}

GamePanelLeft::GamePanelLeft(ButtonListener* listener) : BonusPanel(kLeftLook, listener)
{
    mPiece = new ImageWidget(GetImageById("IMAGE_GAME_UI_PANEL_LEFT_PIECE"));
    mPiece->mMouseVisible = false;
    mPiece->Move(1, 128);
    AddWidget(mPiece);
    mLabel->Move(1, 155);
    AddWidget(mLabel);

    mCover = std::make_unique<DistortionMesh>(3, 5);
    mCover->SetImage(GetImageById("IMAGE_GAME_UI_PANEL_LEFT_COVER"));
    mCover->FitToImage();
    mCover->mHalfPixelShift = true;

    for (int i = 0; i < kLampCount; ++i) {
        const LeftLampPlace& place = kLeftLamps[i];
        mLamps[i] = std::make_unique<LeftPanelLight>(place.x, place.y, GetImageById(place.image));
        mLamps[i]->mCentreOffsetX = place.offsetX;
        mLamps[i]->mCentreOffsetY = place.offsetY;
    }
}

// The children are detached before mPiece is deleted; this class created mPiece with new.
GamePanelLeft::~GamePanelLeft()
{
    RemoveAllWidgets(false, false);
    delete mPiece;
}

void GamePanelLeft::SetLamp(int index, bool lit)
{
    if (index >= 0 && index < kLampCount)
        mLamps[index]->SetLit(lit);
}

void GamePanelLeft::TurnLampsOff()
{
    for (auto& lamp : mLamps)
        lamp->SetLit(false);
}

// The count stops at the first unlit lamp. With lamps 0, 1 and 3 lit the result is 1, and with
// lamp 0 off it is -1 whatever the others are.
int GamePanelLeft::GetLastLitLamp() const
{
    int last = -1;
    while (last + 1 < kLampCount && mLamps[last + 1]->IsLit())
        ++last;
    return last;
}

// For a bad index the outputs are left untouched, so a caller that presets them to 0 gets 0.
void GamePanelLeft::GetLampCentre(int index, int* x, int* y) const
{
    if (index < 0 || index >= kLampCount)
        return;
    int centreX = 0;
    int centreY = 0;
    mLamps[index]->GetCentre(&centreX, &centreY);
    // Adding the panel's position turns panel coordinates into the parent's.
    if (x != nullptr)
        *x = centreX + mX;
    if (y != nullptr)
        *y = centreY + mY;
}

void GamePanelLeft::WaveCovers(float amount)
{
    WobbleMeshLeft(mCover.get(), amount);
}

void GamePanelLeft::DrawCovers(Graphics* g)
{
    mCover->DrawAt(g, kLeftCoverX, kLeftCoverY);
}

void GamePanelLeft::DrawLamps(Graphics* g)
{
    for (auto& lamp : mLamps)
        lamp->Draw(g);
}
