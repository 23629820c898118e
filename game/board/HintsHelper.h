#pragma once

#include "game/common/Singleton.h"

// The windows of the hints (the arrow hint windows in the game), installed by the game.
class HintWindows {
public:
    virtual ~HintWindows() = default;
    // Opens the hint of the number pointing at (x, y) with the gap, modally; nothing without
    // a hint record.
    virtual void Open(int number, int x, int y, int gap) = 0;
    // Whether a hint window is open now.
    virtual bool IsOpen() const = 0;
    // Takes the picture hint window off the screen when it is there.
    virtual void TakeDownPictureWindow() = 0;
    // Deletes both windows.
    virtual void DeleteWindows() = 0;
};

// Which hints the player has seen (the current profile's "hints_mask1" and "hints_mask2",
// bit n for hint number n), and the pacing of hints: at least 1000 update ticks (ten
// seconds) after the last hint window closed, and never while a hint window is open. A
// hint is shown at most once per player, also across restarts of the game.
class HintsHelper : public Singleton<HintsHelper> {
public:
    static constexpr int kSpacingTicks = 1000;

    HintsHelper();
    // Deletes both hint windows.
    ~HintsHelper() override;

    bool IsHintShown(int number) const;
    void MarkHintShown(int number);
    void ClearHintShown(int number);
    // Some hint from 1 to 12 is not shown yet.
    bool AnyHintLeft() const;
    bool CanShowHint() const;
    // Shows the hint once: nothing when it was shown before, when hints must wait or a hint
    // window is open.
    void ShowHint(int number, int x, int y, int gap);
    // A hint may show at once; an open picture hint window is taken away.
    void Reset();
    int GetLastHintTime() const { return mLastHintTime; }

    // The windows hints open in; none installed: hints are remembered but nothing opens.
    static void SetWindows(HintWindows* windows);
    static HintWindows* GetWindows();

private:
    void WriteMask(int number, bool shown);

    int mLastHintTime = 0;
};

