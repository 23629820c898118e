#pragma once

#include "framework/files/Color.h"
#include "framework/widgets/WidgetContainer.h"

#include <vector>

namespace Zorva {

// Every on-screen element: visibility, the hover, press, focus and disabled states the
// manager keeps, and the input handlers, which do nothing here. Coordinates are relative
// to the parent; handlers get the widget's own coordinates.
//
// Mouse click codes: 1 left, 2 left double, -1 right, -2 right double, 3 middle. The
// button forms get button 0 left, 1 right, 2 middle and a click count.
class Widget : public WidgetContainer {
public:
    bool mVisible = true;
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mHasAlpha = false;
    std::vector<Color> mColors;
    int32_t mInsetLeft = 0;
    int32_t mInsetTop = 0;
    int32_t mInsetRight = 0;
    int32_t mInsetBottom = 0;
    bool mWantsHandCursor = false;
    bool mAcceptsFocus = false;
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;

    Widget() = default;

    virtual void OnReordered() {}
    virtual void SetVisible(bool visible);
    virtual void SetDisabled(bool disabled);
    virtual void SetHandCursor(bool hand);
    virtual void ResizeToRect(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool AcceptsFocus();
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(char character);
    virtual void KeyDown(int key);
    virtual void KeyUp(int key);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    virtual void MouseDown(int x, int y, int button, int clickCount);
    virtual void MouseDown(int x, int y, int clickCode);
    virtual void MouseUp(int x, int y, int button, int clickCount);
    virtual void MouseUp(int x, int y, int clickCode);
    virtual void MouseUp(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int steps);
    virtual bool HitTestPoint(int x, int y);
    // Parent coordinates, right and bottom edges excluded.
    virtual bool Contains(int x, int y);
    virtual Rect GetInnerRect();

    // The button number and click count of a click code.
    static void ClickCodeToButton(int clickCode, int& button, int& clickCount);
};

} // namespace Zorva
