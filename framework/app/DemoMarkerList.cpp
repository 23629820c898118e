/*
 * Draws and drives a scrolling list of marker rows, each a line of text with a tick. The scroll
 * position mFirstVisible and the selection mSelected change only through ScrollTo and Select.
 * These clamp both values to the rows present and mark the widget dirty when a value changes;
 * Select also scrolls so the selection stays in sight. All row geometry comes from RowHeight, so
 * hit tests in RowAt and drawing in Draw agree. Mouse, wheel and key input end in Select or
 * ScrollTo, and only a double click passes a row's tick to the callback.
 */
#include "framework/app/DemoMarkerList.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetFonts.h"
#include "platform/window/VirtualKeys.h"

#include <algorithm>

namespace Zorva {

namespace {

constexpr int kBorder = 2;         // the outline and a pixel of space inside it
constexpr int kRowHeightNoFont = 16; // rows of a list that could make no font

} // namespace

DemoMarkerList::DemoMarkerList(std::function<void(int32_t tick)> onChosen) : mOnChosen(std::move(onChosen))
{
    // One entry for each colour slot named in the header: background white, outline black, text
    // black, selection dark blue, selected text white.
    const int colors[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 128}, {255, 255, 255}};
    SetColorsRGB(colors, 5);
}

DemoMarkerList::~DemoMarkerList() = default;

Font* DemoMarkerList::ListFont()
{
    // When CreateWidgetFont gives null, the list keeps drawing rows of kRowHeightNoFont pixels
    // without text, and the next call tries again.
    if (mFont == nullptr)
        mFont.reset(CreateWidgetFont("Tahoma", 8, 0));
    return mFont.get();
}

int DemoMarkerList::RowHeight()
{
    Font* font = ListFont();
    // The line spacing, at least one pixel, plus a pixel above and one below; example: spacing 13
    // gives rows of 15 pixels.
    return font != nullptr ? std::max(font->GetLineSpacing(), 1) + 2 : kRowHeightNoFont;
}

int DemoMarkerList::VisibleRows()
{
    // Example: a list 100 pixels high with 15-pixel rows shows (100 - 4) / 15 = 6 rows; a partly
    // shown seventh row does not count.
    return std::max((mHeight - 2 * kBorder) / RowHeight(), 1);
}

int DemoMarkerList::RowTop(int row)
{
    return kBorder + (row - mFirstVisible) * RowHeight();
}

int DemoMarkerList::RowAt(int x, int y)
{
    if (x < kBorder || x >= mWidth - kBorder || y < kBorder || y >= mHeight - kBorder)
        return -1;
    const int row = mFirstVisible + (y - kBorder) / RowHeight();
    // A point below the last whole visible row, or below the last row of a short list, hits
    // nothing.
    return row < int(mRows.size()) && row < mFirstVisible + VisibleRows() ? row : -1;
}

void DemoMarkerList::ScrollTo(int first)
{
    // Example: 10 rows with 6 visible allow first rows 0 to 4; a list with fewer rows than fit
    // stays at 0.
    const int last = std::max(int(mRows.size()) - VisibleRows(), 0);
    const int clamped = std::clamp(first, 0, last);
    if (clamped != mFirstVisible) {
        mFirstVisible = clamped;
        MarkDirty();
    }
}

void DemoMarkerList::Select(int row)
{
    if (mRows.empty())
        return;
    // A row out of range is clamped to the first or last row. For example, VK_UP with nothing
    // selected asks for -2 and gets 0.
    row = std::clamp(row, 0, int(mRows.size()) - 1);
    if (row != mSelected) {
        mSelected = row;
        MarkDirty();
    }
    // The selection is kept in sight.
    if (row < mFirstVisible)
        ScrollTo(row);
    else if (row >= mFirstVisible + VisibleRows())
        ScrollTo(row - VisibleRows() + 1);
}

void DemoMarkerList::Draw(Graphics* g)
{
    g->SetColor(GetColor(0));
    g->FillRect(0, 0, mWidth, mHeight);
    Font* font = ListFont();
    const int rowHeight = RowHeight();
    const int end = std::min(int(mRows.size()), mFirstVisible + VisibleRows());
    for (int row = mFirstVisible; row < end; ++row) {
        const int top = RowTop(row);
        // A copy of the graphics, clipped to the row, keeps long text and the selection fill
        // inside the row and clear of the border.
        Graphics text(*g);
        text.ClipRect(kBorder, top, mWidth - 2 * kBorder, rowHeight);
        if (row == mSelected) {
            text.SetColor(GetColor(3));
            text.FillRect(kBorder, top, mWidth - 2 * kBorder, rowHeight);
        }
        if (font != nullptr) {
            text.SetFont(font);
            text.SetColor(GetColor(row == mSelected ? 4 : 2));
            // The text starts two pixels in from the border, with its baseline one pixel below the
            // row top plus the font ascent.
            text.DrawString(mRows[size_t(row)].text, kBorder + 2, top + 1 + font->GetAscent());
        }
    }
    g->SetColor(GetColor(1));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

void DemoMarkerList::MouseDown(int x, int y, int button, int clickCount)
{
    // Only button 0 selects or chooses; the other buttons are ignored.
    if (button != 0)
        return;
    const int row = RowAt(x, y);
    if (row < 0)
        return;
    Select(row);
    // The row is selected before the callback runs, so the tick passed out belongs to the row now
    // highlighted.
    if (clickCount == 2 && mOnChosen)
        mOnChosen(mRows[size_t(row)].tick);
}

void DemoMarkerList::MouseWheel(int steps)
{
    // A positive step moves the view toward the first row; ScrollTo clamps it at either end.
    ScrollTo(mFirstVisible - steps);
}

void DemoMarkerList::KeyDown(int key)
{
    switch (key) {
    // With nothing selected (-1), VK_DOWN selects row 0, and VK_UP is clamped to row 0 as well.
    case Platform::VK_UP: Select(mSelected - 1); break;
    case Platform::VK_DOWN: Select(mSelected + 1); break;
    case Platform::VK_PRIOR: Select(mSelected - VisibleRows()); break;
    case Platform::VK_NEXT: Select(mSelected + VisibleRows()); break;
    case Platform::VK_HOME: Select(0); break;
    case Platform::VK_END: Select(int(mRows.size()) - 1); break;
    default: Widget::KeyDown(key); break;
    }
}

} // namespace Zorva
