/*
 * Creates and owns the play screen's menu button, two bonus panels and timer. It publishes them
 * through the GamePanelsPtr instance and registers this object as the lamp panel. Nearly every
 * method forwards to one of those pieces, with PanelOf choosing between the two bonus panels. The
 * window methods write the window singleton's fields and then call ShowWindow.
 */
#include "game/ui/GameScreenHud.h"

#include "framework/app/ZorvaAppBase.h"
#include "game/app/GlobalLookups.h"
#include "game/ui/ButtonSun.h"
#include "game/ui/GamePanelLeft.h"
#include "game/ui/GamePanelRight.h"
#include "game/ui/GamePanelsPtr.h"
#include "game/ui/TimerPanel.h"
#include "game/ui/WindowBase.h"
#include "game/ui/WindowHelp.h"
#include "game/ui/WindowHowToPlay.h"
#include "game/ui/WindowLevelCompleted.h"
#include "game/ui/WindowMessage.h"
#include "game/ui/WindowPause.h"

using namespace Zorva;

GameScreenHud::GameScreenHud(ButtonListener* listener)
    : mMenuButton(new ButtonSun(kMenuButtonId, listener)),
      mLeftPanel(new GamePanelLeft(listener)),
      mRightPanel(new GamePanelRight(listener)),
      mTimerPanel(new TimerPanel())
{
    // Uses 800 as the width when gZorvaApp is null; the button's right edge lines up with the
    // screen's right edge.
    const int width = gZorvaApp != nullptr ? gZorvaApp->mWidth : 800;
    mMenuButton->Move(width - mMenuButton->mWidth, 0);
    // The pointers are published only after all four pieces exist, so GamePanelsPtr never sees a
    // partial set.
    GamePanelsPtr* panels = GamePanelsPtr::GetInstance();
    panels->mLeftPanel = mLeftPanel;
    panels->mRightPanel = mRightPanel;
    panels->mTimerPanel = mTimerPanel;
    SetLampPanel(this);
}

GameScreenHud::~GameScreenHud()
{
    // Unregisters only if this object is still the lamp panel.
    if (GetLampPanel() == this)
        SetLampPanel(nullptr);
    // Deleted before the panels, so its pointers go away before the objects they point to.
    GamePanelsPtr::DeleteInstance();
    delete mMenuButton;
    delete mLeftPanel;
    delete mRightPanel;
    delete mTimerPanel;
}

Widget* GameScreenHud::GetMenuButton() { return mMenuButton; }

Widget* GameScreenHud::GetPanel(Panel panel) { return PanelOf(panel); }

Widget* GameScreenHud::GetTimerPanel() { return mTimerPanel; }

// kLeftPanel gives the left panel; every other value gives the right one.
BonusPanel* GameScreenHud::PanelOf(Panel panel) const
{
    if (panel == kLeftPanel)
        return mLeftPanel;
    return mRightPanel;
}

void GameScreenHud::SlideMenuButton(bool in, bool animated)
{
    if (in)
        mMenuButton->SlideIn(animated);
    else
        mMenuButton->SlideOut(animated);
}

void GameScreenHud::SlidePanel(Panel panel, bool in, float delay, bool animated)
{
    if (in)
        PanelOf(panel)->SlideIn(delay, animated);
    else
        PanelOf(panel)->SlideOut(delay, animated);
}

void GameScreenHud::SetPanelDisabled(Panel panel, bool disabled) { PanelOf(panel)->SetDisabled(disabled); }

// Writes mPaused directly instead of calling a panel method.
void GameScreenHud::SetPanelPaused(Panel panel, bool paused) { PanelOf(panel)->mPaused = paused; }

bool GameScreenHud::IsPanelPaused(Panel panel) const { return PanelOf(panel)->mPaused; }

void GameScreenHud::SetPanelProgress(Panel panel, float charge) { PanelOf(panel)->SetProgress(charge); }

float GameScreenHud::GetPanelProgress(Panel panel) const { return PanelOf(panel)->GetProgress(); }

void GameScreenHud::DischargePanel(Panel panel, bool used) { PanelOf(panel)->Discharge(used); }

void GameScreenHud::PlayPanelClicked(Panel panel) { PanelOf(panel)->PlayClickedEffect(); }

// All lamp calls reach the left panel, since the right panel has no lamps.
void GameScreenHud::TurnLampsOff() { mLeftPanel->TurnLampsOff(); }

void GameScreenHud::SetLamp(int index, bool lit) { mLeftPanel->SetLamp(index, lit); }

int GameScreenHud::GetLastLitLamp() const { return mLeftPanel->GetLastLitLamp(); }

// x and y start at 0 because GetLampCentre leaves them alone for a bad index, which then yields
// (0, 0).
Vector2 GameScreenHud::GetLampCentre(int lamp) const
{
    int x = 0;
    int y = 0;
    mLeftPanel->GetLampCentre(lamp, &x, &y);
    return Vector2(float(x), float(y));
}

void GameScreenHud::SlideTimer(bool in, float delay, bool animated)
{
    if (in)
        mTimerPanel->SlideIn(delay, animated);
    else
        mTimerPanel->SlideOut(delay, animated);
}

void GameScreenHud::SetTimerPaused(bool paused) { mTimerPanel->SetPaused(paused); }

bool GameScreenHud::IsTimerStopped() const { return mTimerPanel->IsStopped(); }

bool GameScreenHud::HasTimeLeft() const { return mTimerPanel->HasTimeLeft(); }

void GameScreenHud::RestartTimer(bool animated) { mTimerPanel->Restart(animated); }

void GameScreenHud::SetTotalSeconds(float seconds) { mTimerPanel->SetTotalSeconds(seconds); }

float GameScreenHud::GetTotalSeconds() const { return mTimerPanel->GetTotalSeconds(); }

void GameScreenHud::SetRemainingSeconds(float seconds) { mTimerPanel->SetRemainingSeconds(seconds); }

float GameScreenHud::GetRemainingSeconds() const { return mTimerPanel->GetRemainingSeconds(); }

// Returns ShowWindow's result for the pause window.
int GameScreenHud::ShowPause() { return ShowWindow(WindowPause::GetInstance(), true); }

void GameScreenHud::ShowHelp() { ShowWindow(WindowHelp::GetInstance(), true); }

// The mode is stored before ShowWindow runs.
void GameScreenHud::ShowHowToPlay(int mode)
{
    WindowHowToPlay* window = WindowHowToPlay::GetInstance();
    window->mMode = mode;
    ShowWindow(window, true);
}

// The scores are set through SetScores before the window is shown.
void GameScreenHud::ShowLevelCompleted(int bricks, int bonus, int combo)
{
    WindowLevelCompleted* window = WindowLevelCompleted::GetInstance();
    window->SetScores(bricks, bonus, combo);
    ShowWindow(window, true);
}

// Both the header and the message are set before the window is shown.
void GameScreenHud::ShowMessage(const std::string& caption, const std::string& text)
{
    WindowMessage* window = WindowMessage::GetInstance();
    window->mDialogHeader = caption;
    window->mMessage = text;
    ShowWindow(window, true);
}

// Deletes four window singletons: pause, level-completed, how-to-play and help.
void GameScreenHud::DeleteWindows()
{
    WindowPause::DeleteInstance();
    WindowLevelCompleted::DeleteInstance();
    WindowHowToPlay::DeleteInstance();
    WindowHelp::DeleteInstance();
}
