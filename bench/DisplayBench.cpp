// The display: presenting full 800 x 600 frames through the SDL screen (headless, on SDL's
// dummy video driver), an opaque 800 x 600 image blitted into a locked 5-6-5 and a 32-bit
// surface beside a memcpy of the same bytes, and the alpha paths of the surfaces (a
// 256 x 256 sprite with soft edges, a half-transparent fill of the whole surface) beside
// pixman compositing the same pixels, converted once to its premultiplied form; a turned
// sprite through the surface's rotated blit beside the rasterizer's matrix path.
//
// Run: bench_display [--benchmark_repetitions=N --benchmark_report_aggregates_only=true]
#include "bench/PixelRateCollector.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/graphics/DDInterface.h"
#include "framework/files/Matrix3x3.h"
#include "framework/graphics/Graphics.h"
#include "platform/window/Window.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace Zorva;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// Every present benchmark runs exactly this many frames, and main finds their results under names
// ending in "/iterations:1000", so changing this value without that suffix leaves the present
// table reading 0.
constexpr int kFrames = 1000;

// The application object with its display on a real (headless) window.
struct Screen {
    ZorvaAppBase app;
    std::unique_ptr<Platform::Window> window;
    // Stays -1 when no window could be made, otherwise holds what Init returned; every benchmark
    // treats anything but 0 as no display and skips.
    int result = -1;

    // The colour depth is stored on the application before Init runs, and windowed picks both the
    // kind of window and the flag passed to Init, so the two always agree.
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
        // Presents as fast as they go: the cost of one, not the monitor's pace.
        app.mDisplay->mDevice->SetPresentRateLimit(0);
        // Something to look at: bands of colour.
        Graphics g(app.mDisplay->GetScreenImage());
        // Sixteen bands of kWidth / 16 = 50 pixels each; band i has red i * 16, green 255 - i * 16
        // and blue (i * 53) & 0xFF, so band 5 is (80, 175, 9).
        for (int i = 0; i < 16; ++i) {
            g.SetColor(i * 16, 255 - i * 16, (i * 53) & 0xFF);
            g.FillRect(i * kWidth / 16, 0, kWidth / 16, kHeight);
        }
    }
    // The body runs before the members are destroyed, so the display is deleted while the window
    // it was initialised on still exists; the window goes next and the application last.
    ~Screen()
    {
        delete app.mDisplay;
        app.mDisplay = nullptr;
    }
};

// Each iteration is one Redraw of the whole screen; a failed present stops the run with an error
// instead of timing a broken path.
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
    // Iteration-invariant rates are multiplied by the iteration count and divided by the elapsed
    // time, so frames/s is frames per second and pixels/s is 480,000 times that; main recovers
    // frames per second from the latter.
    state.counters["frames/s"] = benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}

// An 800 x 600 image on an offscreen system-memory surface of the display's layout.
std::unique_ptr<DDImage> SurfaceImage(DDInterface* owner)
{
    SurfacePtr surface;
    SurfaceDesc desc;
    // An offscreen surface in system memory of the screen's size; its layout comes from whichever
    // display is passed as owner, which is how Blit and SurfaceAlpha get a 5-6-5 surface.
    desc.caps = SurfaceDesc::kOffscreen | SurfaceDesc::kSystemMemory;
    desc.width = kWidth;
    desc.height = kHeight;
    owner->CreateSurface(desc, surface);
    auto image = std::make_unique<DDImage>(owner);
    image->SetSurface(surface);
    image->SetImageMode(false, false);
    return image;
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
    // Seed 3 makes every run blit the same random colours; the alpha byte is forced to 0xFF so the
    // whole image is opaque.
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    std::mt19937 random(3);
    for (uint32_t& p : pixels)
        p = 0xFF000000 | (random() & 0xFFFFFF);
    MemoryImage source;
    // source is declared after pixels, so it is destroyed before the vector whose memory it was
    // given.
    source.SetBits(pixels.data(), kWidth, kHeight, true);
    // Declared after screen and fullScreen, so the image and its surface are destroyed before the
    // displays that created them.
    std::unique_ptr<DDImage> surfaceImage = SurfaceImage(owner);
    DDImage& target = *surfaceImage;
    // The surface stays locked across the whole loop, so the timings hold only the blit and not
    // the lock and unlock.
    target.Lock();
    const Rect all(0, 0, kWidth, kHeight);
    target.NormalBlitToSurface(&source, 0, 0, all, Color::White); // builds the source's native data
    // The untimed blit above keeps that one-time conversion out of the first timed iteration.
    for (auto _ : state) {
        target.NormalBlitToSurface(&source, 0, 0, all, Color::White);
        // Forces the compiler to treat memory as read and written, so the blit into the surface
        // cannot be dropped as unused.
        benchmark::ClobberMemory();
    }
    target.Unlock();
    // 480,000 pixels per iteration at either depth, the same count Memcpy reports, so the table in
    // main compares them directly.
    state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}

constexpr int kSpriteSize = 256;
constexpr int kSpriteX = 300;
// The 256 x 256 sprite at (300, 200) ends at (556, 456), inside the 800 x 600 surface, so no
// clipping enters the sprite timings.
constexpr int kSpriteY = 200;
const Color kFillColor(40, 160, 220, 128);

// Every alpha from 0 to 255 appears, with runs of clear and opaque pixels between them, as
// in sprites with soft edges.
std::vector<uint32_t> MakeSprite()
{
    std::mt19937 random(7);
    std::vector<uint32_t> pixels(size_t(kSpriteSize) * kSpriteSize);
    for (int y = 0; y < kSpriteSize; ++y) {
        for (int x = 0; x < kSpriteSize; ++x) {
            const int d = (x + y) % 160;
            // With d = (x + y) % 160, d below 32 is clear, 32 to 79 ramps up, so d = 56 gives 24 *
            // 255 / 48 = 127, 80 to 127 is opaque, and the rest ramps down, so d = 140 gives 160.
            const uint32_t alpha =
                d < 32 ? 0 : d < 80 ? uint32_t((d - 32) * 255 / 48) : d < 128 ? 255 : uint32_t((160 - d) * 8);
            pixels[size_t(y * kSpriteSize + x)] = alpha << 24 | (random() & 0xFFFFFF);
        }
    }
    return pixels;
}

uint32_t BackgroundPixel(int x, int y)
{
    // Red is x * 3 % 256, green y % 256 and blue 0x40, always opaque; pixel (100, 300) is (44, 44,
    // 64).
    return 0xFF000000 | uint32_t(x * 3 % 256) << 16 | uint32_t(y % 256) << 8 | 0x40;
}

// An opaque screen of background pixels.
std::vector<uint32_t> Background()
{
    std::vector<uint32_t> background(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            background[size_t(y * kWidth + x)] = BackgroundPixel(x, y);
    return background;
}

enum class AlphaOp { SpriteBlit, Fill };

// The alpha paths into a locked surface of the layout.
void SurfaceAlpha(benchmark::State& state, Platform::PixelLayout layout, AlphaOp op)
{
    Screen screen(true, 16);
    if (screen.result != 0) {
        state.SkipWithError("no display");
        return;
    }
    std::unique_ptr<Screen> fullScreen;
    DDInterface* owner = screen.app.mDisplay;
    if (layout != Platform::PixelLayout::Xrgb8888) {
        fullScreen = std::make_unique<Screen>(false, 16);
        owner = fullScreen->app.mDisplay;
    }
    std::unique_ptr<DDImage> surfaceImage = SurfaceImage(owner);
    DDImage& target = *surfaceImage;
    const std::vector<uint32_t> background = Background();
    MemoryImage backgroundImage;
    backgroundImage.SetBits(background.data(), kWidth, kHeight, true);
    std::vector<uint32_t> spritePixels = MakeSprite();
    MemoryImage sprite;
    sprite.SetBits(spritePixels.data(), kSpriteSize, kSpriteSize, true);
    target.Lock();
    // The background is blitted once, before the loop; each iteration then composites over what
    // the previous ones left, so a repeated half-transparent fill moves the surface toward
    // kFillColor, and pixman's destination is treated the same way.
    target.NormalBlitToSurface(&backgroundImage, 0, 0, Rect(0, 0, kWidth, kHeight), Color::White);
    const Rect whole(0, 0, kSpriteSize, kSpriteSize);
    target.NormalBlitToSurface(&sprite, kSpriteX, kSpriteY, whole, Color::White); // builds the native data
    for (auto _ : state) {
        if (op == AlphaOp::Fill)
            target.NormalFillRectToSurface(Rect(0, 0, kWidth, kHeight), kFillColor);
        else
            target.NormalBlitToSurface(&sprite, kSpriteX, kSpriteY, whole, Color::White);
        benchmark::ClobberMemory();
    }
    target.Unlock();
    // A fill counts all 480,000 pixels, a sprite blit its 65,536, matching the counts PixmanAlpha
    // reports for the same op.
    const double pixels = op == AlphaOp::Fill ? double(kWidth) * kHeight : double(kSpriteSize) * kSpriteSize;
    state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}

// Only the top-left 96 x 96 part of the 256 x 256 sprite is turned.
constexpr int kRotatedSize = 96;

enum class RotatedPath { Surface, Matrix, MemoryImage };

// A 96 x 96 sprite with soft edges turned by 0.6 radians onto a locked 32-bit surface,
// through the surface's rotated blit or, as its yardstick, the rasterizer's matrix path
// drawing the same turn with the same bilinear filter; or through the memory image's
// rotated blit (the smooth resample, which divides by the new alpha at the edges) onto an
// opaque memory image.
void Rotated(benchmark::State& state, RotatedPath path)
{
    // Only the 32-bit layout is measured, so the windowed screen's display owns the target and no
    // full-screen display is made.
    Screen screen(true, 32);
    if (screen.result != 0) {
        state.SkipWithError("no display");
        return;
    }
    DDInterface* owner = screen.app.mDisplay;
    std::unique_ptr<DDImage> surfaceImage = SurfaceImage(owner);
    DDImage& target = *surfaceImage;
    std::vector<uint32_t> spritePixels = MakeSprite();
    MemoryImage sprite;
    sprite.SetBits(spritePixels.data(), kSpriteSize, kSpriteSize, true);
    const Rect part(0, 0, kRotatedSize, kRotatedSize);
    const Rect clip(0, 0, kWidth, kHeight);
    const float angle = 0.6f;
    Matrix3x3 turn;
    // The matrix is built once from the same angle the rotated blits receive.
    turn.Rotate(angle);
    const std::vector<uint32_t> background = Background();
    MemoryImage image;
    image.SetBits(background.data(), kWidth, kHeight, true);
    for (auto _ : state) {
        if (path == RotatedPath::Matrix)
            target.BlitMatrix(&sprite, 400.0f, 300.0f, turn, clip, Color::White, 0, part, true);
        else if (path == RotatedPath::Surface)
            target.BlitRotated(&sprite, 352.0f, 252.0f, part, clip, Color::White, 0, angle, 48.0f, 48.0f);
        else
            image.BlitRotated(&sprite, 352.0f, 252.0f, part, clip, Color::White, 0, angle, 48.0f, 48.0f);
        benchmark::ClobberMemory();
    }
    // 96 * 96 = 9,216 pixels per iteration, for all three paths.
    state.counters["pixels/s"] =
        benchmark::Counter(double(kRotatedSize) * kRotatedSize, benchmark::Counter::kIsIterationInvariantRate);
}

// The same fill on a memory image, the yardstick of the surface fill.
void MemoryImageFill(benchmark::State& state)
{
    const std::vector<uint32_t> background = Background();
    MemoryImage image;
    image.SetBits(background.data(), kWidth, kHeight, true);
    for (auto _ : state) {
        image.FillRect(Rect(0, 0, kWidth, kHeight), kFillColor, 0);
        // mPixels is passed to DoNotOptimize so the fill cannot be removed as a write nobody
        // reads.
        benchmark::DoNotOptimize(image.mPixels.get());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight, benchmark::Counter::kIsIterationInvariantRate);
}

uint32_t Premultiplied(uint32_t p)
{
    const uint32_t a = p >> 24;
    // Rounds each channel times alpha over 255: a channel of 200 at alpha 128 gives (25,600 + 127)
    // / 255 = 100; at alpha 255 channels come back unchanged.
    auto channel = [&](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255 << shift; };
    return a << 24 | channel(16) | channel(8) | channel(0);
}

// pixman's over on the same pixels in the same layout.
void PixmanAlpha(benchmark::State& state, Platform::PixelLayout layout, AlphaOp op)
{
    // Any layout but Xrgb8888 is composited as r5g6b5.
    const bool is565 = layout != Platform::PixelLayout::Xrgb8888;
    std::vector<uint32_t> dest32(size_t(kWidth) * kHeight);
    std::vector<uint16_t> dest16(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t p = BackgroundPixel(x, y);
            dest32[size_t(y * kWidth + x)] = p;
            // Keeps the top 5 bits of red, 6 of green and 5 of blue in their 5-6-5 places; the
            // background's blue 0x40 becomes 0x40 >> 3 = 8.
            dest16[size_t(y * kWidth + x)] = uint16_t(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x1F));
        }
    }
    std::vector<uint32_t> spritePixels = MakeSprite();
    for (uint32_t& p : spritePixels)
        p = Premultiplied(p);
    // pixman draws straight into the vectors' memory with strides of 2 and 4 bytes per pixel, so
    // both vectors must outlive the images, which are unreferenced before the function returns.
    pixman_image_t* dest = is565 ? pixman_image_create_bits(PIXMAN_r5g6b5, kWidth, kHeight,
                                                            reinterpret_cast<uint32_t*>(dest16.data()), kWidth * 2)
                                 : pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, dest32.data(), kWidth * 4);
    pixman_image_t* source = nullptr;
    if (op == AlphaOp::Fill) {
        const Color& c = kFillColor;
        // pixman's solid colours are premultiplied and 16 bits per channel; red 40 at alpha 128
        // gives (5,120 + 127) / 255 = 20, times 257 = 5,140, and alpha 128 becomes 32,896.
        auto wide = [&](int v) { return uint16_t((v * c.mAlpha + 127) / 255 * 257); };
        pixman_color_t color{wide(c.mRed), wide(c.mGreen), wide(c.mBlue), uint16_t(c.mAlpha * 257)};
        source = pixman_image_create_solid_fill(&color);
    } else {
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSize, kSpriteSize, spritePixels.data(),
                                          kSpriteSize * 4);
    }
    for (auto _ : state) {
        // The fill covers the whole destination; the sprite goes to (300, 200) at full size, the
        // same spot SurfaceAlpha blits to.
        if (op == AlphaOp::Fill)
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
        else
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, kSpriteX, kSpriteY,
                                     kSpriteSize, kSpriteSize);
        // Only one of the two buffers is the destination, so both are passed to keep the composite
        // from being optimised away.
        benchmark::DoNotOptimize(dest32.data());
        benchmark::DoNotOptimize(dest16.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(source);
    pixman_image_unref(dest);
    const double pixels = op == AlphaOp::Fill ? double(kWidth) * kHeight : double(kSpriteSize) * kSpriteSize;
    state.counters["pixels/s"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
}

void Memcpy(benchmark::State& state, int bytesPerPixel)
{
    // bytesPerPixel is 2 or 4 to match the surface depths; the counter still counts 480,000
    // pixels, not bytes, so it lines up with the blit of the same layout.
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
    // The last argument 0 sets these only when unset, so a driver chosen in the environment wins;
    // they must be set before any benchmark makes a window.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // Iterations pins the present runs to kFrames frames, which also adds "/iterations:1000" to
    // their names.
    benchmark::RegisterBenchmark("present/windowed-32", Present, true, 32)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("present/fullscreen-16", Present, false, 16)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("blit/565", Blit, Platform::PixelLayout::Rgb565)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("memcpy/565", Memcpy, 2)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("blit/8888", Blit, Platform::PixelLayout::Xrgb8888)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("memcpy/8888", Memcpy, 4)->Unit(benchmark::kMicrosecond);
    using L = Platform::PixelLayout;
    // Each layout gets our path and pixman's for the sprite blit and the fill, under names that
    // main rebuilds from the same parts to pair them.
    for (const auto& [name, layout] : {std::pair{"8888", L::Xrgb8888}, std::pair{"565", L::Rgb565}}) {
        benchmark::RegisterBenchmark((std::string("alpha-blit/ours/") + name).c_str(), SurfaceAlpha, layout,
                                     AlphaOp::SpriteBlit)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("alpha-blit/pixman/") + name).c_str(), PixmanAlpha, layout,
                                     AlphaOp::SpriteBlit)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("alpha-fill/ours/") + name).c_str(), SurfaceAlpha, layout,
                                     AlphaOp::Fill)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("alpha-fill/pixman/") + name).c_str(), PixmanAlpha, layout,
                                     AlphaOp::Fill)->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("alpha-fill/memory-image/8888", MemoryImageFill)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("rotated/surface/8888", Rotated, RotatedPath::Surface)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("rotated/matrix/8888", Rotated, RotatedPath::Matrix)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("rotated/memory-image/8888", Rotated, RotatedPath::MemoryImage)
        ->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    PixelRateCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    // Runs that were filtered out or skipped have no entry and read as 0, and every ratio below
    // prints 0 instead of dividing by it.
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
        // copy / blit of two rates equals blit time over memcpy time: a blit at 200 Mpixel/s
        // beside a memcpy at 800 prints 4.00.
        std::printf("%-24s %12.0f %12.0f %14.2f\n", layout, blit / 1e6, copy / 1e6, blit > 0 ? copy / blit : 0.0);
    }
    std::printf("\n%-24s %12s %12s %14s\n", "surface alpha (Mpixel/s)", "ours", "pixman", "ours/pixman");
    for (const char* op : {"alpha-blit", "alpha-fill"}) {
        for (const char* layout : {"8888", "565"}) {
            const double ours = rate(std::string(op) + "/ours/" + layout);
            const double pix = rate(std::string(op) + "/pixman/" + layout);
            std::printf("%-24s %12.0f %12.0f %14.2f\n", (std::string(op) + " " + layout).c_str(), ours / 1e6,
                        pix / 1e6, pix > 0 ? ours / pix : 0.0);
        }
    }
    const double surfaceFill = rate("alpha-fill/ours/8888"), imageFill = rate("alpha-fill/memory-image/8888");
    // imageFill / surfaceFill is likewise the surface fill's time over the memory image fill's.
    std::printf("%-24s %12.0f %12.0f %14.2f  (surface fill / memory image fill, time)\n", "alpha-fill 8888 vs image",
                surfaceFill / 1e6, imageFill / 1e6, surfaceFill > 0 ? imageFill / surfaceFill : 0.0);
    const double rotated = rate("rotated/surface/8888"), matrix = rate("rotated/matrix/8888");
    std::printf("\n%-24s %12s %12s %14s\n", "rotated 96x96 (Mpixel/s)", "rotated", "matrix", "rotated/matrix");
    // A ratio above 1 means the rotated blit turns more pixels per second than the matrix path.
    std::printf("%-24s %12.0f %12.0f %14.2f\n", "8888", rotated / 1e6, matrix / 1e6, matrix > 0 ? rotated / matrix : 0.0);
    const double onImage = rate("rotated/memory-image/8888");
    std::printf("%-24s %12.0f %12.0f %14.2f\n", "8888 memory image", onImage / 1e6, matrix / 1e6,
                matrix > 0 ? onImage / matrix : 0.0);
    return 0;
}
