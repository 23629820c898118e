/*
 * Implements ScreenControls with the game's own widgets. The factory methods return new buttons,
 * styled from spec structures and image lookups. The Show and Ask methods fill a window singleton
 * and pass it to ShowWindow. The welcome-panel methods act only on ProfilePanel widgets, and one
 * shared instance comes from GetGameScreenControls.
 */
#include "game/ui/GameScreenControls.h"

#include "game/app/GlobalLookups.h"
#include "game/ui/ButtonWithNail.h"
#include "game/ui/GameScreenHud.h"
#include "game/ui/ProfilePanel.h"
#include "game/ui/WindowBase.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowConfirmBase.h"
#include "game/ui/WindowHelp.h"
#include "game/ui/WindowMessage.h"
#include "game/ui/WindowOptions.h"
#include "game/ui/WindowProfiles.h"

using namespace Zorva;

ButtonWidget* GameScreenControls::MakeNailButton(const NailButtonSpec& spec, ButtonListener* listener)
{
    // The board image serves as the normal image, the glow image and the hit mask, so hit testing
    // follows the same image that is drawn.
    auto* button = new ButtonWithNail(spec.mId, listener, spec.mPivotX, spec.mPivotY, spec.mAngle, spec.mNailX,
                                      spec.mNailY, GetImageById(spec.mNailImage));
    Image* board = GetImageById(spec.mButtonImage);
    button->mButtonImage = board;
    button->mGlowImage = board;
    button->mGlowMode = 1;
    button->mGlowColor = Color(255, 255, 255, 255);
    button->SetHitMask(board);
    button->mOverlayImage = GetImageById(spec.mLabelImage);
    // The button is sized to its image before it is moved, so the spec's x and y place a button
    // that already has its final size.
    button->SizeToImage();
    button->Move(spec.mX, spec.mY);
    return button;
}

ButtonWidget* GameScreenControls::MakePictureButton(const PictureButtonSpec& spec, ButtonListener* listener)
{
    auto* button = new ButtonBase(spec.mId, listener);
    button->mButtonImage = GetImageById(spec.mImage);
    button->mDownImage = GetImageById(spec.mDownImage);
    // The glow reuses the pressed image.
    button->mGlowImage = button->mDownImage;
    button->mGlowMode = 1;
    button->mGlowColor = Color(255, 255, 255, 255);
    button->mLabel = spec.mLabel;
    button->SetFont(GetFontById(spec.mFont));
    button->SetColor(0, Color(200, 200, 200, 255));
    button->SetColor(1, Color(255, 255, 255, 255));
    button->mLabelOffsetY = 1;
    button->mPressedOffsetX = 0;
    button->mPressedOffsetY = 0;
    button->SizeToImage();
    button->Move(spec.mX, spec.mY);
    return button;
}

// Only the label is set here; no size or position is given.
ButtonWidget* GameScreenControls::MakeWindowButton(int id, ButtonListener* listener, const std::string& label)
{
    auto* button = new WindowButton(id, listener);
    button->mLabel = label;
    return button;
}

ButtonWidget* GameScreenControls::MakeWelcomePanel(int id, ButtonListener* listener)
{
    return new ProfilePanel(id, listener);
}

void GameScreenControls::SlideOutAndRefresh(ButtonWidget* panel, bool animate)
{
    // dynamic_cast yields null for a null pointer or for any other widget type, and in that case
    // nothing happens.
    if (auto* welcome = dynamic_cast<ProfilePanel*>(panel))
        welcome->SlideOutAndRefresh(animate);
}

void GameScreenControls::SlideIn(ButtonWidget* panel, bool animate)
{
    if (auto* welcome = dynamic_cast<ProfilePanel*>(panel))
        welcome->SlideIn(animate);
}

void GameScreenControls::ShowOptions()
{
    ShowWindow(Singleton<WindowOptions>::GetInstance(), true);
}

void GameScreenControls::ShowProfiles()
{
    ShowWindow(Singleton<WindowProfiles>::GetInstance(), true);
}

void GameScreenControls::ShowHelp()
{
    ShowWindow(Singleton<WindowHelp>::GetInstance(), true);
}

void GameScreenControls::ShowMessage(const std::string& text)
{
    WindowMessage* message = Singleton<WindowMessage>::GetInstance();
    message->mMessage = text;
    ShowWindow(message, true);
}

int GameScreenControls::Ask(const std::string& question, bool secondWindow)
{
    // The static_cast gives the conditional operator one common type; both windows take the
    // question through WindowConfirmBase.
    WindowConfirmBase* window = secondWindow ? static_cast<WindowConfirmBase*>(Singleton<WindowConfirm2>::GetInstance())
                                             : Singleton<WindowConfirm>::GetInstance();
    window->mQuestion = question;
    // Returns ShowWindow's result for the chosen window.
    return ShowWindow(window, true);
}

void GameScreenControls::Pause(int ticks)
{
    ShowDelayWindow(ticks);
}

// Only the options and profiles windows are deleted.
void GameScreenControls::DeleteMenuWindows()
{
    Singleton<WindowOptions>::DeleteInstance();
    Singleton<WindowProfiles>::DeleteInstance();
}

// The caller owns the new HUD.
PlayScreenHud* GameScreenControls::MakePlayScreenHud(ButtonListener* listener)
{
    return new GameScreenHud(listener);
}

// A function-local static, built on the first call; the same object is returned every time until
// the program exits.
GameScreenControls* GetGameScreenControls()
{
    static GameScreenControls controls;
    return &controls;
}
