#pragma once

#include "framework/files/Color.h"
#include "framework/widgets/WidgetContainer.h"

#include <string>
#include <vector>

namespace Zorva {

class Image;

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

    // Called after a reordering moved this widget among its siblings.
    virtual void OnReordered() {}
    virtual void SetVisible(bool visible);
    // colors holds count quadruples (red, green, blue, alpha) or triples (alpha 255); the
    // table is replaced.
    virtual void SetColorsRGBA(const int (*colors)[4], int count);
    virtual void SetColorsRGB(const int (*colors)[3], int count);
    // Grows the table as needed; new entries are opaque black.
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& defaultColor);
    // An index past the table gives a shared opaque black.
    virtual const Color& GetColor(int index);
    virtual void SetDisabled(bool disabled);
    virtual void SetHandCursor(bool hand);
    virtual void ResizeToRect(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool AcceptsFocus();
    // A rectangle of this widget (its own coordinates) whose every pixel, once the widget has
    // drawn with g (translated to it), is opaque and no longer depends on what was drawn
    // below it. The manager leaves out drawing below a top-level widget there. False (the
    // default): no such rectangle.
    virtual bool GetOpaqueArea(const Graphics& g, Rect& area);
    // The overlay queued with DeferDraw; g is translated to this widget.
    virtual void DrawDeferredWithPriority(Graphics* g, int priority);
    virtual void DrawDeferred(Graphics* g);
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

    // Text through the context's font; y is the baseline. The centred forms centre in the
    // widget's width and return the rectangle the text covers.
    virtual Rect DrawCenteredTextShadowed(Graphics* g, int y, const std::string& text, const Color& textColor,
                                          const Color& shadowColor, int shadowX, int shadowY);
    virtual Rect DrawCenteredText(Graphics* g, int y, const std::string& text);
    // Colour markers are read whatever the context says; returns the width drawn.
    virtual int DrawString(Graphics* g, const std::string& text, int x, int y, int width, int justification,
                           bool draw = true, int start = 0, int length = -1);
    // Returns the height drawn.
    virtual int DrawWrappedText(Graphics* g, const Rect& rect, const std::string& text, int lineSpacing,
                                int justification);
    virtual int MeasureWrappedText(Graphics* g, int width, const std::string& text, int lineSpacing);
    // Digits of a non-negative number: 1 for 0 to 9.
    virtual int CountDigits(int number);
    // strip holds the digits 0 to 9 side by side in equal cells; digits are spacing apart.
    virtual void DrawNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing);
    // Parent coordinates, right and bottom edges excluded.
    virtual bool Contains(int x, int y);
    virtual Rect GetInnerRect();

    // Queues DrawDeferredWithPriority for after the current screen pass: before the first
    // widget of higher priority drawn later in the pass, or at its end.
    void DeferDraw(int priority);
    // Asks the application for a cursor kind (0 arrow, 1 hand, 2 drag, 3 text); nothing
    // while detached.
    void SetAppCursor(int kind);

    // The button number and click count of a click code.
    static void ClickCodeToButton(int clickCode, int& button, int& clickCount);
};

} // namespace Zorva
