// The game's controls and windows over the main menu's landscape: three wooden boards on
// nails, a volume slider, a voice check box, the welcome plate, and the confirm window
// (the Exit board) and the message window (the Start board) with their opening and closing
// effects. It starts like the game (settings, archives, loading) and shows the scene once
// loading has finished.
//
// Switches, for looking at the window without a mouse:
//   -open=N       opens the confirm window N update ticks after the scene appears;
//   -hold=appear  stops the opening effect halfway, so it stays on screen;
//   -press=N      N ticks after the window is fully shown, moves the mouse onto Yes and
//                 holds the button down;
//   -window=NAME  what -open opens instead of the confirm window: profiles, newprofile,
//                 options, pause, help, or howtoplay-chain, howtoplay-swap or
//                 howtoplay-group (the how-to-play window of that mode);
//   -page=N       the help book opens at page N (0 the introduction, 1 tips, 2 credits).
// The Options board opens the options window and a click on the welcome plate the
// profile list.
#include "examples/common/SceneDemoApp.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/CheckboxListener.h"
#include "framework/widgets/SliderListener.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GlobalLookups.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/ButtonWithNail.h"
#include "game/ui/CheckboxCustom.h"
#include "game/ui/ProfilePanel.h"
#include "game/ui/SliderCustom.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowConfirmBase.h"
#include "game/ui/WindowEffects.h"
#include "game/ui/WindowHelp.h"
#include "game/ui/WindowHowToPlay.h"
#include "game/ui/WindowMessage.h"
#include "game/ui/WindowNewProfile.h"
#include "game/ui/WindowOptions.h"
#include "game/ui/WindowPause.h"
#include "game/ui/WindowProfiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace Zorva;

enum ButtonId { kStart = 1, kOptions = 2, kExit = 3, kPanel = 4 };
constexpr int kVolumeSlider = 10;
constexpr int kVoiceBox = 11;

struct DemoOptions {
    int openAt = -1;
    bool holdAppear = false;
    int pressAfter = -1;
    int page = 0;
    std::string window;
};

// The scene: the landscape, the boards and the controls, and the windows they open.
class DemoScene : public Widget, public ButtonListener, public SliderListener, public CheckboxListener {
public:
    explicit DemoScene(const DemoOptions& options) : mOptions(options)
    {
        Resize(0, 0, 800, 600);
        mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
        mLandscape = new MenuScreen();
        mLandscape->Resize(0, 0, 800, 600);
        mLandscape->mMouseVisible = false;
        mLandscape->RemoveAllWidgets(false, false); // the demo hangs boards of its own
        AddWidget(mLandscape);

        AddBoard(kStart, "START", 70, 170, 0.07f);
        AddBoard(kOptions, "OPTIONS", 76, 262, -0.06f);
        AddBoard(kExit, "EXIT", 45, 354, 0.05f);

        mSlider = new SliderCustom(kVolumeSlider, this);
        mSlider->Move(490, 212);
        mSlider->SetValue(gZorvaApp->GetMusicVolume());
        AddWidget(mSlider);
        mVoice = new CheckboxCustom(kVoiceBox, this);
        mVoice->Move(492, 264);
        mVoice->SetChecked(true, false);
        AddWidget(mVoice);

        mPanel = new ProfilePanel(kPanel, this);
        mPanel->Move(240, 550);
        mPanel->mWelcomeText = ProfilePanel::MakeWelcomeText(0, "ANNA");
        mPanel->SlideOutAndRefresh(true);
        mPanel->mSlideValue.mCurrent = 1;
        mPanel->mY = ProfilePanel::kOutOfViewY;
        mPanel->SlideIn(true);
        AddWidget(mPanel);
    }

    ~DemoScene() override { RemoveAllWidgets(true, false); }

    void Draw(Graphics*) override {}

    // The controls' captions, over the landscape.
    void DrawOverlay(Graphics* g)
    {
        g->SetColor(Color(20, 30, 24, 150));
        g->FillRect(480, 172, 236, 166);
        Font* gold = GetFontById("FONT_WINDOW_GOLD");
        Font* plain = GetFontById("FONT_PROFILE");
        g->SetFont(gold);
        g->SetColor(Color(255, 255, 255, 255));
        g->DrawString("Music volume", 492, 200);
        g->SetFont(plain);
        g->DrawString("Voice", 536, 288);
        g->DrawString(mStatus, 492, 322);
    }

    void Update() override
    {
        Widget::Update();
        ++mTicks;
        if (mTicks == mOptions.openAt)
            OpenNamed(mOptions.window);
    }

    void OnButtonRelease(int id) override
    {
        if (id == kExit) {
            AskToLeave();
        } else if (id == kStart) {
            WindowMessage* message = Singleton<WindowMessage>::GetInstance();
            message->mMessage = GetLocalizedString("message_you_have_to_create_profile");
            Show(message);
        } else if (id == kOptions) {
            Show(Singleton<WindowOptions>::GetInstance());
        } else if (id == kPanel) {
            Show(Singleton<WindowProfiles>::GetInstance());
            mPanel->SlideOutAndRefresh(true);
        }
    }
    void OnSliderChanged(int, double value) override
    {
        gZorvaApp->SetMusicVolume(value);
        mStatus = "Volume " + std::to_string(int(value * 100 + 0.5)) + "%";
    }
    void OnCheckboxChanged(int, bool checked) override
    {
        PlaySoundById("SOUND_BUTTON_CHECKBOX");
        mStatus = checked ? "Voice on" : "Voice off";
    }

private:
    void AddBoard(int id, const std::string& name, int x, int y, float angle)
    {
        Image* board = GetImageById("IMAGE_MENU_BUTTON_" + name);
        const int pivot = board != nullptr ? board->mWidth / 2 : 0;
        auto* button = new ButtonWithNail(id, this, pivot, 4, angle, pivot - 9, -5,
                                          GetImageById("IMAGE_MENU_NAIL_" + name));
        button->mButtonImage = board;
        button->mGlowImage = board;
        button->SetHitMask(board);
        button->mGlowMode = 1;
        button->mGlowColor = Color(255, 255, 255, 255);
        button->mGlowStrength = 70;
        button->mOverlayImage = GetImageById("IMAGE_LABEL_" + name);
        button->SizeToImage();
        button->Move(x, y);
        AddWidget(button);
    }

    void OpenNamed(const std::string& name)
    {
        if (name == "profiles") {
            Show(Singleton<WindowProfiles>::GetInstance());
        } else if (name == "newprofile") {
            WindowNewProfile* window = Singleton<WindowNewProfile>::GetInstance();
            window->SetName(GetLocalizedString("window_profiles_default_user_name"));
            Show(window);
        } else if (name == "options") {
            Show(Singleton<WindowOptions>::GetInstance());
        } else if (name == "help") {
            WindowHelp* help = Singleton<WindowHelp>::GetInstance();
            // Straight to the page asked for, without the slide.
            for (int i = 0; i < mOptions.page; ++i)
                help->mBook->NextPage();
            help->mBook->mPage.mCurrent = help->mBook->mPage.mTarget;
            Show(help);
        } else if (name.rfind("howtoplay-", 0) == 0) {
            WindowHowToPlay* window = Singleton<WindowHowToPlay>::GetInstance();
            window->mMode = name == "howtoplay-swap"    ? WindowHowToPlay::kModeSwap
                            : name == "howtoplay-group" ? WindowHowToPlay::kModeGroup
                                                        : WindowHowToPlay::kModeChain;
            Show(window);
        } else if (name == "pause") {
            const int result = Show(Singleton<WindowPause>::GetInstance());
            mStatus = "Pause result " + std::to_string(result);
            // The pause window's Help button opens the help book, as in play.
            if (result == WindowPause::kResultHelp)
                Show(Singleton<WindowHelp>::GetInstance());
        } else {
            AskToLeave();
        }
    }

    void AskToLeave()
    {
        WindowConfirm* confirm = Singleton<WindowConfirm>::GetInstance();
        confirm->mQuestion = GetLocalizedString("message_quit_question");
        if (Show(confirm) == 1)
            gZorvaApp->mShutdownRequested = true;
        else
            mStatus = "Staying a while";
    }

    // Shows the window with its opening and closing effects (the game asks for them only
    // when drawing goes through the 3D device; here they are always on).
    int Show(WindowBase* window)
    {
        window->mAppearEffectType = 1;
        window->mDisappearEffectType = 2;
        mWatched = window;
        mShownTicks = 0;
        const int result = window->DoModal();
        mWatched = nullptr;
        return result;
    }

public:
    // Runs on every tick while a window is shown: the demo switches act on it here.
    void WatchWindow()
    {
        if (mWatched == nullptr)
            return;
        auto* effect = dynamic_cast<EffectWindowBase*>(mWatched->mLiveEffect);
        if (mOptions.holdAppear && effect != nullptr && !mWatched->mClosing && effect->mAlphaValue.mCurrent >= 0.5f) {
            // Creeping on instead of stopping: an effect at rest would count as done.
            effect->mAlphaValue.mSpeed = 1e-7f;
            effect->mScaleValue.mSpeed = 1e-7f;
        }
        if (!mWatched->mVisible)
            return;
        ++mShownTicks;
        auto* confirm = dynamic_cast<WindowConfirmBase*>(mWatched);
        if (confirm != nullptr && mShownTicks == mOptions.pressAfter) {
            int x = 0;
            int y = 0;
            confirm->mYesButton->GetAbsolutePosition(x, y);
            mWidgetManager->MouseMove(x + 30, y + 20);
            mWidgetManager->MouseDown(x + 30, y + 20, 1);
        }
    }

private:
    DemoOptions mOptions;
    MenuScreen* mLandscape;
    SliderCustom* mSlider;
    CheckboxCustom* mVoice;
    ProfilePanel* mPanel;
    WindowBase* mWatched = nullptr;
    int mTicks = 0;
    int mShownTicks = 0;
    std::string mStatus = "Click a board";
};

class UiDemoApp : public ExampleSupport::SceneDemoApp<DemoScene, DemoOptions> {
public:
    void HandleCommandLineArgument(const std::string& name, const std::string& value) override
    {
        if (name == "-open")
            mOptions.openAt = std::atoi(value.c_str());
        else if (name == "-hold")
            mOptions.holdAppear = value == "appear";
        else if (name == "-window")
            mOptions.window = value;
        else if (name == "-page")
            mOptions.page = std::atoi(value.c_str());
        else if (name == "-press")
            mOptions.pressAfter = std::atoi(value.c_str());
        else
            SceneDemoApp::HandleCommandLineArgument(name, value);
    }
};

} // namespace

int main(int argc, char** argv) { return ExampleSupport::RunDemoApp<UiDemoApp>(argc, argv); }
