/*
 * Builds and runs the scrolling town map: layered pictures, a sea and a river bent by wave meshes,
 * clouds, dust, river emitters, the road and buildings read from XML. The map has a horizontal
 * offset. The scroll calls push it with a velocity, ScrollTo steers it toward a target, and
 * UpdateFraction applies and clamps it. Draw shifts everything by the offset, so all placements
 * are in map coordinates. SetLevel shows the buildings whose level has been reached, optionally
 * with an appear effect and a scroll to the road's current point. The offset is read from the
 * profile and saved back to it.
 */
#include "game/screens/Town.h"

#include "framework/app/ZorvaAppBase.h"
#include "framework/files/TinyXmlFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/effects/DistortionMesh.h"
#include "game/effects/FastMath.h"

#include <algorithm>
#include <cmath>

using namespace Zorva;

namespace {

// Shared by every Town and advanced 0.01 per fraction update.
float sTownRiverPhase = 0;

bool TownHasProfile()
{
    ProfileManager* manager = ProfileManager::PeekInstance();
    return manager != nullptr && manager->GetCurrentProfile() != nullptr;
}
// Shared for the sea as well, and advanced on each TownSea update.
float sTownSeaPhase = 0;

struct TownPlaced {
    const char* id;
    int x, y;
};

// The mesh is fitted to its image only when the image was found; the grid is reset to opaque white
// either way.
std::unique_ptr<DistortionMesh> MakeTownMesh(const char* imageId, int columns, int rows)
{
    auto mesh = std::make_unique<DistortionMesh>(columns, rows);
    mesh->SetImage(GetImageById(imageId));
    if (mesh->mImage != nullptr)
        mesh->FitToImage();
    mesh->ResetGrid(Color(255, 255, 255, 255));
    return mesh;
}

void DrawTownLayer(Graphics* g, const char* id, int x, int y)
{
    if (Image* image = GetImageById(id))
        g->DrawImage(image, x, y);
}

} // namespace

// Only inner vertices move, so the mesh edges stay on the picture's edges. Integer division pairs
// neighbours: (row 1, column 1) and (row 1, column 2) both get b = 1, and (2, 2) gets 2. Each
// moved vertex circles with radius amplitude as the phase grows. A 4 by 4 mesh moves only its four
// middle vertices.
void WaveMesh(DistortionMesh& mesh, float phase, float amplitude)
{
    for (int row = 1; row <= mesh.mRows - 2; ++row)
        for (int column = 1; column <= mesh.mColumns - 2; ++column) {
            const float b = float((row + column) / 2);
            mesh.SetVertexPos(column, row, FastCos(b + phase) * amplitude, FastSin(b + phase) * amplitude, 0);
        }
}

void TownItem::Draw(Graphics* g)
{
    if (mVisible && mImage != nullptr)
        g->DrawImage(mImage, mX, mY, mImage->GetCelRect(mCel));
}

void TownBuilding::SetImage(Image* image)
{
    mImage = image;
    mAnimator.SetImage(image);
}

void TownBuilding::SetVisible(bool visible)
{
    // Hiding drops running effects and marks a started free-running effect (-2) to start again
    // (-1).
    mVisible = visible;
    if (!visible) {
        mEffects.Clear();
        if (mFrameEffectCel == -2)
            mFrameEffectCel = -1;
    }
}

void TownBuilding::Update()
{
    mAnimator.Update();
    mEffects.Update();
    // An effect tied to a cel fires each time the animation changes onto that cel.
    if (mAnimator.TakeFrameChanged() && !mFrameEffect.empty() && mFrameEffectCel == mAnimator.GetCurrentCel())
        mEffects.Add(new GfxPyroSystem(mFrameEffect, float(mX + mFrameEffectX), float(mY + mFrameEffectY)));
    // A cel of -1 marks an effect not tied to a frame. It starts on an update with no running
    // effects and is then marked -2, so it is not started again.
    if (mFrameEffectCel == -1 && !mFrameEffect.empty() && mEffects.IsEmpty()) {
        mEffects.Add(new GfxPyroSystem(mFrameEffect, float(mX + mFrameEffectX), float(mY + mFrameEffectY)));
        mFrameEffectCel = -2;
    }
}

void TownBuilding::UpdateFraction(float frames)
{
    mEffects.UpdateFraction(frames);
}

void TownBuilding::Draw(Graphics* g)
{
    // Hidden buildings, and buildings without a picture, draw neither their animation nor their
    // effects.
    if (mVisible && mImage != nullptr) {
        mAnimator.Draw(g, mX, mY);
        mEffects.Draw(g);
    }
}

TownSea::TownSea() : mMesh(MakeTownMesh("TOWN_SEA", 4, 4)) {}

TownSea::~TownSea() = default;

void TownSea::Update()
{
    // The sea's vertices circle with a 4-pixel radius.
    sTownSeaPhase += 0.01f;
    WaveMesh(*mMesh, sTownSeaPhase, 4);
}

void TownSea::Draw(Graphics* g, int x, int y)
{
    if (mMesh->mImage != nullptr)
        mMesh->DrawAt(g, x, y);
}

Town::Town()
{
    if (gZorvaApp != nullptr)
        mScreenWidth = gZorvaApp->mWidth;
    const int stored = GetProfileInt("town_offset");
    // A negative stored offset, or no current profile, starts the view at 800; the value is then
    // clamped to the map.
    mOffset = stored < 0 || !TownHasProfile() ? 800.0f : float(stored);
    mOffset = std::clamp(mOffset, 0.0f, MaxOffset());
    mRiver = MakeTownMesh("TOWN_RIVER_PART2", 4, 6);
    mSea = std::make_unique<TownSea>();
    mClouds1 = std::make_unique<ScrollingImageLayer>(GetImageById("TOWN_CLOUDS1"), 0.02f, 15.0f, 0.0f);
    mClouds2 = std::make_unique<ScrollingImageLayer>(GetImageById("TOWN_CLOUDS2"), 0.03f, 175.0f, 13.0f);
    // Both cloud layers wrap at the map width.
    mClouds1->mWrapWidth = mClouds2->mWrapWidth = kMapWidth;
    mStarDust = std::make_unique<DustCloud>(10.0f, 25.0f, 100.0f, 120.0f, 10, GetImageById("IMAGE_GFX_DUST_STAR"));
    mParticleDust = std::make_unique<DustCloud>(0.0f, 190.0f, 280.0f, 230.0f, 30, GetImageById("IMAGE_GFX_DUST_PARTICLE"));
    static const TownPlaced kEmitters[] = {
        {"river_falls", 718, 477},   {"river_falls_clouds", 716, 540}, {"river_wave", 741, 447},
        {"river_wave", 764, 422},    {"river_wave", 792, 396},         {"river_wave", 826, 376},
        {"river_wave", 870, 355},    {"river_wave", 902, 341},         {"river_wave2", 967, 320},
        {"river_wave2", 1006, 318},  {"river_wave2", 1039, 318},       {"river_wave2", 1081, 318},
        {"river_wave2", 1111, 312},  {"river_wave2", 1142, 325},       {"river_wave2", 1175, 333},
        {"river_wave3", 1175, 333},  {"river_wave3", 1217, 338},       {"river_wave3", 1251, 354},
        {"river_wave4", 1321, 379},  {"river_wave4", 1351, 383},       {"river_wave4", 1420, 396},
        {"river_wave4", 1465, 406}};
    // River emitters are placed in map coordinates.
    for (const TownPlaced& emitter : kEmitters)
        mRiverEmitters.Spawn(emitter.id, float(emitter.x), float(emitter.y));
    mRoad = std::make_unique<TownRoad>();
    LoadItems(kItemsFile);
}

Town::~Town()
{
    // The offset is saved as whole pixels for the next visit.
    SetProfileInt("town_offset", int(mOffset));
}

bool Town::LoadItems(const std::string& file)
{
    // The list is cleared first, so a failed load leaves no items and returns false. A root
    // element other than Town also fails.
    mItems.clear();
    TiXmlDocument document;
    if (!LoadXmlDocument(document, file))
        return false;
    const TiXmlElement* root = document.RootElement();
    if (root == nullptr || std::string(root->Value()) != "Town")
        return false;
    // Missing child elements or attributes leave the building's defaults, since TinyXML's
    // QueryIntAttribute writes nothing for a missing attribute.
    for (const TiXmlElement* element = root->FirstChildElement("Building"); element != nullptr;
         element = element->NextSiblingElement("Building")) {
        auto building = std::make_unique<TownBuilding>();
        if (const TiXmlElement* image = element->FirstChildElement("ImageBuilding")) {
            image->QueryIntAttribute("x", &building->mX);
            image->QueryIntAttribute("y", &building->mY);
            // A picture without an id is left out: the building is never drawn.
            if (const char* id = image->Attribute("id"))
                building->SetImage(GetImageById(id));
        }
        if (const TiXmlElement* level = element->FirstChildElement("Level"))
            level->QueryIntAttribute("id", &building->mLevel);
        if (const TiXmlElement* gfx = element->FirstChildElement("Gfx")) {
            gfx->QueryIntAttribute("x", &building->mGfxX);
            gfx->QueryIntAttribute("y", &building->mGfxY);
        }
        if (const TiXmlElement* effect = element->FirstChildElement("FrameEffect")) {
            if (const char* id = effect->Attribute("id"))
                building->mFrameEffect = id;
            // The frame attribute picks the cel that fires the effect; when absent, the building's
            // default cel value stands.
            effect->QueryIntAttribute("frame", &building->mFrameEffectCel);
            effect->QueryIntAttribute("x", &building->mFrameEffectX);
            effect->QueryIntAttribute("y", &building->mFrameEffectY);
        }
        mItems.push_back(std::move(building));
    }
    return true;
}

void Town::GetTownBuildingGfxPoint(int index, int& x, int& y) const
{
    // Out-of-range indices and items that are not buildings leave x and y untouched, so callers
    // set them first.
    if (index < 0 || index >= int(mItems.size()))
        return;
    const auto* building = dynamic_cast<const TownBuilding*>(mItems[size_t(index)].get());
    if (building == nullptr)
        return;
    x = building->mX + building->mGfxX;
    y = building->mY + building->mGfxY;
}

void Town::SetLevel(bool animate, int level)
{
    // Without animation, running appear effects are cleared at once.
    if (!animate)
        mEffects.Clear();
    mRoad->SetCurrentLevel(animate, level);
    if (animate) {
        int x = 0, y = 0;
        mRoad->GetCurrentPointPosition(x, y);
        // The 800-pixel view scrolls when the road's point lies left of it, or within 200 pixels
        // of its right edge or beyond, and the point is centred. For example, offset 800 and point
        // x 1450 give 1650 > 1600, so the target is 1050.
        if (float(x) < mOffset || (float(x) > mOffset && float(x + 200) > mOffset + 800))
            ScrollTo(float(x - 400));
    }
    for (int i = 0; i < int(mItems.size()); ++i) {
        TownItem* item = mItems[size_t(i)].get();
        // Items whose level is above the given one are hidden; reached items that were hidden are
        // shown again.
        if (level < item->mLevel) {
            item->SetVisible(false);
        } else if (!item->IsVisible()) {
            item->SetVisible(true);
            if (animate) {
                int x = 0, y = 0;
                GetTownBuildingGfxPoint(i, x, y);
                // Only newly shown items get the appear burst at their effect point and notify the
                // road's listener.
                mEffects.Add(new GfxPyroSystem("build_appear", float(x), float(y)));
                if (mRoad->mListener != nullptr)
                    mRoad->mListener->OnTownItemAppeared();
            }
        }
    }
}

void Town::ReloadRoadProgress()
{
    mEffects.Clear();
    mRoad->ResetFromProfile();
}

bool Town::ScrollLeft()
{
    // Manual scrolling is ignored while a ScrollTo is running.
    if (mAutoScroll)
        return false;
    // At the left edge the offset snaps to 0 and the velocity stops; false tells the caller
    // nothing moved.
    if (mOffset <= 0) {
        mOffset = 0;
        mVelocity = 0;
        return false;
    }
    // Each call adds 0.2 of leftward speed, up to 10. Update takes 0.1 back each tick, so one call
    // per tick gains a net 0.1 and reaches full speed after 100 ticks.
    mVelocity = std::max(mVelocity - 0.2f, -10.0f);
    return true;
}

bool Town::ScrollRight()
{
    if (mAutoScroll)
        return false;
    // The right edge behaves like the left one, at MaxOffset.
    if (mOffset >= MaxOffset()) {
        mOffset = MaxOffset();
        mVelocity = 0;
        return false;
    }
    mVelocity = std::min(mVelocity + 0.2f, 10.0f);
    return true;
}

void Town::ScrollTo(float x)
{
    mVelocity = 0;
    // The target is clamped to the map, and manual velocity is dropped.
    mTarget = std::clamp(x, 0.0f, MaxOffset());
    mAutoScroll = true;
}

void Town::Update()
{
    ++mCounter;
    // Velocity coasts toward 0 by 0.1 per tick without passing it.
    if (mVelocity > 0)
        mVelocity = std::max(0.0f, mVelocity - 0.1f);
    else if (mVelocity < 0)
        mVelocity = std::min(0.0f, mVelocity + 0.1f);
    mRoad->Update();
    for (auto& item : mItems)
        item->Update();
    mEffects.Update();
}

void Town::UpdateFraction(float frames)
{
    if (mAutoScroll) {
        // Auto-scroll speed is 5 percent of the remaining distance, capped at 10: 300 pixels away
        // moves at 10, 100 away at 5. Auto-scroll ends within 1 pixel of the target, and the last
        // velocity then coasts down in Update.
        mVelocity = std::clamp((mTarget - mOffset) * 0.05f, -10.0f, 10.0f);
        if (std::fabs(mTarget - mOffset) < 1)
            mAutoScroll = false;
    }
    // The offset moves by velocity times frames and is kept between 0 and MaxOffset.
    mOffset = std::clamp(mOffset + frames * mVelocity, 0.0f, MaxOffset());
    mSea->Update();
    mClouds1->UpdateFraction(frames);
    mClouds2->UpdateFraction(frames);
    mStarDust->Update(frames);
    mParticleDust->Update(frames);
    mRiverEmitters.UpdateTree(frames);
    sTownRiverPhase += 0.01f;
    WaveMesh(*mRiver, sTownRiverPhase, 3);
    mRoad->UpdateFraction(frames);
    for (auto& item : mItems)
        item->UpdateFraction(frames);
    mEffects.UpdateFraction(frames);
}

void Town::Draw(Graphics* g)
{
    g->PushState();
    // Everything below is drawn in map coordinates, shifted by the offset in whole pixels.
    g->Translate(-int(mOffset), 0);
    DrawTownLayer(g, "TOWN_BACKGROUND", 0, 0);
    mClouds1->Draw(g);
    mClouds2->Draw(g);
    mSea->Draw(g, 174, 96);
    DrawTownLayer(g, "TOWN_OVER_SKY_LEFT", 0, 0);
    DrawTownLayer(g, "TOWN_OVER_SKY_RIGHT", 902, 0);
    DrawTownLayer(g, "TOWN_ISLANDS", 290, 56);
    DrawTownLayer(g, "TOWN_SHIP", 596, 88);
    // The river mesh, then its emitters, then the river mask are drawn in that order, so the mask
    // lies over the emitters.
    if (mRiver->mImage != nullptr)
        mRiver->DrawAt(g, 535, 527);
    mRiverEmitters.DrawTree(g);
    DrawTownLayer(g, "TOWN_RIVER_MASK", 525, 265);
    DrawTownLayer(g, "TOWN_TREES_RIVER1", 697, 519);
    DrawTownLayer(g, "TOWN_TREES_RIVER2", 739, 330);
    DrawTownLayer(g, "TOWN_TREES_RIVER3", 1058, 260);
    DrawTownLayer(g, "TOWN_ROCKS2", 817, 121);
    DrawTownLayer(g, "TOWN_ROCKS1", 821, 175);
    // The road and the buildings sit above the scenery and below the front trees and forest.
    mRoad->Draw(g);
    for (auto& item : mItems)
        item->Draw(g);
    DrawTownLayer(g, "TOWN_FOREST_LEFT", 97, 304);
    DrawTownLayer(g, "TOWN_TREES_RIGHT", 1287, 473);
    mStarDust->Draw(g);
    mParticleDust->Draw(g);
    // The star dust is drawn three times: in its own rectangle and at two more places on the map.
    mStarDust->DrawAt(g, 680.0f, 270.0f);
    mStarDust->DrawAt(g, 1040.0f, 110.0f);
    // Effects such as the appear bursts are drawn last, over everything.
    mEffects.Draw(g);
    g->PopState();
}
