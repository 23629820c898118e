#pragma once

#include "game/board/FieldBase.h"
#include "game/board/FieldWay.h"

#include <memory>

namespace Zorva {
class Graphics;
}

// The play engine's drawing of the board's contents: the key way outline, the cells, the
// keyhole and the bricks, in that order, with the board's turn, scale and fade as the
// board widget reports them. Strong events make the whole field tremble for a moment
// (the grid's shake offset moves the board frame with it); while a quarter turn is in
// progress the bricks turn and shrink about the board centre.
class GamePlayDraw : public virtual FieldBase {
public:
    static constexpr int kShakeEvent = 7;

    GamePlayDraw();
    ~GamePlayDraw() override;

    void SetDrawTransform(float angle, float scale);
    void SetDrawAlpha(float alpha);
    // Event 7 shakes the field fully; other events do nothing here.
    virtual void OnGameEvent(int event);
    // Adds to the shake (0..1), capped at 1.
    void AddShake(float amount);
    // Once per update tick: the shake dies down in 20 ticks, then the grid's shake offset
    // returns to (0, 0).
    void DecayShake();
    void Draw(Zorva::Graphics* g);

    // A pulse along the key way: each cell in the way's distance map lights 10 ticks per
    // step after the start.
    void ShowWayWave();
    // Marks the key way's cells (a steady light) or takes the mark off.
    void SetWayCellsMarked(bool marked);

    // Whether a quarter turn of the board is in progress and how many quarters the field
    // model has already taken (0..3); set by the turning rules.
    void SetRotationPending(bool pending, int fieldQuarters);
    bool IsRotationPending() const { return mRotationPending; }

    FieldWay* GetFieldWay() { return mWay.get(); }
    float GetDrawAngle() const { return mAngle; }
    float GetDrawScale() const { return mScale; }
    float GetDrawAlpha() const { return mAlpha; }
    float GetShake() const { return mShake; }

private:
    std::unique_ptr<FieldWay> mWay;
    float mScale = 1;
    float mAngle = 0;
    float mAlpha = 1;
    float mShake = 0;
    bool mRotationPending = false;
    int mFieldQuarters = 0;
};

// The board frame picture turned, scaled and faded about the board's centre, as the board
// widget draws it (x, y: the board's top-left corner on the screen).
void DrawBoardBackground(Zorva::Graphics* g, float x, float y, float angle, float scale, float alpha);
