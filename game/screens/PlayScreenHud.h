#pragma once

#include <string>

namespace Zorva {
class Widget;
}

// The play screen's HUD and windows as the play screen drives them: the menu button, the
// two bonus panels (the mega bonus on the left with its five lamps, the shuffle on the
// right), the time bottle, and the pause, help, how-to-play, level-completed and message
// windows. The controls sit above the screens, so the installed screen controls make it
// (ScreenControls::MakePlayScreenHud); without them the play screen keeps a plain record of
// the same values (PlayScreenHudRecord), with no widgets and no windows.
class PlayScreenHud {
public:
    enum Panel { kLeftPanel = 0, kRightPanel = 1 };

    // Deletes the widgets it made; the caller has taken them out of the tree first.
    virtual ~PlayScreenHud() = default;

    // The widgets in the order they are added to the screen: the menu button, the left
    // panel, the right panel and the time bottle. Null for a piece without a widget.
    virtual Zorva::Widget* GetMenuButton() = 0;
    virtual Zorva::Widget* GetPanel(Panel panel) = 0;
    virtual Zorva::Widget* GetTimerPanel() = 0;

    virtual void SlideMenuButton(bool in, bool animated) = 0;

    virtual void SlidePanel(Panel panel, bool in, float delay, bool animated) = 0;
    virtual void SetPanelDisabled(Panel panel, bool disabled) = 0;
    // A paused bar neither fills nor drains.
    virtual void SetPanelPaused(Panel panel, bool paused) = 0;
    virtual bool IsPanelPaused(Panel panel) const = 0;
    // Clamped to 0..1.
    virtual void SetPanelProgress(Panel panel, float charge) = 0;
    virtual float GetPanelProgress(Panel panel) const = 0;
    // Used: the bar drains after a use. Not used: the bar is empty at once.
    virtual void DischargePanel(Panel panel, bool used) = 0;
    virtual void PlayPanelClicked(Panel panel) = 0;

    // The left panel's lamps 0..4; other indices are ignored.
    virtual void TurnLampsOff() = 0;
    virtual void SetLamp(int index, bool lit) = 0;
    // The last lamp of the unbroken run lit from lamp 0; -1 when lamp 0 is off.
    virtual int GetLastLitLamp() const = 0;

    // The time bottle. Stopped: inactive (relaxed play) or paused.
    virtual void SlideTimer(bool in, float delay, bool animated) = 0;
    virtual void SetTimerPaused(bool paused) = 0;
    virtual bool IsTimerStopped() const = 0;
    virtual bool HasTimeLeft() const = 0;
    // Not animated: the time is full at once and runs.
    virtual void RestartTimer(bool animated) = 0;
    virtual void SetTotalSeconds(float seconds) = 0;
    virtual float GetTotalSeconds() const = 0;
    virtual void SetRemainingSeconds(float seconds) = 0;
    virtual float GetRemainingSeconds() const = 0;

    // Modal windows with their effects; each returns when its window has closed.
    // The pause: 0 play on, 1 leave for the menu, 2 open the help.
    virtual int ShowPause() = 0;
    virtual void ShowHelp() = 0;
    // Play mode 1 swap, 2 group, 3 chain.
    virtual void ShowHowToPlay(int mode) = 0;
    virtual void ShowLevelCompleted(int bricks, int bonus, int combo) = 0;
    // The message window with its caption and text, modally.
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
    // Deletes the windows the play screen owns (pause, level completed, how to play, help).
    virtual void DeleteWindows() = 0;
};

// The HUD of a play screen without controls: the values of the panels and the bottle
// kept as they are set, no widgets, and windows that close at once (the pause answers 0).
// Its bottle never runs by itself.
class PlayScreenHudRecord : public PlayScreenHud {
public:
    static constexpr int kLampCount = 5;

    Zorva::Widget* GetMenuButton() override { return nullptr; }
    Zorva::Widget* GetPanel(Panel) override { return nullptr; }
    Zorva::Widget* GetTimerPanel() override { return nullptr; }

    void SlideMenuButton(bool, bool) override {}
    void SlidePanel(Panel, bool, float, bool) override {}
    void SetPanelDisabled(Panel panel, bool disabled) override { mPanels[panel].disabled = disabled; }
    void SetPanelPaused(Panel panel, bool paused) override { mPanels[panel].paused = paused; }
    bool IsPanelPaused(Panel panel) const override { return mPanels[panel].paused; }
    void SetPanelProgress(Panel panel, float charge) override;
    float GetPanelProgress(Panel panel) const override { return mPanels[panel].charge; }
    void DischargePanel(Panel panel, bool) override { mPanels[panel].charge = 0.0f; }
    void PlayPanelClicked(Panel) override {}

    void TurnLampsOff() override;
    void SetLamp(int index, bool lit) override;
    int GetLastLitLamp() const override;

    void SlideTimer(bool, float, bool) override {}
    void SetTimerPaused(bool paused) override { mTimerPaused = paused; }
    bool IsTimerStopped() const override { return mTimerPaused; }
    bool HasTimeLeft() const override { return mRemaining > 0.0f; }
    void RestartTimer(bool) override { mRemaining = mTotal; }
    // A total that is not above 0 is refused.
    void SetTotalSeconds(float seconds) override;
    float GetTotalSeconds() const override { return mTotal; }
    void SetRemainingSeconds(float seconds) override;
    float GetRemainingSeconds() const override { return mRemaining; }

    int ShowPause() override { return 0; }
    void ShowHelp() override {}
    void ShowHowToPlay(int) override {}
    void ShowLevelCompleted(int, int, int) override {}
    void ShowMessage(const std::string&, const std::string&) override {}
    void DeleteWindows() override {}

    struct PanelRecord {
        bool paused = false;
        bool disabled = false;
        float charge = 0.0f;
    };
    PanelRecord mPanels[2];
    bool mLamps[kLampCount] = {};
    bool mTimerPaused = false;
    float mTotal = 420.0f;
    float mRemaining = 420.0f;
};
