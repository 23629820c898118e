#pragma once

#include "framework/widgets/Widget.h"
#include "game/common/Singleton.h"
#include "game/effects/Animator.h"

#include <memory>

// A cursor picture with its cel animation, drawn at the mouse plus its hot-spot offset.
class BaseCursor {
public:
    Zorva::Image* mImage = nullptr; // not owned
    std::unique_ptr<Zorva::Animator> mAnimator;
    int mHotSpotX = 0;
    int mHotSpotY = 0;

    explicit BaseCursor(Zorva::Image* image);
    virtual ~BaseCursor() = default;
    virtual void Start();
    virtual void Update();
    virtual void Draw(Zorva::Graphics* g);
};

// The game's pointer: the picture "CURSOR_POINTER".
class CursorPointer : public BaseCursor, public Singleton<CursorPointer> {
public:
    CursorPointer();
};

// The top-most widget that draws the current game cursor in the deferred pass, after the
// screens' own deferred drawing. It brings itself to the front on every tick, so it stays
// above windows and faders added later.
class CustomCursor : public Zorva::Widget, public Singleton<CustomCursor> {
public:
    static constexpr int kDrawPriority = 10;
    BaseCursor* mCursor = nullptr; // not owned; null for none

    CustomCursor();
    void SetCursor(BaseCursor* cursor);
    void Update() override;
    void Draw(Zorva::Graphics* g) override;
    void DrawDeferred(Zorva::Graphics* g) override;
};

// -1 no game cursor, 0 the pointer; other kinds change nothing.
void SelectCursor(int kind);
void DeleteCursorPointer();
