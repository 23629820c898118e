// The 3D drawing path (SDL's renderer behind the display's 3D device) against the
// software path, on the same 800 x 600 display: images, a rotated and tinted image,
// textured triangles, additive particles and a scene of a rotated, tinted 256 x 256 image
// with 10,000 additive textured triangles. Each iteration is a whole frame: the drawing
// and the present (which reads the 3D target back). The end prints the frame times of
// both paths and their ratio.
//
// Headless (SDL_VIDEODRIVER=dummy) the renderer is SDL's software one; under an X server
// it is what SDL picks for the window (OpenGL where there is one).
//
// Run: bench_d3d [--benchmark_repetitions=N --benchmark_report_aggregates_only=true]
#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/window/Window.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Zorva;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTriangles = 10000;

// The application with its display on a real window, 3D on or off.
struct Screen {
    ZorvaAppBase app;
    std::unique_ptr<Platform::Window> window;
    int result = -1;

    explicit Screen(bool use3D)
    {
        app.mWidth = kWidth;
        app.mHeight = kHeight;
        std::string error;
        window = Platform::Window::CreateFramed("bench", 0, 0, kWidth, kHeight, false, error);
        if (window == nullptr)
            return;
        app.mDisplay = new DDInterface(&app);
        app.mDisplay->mIs3D = use3D;
        result = app.mDisplay->Init(window.get(), true);
        if (result == 0 && use3D != app.mDisplay->mIs3D)
            result = -1;
        // Frame times, not the monitor's pace.
        if (result == 0)
            app.mDisplay->mDevice->SetPresentRateLimit(0);
    }
    ~Screen()
    {
        delete app.mDisplay;
        app.mDisplay = nullptr;
    }
    bool Is3DOn() const { return app.mDisplay->mIs3D && D3DInterface::ErrorText().empty(); }
};

// A soft round sprite with alpha.
std::unique_ptr<MemoryImage> MakeSprite(ImageHost* host, int size)
{
    auto image = std::make_unique<MemoryImage>(host);
    image->Create(size, size);
    uint32_t* p = image->GetBits();
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            const uint32_t a = d >= 1 ? 0 : uint32_t(255 * (1 - d * d));
            p[y * size + x] = a << 24 | uint32_t(x * 255 / size) << 16 | uint32_t(y * 255 / size) << 8 | 0x60;
        }
    }
    image->BitsChanged();
    image->CommitBits();
    return image;
}

std::vector<TriVertex> MakeTriangles(int count, float size, uint32_t color)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> px(0, kWidth - size), py(0, kHeight - size);
    std::vector<TriVertex> v(size_t(count) * 3);
    for (int i = 0; i < count; ++i) {
        const float x = px(random), y = py(random);
        v[size_t(i) * 3 + 0] = {x, y, 0, 0, 0, color};
        v[size_t(i) * 3 + 1] = {x + size, y, 0, 1, 0, color};
        v[size_t(i) * 3 + 2] = {x, y + size, 0, 0, 1, color};
    }
    return v;
}

enum class Scene { Images, Rotated, Triangles, Particles, Mixed };

void Frame(benchmark::State& state, Scene scene, bool use3D)
{
    Screen screen(use3D);
    if (screen.result != 0) {
        state.SkipWithError(use3D ? "no 3D display" : "no display");
        return;
    }
    auto big = MakeSprite(&screen.app, 256);
    auto small = MakeSprite(&screen.app, 16);
    const std::vector<TriVertex> triangles = MakeTriangles(kTriangles, 12, 0);
    const std::vector<TriVertex> particles = MakeTriangles(kTriangles, 8, 0xFF60A0FF);
    std::vector<TriVertex> work;
    Graphics g(screen.app.mDisplay->GetScreenImage());
    double angle = 0;
    for (auto _ : state) {
        g.SetDrawMode(0);
        g.SetColorizeImages(false);
        g.SetColor(20, 30, 40);
        g.FillRect(0, 0, kWidth, kHeight);
        switch (scene) {
        case Scene::Images:
            for (int i = 0; i < 24; ++i)
                g.DrawImage(big.get(), (i % 6) * 100, (i / 6) * 90);
            break;
        case Scene::Rotated:
        case Scene::Mixed:
            g.SetColorizeImages(true);
            g.SetColor(255, 200, 120, 220);
            g.DrawImageRotatedF(big.get(), 272, 172, angle, 128, 128);
            g.SetColorizeImages(false);
            if (scene == Scene::Rotated)
                break;
            [[fallthrough]];
        case Scene::Particles:
            work = particles;
            g.SetDrawMode(1);
            g.DrawTexturedTriangles(small.get(), work.data(), kTriangles);
            break;
        case Scene::Triangles:
            work = triangles;
            g.DrawTexturedTriangles(small.get(), work.data(), kTriangles);
            break;
        }
        angle += 0.01;
        if (!screen.app.mDisplay->Redraw(nullptr) || (use3D && !screen.Is3DOn())) {
            state.SkipWithError(use3D ? "3D went off" : "present failed");
            break;
        }
    }
}

// Keeps each run's time per frame (the median with repetitions) for the table at the end.
class FrameTimeCollector : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> ms;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            std::string name = run.run_name.str();
            const std::string suffix = "/real_time";
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name.resize(name.size() - suffix.size());
            ms[name] = seconds * 1000.0;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const struct {
        const char* name;
        Scene scene;
    } scenes[] = {{"Images", Scene::Images},
                  {"RotatedTinted", Scene::Rotated},
                  {"Triangles", Scene::Triangles},
                  {"AdditiveParticles", Scene::Particles},
                  {"RotatedAndParticles", Scene::Mixed}};
    for (const auto& s : scenes) {
        for (bool use3D : {true, false}) {
            const std::string name = std::string(s.name) + (use3D ? "/3d" : "/software");
            benchmark::RegisterBenchmark(name.c_str(), Frame, s.scene, use3D)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    benchmark::Initialize(&argc, argv);
    FrameTimeCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf("\n%-22s %12s %14s %12s\n", "frame", "3d ms", "software ms", "software/3d");
    for (const auto& s : scenes) {
        const auto d = collector.ms.find(std::string(s.name) + "/3d");
        const auto w = collector.ms.find(std::string(s.name) + "/software");
        if (d == collector.ms.end() || w == collector.ms.end())
            continue;
        std::printf("%-22s %12.2f %14.2f %12.2f\n", s.name, d->second, w->second, w->second / d->second);
    }
    benchmark::Shutdown();
    return 0;
}
