/*
 * Records which hints the current profile has seen as two 32-bit masks stored as profile integers,
 * and paces hints by the application's update counter. All helpers share one window object through
 * a file-level pointer set by SetWindows. ShowHint checks the mask and the pacing, marks the hint
 * before opening it, and restarts the spacing after the modal Open returns.
 */
#include "game/board/HintsHelper.h"

#include "framework/app/ZorvaAppBase.h"
#include "game/app/ProfileManager.h"
#include "game/board/HintsManager.h"

namespace {
// Hints 0 to 31 use bits of the low mask; higher numbers use the high mask at bit number % 32.
constexpr const char* kMaskLow = "hints_mask1";
constexpr const char* kMaskHigh = "hints_mask2";
constexpr int kFirstCountedHint = 1;

// Not owned here, yet the destructor still asks it to delete its windows.
HintWindows* gInstalledHintWindows = nullptr;

// Without an application object the clock stays at 0.
int HintsNow() { return Zorva::gZorvaApp != nullptr ? Zorva::gZorvaApp->mUpdateCount : 0; }

// Profile values only while a profile manager exists: the hints never make one.
int HintsProfileInt(const char* key)
{
    return ProfileManager::PeekInstance() != nullptr ? GetProfileInt(key) : 0;
}

bool HintWindowOpen() { return gInstalledHintWindows != nullptr && gInstalledHintWindows->IsOpen(); }
} // namespace

// Starting one full spacing in the past lets the first hint show at once.
HintsHelper::HintsHelper() : mLastHintTime(HintsNow() - kSpacingTicks) {}

HintsHelper::~HintsHelper()
{
    if (gInstalledHintWindows != nullptr)
        gInstalledHintWindows->DeleteWindows();
}

void HintsHelper::SetWindows(HintWindows* windows) { gInstalledHintWindows = windows; }

HintWindows* HintsHelper::GetWindows() { return gInstalledHintWindows; }
bool HintsHelper::IsHintShown(int number) const
{
    // Numbers outside 0..kHintLastTracked count as shown, so ShowHint never opens them.
    if (number > kHintLastTracked)
        return true;
    if (number < 0)
        return true;
    const int mask = HintsProfileInt(number < 32 ? kMaskLow : kMaskHigh);
    // Hint 5 tests bit 5 of the low mask. Without a profile manager the mask reads 0, so every
    // tracked hint counts as not shown.
    return (unsigned(mask) >> (number % 32) & 1u) != 0;
}

void HintsHelper::WriteMask(int number, bool shown)
{
    if (number < 0 || number > kHintLastTracked || ProfileManager::PeekInstance() == nullptr)
        return;
    // Both masks are read and both are written back, even though only one changes.
    unsigned masks[2] = {unsigned(GetProfileInt(kMaskLow)), unsigned(GetProfileInt(kMaskHigh))};
    const unsigned bit = 1u << (number % 32);
    if (shown)
        masks[number / 32] |= bit;
    else
        masks[number / 32] &= ~bit;
    SetProfileInt(kMaskLow, int(masks[0]));
    SetProfileInt(kMaskHigh, int(masks[1]));
}

void HintsHelper::MarkHintShown(int number) { WriteMask(number, true); }

void HintsHelper::ClearHintShown(int number) { WriteMask(number, false); }

bool HintsHelper::AnyHintLeft() const
{
    for (int number = kFirstCountedHint; number <= kHintLastTracked; ++number)
        if (!IsHintShown(number))
            return true;
    return false;
}

bool HintsHelper::CanShowHint() const { return HintsNow() - mLastHintTime >= kSpacingTicks && !HintWindowOpen(); }

void HintsHelper::ShowHint(int number, int x, int y, int gap)
{
    if (IsHintShown(number) || !CanShowHint())
        return;
    // The mark comes before opening, so the hint counts as seen even when no windows are
    // installed.
    MarkHintShown(number);
    mLastHintTime = HintsNow();
    if (gInstalledHintWindows != nullptr)
        gInstalledHintWindows->Open(number, x, y, gap);
    // The window ran modally: the next hint counts from its closing.
    mLastHintTime = HintsNow();
}

void HintsHelper::Reset()
{
    // Same start as in the constructor, so the next hint may show immediately.
    mLastHintTime = HintsNow() - kSpacingTicks;
    if (gInstalledHintWindows != nullptr)
        gInstalledHintWindows->TakeDownPictureWindow();
}

