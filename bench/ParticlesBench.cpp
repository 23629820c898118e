// 20,000 live particles of the particle library stepped and drawn into an 800 x 600 memory
// image through the game's device (quads become textured triangles for the software
// rasterizer), beside the same number of plain textured quads handed to the rasterizer
// directly: the cost of the library and the device on top of the triangles. Reports frames
// per second.

#include <benchmark/benchmark.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/effects/PyroLibraryManager.h"
#include "pyro/PyroFileData.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;

namespace {

constexpr int kParticles = 20000;

// Long-lived particles, 8 pixels across, spread over the screen; the rate keeps the count.
const char* kFile = R"(<pyro version="1"><texture id="dot" kind="radial" size="16" hardness="0.3"/>
  <emitter name="swarm" texture="dot" blend="add" burst="20000" rate="2000" max="20000" life_min="9" life_max="11"
    area_w="780" area_h="580" speed_min="5" speed_max="30" size_start="8" size_end="6"
    color_start="FFFFE0A0" color_end="40FF8040"/></pyro>)";

void BM_PyroParticles(benchmark::State& state)
{
    PyroLibraryManager manager;
    auto* library = PyroParticles::CreateParticleLibrary(PyroParticles::kLibraryVersion);
    library->SetDevice(manager.GetDevice());
    std::unique_ptr<PyroParticles::IPyroFile> file(library->LoadFileFromMemory(kFile, std::strlen(kFile)));
    file->CreateTextures();
    PyroEmitterInstance swarm(file->CreateEmitter(0));
    swarm.Start(400, 300);
    swarm.Update(1.0f);
    MemoryImage screen;
    screen.Create(800, 600);
    Graphics g(&screen);
    for (auto _ : state) {
        swarm.Update(1.0f);
        g.SetColor(Color(20, 30, 50));
        g.FillRect(0, 0, 800, 600);
        swarm.Draw(&g);
        benchmark::DoNotOptimize(screen.GetBits());
    }
    state.counters["particles"] = double(swarm.ParticleCount());
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    swarm.Release();
    file->DestroyTextures();
    file.reset();
    PyroParticles::DestroyParticleLibrary(library);
}

void BM_PlainQuads(benchmark::State& state)
{
    PyroParticles::PyroTextureDef def;
    def.size = 16;
    const std::vector<uint8_t> rgba = PyroParticles::DrawPyroTexture(def);
    MemoryImage texture;
    texture.Create(16, 16);
    for (int i = 0; i < 256; ++i)
        texture.GetBits()[i] = uint32_t(rgba[size_t(i) * 4 + 3]) << 24 | 0xFFFFFF;
    texture.BitsChanged();
    texture.CommitBits();
    std::vector<TriVertex> triangles(size_t(kParticles) * 6);
    MemoryImage screen;
    screen.Create(800, 600);
    Graphics g(&screen);
    g.SetDrawMode(1);
    for (auto _ : state) {
        for (int i = 0; i < kParticles; ++i) {
            const float x = float((i * 37) % 780 + 10), y = float((i * 53) % 580 + 10);
            const float c[4][4] = {{x - 4, y - 4, 0, 0}, {x + 4, y - 4, 1, 0}, {x + 4, y + 4, 1, 1}, {x - 4, y + 4, 0, 1}};
            const int order[6] = {0, 1, 2, 3, 0, 2};
            for (int k = 0; k < 6; ++k)
                triangles[size_t(i) * 6 + size_t(k)] = TriVertex{c[order[k]][0], c[order[k]][1], 0, c[order[k]][2],
                                                                 c[order[k]][3], 0xFFFFE0A0u};
        }
        g.SetColor(Color(20, 30, 50));
        g.FillRect(0, 0, 800, 600);
        g.DrawTexturedTriangles(&texture, triangles.data(), kParticles * 2);
        benchmark::DoNotOptimize(screen.GetBits());
    }
    state.counters["quads"] = double(kParticles);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_PyroParticles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQuads)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
