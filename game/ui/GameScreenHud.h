#pragma once

#include "game/effects/GfxImageEffects.h"
#include "game/screens/PlayScreenHud.h"

namespace Zorva {
class ButtonListener;
}
class BonusPanel;
class ButtonSun;
class GamePanelLeft;
class GamePanelRight;
class TimerPanel;

// The play screen's HUD of the game's own controls: the menu button (id 0) at the top
// right, the mega-bonus panel (id 3), the shuffle panel (id 4) and the time bottle, and the
// play screen's windows. While it lives, the panels are published in GamePanelsPtr and the
// left panel's lamps are where the bonus flares fly.
class GameScreenHud : public PlayScreenHud, public LampPanel {
public:
    static constexpr int kMenuButtonId = 0;

    ButtonSun* mMenuButton;
    GamePanelLeft* mLeftPanel;
    GamePanelRight* mRightPanel;
    TimerPanel* mTimerPanel;

    explicit GameScreenHud(Zorva::ButtonListener* listener);
    ~GameScreenHud() override;

    Zorva::Widget* GetMenuButton() override;
    Zorva::Widget* GetPanel(Panel panel) override;
    Zorva::Widget* GetTimerPanel() override;

    void SlideMenuButton(bool in, bool animated) override;
    void SlidePanel(Panel panel, bool in, float delay, bool animated) override;
    void SetPanelDisabled(Panel panel, bool disabled) override;
    void SetPanelPaused(Panel panel, bool paused) override;
    bool IsPanelPaused(Panel panel) const override;
    void SetPanelProgress(Panel panel, float charge) override;
    float GetPanelProgress(Panel panel) const override;
    void DischargePanel(Panel panel, bool used) override;
    void PlayPanelClicked(Panel panel) override;

    void TurnLampsOff() override;
    void SetLamp(int index, bool lit) override;
    int GetLastLitLamp() const override;
    Zorva::Vector2 GetLampCentre(int lamp) const override;

    void SlideTimer(bool in, float delay, bool animated) override;
    void SetTimerPaused(bool paused) override;
    bool IsTimerStopped() const override;
    bool HasTimeLeft() const override;
    void RestartTimer(bool animated) override;
    void SetTotalSeconds(float seconds) override;
    float GetTotalSeconds() const override;
    void SetRemainingSeconds(float seconds) override;
    float GetRemainingSeconds() const override;

    int ShowPause() override;
    void ShowHelp() override;
    void ShowHowToPlay(int mode) override;
    void ShowLevelCompleted(int bricks, int bonus, int combo) override;
    void ShowMessage(const std::string& caption, const std::string& text) override;
    void DeleteWindows() override;

private:
    BonusPanel* PanelOf(Panel panel) const;
};
