#pragma once

#include <memory>
#include <vector>

#include "game/board/LevelLayout.h"

namespace Zorva {
class Graphics;
}

// What the play screen sees of a play object: board input, ticking, drawing, moves,
// effects, rotation and the level layout. Operations that a layer does not implement are
// empty here.
class IGamePlay {
public:
    virtual ~IGamePlay() = default;

    virtual void SetLevelColors(const std::vector<int>& /*colors*/) {}
    virtual void GetLevelColors(std::vector<int>& /*colors*/) const {}
    virtual void ResolveLayoutColors(LevelLayout& /*layout*/) {}
    virtual void ApplyLayout(const LevelLayout& /*layout*/) {}
    // The caller owns the result.
    virtual std::unique_ptr<LevelLayout> CaptureLayout() const { return nullptr; }
    virtual void SetRotation(int /*quarters*/) {}
    virtual void RotateFieldTo(int /*quarters*/) {}
    virtual bool IsRotationPending() const { return false; }
    virtual int GetRotation() const { return 0; }
    virtual void OnMouseEnterBoard() {}
    virtual void OnMouseLeaveBoard() {}
    virtual void OnMouseEnterCell(int /*column*/, int /*row*/) {}
    virtual void OnMouseLeaveCell(int /*column*/, int /*row*/) {}
    // Button 0 left, 1 right, 2 middle.
    virtual void OnMouseDownCell(int /*column*/, int /*row*/, int /*button*/) {}
    virtual void OnMouseDragCell(int /*fromColumn*/, int /*fromRow*/, int /*toColumn*/, int /*toRow*/) {}
    virtual void OnMouseUpCell() {}
    virtual void CancelInput() {}
    virtual void ClearSelection() {}
    virtual bool HasSelection() const { return false; }
    virtual void SetPaused(bool /*paused*/) {}
    virtual bool IsPaused() const { return false; }
    virtual void SetHintsEnabled(bool /*enabled*/) {}
    virtual int GetMoveCount() const { return 0; }
    virtual int GetEffectCount() const { return 0; }
    virtual bool HasBoardEffects() const { return false; }
    virtual bool UseBonus(int /*type*/, int /*column*/, int /*row*/) { return false; }
    virtual void OnGameEvent(int /*event*/) {}
    virtual void OnKey(int /*keyCode*/) {}
    // One update tick (10 ms).
    virtual void Update() {}
    // Once per drawn frame; frames is the frame length in update ticks.
    virtual void UpdateAnimations(float /*frames*/) {}
    virtual void SetDrawAlpha(float /*alpha*/) {}
    virtual void SetDrawTransform(float /*angle*/, float /*scale*/) {}
    virtual void Draw(Zorva::Graphics* /*g*/) {}
    // Swap 1, group 2, chain 3.
    virtual int GetGameType() const { return 0; }
    virtual void DumpField() {}
};
