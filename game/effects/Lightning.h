#pragma once

#include <memory>
#include <vector>

namespace Zorva {
class Graphics;
class Image;
} // namespace Zorva

// One point of a lightning stroke: a rest place on the stroke's line.
class LightningPoint {
public:
    float mRestX = 0;
    float mRestY = 0;

    LightningPoint(float x, float y) : mRestX(x), mRestY(y) {}
    virtual ~LightningPoint() = default;
    virtual void SetRest(float x, float y)
    {
        mRestX = x;
        mRestY = y;
    }
    virtual void UpdateFraction(float seconds) { (void)seconds; }
    virtual float GetX() const { return mRestX; }
    virtual float GetY() const { return mRestY; }
};

// A point that trembles back and forth across its rest place, changing direction every
// 0.06 to 0.1 seconds; a fixed point stays at rest.
class LightningPointLive : public LightningPoint {
public:
    float mSpeedFactor = 1;
    bool mFixed = false;
    float mOffsetX = 0;
    float mOffsetY = 0;
    float mVelocityX = 0; // pixels per second
    float mVelocityY = 0;
    float mTimer = 0; // seconds to the next change of direction

    LightningPointLive(float x, float y, bool fixed);
    void UpdateFraction(float seconds) override;
    float GetX() const override { return mRestX + mOffsetX; }
    float GetY() const override { return mRestY + mOffsetY; }

private:
    void NewDirection();
};

// A lightning stroke: a chain of points from a start to an end, drawn segment by segment.
class LightningBase {
public:
    std::vector<std::unique_ptr<LightningPoint>> mPoints;
    float mStartX = 0, mStartY = 0;
    float mEndX = 0, mEndY = 0;
    float mLength = 0; // from start to end
    float mBend = 0;
    float mSegments = 2; // 2 to 256

    LightningBase(float x1, float y1, float x2, float y2, float bend, float segments);
    LightningBase(const LightningBase&) = delete;
    LightningBase& operator=(const LightningBase&) = delete;
    virtual ~LightningBase() = default;

    // 0 for the base, 1 for a bow, 2 for a line.
    virtual int Kind() const { return 0; }
    // Builds the points anew.
    virtual void Regenerate() {}
    virtual void UpdateFraction(float frames);
    virtual void Draw(Zorva::Graphics* g);
    virtual void DrawSegment(Zorva::Graphics* g, int index, float x1, float y1, float x2, float y2);
    virtual LightningPoint* NewPoint(float x, float y, bool fixed);

    // Move one end, turning and stretching the points about the other.
    void SetStart(float x, float y);
    void SetEnd(float x, float y);

protected:
    // Turns and scales the rest places about the end that stays.
    void MoveEnd(bool movingStart, float newX, float newY);
    // The points of a bow (bowed) or a jagged line between start and end.
    void BuildPoints(bool bowed);
};

// Draws the segments additively as stretched line images; the first and last segment
// use the thicker centre image.
class LightningDraw : public LightningBase {
public:
    using LightningBase::LightningBase;
    void Draw(Zorva::Graphics* g) override;
    void DrawSegment(Zorva::Graphics* g, int index, float x1, float y1, float x2, float y2) override;
};

class LightningBow : public LightningDraw {
public:
    using LightningDraw::LightningDraw;
    int Kind() const override { return 1; }
    void Regenerate() override { BuildPoints(true); }
};

class LightningLine : public LightningDraw {
public:
    using LightningDraw::LightningDraw;
    int Kind() const override { return 2; }
    void Regenerate() override { BuildPoints(false); }
};
