// The replay's two dialogs, built from the framework's own dialog widgets: the list of
// the markers still ahead and the jump to a replay time. While one is open the replay
// stands still and live input reaches the dialog.
#include "framework/app/DemoMarkerList.h"
#include "framework/app/DemoRecorder.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/Font.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace Zorva {

namespace {

constexpr int kMarkerListDialogId = 0x7D01;
constexpr int kJumpToTimeDialogId = 0x7D02;
constexpr int kJumpTimeEditId = 100;
constexpr uint32_t kJumpTimeMaxBytes = 1000;
constexpr int kMarkerRowsShown = 10; // the list grows to this many rows, then scrolls

// The replay time still to come at a tick, as the overlay counts it.
std::string TimeLeftText(int64_t ms)
{
    return FormatString("%02d:%02d:%02d", int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60));
}

// A replay dialog with one widget of its own below its header, which it owns as a dialog
// owns its buttons.
template <typename Content>
class ReplayDialog : public Dialog {
public:
    std::unique_ptr<Content> mContent;

    ReplayDialog(int id, const std::string& header, const std::string& lines, const std::string& footer,
                 int buttonMode, std::unique_ptr<Content> content)
        : Dialog(nullptr, nullptr, id, true, header, lines, footer, buttonMode), mContent(std::move(content))
    {
        AddWidget(mContent.get());
    }
    ~ReplayDialog() override { RemoveWidget(mContent.get()); }

    // The top of what comes below the header, in the dialog's own coordinates.
    int ContentTop()
    {
        CreateDefaultFonts();
        Font* header = mHeaderFont.get();
        return mBackgroundInsetTop + mContentInsetTop
             + (header != nullptr ? header->GetHeight() - header->GetAscentPadding() : 0) + mSpaceAfterHeader;
    }
};

} // namespace

std::vector<DemoMarker> ZorvaAppBase::DemoMarkersAhead() const
{
    std::vector<DemoMarker> ahead;
    for (const DemoMarker& marker : mDemo->mMarkers)
        if (marker.mTick > mUpdateCount)
            ahead.push_back(marker);
    return ahead;
}

int ZorvaAppBase::RunDemoDialog(Dialog* dialog, int extraHeight, const std::function<void()>& layout,
                                const std::function<void()>& beforeKill)
{
    // The replay waits while the dialog is up; the dialog gets the live input.
    const bool wasPaused = mPaused;
    mPaused = true;
    mDemoDialogOpen = true;
    dialog->Resize(mWidth / 4, mHeight / 5, mWidth / 2,
                   std::max(dialog->GetPreferredHeight(mWidth / 2) + extraHeight, 100));
    // The focus moves into the dialog once it is in the tree; the replay's widget that had
    // it gets it back when the dialog goes.
    AddDialog(dialog);
    if (layout)
        layout();
    const int id = dialog->mId;
    const int result = dialog->RunUntilResult(false);
    // A dialog killed from inside its loop is gone already.
    if (GetDialog(id) == dialog) {
        if (beforeKill)
            beforeKill();
        KillDialogById(id);
    }
    mDemoDialogOpen = false;
    mPaused = wasPaused;
    mFrameTimer->ForgetPendingTime();
    return result;
}

int ZorvaAppBase::ShowMarkerListDialog()
{
    // Every marker still ahead, in the file's order; a double click on one jumps to it and
    // ends the dialog. CLOSE ends it without a jump.
    auto* dialog = new ReplayDialog<DemoMarkerList>(kMarkerListDialogId, "Marker List", "", "CLOSE", 3,
                                                    std::make_unique<DemoMarkerList>(nullptr));
    DemoMarkerList* list = dialog->mContent.get();
    list->mOnChosen = [this, dialog](int32_t tick) {
        if (tick > mUpdateCount) {
            mDemoJumpTarget = tick;
            dialog->mResult = 0;
        }
    };
    for (const DemoMarker& marker : DemoMarkersAhead())
        list->mRows.push_back(
            {marker.mName + " (" + TimeLeftText(int64_t(mDemoLength - marker.mTick) * mFrameTime) + ")", marker.mTick});

    const int listHeight = std::clamp(int(list->mRows.size()), 1, kMarkerRowsShown) * list->RowHeight() + 4;
    RunDemoDialog(dialog, listHeight + dialog->mSpaceAfterHeader, [&] {
        // Across the width the dialog gives its text.
        const int left = dialog->mBackgroundInsetLeft + dialog->mContentInsetLeft;
        const int right = dialog->mWidth - dialog->mBackgroundInsetRight - dialog->mContentInsetRight;
        list->Resize(left, dialog->ContentTop(), right - left, listHeight);
        mWidgetManager->SetFocus(list);
    }, {});
    return 0;
}

int ZorvaAppBase::ShowJumpToTimeDialog()
{
    // Two blank lines of body keep the room for the field.
    auto* dialog = new ReplayDialog<EditWidget>(kJumpToTimeDialogId, "Jump To Time", " \n ", "", 2,
                                                std::make_unique<EditWidget>(kJumpTimeEditId, nullptr));
    EditWidget* edit = dialog->mContent.get();
    edit->mMaxChars = 500;
    // The dialog's own setting goes straight to the settings, never through the demo.
    std::vector<uint8_t> stored(kJumpTimeMaxBytes);
    uint32_t type = 0, size = kJumpTimeMaxBytes;
    if (mRegistry->Read("DemoJumpTime", type, stored.data(), size) && type == REG_SZ)
        edit->SetText(std::string(stored.begin(), stored.begin() + std::ptrdiff_t(std::min(size, kJumpTimeMaxBytes))).c_str());
    std::string text;
    const int result = RunDemoDialog(
        dialog, 0,
        [&] {
            edit->Resize(24, dialog->ContentTop(), 200, 20);
            mWidgetManager->SetFocus(edit);
        },
        [&] { text = edit->mText; });
    if (result == Dialog::kYesButton) {
        mRegistry->WriteString("DemoJumpTime", text);
        mDemoJumpTarget = mDemo->JumpTargetForText(text);
    }
    return 0;
}

} // namespace Zorva
