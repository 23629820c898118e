#pragma once

#include "game/board/BrickBase.h"
#include "game/effects/LightningFigure.h"
#include "game/effects/LiveValue.h"
#include "game/effects/SpringPoint.h"

#include "framework/files/Color.h"

#include <memory>

namespace Zorva {
class Image;
class Transform2D;
} // namespace Zorva

// A playing piece of colour id 1..10: moves to its cells with acceleration, lands with a
// small spring bounce and tells its listener, and draws itself with the visual states
// (selected, group highlight, hint shake, appear, fades, hidden) and the overlays of its
// flags (chains, box, energy). Its pictures come from the board art installed when it is
// made.
class BrickColored : public BrickBase {
public:
    BrickColored(int id, const Zorva::Color& color);
    ~BrickColored() override;

    void DrawTransformed(Zorva::Graphics* g, float scale, float extraX, float extraY) override;
    void Draw(Zorva::Graphics* g) override;
    void Update(float frames) override;
    void StepFrame() override;
    void SetCell(int column, int row) override;
    void MoveToCell(int column, int row) override;
    bool IsBusy() const override;
    void SetStateValue(int state, float value, int extra) override;
    void EnterState(int state, int extra) override;
    void LeaveState(int state) override;
    void ResetStates() override;
    std::string DebugText() const override;

    const Zorva::Color& GetColor() const { return mColor; }
    int GetCel() const { return mCel; }
    bool IsSelected() const { return mSelected; }
    bool IsGroupHighlighted() const { return mGroupHighlighted; }
    bool IsVisible() const { return mVisible; }
    bool HasLanded() const { return mLanded; }
    float GetSpeed() const { return mSpeed; }
    const SpringPoint& GetSpring() const { return mSpring; }
    const LiveValue& GetFade() const { return mFade; }
    const LiveValue& GetAppear() const { return mAppear; }
    const LiveValue& GetHighlight() const { return mHighlight; }
    const LiveValue& GetHint() const { return mHint; }
    // Whether energy (sparks and glow) is drawn: energized and not boxed.
    bool ShowsEnergy() const;
    void SetFrameCounter(int counter) { mFrameCounter = counter; }
    // The arcs of the energized drawing; null when the colour has no mask picture.
    const LightningFigure* GetLightning() const { return mLightning.get(); }

protected:
    // One cel further along the image's animation, when it has one.
    void AdvanceCel();
    int CelCount() const;

    Zorva::Color mColor;
    Zorva::Image* mImage = nullptr;
    Zorva::Image* mGlowImage = nullptr;
    // Arcs along the outline of the colour's mask while energized.
    std::unique_ptr<LightningFigure> mLightning;
    int mCel = 0;
    int mFrameCounter = 0;
    bool mSelected = false;

private:
    void DrawEnergy(Zorva::Graphics* g, float extraX, float extraY);
    void DrawChains(Zorva::Graphics* g, const Zorva::Transform2D* transform);
    void DrawBox(Zorva::Graphics* g, const Zorva::Transform2D* transform);
    void DrawHighlightGlow(Zorva::Graphics* g);

    LiveValue mMoveX;
    LiveValue mMoveY;
    float mSpeed;
    float mIdleTime = 0;
    float mCarryX = 0;
    float mCarryY = 0;
    bool mLanded = true;
    int mMoveDirectionX = 0;
    int mMoveDirectionY = 0;
    SpringPoint mSpring;
    LiveValue mAppear;
    float mSpin = 0;
    LiveValue mFade;
    LiveValue mHighlight;
    float mHighlightIntensity = 1;
    LiveValue mHint;
    bool mGroupHighlighted = false;
    bool mVisible = true;
    int mJitterX = 0;
    int mJitterY = 0;
};

// The key the player brings to the keyhole: opaque white, its cels always cycle, it never
// takes a flag.
class BrickKey : public BrickColored {
public:
    BrickKey();

    void StepFrame() override;
    void SetFlags(uint32_t bits) override;
    void EnterState(int state, int extra) override;
};

// A new brick for an id: coloured for 1..10, the key for 19, else an empty brick (id 0).
// The caller owns it.
BrickBase* CreateBrick(int id);
// A coloured brick in its colour's tint, or null outside 1..10.
BrickBase* CreateColoredBrick(int id);
// The key for id 19, null otherwise.
BrickBase* CreateKeyBrick(int id);
