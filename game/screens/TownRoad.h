#pragma once

#include "game/effects/GfxManager.h"
#include "game/effects/LiveValue.h"
#include "game/effects/SpringPoint.h"

#include <memory>
#include <string>
#include <vector>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// What the road tells the town screen while it is shown.
class TownRoadListener {
public:
    virtual ~TownRoadListener() = default;
    virtual void OnRoadGroupCompleted() {}
    virtual void OnRoadLevelAdvanced() {}
    virtual void OnTownItemAppeared() {}
};

// One level on the road: a stone that fades in, with a glowing ball once the level is won.
class TownRoadPoint {
public:
    virtual ~TownRoadPoint() = default;
    virtual void SetVisible(bool visible, bool animate) = 0;
    virtual void SetCompleted(bool completed) = 0;
    virtual void Update() = 0;
    virtual void Draw(Zorva::Graphics* g) = 0;
    virtual void GetPosition(int& x, int& y) const = 0;
    virtual bool IsVisible() const = 0;
    virtual bool IsVisibleAndCompleted() const = 0;
    virtual int GetGroup() const = 0;
};

class TownRoadPointSmall : public TownRoadPoint {
public:
    int mIndex, mGroup;
    bool mVisible = true, mCompleted = true;
    Zorva::Image* mImage;
    Zorva::Image* mBallImage;
    int mX, mY;
    int mBallOffsetX = -8, mBallOffsetY = -7;
    LiveValue mAlpha{1, 0.02f};
    int mTick = 0;

    TownRoadPointSmall(int index, int group, int x, int y);
    void SetVisible(bool visible, bool animate) override;
    void SetCompleted(bool completed) override { mCompleted = completed; }
    void Update() override;
    void Draw(Zorva::Graphics* g) override;
    void GetPosition(int& x, int& y) const override
    {
        x = mX;
        y = mY;
    }
    bool IsVisible() const override { return mVisible; }
    bool IsVisibleAndCompleted() const override { return mVisible && mCompleted; }
    int GetGroup() const override { return mGroup; }
};

// The last point of a group: bigger.
class TownRoadPointBig : public TownRoadPointSmall {
public:
    TownRoadPointBig(int index, int group, int x, int y);
};

// The arrow that bobs over the level to play and springs to the next one.
class TownRoadArrow {
public:
    float mPhase = 0;
    SpringPoint mSpring;
    Zorva::Image* mImage;

    TownRoadArrow();
    void MoveTo(int x, int y, bool animate);
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
    bool HitTest(int x, int y) const;
};

// The chain of level points across the town map, read from a road file: groups of points,
// one point per level. Shows the groups reached, balls on won levels, the arrow on the
// level to play, and animates an advance.
class TownRoad {
public:
    static constexpr const char* kRoadFile = "properties\\road.xml";

    TownRoadListener* mListener = nullptr;
    std::vector<std::unique_ptr<TownRoadPoint>> mPoints;
    int mCurrent = -1; // -1 before the first point, N when every level is won
    GfxManager mEffects;
    TownRoadArrow mArrow;
    int mTick = 0;

    explicit TownRoad(const std::string& file = kRoadFile);
    virtual ~TownRoad();

    // Reads the points; publishes the index of each big point as "set_level_base_%d".
    // A file that cannot be read gives a road without points.
    bool Load(const std::string& file);
    int GetPointCount() const { return int(mPoints.size()); }
    void SetCurrentLevel(bool animate, int level);
    void ResetFromProfile();
    int GetCurrentGroup() const;
    // The current point's position, (0, 0) on a road without points.
    void GetCurrentPointPosition(int& x, int& y) const;
    void SetPointState(int index, bool visible, bool animate);
    void ShowGroupsUpTo(int group, bool animate);
    void MoveArrowToCurrent(bool animate);
    void Update();
    void UpdateFraction(float frames);
    void Draw(Zorva::Graphics* g);
    bool HitTestArrow(int x, int y) const;

private:
    void ApplyLevel(int level, bool animate);
};
