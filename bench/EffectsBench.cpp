// Live effects of the six kinds of the effects example (distortion meshes, shattering
// image meshes, lightning figures, cel animations, swirling image text, tweened sprites)
// stepped, interpolated and drawn by one effect list into an 800 x 600 memory image, one
// update tick and one frame per iteration, with pictures the size of a board brick (45
// pixels) and with the example's larger ones. Reports frames per second; the time per
// frame is the benchmark's own. A frame has to stay far below the 10 ms tick.

#include <benchmark/benchmark.h>

#include "examples/effects_demo/DemoEffects.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/effects/GfxManager.h"

#include <memory>

using namespace Zorva;

namespace {

void BM_EffectFrame(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto pictures = DemoEffects::MakePictures(state.range(1) != 0);
    MemoryImage screen;
    screen.Create(800, 600);
    Graphics g(&screen);
    GfxManager effects;
    for (int i = 0; i < count; ++i) {
        const int kind = pictures->mFont == nullptr && i % DemoEffects::kKinds == 4 ? 0 : i;
        effects.Add(DemoEffects::NewEffect(*pictures, kind, float((i * 37) % 640), float((i * 53) % 460)));
    }
    effects.Update(); // starts them all
    for (auto _ : state) {
        effects.Update();
        effects.UpdateFraction(1.0f);
        g.SetColor(Color(20, 30, 50));
        g.FillRect(0, 0, 800, 600);
        effects.Draw(&g);
        benchmark::DoNotOptimize(screen.GetBits());
    }
    state.counters["effects"] = double(effects.Count());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    effects.Clear();
}

} // namespace

// Arguments: effects, brick-sized pictures (1) or the example's (0).
BENCHMARK(BM_EffectFrame)
    ->ArgNames({"effects", "brick_size"})
    ->Args({500, 1})
    ->Args({100, 1})
    ->Args({500, 0})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
