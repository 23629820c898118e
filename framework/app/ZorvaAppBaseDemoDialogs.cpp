// The replay's two dialogs, built from the framework's own dialog widgets: the list of
// the markers still ahead and the jump to a replay time. While one is open the replay
// stands still and live input reaches the dialog.
#include "framework/app/DemoRecorder.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Zorva {

namespace {

constexpr int kMarkerListDialogId = 0x7D01;
constexpr int kJumpToTimeDialogId = 0x7D02;
constexpr int kJumpTimeEditId = 100;
constexpr uint32_t kJumpTimeMaxBytes = 1000;

// The replay time still to come at a tick, as the overlay counts it.
std::string TimeLeftText(int64_t ms)
{
    return FormatString("%02d:%02d:%02d", int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60));
}

} // namespace

std::vector<DemoMarker> ZorvaAppBase::DemoMarkersAhead() const
{
    std::vector<DemoMarker> ahead;
    for (const DemoMarker& marker : mDemo->mMarkers)
        if (marker.mTick > mUpdateCount)
            ahead.push_back(marker);
    return ahead;
}

int ZorvaAppBase::RunDemoDialog(Dialog* dialog, const std::function<void()>& beforeKill)
{
    // The replay waits while the dialog is up; the dialog gets the live input.
    const bool wasPaused = mPaused;
    mPaused = true;
    mDemoDialogOpen = true;
    dialog->Resize(mWidth / 4, mHeight / 5, mWidth / 2, std::max(dialog->GetPreferredHeight(mWidth / 2), 100));
    AddDialog(dialog);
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
    const std::vector<DemoMarker> ahead = DemoMarkersAhead();
    std::string lines;
    for (const DemoMarker& marker : ahead)
        lines += marker.mName + " (" + TimeLeftText(int64_t(mDemoLength - marker.mTick) * mFrameTime) + ")\n";
    if (lines.empty())
        lines = "-";
    // OK jumps to the first marker still ahead.
    auto* dialog = new Dialog(nullptr, nullptr, kMarkerListDialogId, true, "Marker List", lines, "", 2);
    const int result = RunDemoDialog(dialog, {});
    if (result == Dialog::kYesButton && !ahead.empty() && ahead.front().mTick > mUpdateCount)
        mDemoJumpTarget = ahead.front().mTick;
    return 0;
}

int ZorvaAppBase::ShowJumpToTimeDialog()
{
    auto* dialog = new Dialog(nullptr, nullptr, kJumpToTimeDialogId, true, "Jump To Time", " \n ", "", 2);
    auto* edit = new EditWidget(kJumpTimeEditId, nullptr);
    edit->mMaxChars = 500;
    // The dialog's own setting goes straight to the settings, never through the demo.
    std::vector<uint8_t> stored(kJumpTimeMaxBytes);
    uint32_t type = 0, size = kJumpTimeMaxBytes;
    if (mRegistry->Read("DemoJumpTime", type, stored.data(), size) && type == REG_SZ)
        edit->SetText(std::string(stored.begin(), stored.begin() + std::ptrdiff_t(std::min(size, kJumpTimeMaxBytes))).c_str());
    dialog->AddWidget(edit);
    edit->Resize(24, 48, 200, 20);
    mWidgetManager->SetFocus(edit);
    std::string text;
    const int result = RunDemoDialog(dialog, [&] { text = edit->mText; });
    if (result == Dialog::kYesButton) {
        mRegistry->WriteString("DemoJumpTime", text);
        mDemoJumpTarget = mDemo->JumpTargetForText(text);
    }
    return 0;
}

} // namespace Zorva
