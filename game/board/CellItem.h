#pragma once

#include "game/board/CellBase.h"
#include "game/effects/LiveValue.h"

// The board's cell with its visual states: a fade (modes 1 fade in, 2 fade out, 3 vanish),
// a pulse that runs along the key way (state 4, delayed by value * 100 ticks, lasting 50
// ticks) and a steady highlight (mode 5). It remembers the place it was made for, whose
// piece of the board cover it shows.
class CellItem : public CellBase {
public:
    static constexpr int kModeFadeIn = 1;
    static constexpr int kModeFadeOut = 2;
    static constexpr int kModeVanish = 3;
    static constexpr int kModeWayGlow = 4;
    static constexpr int kModeHighlight = 5;

    CellItem(int type, int column, int row);

    void Draw(Zorva::Graphics* g, float angle, float scale, float alpha) override;
    void Update(float frames) override;
    void SetStateValue(int state, float value) override;
    void EnterMode(int mode) override;
    void LeaveMode(int mode) override;
    void Reset() override;

    int GetColumn() const { return mColumn; }
    int GetRow() const { return mRow; }
    const LiveValue& GetFade() const { return mFade; }
    bool IsWayGlowOn() const { return mWayGlow; }
    float GetWayGlowDelay() const { return mWayGlowDelay; }
    float GetWayGlowPhase() const { return mWayGlowPhase; }
    bool IsHighlightOn() const { return mHighlight; }
    float GetHighlightIntensity() const { return mHighlightIntensity; }

private:
    int mColumn;
    int mRow;
    LiveValue mFade;
    bool mWayGlow = false;
    float mWayGlowDelay = 0;
    float mWayGlowPhase = 0;
    bool mHighlight = false;
    float mHighlightIntensity = 0;
};
