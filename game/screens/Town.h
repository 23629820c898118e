#pragma once

#include "game/common/Singleton.h"
#include "game/effects/Animator.h"
#include "game/effects/GfxManager.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/screens/MenuDecorations.h"
#include "game/screens/TownRoad.h"

#include <memory>
#include <string>
#include <vector>

class DistortionMesh;

// A picture on the town map, visible from its level on.
class TownItem {
public:
    int mLevel = 0;
    Zorva::Image* mImage = nullptr;
    int mX = 0, mY = 0;
    bool mVisible = true;
    int mCel = 0;

    virtual ~TownItem() = default;
    virtual void SetVisible(bool visible) { mVisible = visible; }
    virtual bool IsVisible() const { return mVisible; }
    virtual void Update() {}
    virtual void UpdateFraction(float frames) { (void)frames; }
    virtual void Draw(Zorva::Graphics* g);
};

// A building: an animated picture with an effect point where it appears and an optional
// particle effect tied to one of its frames (or running all the time).
class TownBuilding : public TownItem {
public:
    Zorva::Animator mAnimator;
    int mGfxX = 0, mGfxY = 0;
    std::string mFrameEffect;
    int mFrameEffectCel = -1; // -1 continuous; -2 while a continuous effect runs
    int mFrameEffectX = 0, mFrameEffectY = 0;
    GfxManager mEffects;

    void SetImage(Zorva::Image* image);
    void SetVisible(bool visible) override;
    void Update() override;
    void UpdateFraction(float frames) override;
    void Draw(Zorva::Graphics* g) override;
};

// The animated sea: a waving mesh.
class TownSea {
public:
    std::unique_ptr<DistortionMesh> mMesh;
    TownSea();
    ~TownSea();
    void Update();
    void Draw(Zorva::Graphics* g, int x, int y);
};

// The town map, 1600 pixels wide, scrolling inside the screen: sky, sea, river, buildings
// raised as levels are won, and the road of levels.
class Town : public Singleton<Town> {
public:
    static constexpr int kMapWidth = 1600;
    static constexpr const char* kItemsFile = "properties\\town_items.xml";

    float mVelocity = 0;
    float mOffset = 800;
    float mTarget = 0;
    bool mAutoScroll = false;
    int mCounter = 0;
    int mScreenWidth = 800;
    std::unique_ptr<TownRoad> mRoad;
    std::vector<std::unique_ptr<TownItem>> mItems;
    std::unique_ptr<DistortionMesh> mRiver;
    std::unique_ptr<TownSea> mSea;
    std::unique_ptr<ScrollingImageLayer> mClouds1, mClouds2;
    std::unique_ptr<DustCloud> mStarDust, mParticleDust;
    PyroEmitterList mRiverEmitters;
    GfxManager mEffects;

    Town();
    ~Town() override;

    // Reads the buildings; a file that cannot be read leaves the map without any.
    bool LoadItems(const std::string& file);
    void Update();
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
    bool ScrollLeft();
    bool ScrollRight();
    void ScrollTo(float x);
    int GetScrollOffset() const { return int(mOffset); }
    float MaxOffset() const { return float(kMapWidth - mScreenWidth); }
    void SetLevel(bool animate, int level);
    void ReloadRoadProgress();
    void SetRoadListener(TownRoadListener* listener) { mRoad->mListener = listener; }
    bool HitTestRoadArrow(int x, int y) const { return mRoad->HitTestArrow(x + int(mOffset), y); }
    int GetLevelCount() const { return mRoad->GetPointCount(); }
    void GetTownBuildingGfxPoint(int index, int& x, int& y) const;
};

// The waves of the town's meshes: every inner vertex circles its grid place.
void WaveMesh(DistortionMesh& mesh, float phase, float amplitude);
