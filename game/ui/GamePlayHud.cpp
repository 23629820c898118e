/*
 * A play-screen HUD that creates and owns the menu button, both bonus panels and the timer. It
 * publishes them in the GamePanelsPtr instance and registers itself as the lamp panel. Most
 * methods forward to one piece, and panel calls go through PanelOf. The Show methods fill a window
 * singleton's fields first and then show it with ShowWindow.
 */
#include "game/ui/GamePlayHud.h"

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

GamePlayHud::GamePlayHud(ButtonListener* listener)
    : mMenuButton(new ButtonSun(kMenuButtonId, listener)),
      mLeftPanel(new GamePanelLeft(listener)),
      mRightPanel(new GamePanelRight(listener)),
      mTimerPanel(new TimerPanel())
{
    // Falls back to a width of 800 when no application exists, so the menu button is still placed
    // at the right edge.
    const int width = gZorvaApp != nullptr ? gZorvaApp->mWidth : 800;
    mMenuButton->Move(width - mMenuButton->mWidth, 0);
    // GamePanelsPtr does not own the published pointers; this object deletes the pieces itself.
    GamePanelsPtr* panels = GamePanelsPtr::GetInstance();
    panels->mLeftPanel = mLeftPanel;
    panels->mRightPanel = mRightPanel;
    panels->mTimerPanel = mTimerPanel;
    SetLampPanel(this);
}

// The lamp panel is cleared only if it is still this object.
GamePlayHud::~GamePlayHud()
{
    if (GetLampPanel() == this)
        SetLampPanel(nullptr);
    // The GamePanelsPtr instance is deleted before the pieces, so it never holds pointers to
    // deleted panels.
    GamePanelsPtr::DeleteInstance();
    delete mMenuButton;
    delete mLeftPanel;
    delete mRightPanel;
    delete mTimerPanel;
}

Widget* GamePlayHud::GetMenuButton() { return mMenuButton; }

Widget* GamePlayHud::GetPanel(Panel panel) { return PanelOf(panel); }

Widget* GamePlayHud::GetTimerPanel() { return mTimerPanel; }

// Any value other than kLeftPanel selects the right panel.
BonusPanel* GamePlayHud::PanelOf(Panel panel) const
{
    if (panel == kLeftPanel)
        return mLeftPanel;
    return mRightPanel;
}

void GamePlayHud::SlideMenuButton(bool in, bool animated)
{
    if (in)
        mMenuButton->SlideIn(animated);
    else
        mMenuButton->SlideOut(animated);
}

void GamePlayHud::SlidePanel(Panel panel, bool in, float delay, bool animated)
{
    if (in)
        PanelOf(panel)->SlideIn(delay, animated);
    else
        PanelOf(panel)->SlideOut(delay, animated);
}

void GamePlayHud::SetPanelDisabled(Panel panel, bool disabled) { PanelOf(panel)->SetDisabled(disabled); }

// Sets the flag directly; no panel method runs.
void GamePlayHud::SetPanelPaused(Panel panel, bool paused) { PanelOf(panel)->mPaused = paused; }

bool GamePlayHud::IsPanelPaused(Panel panel) const { return PanelOf(panel)->mPaused; }

void GamePlayHud::SetPanelProgress(Panel panel, float charge) { PanelOf(panel)->SetProgress(charge); }

float GamePlayHud::GetPanelProgress(Panel panel) const { return PanelOf(panel)->GetProgress(); }

void GamePlayHud::DischargePanel(Panel panel, bool used) { PanelOf(panel)->Discharge(used); }

void GamePlayHud::PlayPanelClicked(Panel panel) { PanelOf(panel)->PlayClickedEffect(); }

// Lamp calls go only to the left panel, since the right panel has no lamps.
void GamePlayHud::TurnLampsOff() { mLeftPanel->TurnLampsOff(); }

void GamePlayHud::SetLamp(int index, bool lit) { mLeftPanel->SetLamp(index, lit); }

int GamePlayHud::GetLastLitLamp() const { return mLeftPanel->GetLastLitLamp(); }

// A bad lamp index leaves x and y at 0, so the result is (0, 0).
Vector2 GamePlayHud::GetLampCentre(int lamp) const
{
    int x = 0;
    int y = 0;
    mLeftPanel->GetLampCentre(lamp, &x, &y);
    return Vector2(float(x), float(y));
}

void GamePlayHud::SlideTimer(bool in, float delay, bool animated)
{
    if (in)
        mTimerPanel->SlideIn(delay, animated);
    else
        mTimerPanel->SlideOut(delay, animated);
}

void GamePlayHud::SetTimerPaused(bool paused) { mTimerPanel->SetPaused(paused); }

bool GamePlayHud::IsTimerStopped() const { return mTimerPanel->IsStopped(); }

bool GamePlayHud::HasTimeLeft() const { return mTimerPanel->HasTimeLeft(); }

void GamePlayHud::RestartTimer(bool animated) { mTimerPanel->Restart(animated); }

void GamePlayHud::SetTotalSeconds(float seconds) { mTimerPanel->SetTotalSeconds(seconds); }

float GamePlayHud::GetTotalSeconds() const { return mTimerPanel->GetTotalSeconds(); }

void GamePlayHud::SetRemainingSeconds(float seconds) { mTimerPanel->SetRemainingSeconds(seconds); }

float GamePlayHud::GetRemainingSeconds() const { return mTimerPanel->GetRemainingSeconds(); }

// Returns what ShowWindow returns for the pause window.
int GamePlayHud::ShowPause() { return ShowWindow(WindowPause::GetInstance(), true); }

void GamePlayHud::ShowHelp() { ShowWindow(WindowHelp::GetInstance(), true); }

// The mode is stored before ShowWindow runs.
void GamePlayHud::ShowHowToPlay(int mode)
{
    WindowHowToPlay* window = WindowHowToPlay::GetInstance();
    window->mMode = mode;
    ShowWindow(window, true);
}

// The scores are stored before the window is shown.
void GamePlayHud::ShowLevelCompleted(int bricks, int bonus, int combo)
{
    WindowLevelCompleted* window = WindowLevelCompleted::GetInstance();
    window->SetScores(bricks, bonus, combo);
    ShowWindow(window, true);
}

void GamePlayHud::ShowMessage(const std::string& text)
{
    WindowMessage* window = WindowMessage::GetInstance();
    window->mMessage = text;
    ShowWindow(window, true);
}

// Deletes the pause, level-completed, how-to-play and help singletons.
void GamePlayHud::DeleteWindows()
{
    WindowPause::DeleteInstance();
    WindowLevelCompleted::DeleteInstance();
    WindowHowToPlay::DeleteInstance();
    WindowHelp::DeleteInstance();
}
