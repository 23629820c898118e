// The display: presenting full 800 x 600 frames through the SDL screen (headless, on SDL's
// dummy video driver), and an opaque 800 x 600 image blitted into a locked 5-6-5 and a
// 32-bit surface beside a memcpy of the same bytes.
//
// Run: bench_display [--benchmark_repetitions=N --benchmark_report_aggregates_only=true]
#include "bench/PixelRateCollector.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "platform/window/Window.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Zorva;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kFrames = 1000;

// The application object with its display on a real (headless) window.
struct Screen {
    ZorvaAppBase app;
    std::unique_ptr<Platform::Window> window;
    int result = -1;

    Screen(bool windowed, int colorDepth)
    {
        app.mWidth = kWidth;
        app.mHeight = kHeight;
        app.mColorDepth = colorDepth;
        std::string error;
        window = windowed ? Platform::Window::CreateFramed("bench", 0, 0, kWidth, kHeight, false, error)
                          : Platform::Window::CreateFullScreen("bench", kWidth, kHeight, error);
        if (window == nullptr)
            return;
        app.mDisplay = new DDInterface(&app);
        result = app.mDisplay->Init(window.get(), windowed);
        if (result != 0)
            return;
        // Something to look at: bands of colour.
        Graphics g(app.mDisplay->GetScreenImage());
        for (int i = 0; i < 16; ++i) {
            g.SetColor(i * 16, 255 - i * 16, (i * 53) & 0xFF);
            g.FillRect(i * kWidth / 16, 0, kWidth / 16, kHeight);
        }
    }
    ~Screen()
    {
        delete app.mDisplay;
        app.mDisplay = nullptr;
    }
};

void Present(benchmark::State& state, bool windowed, int depth)
{
    Screen screen(windowed, depth);
    if (screen.result != 0) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        if (!screen.app.mDisplay->Redraw(nullptr)) {
            state.SkipWithError("present failed");
            break;
        }
    }
    state.counters["frames/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}

// An opaque image blitted into a locked surface of the layout's depth.
void Blit(benchmark::State& state, Platform::PixelLayout layout)
{
    Screen screen(true, 16);
    if (screen.result != 0) {
        state.SkipWithError("no display");
        return;
    }
    DDInterface& display = *screen.app.mDisplay;
    // Surfaces come in the primary's layout; a 5-6-5 one is made through a full-screen mode.
    std::unique_ptr<Screen> fullScreen;
    DDInterface* owner = &display;
    if (layout != Platform::PixelLayout::Xrgb8888) {
        fullScreen = std::make_unique<Screen>(false, 16);
        owner = fullScreen->app.mDisplay;
    }
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    std::mt19937 random(3);
    for (uint32_t& p : pixels)
        p = 0xFF000000 | (random() & 0xFFFFFF);
    MemoryImage source;
    source.SetBits(pixels.data(), kWidth, kHeight, true);
    SurfacePtr surface;
    SurfaceDesc desc;
    desc.caps = SurfaceDesc::kOffscreen | SurfaceDesc::kSystemMemory;
    desc.width = kWidth;
    desc.height = kHeight;
    owner->CreateSurface(desc, surface);
    DDImage target(owner);
    target.SetSurface(surface);
    target.SetImageMode(false, false);
    target.Lock();
    const Rect all(0, 0, kWidth, kHeight);
    target.NormalBlitToSurface(&source, 0, 0, all, Color::White); // builds the source's native data
    for (auto _ : state) {
        target.NormalBlitToSurface(&source, 0, 0, all, Color::White);
        benchmark::ClobberMemory();
    }
    target.Unlock();
    state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}

void Memcpy(benchmark::State& state, int bytesPerPixel)
{
    const size_t bytes = size_t(kWidth) * kHeight * size_t(bytesPerPixel);
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::RegisterBenchmark("present/windowed-32", Present, true, 32)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("present/fullscreen-16", Present, false, 16)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("blit/565", Blit, Platform::PixelLayout::Rgb565)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("memcpy/565", Memcpy, 2)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("blit/8888", Blit, Platform::PixelLayout::Xrgb8888)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("memcpy/8888", Memcpy, 4)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    PixelRateCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    auto rate = [&](const std::string& name) {
        auto it = collector.rates.find(name);
        return it == collector.rates.end() ? 0.0 : it->second;
    };
    std::printf("\n%-24s %12s\n", "present (800x600)", "frames/s");
    for (const char* name : {"present/windowed-32", "present/fullscreen-16"})
        std::printf("%-24s %12.0f\n", name, rate(std::string(name) + "/iterations:1000") / (double(kWidth) * kHeight));
    std::printf("\n%-24s %12s %12s %14s\n", "opaque blit (Mpixel/s)", "blit", "memcpy", "blit time/memcpy");
    for (const char* layout : {"565", "8888"}) {
        const double blit = rate(std::string("blit/") + layout), copy = rate(std::string("memcpy/") + layout);
        std::printf("%-24s %12.0f %12.0f %14.2f\n", layout, blit / 1e6, copy / 1e6, blit > 0 ? copy / blit : 0.0);
    }
    return 0;
}
