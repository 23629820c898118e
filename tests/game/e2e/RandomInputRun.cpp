// The whole game under random input for a given time with a fixed seed.
//
//   random_input_run [--seconds N] [--seed S] [--data FOLDER] [--no-mode-switch]
//
// The game runs in a child process with settings, profiles and its single-instance lock in
// a temporary home. Random clicks, drags, keys and window events go into SDL's event queue,
// so they take the program's own way: the platform's translation into window messages,
// the application's window procedure and input queue, the widgets. Each run of the game
// ends with a close request of the window once the time is up. When the game ends before
// that (a random click on the menu's exit), it is started again with the next seed, in the
// same home, so the profiles made so far are resumed. Exits 0 when every start ended
// cleanly; non-zero with the reason on standard error after a crash, a sanitizer report, a
// fatal error of the game or a game that did not end within a minute of its close request.
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/screens/GameStateManager.h"
#include "game/ui/GameServices.h"
#include "platform/files/Folders.h"
#include "platform/window/Window.h"
#include "tests/game/e2e/RandomInput.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <filesystem>
#include <map>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <typeinfo>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The child's exit statuses besides the game's own.
constexpr int kEndedByClose = 0;
constexpr int kEndedEarly = 3;  // the game ended before the close request (its own exit)
constexpr int kUsage = 64;

// Time a game has to end after its close request before it counts as hung.
constexpr auto kCloseGrace = std::chrono::seconds(60);
// One tick of the input generator, as the game's update tick.
constexpr auto kInputTick = std::chrono::milliseconds(10);
constexpr int kMaxCatchUp = 50;
// How long the game stays out of focus when the random input did not bring it back.
constexpr auto kComeBackAfter = std::chrono::seconds(1);

struct Options {
    double seconds = 120;
    uint64_t seed = 1;
    std::string data;
    bool modeSwitch = true;
};

std::string TypeName(const void* object, const std::type_info& type)
{
    if (object == nullptr)
        return "none";
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name != nullptr ? name : type.name();
    std::free(name);
    return result;
}

// The game with random input fed in at every step of its main loop (nested loops of modal
// windows included), paced by the wall clock, so input keeps coming while the game is
// minimised, paused or busy.
class RandomInputGame : public GameApp {
public:
    RandomInputGame(const Options& options, uint64_t seed, Clock::time_point end)
        : mInput(seed), mEnd(end)
    {
        mInput.SetModeToggles(options.modeSwitch);
        if (!options.data.empty())
            mWorkingFolder = options.data;
    }

    bool CloseSent() const { return mCloseSent; }
    int Comebacks() const { return mComebacks; }
    const RandomRun::InputStats& Stats() const { return mInput.Stats(); }
    // Every screen and window seen on top, with the ticks they were seen in.
    const std::map<std::string, int>& Seen() const { return mSeen; }

    void LoadSettings() override
    {
        GameApp::LoadSettings();
        mWindowed = true; // full screen is reached through the random Alt+Enter
    }

    // Every step of every loop, the paused game's included (it pauses while out of focus,
    // and only input brings it back).
    bool StepStateMachine(bool* updated) override
    {
        Inject();
        return GameApp::StepStateMachine(updated);
    }

    void TickUpdate() override
    {
        GameApp::TickUpdate();
        NoteScreen();
    }

private:
    void Inject()
    {
        if (mMainWindow == nullptr || mMainWindow->Handle() == nullptr || mShutdown)
            return;
        const Clock::time_point now = Clock::now();
        if (mCloseSent)
            return;
        if (now >= mEnd) {
            mCloseSent = true;
            for (SDL_Event& event : RandomRun::RandomInput::CloseEvents(mMainWindow->Id()))
                SDL_PushEvent(&event);
            return;
        }
        if (mNextStep == Clock::time_point())
            mNextStep = now;
        // Out of focus (the game pauses), a desktop brings the window no keys; the player
        // comes back to it after a moment, whoever took the focus away.
        if (!mHasFocus && !mInput.Busy()) {
            mNextStep = now + kInputTick;
            if (mAwaySince == Clock::time_point())
                mAwaySince = now;
            if (now - mAwaySince >= kComeBackAfter) {
                mAwaySince = Clock::time_point();
                ++mComebacks;
                for (SDL_Event& event : RandomRun::RandomInput::ComeBackEvents(mMainWindow->Id(), mMinimized))
                    SDL_PushEvent(&event);
            }
            return;
        }
        mAwaySince = Clock::time_point();
        // The generator keeps to the wall clock, but a long stall (loading, a screen-mode
        // switch) does not bring more than half a second of input at once afterwards.
        int steps = 0;
        while (mNextStep <= now && steps < kMaxCatchUp) {
            mNextStep += kInputTick;
            ++steps;
        }
        if (mNextStep <= now)
            mNextStep = now + kInputTick;
        if (steps == 0)
            return;
        RandomRun::WindowView view = View();
        mPushed.clear();
        for (int i = 0; i < steps; ++i)
            mInput.Step(view, mPushed);
        for (SDL_Event& event : mPushed)
            SDL_PushEvent(&event);
    }

    RandomRun::WindowView View()
    {
        RandomRun::WindowView view;
        view.window = mMainWindow->Id();
        SDL_GetWindowSize(mMainWindow->Handle(), &view.width, &view.height);
        if (mWidgetManager != nullptr)
            CollectTargets(mWidgetManager, 0, 0, view);
        return view;
    }

    // Widgets that take the mouse, in window pixels: where the picture of the logical
    // screen lands in the window (scaled and centred in full screen).
    void CollectTargets(Zorva::WidgetContainer* container, int x, int y, RandomRun::WindowView& view)
    {
        for (Zorva::Widget* widget : container->mWidgets) {
            if (!widget->mVisible || widget->mDisabled)
                continue;
            const int wx = x + widget->mX;
            const int wy = y + widget->mY;
            if (widget->mMouseVisible && widget->mWidth > 0 && widget->mHeight > 0) {
                int left = wx, top = wy, right = wx + widget->mWidth, bottom = wy + widget->mHeight;
                mWidgetManager->MapScreenToWindow(left, top);
                mWidgetManager->MapScreenToWindow(right, bottom);
                view.targets.push_back({left, top, std::max(1, right - left), std::max(1, bottom - top)});
            }
            CollectTargets(widget, wx, wy, view);
        }
    }

    void NoteScreen()
    {
        std::string name;
        if (mStateManager != nullptr && mStateManager->GetCurrentState() != nullptr) {
            GameState* state = mStateManager->GetCurrentState();
            name = TypeName(state, typeid(*state));
        } else if (mTitleScreen != nullptr) {
            name = "TitleScreen";
        }
        if (mWidgetManager != nullptr && mWidgetManager->mModalWidget != nullptr) {
            Zorva::Widget* modal = mWidgetManager->mModalWidget;
            name += " / " + TypeName(modal, typeid(*modal));
        }
        ++mSeen[name];
    }

    RandomRun::RandomInput mInput;
    Clock::time_point mEnd;
    Clock::time_point mNextStep;
    Clock::time_point mAwaySince;
    int mComebacks = 0;
    bool mCloseSent = false;
    std::vector<SDL_Event> mPushed;
    std::map<std::string, int> mSeen;
};

// One start of the game in this (child) process; the exit status for the parent.
int RunGameOnce(const Options& options, uint64_t seed, Clock::time_point end, int start)
{
    int status;
    {
        RandomInputGame game(options, seed, end);
        InstallGameServices();
        const char* arguments[] = {"quenmoor"};
        game.SetArguments(1, arguments);
        game.Initialize();
        game.Run();
        RemoveGameServices();
        status = game.mExitStatus != 0 ? game.mExitStatus : game.CloseSent() ? kEndedByClose : kEndedEarly;
        std::printf("start %d (seed %llu): %s, %d returns to a game left out of focus\n", start,
                    static_cast<unsigned long long>(seed), game.Stats().Summary().c_str(), game.Comebacks());
        for (const auto& [name, ticks] : game.Seen())
            std::printf("  %6d ticks on %s\n", ticks, name.c_str());
        std::fflush(stdout);
    }
    return status;
}

bool ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--seconds" && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (arg == "--seed" && hasValue)
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--data" && hasValue)
            options.data = argv[++i];
        else if (arg == "--no-mode-switch")
            options.modeSwitch = false;
        else
            return false;
    }
    return options.seconds > 0;
}

// Waits for the child; kills it (and says so) once the time is over.
int WaitForChild(pid_t child, Clock::time_point killAt, bool& hung)
{
    hung = false;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            return status;
        if (done < 0)
            return -1;
        if (Clock::now() >= killAt && !hung) {
            hung = true;
            ::kill(child, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--seconds N] [--seed S] [--data FOLDER] [--no-mode-switch]\n", argv[0]);
        return kUsage;
    }

    // A home of the run's own: settings, profiles, screenshots and the instance lock.
    const std::string home = Platform::UseTemporaryHome("random-input");
    if (home.empty()) {
        std::perror("temporary home");
        return 1;
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);

    const Clock::time_point begin = Clock::now();
    const Clock::time_point end = begin + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.seconds));
    std::printf("random input for %g s, seed %llu\n", options.seconds, static_cast<unsigned long long>(options.seed));
    std::fflush(stdout);

    int result = 0;
    int start = 0;
    for (;; ++start) {
        const uint64_t seed = options.seed + uint64_t(start) * 1000003u;
        const pid_t child = ::fork();
        if (child < 0) {
            std::perror("fork");
            result = 1;
            break;
        }
        if (child == 0)
            std::exit(RunGameOnce(options, seed, end, start));

        bool hung = false;
        const int status = WaitForChild(child, end + kCloseGrace, hung);
        if (hung) {
            std::fprintf(stderr, "start %d (seed %llu): the game did not end within %lld s of its close request\n",
                         start, static_cast<unsigned long long>(seed),
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kCloseGrace).count()));
            result = 1;
            break;
        }
        if (WIFSIGNALED(status)) {
            std::fprintf(stderr, "start %d (seed %llu): the game died of signal %d (%s)\n", start,
                         static_cast<unsigned long long>(seed), WTERMSIG(status), strsignal(WTERMSIG(status)));
            result = 1;
            break;
        }
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (code == kEndedEarly && Clock::now() < end) {
            std::printf("start %d ended by the game's own exit after %.1f s; starting again\n", start,
                        std::chrono::duration<double>(Clock::now() - begin).count());
            std::fflush(stdout);
            continue;
        }
        if (code != kEndedByClose && code != kEndedEarly) {
            std::fprintf(stderr, "start %d (seed %llu): the game ended with status %d\n", start,
                         static_cast<unsigned long long>(seed), code);
            result = 1;
        }
        break;
    }
    std::printf("%s after %.1f s and %d start(s)\n", result == 0 ? "passed" : "FAILED",
                std::chrono::duration<double>(Clock::now() - begin).count(), start + 1);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
