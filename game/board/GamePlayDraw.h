#pragma once

#include "game/board/FieldBase.h"
#include "game/board/FieldWay.h"
#include "game/board/IGamePlay.h"

#include <memory>

namespace Zorva {
class Graphics;
}

// The play engine's drawing of the board's contents: the key way outline, the cells, the
// keyhole and the bricks, in that order, with the board's turn, scale and fade as the
// board widget reports them. Strong events make the whole field tremble for a moment
// (the grid's shake offset moves the board frame with it); while a quarter turn is in
// progress the bricks turn and shrink about the board centre; whether one is, and how
// many quarters the field model has taken, it asks the play interface.
class GamePlayDraw : public virtual IGamePlay, public virtual FieldBase {
public:
    static constexpr int kShakeEvent = 7;

    GamePlayDraw();
    ~GamePlayDraw() override;

    void SetDrawTransform(float angle, float scale) override;
    void SetDrawAlpha(float alpha) override;
    // Event 7 shakes the field fully; other events do nothing here.
    void OnGameEvent(int event) override;
    // Adds to the shake (0..1), capped at 1.
    void AddShake(float amount);
    // Once per update tick: the shake dies down in 20 ticks, then the grid's shake offset
    // returns to (0, 0).
    void DecayShake();
    void Draw(Zorva::Graphics* g) override;

    // A pulse along the key way: each cell in the way's distance map lights 10 ticks per
    // step after the start.
    void ShowWayWave();
    // Marks the key way's cells (a steady light) or takes the mark off.
    void SetWayCellsMarked(bool marked);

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
};

// The board frame picture turned, scaled and faded about the board's centre, as the board
// widget draws it (x, y: the board's top-left corner on the screen).
void DrawBoardBackground(Zorva::Graphics* g, float x, float y, float angle, float scale, float alpha);
