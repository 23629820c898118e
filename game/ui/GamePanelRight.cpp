/*
 * Builds the shuffle panel on BonusPanel from its own look table. The label sits flush against the
 * panel's right edge, and BonusPanel waves and draws the two cover meshes through the overrides.
 */
#include "game/ui/GamePanelRight.h"

#include "game/app/GlobalLookups.h"
#include "game/effects/DistortionMesh.h"
#include "game/effects/ImageWidget.h"

using namespace Zorva;

namespace {
const BonusPanelLook kRightLook = {
    GamePanelRight::kButtonId,
    163,
    96,
    "IMAGE_GAME_UI_PANEL_RIGHT",
    "IMAGE_GAME_UI_PANEL_RIGHT_BUTTON",
    "IMAGE_GAME_UI_PANEL_RIGHT_BUTTON_DOWN",
    "IMAGE_LABEL_GAME_PANEL_RIGHT",
    "IMAGE_GAME_UI_PANEL_RIGHT_PROGRESS",
    "IMAGE_GAME_UI_PANEL_RIGHT_PROGRESS_FILL",
    4500.0f,
    132,
    208,
    199,
    132,
    "SOUND_SHUFFLE_READY",
    "VOICE_SHUFFLE_READY",
    false,
};

// Both covers get the same mesh settings as the left panel's cover; only the image differs.
std::unique_ptr<DistortionMesh> MakeRightCover(const char* image)
{
    auto cover = std::make_unique<DistortionMesh>(3, 5);
    cover->SetImage(GetImageById(image));
    cover->FitToImage();
    cover->mHalfPixelShift = true;
    return cover;
}
} // namespace

GamePanelRight::GamePanelRight(ButtonListener* listener)
    : BonusPanel(kRightLook, listener), mCover1(MakeRightCover("IMAGE_GAME_UI_PANEL_RIGHT_COVER1")),
      mCover2(MakeRightCover("IMAGE_GAME_UI_PANEL_RIGHT_COVER2"))
{
    mLabel->Move(mWidth - mLabel->mWidth, 155);
    AddWidget(mLabel);
}

// Defined here, where DistortionMesh is a complete type, so the unique_ptr members can delete it.
GamePanelRight::~GamePanelRight() = default;

void GamePanelRight::WaveCovers(float amount)
{
    WobbleMeshRight1(mCover1.get(), amount);
    WobbleMeshRight2(mCover2.get(), amount);
}

void GamePanelRight::DrawCovers(Zorva::Graphics* g)
{
    // Cover2 is drawn second, so it lies over cover1 where the two overlap.
    mCover1->DrawAt(g, 192, 192);
    mCover2->DrawAt(g, 129, 170);
}
