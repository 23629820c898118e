#pragma once

#include "framework/widgets/Widget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zorva {

class Font;

// The list of the replay's marker dialog: one row a marker, each carrying the tick it
// marks. A click selects a row and a double click chooses it; the arrow keys move the
// selection and the wheel scrolls rows that do not fit.
//
// Colours: 0 background, 1 outline, 2 text, 3 selection, 4 selected text.
class DemoMarkerList : public Widget {
public:
    struct Row {
        std::string text;
        int32_t tick;
    };

    std::vector<Row> mRows;
    int32_t mSelected = -1;    // -1: none
    int32_t mFirstVisible = 0; // the row at the top
    std::unique_ptr<Font> mFont; // made on first use when none was set
    std::function<void(int32_t tick)> mOnChosen;

    explicit DemoMarkerList(std::function<void(int32_t tick)> onChosen);
    ~DemoMarkerList() override;

    int RowHeight();
    // Rows shown whole at the list's height, at least one.
    int VisibleRows();
    // The row under a point of the list's own coordinates; -1 for none.
    int RowAt(int x, int y);
    // The top of a row in the list's own coordinates, as it is scrolled now.
    int RowTop(int row);
    void Select(int row);

    void Draw(Graphics* g) override;
    bool AcceptsFocus() override { return true; }
    using Widget::MouseDown;
    void MouseDown(int x, int y, int button, int clickCount) override;
    void MouseWheel(int steps) override;
    void KeyDown(int key) override;

private:
    Font* ListFont();
    void ScrollTo(int first);
};

} // namespace Zorva
