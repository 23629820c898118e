#pragma once

#include <map>
#include <vector>

namespace Zorva {
class Graphics;
}

// A border piece of the key way outline.
struct FieldWaySegment {
    int mCellIndex = 0;
    int mX = 0; // screen centre of the piece before any turn
    int mY = 0;
    int mSide = 0; // 1 top, 2 left, 3 right, 4 bottom
    int mOffsetX = 0; // what the current turn and scale add
    int mOffsetY = 0;
    bool mLit = true;
};

// The key way's state: the outline pieces, the keyhole target, the distance of every way
// cell from the key start, and the turn, scale and fade that the outline follows; draws
// the outline and the keyhole with its two turning glows from the board art.
class FieldWay {
public:
    // The border image's width decides how far inside its cell a piece lies.
    explicit FieldWay(int borderWidth = 4) : mBorderWidth(borderWidth) {}
    virtual ~FieldWay() = default;

    void SetBorderWidth(int width) { mBorderWidth = width; }
    void Clear();
    void AddSegment(int column, int row, int cellIndex, int side);
    void SetSegmentLit(int cellIndex, bool lit);
    const std::vector<FieldWaySegment>& GetSegments() const { return mSegments; }

    void SetTarget(int column, int row);
    void SetKeyPresent(bool present) { mKeyPresent = present; }
    bool IsKeyPresent() const { return mKeyPresent; }
    // The cell under the turned keyhole point; false when it is off the board or unset.
    bool GetTargetCell(int* column, int* row) const;

    // Stores the board's turn (radians) and scale and moves every piece and the target
    // onto the circle about the board centre, turned by -angle.
    void SetTransform(float angle, float scale);
    float GetAngle() const { return mAngle; }
    float GetScale() const { return mScale; }
    // Ignored while a fade-out runs and the new value is above the current one.
    void SetAlpha(float alpha);
    float GetAlpha() const { return mAlpha; }
    // The outline fades out (0.01 per tick) after the delay, in seconds.
    void StartFadeOut(float delaySeconds);
    void Update(float frames);
    // Once per update tick: the keyhole's cels run by its animation.
    void StepFrame();
    float GetGlowPhase() const { return mGlowPhase; }
    void SetGlowPhase(float phase) { mGlowPhase = phase; }
    int GetTargetCel() const { return mTargetCel; }

    // The lit pieces of the outline, turned and scaled with the board.
    void Draw(Zorva::Graphics* g) const;
    // The keyhole and its glows, when the level has a key.
    void DrawKeyholeGlow(Zorva::Graphics* g) const;

    std::map<int, int>& GetDistanceMap() { return mDistances; }
    const std::map<int, int>& GetDistanceMap() const { return mDistances; }

private:
    int mBorderWidth;
    std::map<int, int> mDistances;
    std::vector<FieldWaySegment> mSegments;
    float mAngle = 0;
    float mScale = 1;
    float mAlpha = 1;
    float mTargetX = -1;
    float mTargetY = -1;
    int mTargetOffsetX = 0;
    int mTargetOffsetY = 0;
    bool mKeyPresent = false;
    float mGlowPhase = 0;
    bool mFading = false;
    float mFadeDelay = 0;
    int mTargetCel = 0;
    int mFrameCounter = 0;
};
