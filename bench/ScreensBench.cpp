// The game's screens drawn frame after frame in software, headless (SDL's dummy video
// driver): title, menu, story, town at the start and at level 30, the play screen of
// level 7 in each mode and under the how-to-play window, the level-completed window and
// the trophy room with the flower. The game starts as a player's does (settings, archives,
// logos, title and loading) and is driven through its screens from its main loop; at each
// stop, once the screen has settled, the stop's benchmark runs frames of 100/60 update
// ticks and one screen draw (the widget manager's, as the main loop does it), and times
// the draw alone.
// A full-screen opaque blit into the same screen image is the yardstick.
//
// Run from the build's bin folder (the data set sits there), pinned to one core:
//   taskset -c 5 build/release/bin/bench_screens [--benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true] [--only NAME]
// --only NAME runs the stops whose names hold NAME; BENCH_SCREENS_PICTURES=FOLDER writes
// each stop's last frame there as a PNG. Times are the drawing thread's processor time
// (the machine may be shared). At the end a table gives each screen's milliseconds a
// frame (the median with repetitions) and its ratio to the yardstick.
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "tools/tour/GameDriving.h"
#include "game/app/ProfileManager.h"
#include "game/board/HintsHelper.h"
#include "game/board/HintsManager.h"
#include "game/screens/GameScreen.h"
#include "game/screens/GameStateManager.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/screens/Town.h"
#include "game/ui/GameServices.h"
#include "game/ui/WindowBase.h"
#include "game/ui/WindowHowToPlay.h"
#include "game/ui/WindowLevelCompleted.h"
#include "platform/files/Folders.h"
#include "platform/window/VirtualKeys.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace Zorva;

class BenchGame;

// The processor time of this thread: on a shared machine, what the drawing itself costs.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One stop: how to get there, how long to let it settle, and when it has arrived.
struct Stop {
    std::string name;
    std::function<void(BenchGame&)> enter;
    int settleTicks = 200;
    std::function<bool(BenchGame&)> ready;
    // Drawn without update ticks, the whole screen marked dirty each frame: a screen that
    // would leave by itself while measured (the title after loading).
    bool still = false;
};

// Milliseconds a frame of each run, by name; the median stands for a case with repetitions.
class FrameTimeCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    std::vector<std::string> order;
    bool ReportContext(const Context& context) override
    {
        if (mContextShown)
            return true;
        mContextShown = true;
        return ConsoleReporter::ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const std::string name = run.run_name.function_name;
            const double value = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                 benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median")
                    mMedians[name] = value;
                continue;
            }
            if (ms.count(name) == 0)
                order.push_back(name);
            ms[name] = value;
        }
    }
    void Finalize() override
    {
        for (const auto& [name, value] : mMedians)
            ms[name] = value;
        ConsoleReporter::Finalize();
    }

private:
    bool mContextShown = false;
    std::map<std::string, double> mMedians;
};

class BenchGame : public GameApp {
public:
    explicit BenchGame(std::string only, FrameTimeCollector* reporter) : mOnly(std::move(only)), mReporter(reporter)
    {
        mStops = Stops();
    }

    int mMissed = 0;

    void LoadSettings() override
    {
        GameApp::LoadSettings();
        mWindowed = true;
    }

    void TickUpdate() override
    {
        GameApp::TickUpdate();
        if (!mInFrames) {
            Advance();
        } else if (auto* window = dynamic_cast<WindowBase*>(mWidgetManager->mModalWidget);
                   window != nullptr && window != mStopWindow) {
            // A window that opened by itself while measured closes at once.
            window->mResult = 0;
        }
    }

    GameState* Current() const { return GameDriving::Current(*this); }
    template <typename T> bool On() const { return GameDriving::On<T>(*this); }

    void Go(const std::string& screen) { GameDriving::Go(*this, screen); }

    void SetProgress(int level, int petals) { GameDriving::SetProgress(level, petals); }
    void OpenTown(int level, int petals) { GameDriving::OpenTown(*this, level, petals); }

    // The play screen on a level in a mode, its how-to-play windows already seen.
    void Play(int level, int modeButton)
    {
        Go("MenuScreen");
        SetProgress(level, 0);
        // A player who has seen every explanation and hint: no window opens on its own.
        for (int hint = 0; hint <= kHintLastTracked; ++hint)
            HintsHelper::GetInstance()->MarkHintShown(hint);
        PrepareNewLevel();
        Go("GameScreen");
        mModeButton = modeButton;
    }

    // One frame: the update ticks of 1/60 s and the fractional update, untimed; then the
    // screen draw, timed.
    double Frame(bool still)
    {
        if (still) {
            mWidgetManager->MarkAllDirty();
            const double start = ThreadSeconds();
            mWidgetManager->DrawScreen();
            return ThreadSeconds() - start;
        }
        mTickDebt += 100.0 / 60.0;
        for (; mTickDebt >= 1.0; mTickDebt -= 1.0)
            GameApp::TickUpdate();
        FractionalUpdate(float(100.0 / 60.0));
        ProcessSafeDeletes();
        const double start = ThreadSeconds();
        mWidgetManager->DrawScreen();
        return ThreadSeconds() - start;
    }

    void RunFrames(benchmark::State& state, bool still)
    {
        mInFrames = true;
        mStopWindow = mWidgetManager->mModalWidget;
        // BENCH_SCREENS_GAP_MS=N pauses N ms before each frame, as the game waits for its next
        // present: the frame then meets the caches as the game's frames do.
        const char* gap = std::getenv("BENCH_SCREENS_GAP_MS");
        const int gapMs = gap != nullptr ? std::atoi(gap) : 0;
        for (auto _ : state) {
            if (gapMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
            state.SetIterationTime(Frame(still));
        }
        mInFrames = false;
    }

    // The yardstick: one opaque image the size of the screen drawn over it.
    void RunOpaqueBlit(benchmark::State& state)
    {
        Image* screen = mWidgetManager->mImage;
        MemoryImage picture;
        picture.Create(screen->mWidth, screen->mHeight);
        uint32_t* bits = picture.GetBits();
        for (int i = 0; i < screen->mWidth * screen->mHeight; ++i)
            bits[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
        picture.BitsChanged();
        for (auto _ : state) {
            const double start = ThreadSeconds();
            Graphics g(screen);
            g.DrawImage(&picture, 0, 0);
            state.SetIterationTime(ThreadSeconds() - start);
        }
        mWidgetManager->MarkAllDirty();
    }

private:
    std::vector<Stop> Stops()
    {
        auto onMenu = [](BenchGame& g) { return g.On<MenuScreen>(); };
        auto playing = [](BenchGame& g) { return g.On<GameScreen>(); };
        return {
            // Loaded, the logos over: the title picture with its full loading bar.
            {"title", [](BenchGame&) {}, 20,
             [](BenchGame& g) { return g.mTitleScreen != nullptr && g.mTitleScreen->mStage == TitleScreen::Stage_LogosOver; },
             true},
            {"menu",
             [](BenchGame& g) {
                 if (g.mTitleScreen != nullptr)
                     g.mTitleScreen->KeyDown(Platform::VK_RETURN);
                 g.Go("StoryScreen");
                 g.SetProgress(3, 0);
                 g.Go("MenuScreen");
             },
             300, onMenu},
            {"story", [](BenchGame& g) { g.Go("StoryScreen"); }, 300, [](BenchGame& g) { return !g.On<MenuScreen>(); }},
            {"town-start", [](BenchGame& g) { g.OpenTown(0, 0); }, 250, nullptr},
            {"town-level-30", [](BenchGame& g) { g.OpenTown(30, 8); }, 250, nullptr},
            {"play-chain", [](BenchGame& g) { g.Play(6, GameScreen::kChainModeId); }, 400, playing},
            {"play-swap", [](BenchGame& g) { g.Play(6, GameScreen::kSwapModeId); }, 400, playing},
            {"play-group", [](BenchGame& g) { g.Play(6, GameScreen::kGroupModeId); }, 400, playing},
            // The play screen under the how-to-play window of its mode, with its demonstration.
            {"play-how-to-play",
             [](BenchGame&) {
                 WindowHowToPlay* window = WindowHowToPlay::GetInstance();
                 window->mMode = WindowHowToPlay::kModeGroup;
                 window->mAppearEffectType = 1;
                 window->mDisappearEffectType = 2;
                 window->DoModal();
             },
             300, [](BenchGame& g) { return g.mWidgetManager->mModalWidget != nullptr; }},
            {"level-completed",
             [](BenchGame&) {
                 WindowLevelCompleted* window = WindowLevelCompleted::GetInstance();
                 window->SetScores(1200, 450, 300);
                 window->mAppearEffectType = 1;
                 window->mDisappearEffectType = 2;
                 window->DoModal();
             },
             400, [](BenchGame& g) { return g.mWidgetManager->mModalWidget != nullptr; }},
            {"trophy-flower",
             [](BenchGame& g) {
                 g.Go("MenuScreen");
                 g.SetProgress(40, 14);
                 g.Go("TrophyScreen");
             },
             250, nullptr},
        };
    }

    bool Wanted(const std::string& name) const { return mOnly.empty() || name.find(mOnly) != std::string::npos; }

    // One step an update tick. A stop's entry may run a nested loop (a modal window) that
    // ticks here again: the stop is measured from inside, the window closed, and the next
    // stop waits until the entry has returned.
    void Advance()
    {
        if (mShutdown || mIndex > mStops.size())
            return;
        if (mIndex == mStops.size()) {
            ++mIndex;
            Shutdown();
            return;
        }
        Stop& stop = mStops[mIndex];
        if (!mEntered) {
            if (mInEntry)
                return;
            mEntered = true;
            mTicks = 0;
            if (std::getenv("BENCH_SCREENS_TRACE") != nullptr)
                std::fprintf(stderr, "stop %s\n", stop.name.c_str());
            mInEntry = true;
            stop.enter(*this);
            mInEntry = false;
            return;
        }
        // The play screen: its how-to-play and hint windows close as a player closes them,
        // and the mode is chosen with its button once the board is up.
        if (auto* window = dynamic_cast<WindowBase*>(mWidgetManager->mModalWidget); window != nullptr && !mInEntry) {
            if (std::getenv("BENCH_SCREENS_TRACE") != nullptr)
                std::fprintf(stderr, "closing a window at %s\n", stop.name.c_str());
            window->mResult = 0;
            mTicks = 0;
            return;
        }
        if (mModeButton != 0 && On<GameScreen>() && mTicks == stop.settleTicks / 2) {
            auto* screen = dynamic_cast<GameScreen*>(Current());
            if (screen->GetGamePlay() != nullptr) {
                screen->OnButtonRelease(mModeButton);
                mModeButton = 0;
            }
        }
        if (++mTicks < stop.settleTicks)
            return;
        const bool ready = !stop.ready || stop.ready(*this);
        if (!ready && mTicks < stop.settleTicks + 6000)
            return;
        if (!ready) {
            std::fprintf(stderr, "not reached: %s\n", stop.name.c_str());
            ++mMissed;
        } else {
            if (mIndex == 0)
                Measure("opaque-blit", [this](benchmark::State& state) { RunOpaqueBlit(state); });
            if (Wanted(stop.name)) {
                Measure(stop.name, [this, still = stop.still](benchmark::State& state) { RunFrames(state, still); });
                Picture(stop.name);
            }
        }
        if (auto* window = dynamic_cast<WindowBase*>(mWidgetManager->mModalWidget); window != nullptr && mInEntry)
            window->mResult = 0;
        ++mIndex;
        mEntered = false;
    }

    // With BENCH_SCREENS_PICTURES=FOLDER, the last frame of each stop as a PNG there.
    void Picture(const std::string& name)
    {
        const char* folder = std::getenv("BENCH_SCREENS_PICTURES");
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (folder != nullptr && CopyScreenPixels(pixels, width, height))
            ImageLib::WritePNG(std::string(folder) + "/" + name + ".png", pixels.data(), width, height);
    }

    void Measure(const std::string& name, std::function<void(benchmark::State&)> body)
    {
        const std::string full = "screen/" + name;
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark(full.c_str(), [body](benchmark::State& state) { body(state); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
        benchmark::RunSpecifiedBenchmarks(mReporter);
    }

    std::string mOnly;
    FrameTimeCollector* mReporter;
    std::vector<Stop> mStops;
    size_t mIndex = 0;
    bool mEntered = false;
    bool mInEntry = false;
    bool mInFrames = false;
    int mTicks = 0;
    int mModeButton = 0;
    Widget* mStopWindow = nullptr;
    double mTickDebt = 0;
};

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    std::string only;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--only")
            only = argv[i + 1];

    const std::string home = Platform::UseTemporaryHome("bench-screens");
    if (home.empty()) {
        std::perror("temporary home");
        return 1;
    }
    FrameTimeCollector reporter;
    int status = 0;
    {
        BenchGame game(only, &reporter);
        InstallGameServices();
        game.SetArguments(1, argv);
        game.Initialize();
        game.Run();
        RemoveGameServices();
        status = game.mExitStatus != 0 ? game.mExitStatus : game.mMissed != 0 ? 1 : 0;
    }
    benchmark::Shutdown();
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);

    const auto yard = reporter.ms.find("screen/opaque-blit");
    std::printf("\n%-28s %10s %10s\n", "screen", "ms/frame", "x blit");
    for (const std::string& name : reporter.order) {
        const double value = reporter.ms[name];
        std::printf("%-28s %10.3f %10.1f\n", name.c_str() + 7, value,
                    yard != reporter.ms.end() && yard->second > 0 ? value / yard->second : 0.0);
    }
    return status;
}
