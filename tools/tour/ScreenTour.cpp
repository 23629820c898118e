// The game's screens and windows, one PNG each, for a person to look at:
//
//   screen_tour --out FOLDER [--shot-command COMMAND] [--only NAME]
//
// The game starts as a player's would (settings, archives, logos, title and loading) with
// its settings and profiles in a temporary home, and is driven through its screens and
// windows from its main loop. At each stop it waits for the screen to settle and takes the
// picture: by COMMAND when given, "%s" standing for the PNG's path (tools/screen-tour.sh
// passes an X screenshot of the display, so the picture is what a player sees), otherwise
// from the game's own screen image. --only takes the stops whose names hold NAME (the
// others are still passed through). Exits non-zero when a stop could not be reached.
//
// To add a stop, add a line to Tour::Stops(): a name, how to get there and how long to let
// it settle. A stop that opens a modal window opens it from its entry and the tour closes
// it after the picture.
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "tools/tour/GameDriving.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/screens/GameStateManager.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/ScreenControls.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/Town.h"
#include "game/ui/GameScreenControls.h"
#include "game/ui/GameServices.h"
#include "game/ui/WindowArrowHint.h"
#include "game/ui/WindowArrowHint2.h"
#include "game/ui/WindowConfirmBase.h"
#include "game/ui/WindowHelp.h"
#include "game/ui/WindowHowToPlay.h"
#include "game/ui/WindowLevelCompleted.h"
#include "game/ui/WindowMessage.h"
#include "game/ui/WindowNewProfile.h"
#include "game/ui/WindowPause.h"
#include "platform/files/Folders.h"
#include "platform/window/VirtualKeys.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace Zorva;

struct TourOptions {
    std::string out;
    std::string shotCommand;
    std::string only;
};

class TourGame;

// Update ticks a stop may wait for its screen beyond its settling time (a slow loading).
constexpr int kReadyPatience = 6000;

// One stop of the tour.
struct Stop {
    using Action = std::function<void(TourGame&)>;
    using Test = std::function<bool(TourGame&)>;
    Stop(std::string name_, Action enter_, int settleTicks_, Test ready_ = nullptr, Test present_ = nullptr)
        : name(std::move(name_)), enter(std::move(enter_)), settleTicks(settleTicks_), ready(std::move(ready_)),
          present(std::move(present_))
    {
    }

    std::string name;
    // Gets there; a modal window shown here runs until the tour closes it.
    std::function<void(TourGame&)> enter;
    int settleTicks = 150;
    // True once the stop can be pictured (a screen has arrived); checked after settling.
    std::function<bool(TourGame&)> ready;
    // False when the game has no such place yet: the stop is passed by.
    std::function<bool(TourGame&)> present;
};

class TourGame : public GameApp {
public:
    explicit TourGame(const TourOptions& options) : mOptions(options) { mStops = Stops(); }

    int mFailures = 0;
    int mShots = 0;

    void LoadSettings() override
    {
        GameApp::LoadSettings();
        mWindowed = true;
    }

    void TickUpdate() override
    {
        GameApp::TickUpdate();
        Advance();
    }

    GameState* Current() const { return GameDriving::Current(*this); }
    template <typename T> bool On() const { return GameDriving::On<T>(*this); }

    void Go(const std::string& screen) { GameDriving::Go(*this, screen); }

    void SetProgress(int level, int petals) { GameDriving::SetProgress(level, petals); }
    void OpenTown(int level, int petals) { GameDriving::OpenTown(*this, level, petals); }

    // Shows a window modally with its opening and closing effects.
    static int Show(WindowBase* window)
    {
        window->mAppearEffectType = 1;
        window->mDisappearEffectType = 2;
        return window->DoModal();
    }

private:
    static std::vector<Stop> Stops()
    {
        auto onMenu = [](TourGame& g) { return g.On<MenuScreen>(); };
        auto modal = [](TourGame& g) { return g.mWidgetManager->mModalWidget != nullptr; };
        auto playable = [](TourGame& g) { return g.mStateManager->FindState("GameScreen") != nullptr; };
        return {
            {"title-loading", [](TourGame&) {}, 40, [](TourGame& g) { return g.mTitleScreen != nullptr; }},
            // Shortly after loading: the title screen leaves by itself a moment later.
            {"title-loaded", [](TourGame&) {}, 20, [](TourGame& g) { return g.mTitleScreen != nullptr && g.mLoaded; }},
            {"menu-first-start",
             [](TourGame& g) {
                 if (g.mTitleScreen != nullptr)
                     g.mTitleScreen->KeyDown(Platform::VK_RETURN);
             },
             250, onMenu},
            {"window-new-profile",
             [](TourGame&) {
                 std::string name;
                 int progress = 0;
                 PromptForFirstProfile(name, progress);
             },
             120, modal},
            {"window-message",
             [](TourGame&) {
                 WindowMessage* message = WindowMessage::GetInstance();
                 message->mMessage = GetLocalizedString("message_you_have_to_create_profile");
                 Show(message);
             },
             120, modal},
            {"menu-with-profile",
             [](TourGame& g) {
                 g.Go("StoryScreen");
                 g.SetProgress(3, 0);
                 g.Go("MenuScreen");
             },
             250, onMenu},
            {"window-profiles", [](TourGame&) { GetScreenControls()->ShowProfiles(); }, 120, modal},
            {"window-options", [](TourGame&) { GetScreenControls()->ShowOptions(); }, 120, modal},
            {"window-help-page1", [](TourGame&) { ShowHelpPage(0); }, 150, modal},
            {"window-help-page2", [](TourGame&) { ShowHelpPage(1); }, 150, modal},
            {"window-help-page3", [](TourGame&) { ShowHelpPage(2); }, 150, modal},
            {"window-confirm-quit",
             [](TourGame&) {
                 WindowConfirm* confirm = WindowConfirm::GetInstance();
                 confirm->mQuestion = GetLocalizedString("message_quit_question");
                 Show(confirm);
             },
             120, modal},
            {"story", [](TourGame& g) { g.Go("StoryScreen"); }, 300, [](TourGame& g) { return !g.On<MenuScreen>(); }},
            {"town-start", [](TourGame& g) { g.OpenTown(0, 0); }, 250, nullptr},
            {"town-road-level-6", [](TourGame& g) { g.OpenTown(6, 0); }, 250, nullptr},
            {"town-road-level-30", [](TourGame& g) { g.OpenTown(30, 8); }, 250, nullptr},
            {"window-pause", [](TourGame&) { Show(WindowPause::GetInstance()); }, 120, modal},
            {"window-howtoplay-chain", [](TourGame&) { ShowHowToPlay(WindowHowToPlay::kModeChain); }, 250, modal},
            {"window-howtoplay-swap", [](TourGame&) { ShowHowToPlay(WindowHowToPlay::kModeSwap); }, 250, modal},
            {"window-howtoplay-group", [](TourGame&) { ShowHowToPlay(WindowHowToPlay::kModeGroup); }, 250, modal},
            {"window-level-completed",
             [](TourGame&) {
                 WindowLevelCompleted* window = WindowLevelCompleted::GetInstance();
                 window->SetScores(1200, 450, 300);
                 Show(window);
             },
             400, modal},
            {"window-arrow-hint",
             [](TourGame&) {
                 WindowArrowHint2* hint = WindowArrowHint2::GetInstance();
                 hint->PointAt(400, 300, 0);
                 hint->mText = GetLocalizedString("message_you_have_to_create_profile");
                 Show(hint);
             },
             150, modal},
            {"window-arrow-hint-picture",
             [](TourGame&) {
                 WindowArrowHint* hint = WindowArrowHint::GetInstance();
                 hint->PointAt(300, 250, 15);
                 hint->mText = GetLocalizedString("hint_text_key_appear");
                 hint->mPicture = GetImageById("BRICK_KEY");
                 Show(hint);
             },
             150, modal},
            {"window-time-out",
             [](TourGame&) {
                 WindowMessage* message = WindowMessage::GetInstance();
                 message->mDialogHeader = GetLocalizedString("window_timeout_caption");
                 message->mMessage = GetLocalizedString("message_game_time_out");
                 Show(message);
             },
             120, modal},
            {"trophy-room",
             [](TourGame& g) {
                 g.Go("MenuScreen");
                 g.SetProgress(5, 0);
                 g.Go("TrophyScreen");
             },
             250, nullptr},
            {"trophy-room-flower",
             [](TourGame& g) {
                 g.Go("MenuScreen");
                 g.SetProgress(40, 14);
                 g.Go("TrophyScreen");
             },
             250, nullptr},
            {"trophy-room-flower-full",
             [](TourGame& g) {
                 g.Go("MenuScreen");
                 g.SetProgress(50, 22);
                 g.Go("TrophyScreen");
             },
             250, nullptr},
            // The play screen, once the game has one.
            {"play",
             [](TourGame& g) {
                 g.Go("MenuScreen");
                 g.SetProgress(0, 0);
                 PrepareNewLevel();
                 g.Go("GameScreen");
             },
             300, nullptr, playable},
            {"play-pause", [](TourGame&) { Show(WindowPause::GetInstance()); }, 120, modal, playable},
        };
    }

    static void ShowHelpPage(int page)
    {
        WindowHelp* help = WindowHelp::GetInstance();
        for (int i = 0; i < page; ++i)
            help->mBook->NextPage();
        help->mBook->mPage.mCurrent = help->mBook->mPage.mTarget;
        Show(help); // closed, the window is deleted: the next opens at its first page again
    }

    static void ShowHowToPlay(int mode)
    {
        WindowHowToPlay* window = WindowHowToPlay::GetInstance();
        window->mMode = mode;
        Show(window);
    }

    // The tour's state machine, one step an update tick. A stop's entry may run a nested
    // loop (a modal window) that ticks here again: the stop is pictured from inside, the
    // window closed, and the next stop waits until the entry has returned.
    void Advance()
    {
        if (mShutdown || mIndex > mStops.size())
            return;
        if (mIndex == mStops.size()) {
            ++mIndex;
            std::printf("%d pictures, %d stops not reached\n", mShots, mFailures);
            Shutdown();
            return;
        }
        Stop& stop = mStops[mIndex];
        if (!mEntered) {
            if (mInEntry)
                return; // the previous stop's window is still closing
            if (stop.present && !stop.present(*this)) {
                std::printf("passed by: %s (not in the game yet)\n", stop.name.c_str());
                ++mIndex;
                return;
            }
            mEntered = true;
            mTicks = 0;
            mInEntry = true;
            stop.enter(*this); // a modal stop is pictured and closed before this returns
            mInEntry = false;
            return;
        }
        if (++mTicks < stop.settleTicks)
            return;
        const bool ready = !stop.ready || stop.ready(*this);
        if (!ready && mTicks < stop.settleTicks + kReadyPatience)
            return;
        if (ready)
            Shoot(stop.name);
        else
            Miss(stop.name);
        // Close what the stop opened.
        if (auto* window = dynamic_cast<WindowBase*>(mWidgetManager->mModalWidget); window != nullptr && mInEntry)
            window->mResult = 0;
        ++mIndex;
        mEntered = false;
    }

    void Shoot(const std::string& name)
    {
        if (!mOptions.only.empty() && name.find(mOptions.only) == std::string::npos)
            return;
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++mShots);
        const std::string path = mOptions.out + "/" + number + name + ".png";
        bool written = false;
        if (!mOptions.shotCommand.empty()) {
            std::string command = mOptions.shotCommand;
            const size_t at = command.find("%s");
            if (at != std::string::npos)
                command.replace(at, 2, "'" + path + "'");
            written = std::system(command.c_str()) == 0;
        } else {
            written = WriteScreenImage(path);
        }
        std::printf("%s %s\n", written ? "wrote" : "could not write", path.c_str());
        std::fflush(stdout);
        if (!written)
            ++mFailures;
    }

    // The last drawn screen, copied under the display lock and written outside it.
    bool WriteScreenImage(const std::string& path)
    {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        return CopyScreenPixels(pixels, width, height) && ImageLib::WritePNG(path, pixels.data(), width, height);
    }

    void Miss(const std::string& name)
    {
        std::printf("not reached: %s\n", name.c_str());
        std::fflush(stdout);
        ++mFailures;
    }

    TourOptions mOptions;
    std::vector<Stop> mStops;
    size_t mIndex = 0;
    bool mEntered = false;
    bool mInEntry = false;
    int mTicks = 0;
};

} // namespace

int main(int argc, char** argv)
{
    TourOptions options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--out")
            options.out = argv[i + 1];
        else if (arg == "--shot-command")
            options.shotCommand = argv[i + 1];
        else if (arg == "--only")
            options.only = argv[i + 1];
    }
    if (options.out.empty()) {
        std::fprintf(stderr, "usage: %s --out FOLDER [--shot-command COMMAND] [--only NAME]\n", argv[0]);
        return 64;
    }
    std::filesystem::create_directories(options.out);
    options.out = std::filesystem::absolute(options.out).string();

    // Settings and profiles of the tour's own, emptied at the end.
    const std::string home = Platform::UseTemporaryHome("screen-tour");
    if (home.empty()) {
        std::perror("temporary home");
        return 1;
    }

    int status = 0;
    {
        TourGame game(options);
        InstallGameServices();
        game.SetArguments(1, argv);
        game.Initialize();
        game.Run();
        RemoveGameServices();
        status = game.mExitStatus != 0 ? game.mExitStatus : game.mFailures != 0 ? 1 : 0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
