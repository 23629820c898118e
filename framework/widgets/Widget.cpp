/*
 * Default behaviour for every widget. Setters for visibility, enabled state, size and colours mark
 * the right area dirty and have the manager recheck the mouse. The input handlers are empty, and
 * there are helpers for centred, markup and wrapped text and digit strips. The click-code
 * MouseDown and MouseUp forms decode the code with ClickCodeToButton and forward to the button
 * forms, so a subclass may override either. Hiding, moving and resizing go through
 * MarkDirtyWithOverlaps, so whatever the widget covered is redrawn too.
 */
#include "framework/widgets/Widget.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>
#include <cstdlib>

namespace Zorva {

void Widget::ClickCodeToButton(int clickCode, int& button, int& clickCount)
{
    // Middle is tested first. A negative code is the right button with its negated count (-2 gives
    // button 1, count 2), and any other code is the left button with the code as its count, so 0
    // gives count 0.
    if (clickCode == 3) {
        button = 2;
        clickCount = 1;
    } else if (clickCode < 0) {
        button = 1;
        clickCount = -clickCode;
    } else {
        button = 0;
        clickCount = clickCode;
    }
}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    // Showing needs only the widget's own area; hiding marks overlaps so the siblings it covered
    // are repainted.
    if (visible)
        MarkDirty();
    else
        MarkDirtyWithOverlaps();
    // The widget under the cursor may have changed.
    if (mWidgetManager != nullptr)
        mWidgetManager->RecheckMouse();
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    // A disabled widget goes to the manager's ForgetWidget. Re-enabling replays a move to the last
    // mouse position when that point lies inside, so a cursor already over the widget reaches it.
    if (disabled && mWidgetManager != nullptr)
        mWidgetManager->ForgetWidget(this);
    MarkDirty();
    if (!disabled && mWidgetManager != nullptr && Contains(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY))
        mWidgetManager->MouseMoveTo(mWidgetManager->mLastMouseX, mWidgetManager->mLastMouseY);
}

void Widget::SetAppCursor(int kind)
{
    if (mWidgetManager != nullptr && mWidgetManager->mApp != nullptr)
        mWidgetManager->mApp->SetCursor(kind);
}

void Widget::SetHandCursor(bool hand)
{
    SetAppCursor(hand ? 1 : 0);
}

void Widget::SetColor(int index, const Color& color)
{
    // Negative indices are ignored; index 5 on an empty table grows it to 6 entries, with 0 to 4
    // opaque black.
    if (index < 0)
        return;
    if (size_t(index) >= mColors.size())
        mColors.resize(size_t(index) + 1, Color(0, 0, 0, 255));
    mColors[size_t(index)] = color;
    MarkDirty();
}

void Widget::SetColorsRGBA(const int (*colors)[4], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], colors[i][3]));
    // SetColor already marks dirty; this call still covers a count of 0.
    MarkDirty();
}

void Widget::SetColorsRGB(const int (*colors)[3], int count)
{
    mColors.clear();
    for (int i = 0; i < count; ++i)
        SetColor(i, Color(colors[i][0], colors[i][1], colors[i][2], 255));
    MarkDirty();
}

Color Widget::GetColorOr(int index, const Color& defaultColor)
{
    if (index >= 0 && size_t(index) < mColors.size())
        return mColors[size_t(index)];
    return defaultColor;
}

const Color& Widget::GetColor(int index)
{
    // Static, so the returned reference stays valid after the call.
    static const Color kBlack(0, 0, 0, 255);
    if (index >= 0 && size_t(index) < mColors.size())
        return mColors[size_t(index)];
    return kBlack;
}

void Widget::DeferDraw(int priority)
{
    if (mWidgetManager != nullptr)
        mWidgetManager->QueueDeferredDraw(this, priority);
}

void Widget::DrawDeferredWithPriority(Graphics* g, int)
{
    // The priority is not used here.
    DrawDeferred(g);
}

void Widget::DrawDeferred(Graphics*) {}

void Widget::ResizeToRect(const Rect& rect)
{
    Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::Resize(int x, int y, int width, int height)
{
    if (mX == x && mY == y && mWidth == width && mHeight == height)
        return;
    // The old area and whatever overlaps it are marked before the fields change and the new area
    // after, so both get redrawn.
    MarkDirtyWithOverlaps();
    mX = x;
    mY = y;
    // A negative width or height keeps the current size while the position still changes.
    if (width >= 0)
        mWidth = width;
    if (height >= 0)
        mHeight = height;
    MarkDirty();
    if (mWidgetManager != nullptr)
        mWidgetManager->RecheckMouse();
}

void Widget::Move(int x, int y)
{
    Resize(x, y, mWidth, mHeight);
}

bool Widget::AcceptsFocus()
{
    return mAcceptsFocus;
}

bool Widget::GetOpaqueArea(const Graphics&, Rect&)
{
    return false;
}

void Widget::GotFocus()
{
    mHasFocus = true;
}

void Widget::LostFocus()
{
    mHasFocus = false;
}

void Widget::KeyChar(char) {}

void Widget::KeyDown(int key)
{
    if (key != Platform::VK_TAB || mWidgetManager == nullptr)
        return;
    // Shift+Tab goes to the previous widget in the tab chain and Tab alone to the next; a missing
    // link leaves the focus where it is.
    Widget* target = mWidgetManager->mKeyDown[Platform::VK_SHIFT] ? mTabPrev : mTabNext;
    if (target != nullptr)
        mWidgetManager->SetFocus(target);
}

void Widget::KeyUp(int) {}
void Widget::MouseEnter() {}
void Widget::MouseLeave() {}
void Widget::MouseMove(int, int) {}
void Widget::MouseDown(int, int, int, int) {}

void Widget::MouseDown(int x, int y, int clickCode)
{
    int button, count;
    ClickCodeToButton(clickCode, button, count);
    MouseDown(x, y, button, count);
}

void Widget::MouseUp(int, int, int, int) {}

void Widget::MouseUp(int x, int y, int clickCode)
{
    int button, count;
    ClickCodeToButton(clickCode, button, count);
    // Both the plain and the button form run, the plain one first.
    MouseUp(x, y);
    MouseUp(x, y, button, count);
}

void Widget::MouseUp(int, int) {}
void Widget::MouseDrag(int, int) {}
void Widget::MouseWheel(int) {}

bool Widget::HitTestPoint(int, int)
{
    return true;
}

Rect Widget::DrawCenteredText(Graphics* g, int y, const std::string& text)
{
    Font* font = g->GetFont();
    const int width = g->StringWidth(text);
    // A widget 100 wide and text 40 wide give x = 30; text wider than the widget starts left of 0.
    const int x = (mWidth - width) / 2;
    g->DrawString(text, x, y);
    // The top is the baseline less the ascent; without a font the rectangle has zero height at the
    // baseline.
    return Rect(x, y - (font != nullptr ? font->GetAscent() : 0), width, font != nullptr ? font->GetHeight() : 0);
}

Rect Widget::DrawCenteredTextShadowed(Graphics* g, int y, const std::string& text, const Color& textColor,
                                      const Color& shadowColor, int shadowX, int shadowY)
{
    Font* font = g->GetFont();
    const int width = g->StringWidth(text);
    const int x = (mWidth - width) / 2;
    // The shadow is drawn first so the text lands on top of it.
    g->SetColor(shadowColor);
    g->DrawString(text, x + shadowX, y + shadowY);
    g->SetColor(textColor);
    g->DrawString(text, x, y);
    const int ascent = font != nullptr ? font->GetAscent() : 0;
    const int height = font != nullptr ? font->GetHeight() : 0;
    // The rectangle spans text and shadow: an offset of (-2, 3) moves the left edge 2 to the left
    // and adds 2 to the width and 3 to the height.
    return Rect(x + std::min(shadowX, 0), y + std::min(shadowY, 0) - ascent, width + std::abs(shadowX),
                height + std::abs(shadowY));
}

int Widget::DrawString(Graphics* g, const std::string& text, int x, int y, int width, int justification, bool draw,
                       int start, int length)
{
    const bool markup = g->mColorMarkup;
    // The context's own markup setting is put back after drawing.
    g->mColorMarkup = true;
    const int result = g->DrawMarkupString(text, x, y, width, justification, draw, start, length, -1);
    g->mColorMarkup = markup;
    return result;
}

int Widget::DrawWrappedText(Graphics* g, const Rect& rect, const std::string& text, int lineSpacing,
                            int justification)
{
    const bool markup = g->mColorMarkup;
    g->mColorMarkup = true;
    const int height = g->DrawStringWrapped(rect, text, lineSpacing, justification);
    g->mColorMarkup = markup;
    return height;
}

int Widget::MeasureWrappedText(Graphics* g, int width, const std::string& text, int lineSpacing)
{
    return g->GetWrappedHeight(width, text, lineSpacing);
}

int Widget::CountDigits(int number)
{
    // 64-bit powers: the power past a ten-digit number does not fit 32 bits.
    int count = 1;
    // For 100 the powers 10 and 100 pass and 1000 does not, giving 3. A negative number gives 1.
    for (int64_t power = 10; power <= number; power *= 10)
        ++count;
    return count;
}

void Widget::DrawNumberFromStrip(Graphics* g, int number, int x, int y, Image* strip, int spacing)
{
    if (strip == nullptr)
        return;
    const int cellWidth = strip->mWidth / 10;
    const int digits = CountDigits(number);
    // divisor becomes 10 to the power of the digit count and is divided before each use: for 472
    // it runs 100, 10, 1, picking 4, 7 and 2.
    int64_t divisor = 10;
    for (int i = 1; i < digits; ++i)
        divisor *= 10;
    int offset = 0;
    for (int i = 0; i < digits; ++i) {
        divisor /= 10;
        const int digit = int((number / divisor) % 10);
        // Each digit draws through a copy clipped to one cell, with the strip shifted left by that
        // many cells so only its digit shows. The copy keeps the clip out of g.
        Graphics cell(*g);
        cell.ClipRect(x + offset, y, cellWidth, strip->mHeight);
        cell.DrawImage(strip, x + offset - cellWidth * digit, y);
        offset += cellWidth + spacing;
    }
}

bool Widget::Contains(int x, int y)
{
    return x >= mX && x < mX + mWidth && y >= mY && y < mY + mHeight;
}

Rect Widget::GetInnerRect()
{
    // Insets shrink the rectangle, which stays in parent coordinates.
    return Rect(mX + mInsetLeft, mY + mInsetTop, mWidth - mInsetLeft - mInsetRight,
                mHeight - mInsetTop - mInsetBottom);
}

} // namespace Zorva
