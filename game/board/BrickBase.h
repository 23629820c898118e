#pragma once

#include "game/board/BrickFlags.h"

#include <cstdint>
#include <string>

namespace Zorva {
class Graphics;
}

// Visual states of a brick (EnterState, LeaveState, SetStateValue).
constexpr int kBrickStateSelected = 1;
constexpr int kBrickStateReserved = 2; // no brick reacts to it
constexpr int kBrickStateGroupHighlight = 3;
constexpr int kBrickStateHint = 4;
constexpr int kBrickStateBounce = 5;
constexpr int kBrickStateAppear = 6;
constexpr int kBrickStateFadeIn = 7;
constexpr int kBrickStateFadeOut = 8;
constexpr int kBrickStateHidden = 9;

// Told when a moving brick lands; the position is the brick's drawn corner, truncated.
class BrickListener {
public:
    virtual ~BrickListener() = default;
    virtual void OnBrickLanded(int x, int y) = 0;
};

// One brick of a field slot: its id, its flag word (chained, boxed, energized) and its
// screen position. The plain brick is the empty brick (id 0) and has no visual states;
// coloured and key bricks add movement and drawing.
class BrickBase {
public:
    explicit BrickBase(int id = kBrickEmpty);
    virtual ~BrickBase() = default;

    virtual int GetId() const { return mId; }
    // Drawn scaled by scale about the brick's centre and moved by (extraX, extraY), while
    // the board turns; no jitter, spring, fade or highlight glow.
    virtual void DrawTransformed(Zorva::Graphics* /*g*/, float /*scale*/, float /*extraX*/, float /*extraY*/) {}
    virtual void Draw(Zorva::Graphics* /*g*/) {}
    virtual void Update(float /*frames*/) {}
    virtual void StepFrame() {}
    // Places the brick at once in a cell; offsets back to 0.
    virtual void SetCell(int column, int row);
    virtual void MoveToCell(int column, int row) { SetCell(column, row); }
    // Drawn corner relative to the board's origin (either output may be null).
    virtual void GetBoardPos(float* x, float* y) const;

    virtual void SetFlags(uint32_t bits) { mFlags |= bits; }
    virtual void ClearFlags(uint32_t bits) { mFlags &= ~bits; }
    virtual void ToggleFlags(uint32_t bits) { mFlags ^= bits; }
    virtual bool HasFlags(uint32_t bits) const { return (mFlags & bits) != 0; }
    virtual uint32_t GetFlags() const { return mFlags; }

    virtual bool IsBusy() const { return false; }
    virtual void SetStateValue(int /*state*/, float /*value*/, int /*extra*/) {}
    virtual void EnterState(int /*state*/, int /*extra*/) {}
    virtual void LeaveState(int /*state*/) {}
    virtual void ResetStates() {}
    virtual std::string DebugText() const { return std::string(); }

    void SetListener(BrickListener* listener) { mListener = listener; }
    BrickListener* GetListener() const { return mListener; }

    float mX = 0;
    float mY = 0;
    float mOffsetX = 0;
    float mOffsetY = 0;

protected:
    BrickListener* mListener = nullptr;
    uint32_t mFlags = 0;
    uint8_t mId = 0;
};

// Brick pictures are this many pixels square until the images say otherwise.
constexpr int kDefaultBrickImageSize = 48;

// Cel size of the brick images, by which bricks are centred in their cells. The drawing
// layer sets it from the image of brick id 1 once the images are loaded.
void SetBrickImageSize(int width, int height);
int GetBrickImageWidth();
int GetBrickImageHeight();
