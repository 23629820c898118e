// Software drawing into memory images beside pixman on the same pixels: a 256 x 256 blit
// with partial alpha and an opaque one onto an 800 x 600 opaque picture, and fills of the
// whole picture. Prints pixels per second for each and the ratio ours / pixman.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/PixelRateCollector.h"
#include "framework/graphics/MemoryImage.h"

using namespace Zorva;

namespace {

constexpr int kDestWidth = 800;
constexpr int kDestHeight = 600;
constexpr int kSourceSize = 256;
constexpr int kBlitX = 300;
// A 256 x 256 blit at (300, 200) ends at (556, 456), inside the 800 x 600 destination, so every
// blit covers 65,536 pixels without clipping.
constexpr int kBlitY = 200;

// Only AlphaBlitOntoAlpha gives the destination its own alpha; the other four draw onto an opaque
// picture.
enum class Operation { AlphaBlit, OpaqueBlit, AlphaFill, OpaqueFill, AlphaBlitOntoAlpha };

struct Case {
    const char* name;
    Operation operation;
};

// Each name is used twice, after "ours/" and "pixman/", and main finds both results again by those
// same strings.
const Case kCases[] = {
    {"blit 256x256, partial alpha", Operation::AlphaBlit},
    {"blit 256x256, opaque", Operation::OpaqueBlit},
    {"fill 800x600, alpha 128", Operation::AlphaFill},
    {"fill 800x600, opaque", Operation::OpaqueFill},
    {"blit 256x256 onto alpha", Operation::AlphaBlitOntoAlpha},
};

const Color kFillAlpha(40, 160, 220, 128);
const Color kFillOpaque(40, 160, 220, 255);

// Every alpha from 0 to 255 appears, with runs of clear and opaque pixels between them,
// as in sprites with soft edges.
std::vector<uint32_t> MakeSource(bool opaque)
{
    // One random draw per pixel in either case, so the opaque and the partial-alpha source share
    // their colours and differ only in alpha.
    std::mt19937 random(7);
    std::vector<uint32_t> pixels(kSourceSize * kSourceSize);
    for (int y = 0; y < kSourceSize; ++y) {
        for (int x = 0; x < kSourceSize; ++x) {
            uint32_t alpha = 255;
            if (!opaque) {
                int d = (x + y) % 160;
                // With d = (x + y) % 160, d = 56 gives alpha 127 and d = 140 gives 160.
                alpha = d < 32 ? 0 : d < 80 ? uint32_t((d - 32) * 255 / 48) : d < 128 ? 255 : uint32_t((160 - d) * 8);
            }
            pixels[size_t(y * kSourceSize + x)] = alpha << 24 | (random() & 0xFFFFFF);
        }
    }
    return pixels;
}

std::vector<uint32_t> MakeDestination(bool withAlpha)
{
    std::vector<uint32_t> pixels(kDestWidth * kDestHeight);
    for (int y = 0; y < kDestHeight; ++y)
        for (int x = 0; x < kDestWidth; ++x)
            pixels[size_t(y * kDestWidth + x)] =
                (withAlpha ? uint32_t(64 + (x % 128)) << 24 : 0xFF000000) | uint32_t(x * 3 % 256) << 16 | uint32_t(y % 256) << 8 | 0x40;
    return pixels;
}

// pixman works on premultiplied colours.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& pixels)
{
    std::vector<uint32_t> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        uint32_t p = pixels[i];
        uint32_t a = p >> 24;
        // Rounds channel times alpha over 255, so at alpha 255 every channel comes back unchanged
        // and opaque pixels match what our side gets.
        auto channel = [&](int shift) { return ((p >> shift & 0xFF) * a + 127) / 255 << shift; };
        out[i] = a << 24 | channel(16) | channel(8) | channel(0);
    }
    return out;
}

int64_t PixelsOf(Operation op)
{
    // Fills count the whole 480,000-pixel destination, blits the 65,536 source pixels.
    return op == Operation::AlphaFill || op == Operation::OpaqueFill ? int64_t(kDestWidth) * kDestHeight
                                                                        : int64_t(kSourceSize) * kSourceSize;
}

void RunOurs(benchmark::State& state, Operation op)
{
    MemoryImage dest;
    // The destination is made once, so each iteration draws over what the previous ones left.
    std::vector<uint32_t> destPixels = MakeDestination(op == Operation::AlphaBlitOntoAlpha);
    dest.SetBits(destPixels.data(), kDestWidth, kDestHeight, true);
    MemoryImage source;
    std::vector<uint32_t> sourcePixels = MakeSource(op == Operation::OpaqueBlit);
    source.SetBits(sourcePixels.data(), kSourceSize, kSourceSize, true);
    const Rect whole(0, 0, kSourceSize, kSourceSize);
    for (auto _ : state) {
        switch (op) {
        case Operation::AlphaFill:
            dest.FillRect(Rect(0, 0, kDestWidth, kDestHeight), kFillAlpha, 0);
            break;
        case Operation::OpaqueFill:
            dest.FillRect(Rect(0, 0, kDestWidth, kDestHeight), kFillOpaque, 0);
            break;
        default:
            // The three blit operations differ only in the source and destination built above.
            dest.Blit(&source, kBlitX, kBlitY, whole, Color::White, 0);
            break;
        }
        benchmark::DoNotOptimize(dest.mPixels.get());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(double(PixelsOf(op)), benchmark::Counter::kIsIterationInvariantRate);
}

void RunPixman(benchmark::State& state, Operation op)
{
    const bool destAlpha = op == Operation::AlphaBlitOntoAlpha;
    std::vector<uint32_t> destPixels = Premultiplied(MakeDestination(destAlpha));
    std::vector<uint32_t> sourcePixels = Premultiplied(MakeSource(op == Operation::OpaqueBlit));
    // x8r8g8b8 makes pixman ignore the alpha byte of the opaque destination.
    pixman_image_t* dest = pixman_image_create_bits(destAlpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, kDestWidth,
                                                    kDestHeight, destPixels.data(), kDestWidth * 4);
    pixman_image_t* source = nullptr;
    if (op == Operation::AlphaFill || op == Operation::OpaqueFill) {
        const Color& c = op == Operation::AlphaFill ? kFillAlpha : kFillOpaque;
        // A solid fill takes premultiplied 16-bit channels: red 40 at alpha 128 gives 20 * 257 =
        // 5,140, and alpha 128 becomes 32,896.
        auto wide = [&](int v) { return uint16_t((v * c.mAlpha + 127) / 255 * 257); };
        pixman_color_t color{wide(c.mRed), wide(c.mGreen), wide(c.mBlue), uint16_t(c.mAlpha * 257)};
        source = pixman_image_create_solid_fill(&color);
    } else {
        source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSourceSize, kSourceSize, sourcePixels.data(),
                                          kSourceSize * 4);
    }
    for (auto _ : state) {
        // Fills cover the whole destination; blits go to (300, 200), where RunOurs blits.
        if (op == Operation::AlphaFill || op == Operation::OpaqueFill)
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kDestWidth, kDestHeight);
        else
            pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, kBlitX, kBlitY, kSourceSize,
                                     kSourceSize);
        benchmark::DoNotOptimize(destPixels.data());
        benchmark::ClobberMemory();
    }
    // Both images are released while the vectors they draw from are still alive.
    pixman_image_unref(source);
    pixman_image_unref(dest);
    state.counters["pixels/s"] = benchmark::Counter(double(PixelsOf(op)), benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char** argv)
{
    for (const Case& c : kCases) {
        benchmark::RegisterBenchmark((std::string("ours/") + c.name).c_str(), RunOurs, c.operation)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("pixman/") + c.name).c_str(), RunPixman, c.operation)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    PixelRateCollector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\n%-32s %12s %12s %10s\n", "case (Mpixel/s)", "ours", "pixman", "ours/pix");
    for (const Case& c : kCases) {
        auto rate = [&](const char* who) {
            auto it = collector.rates.find(std::string(who) + "/" + c.name);
            // Returns Mpixel/s, or 0 for a case that was filtered out or skipped.
            return it == collector.rates.end() ? 0.0 : it->second / 1e6;
        };
        double ours = rate("ours"), pix = rate("pixman");
        // A row shows only when at least one side ran; the ratio prints 0 when pixman has no rate.
        if (ours == 0 && pix == 0)
            continue;
        // Above 1 means ours fills or blits more pixels per second than pixman.
        std::printf("%-32s %12.1f %12.1f %10.2f\n", c.name, ours, pix, pix > 0 ? ours / pix : 0.0);
    }
    return 0;
}
