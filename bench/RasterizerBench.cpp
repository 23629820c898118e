// Compares the software triangle rasterizer with pixman and with SDL2's software
// renderer on the same triangles and pixels: a 256 x 256 texture turned by 30 degrees
// and scaled 1.5 into 800 x 600, 10,000 textured triangles of about 100 pixels and
// 100,000 of about 16. Prints covered pixels per second for each and the ratios.

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "bench/PixelRateCollector.h"
#include "framework/rasterizer/SWTri.h"

using namespace Zorva;

namespace {

constexpr int kDestWidth = 800;
constexpr int kDestHeight = 600;
constexpr int kTexSize = 256;
// Opaque ARGB background that every contender's destination starts from.
constexpr uint32_t kBackground = 0xFF405060;

// ---- Shared inputs ----------------------------------------------------------------------

std::vector<uint32_t> MakeTexture(bool withAlpha)
{
    std::vector<uint32_t> t(kTexSize * kTexSize);
    for (int y = 0; y < kTexSize; ++y)
        for (int x = 0; x < kTexSize; ++x) {
            uint32_t a = 255;
            if (withAlpha) {
                // d is the distance from the texture centre in units of 128 texels; alpha falls as
                // 1 − d², e.g. d = 0.5 gives 255 × 0.75 = 191, and it is 0 beyond the inscribed
                // circle.
                double d = std::hypot(x - 127.5, y - 127.5) / 128.0;
                a = d >= 1 ? 0 : uint32_t(255 * (1 - d * d));
            }
            // Red follows x, green follows y and blue is x XOR y, so the pattern shows any
            // misplaced or flipped texel.
            uint32_t r = uint32_t(x), g = uint32_t(y), b = uint32_t((x ^ y) & 255);
            if (withAlpha) { // pixman and SDL expect premultiplied and straight colour alike here
                // Premultiplied with truncation: r = 200 at a = 191 becomes 38,200 / 255 = 149.
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
            }
            t[y * kTexSize + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return t;
}

// Wraps three vertices so that each triangle can be drawn as its own three-vertex strip.
struct Triangle {
    SWTri_Vertex v[3];
};

// Random triangles of about `area` pixels, uniformly placed and turned, with texture
// coordinates of a patch of the same size.
std::vector<Triangle> MakeTriangles(int count, double area, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // A right isosceles triangle with legs L has area L²/2, so L = √(2·area): about 14.14 for 100
    // pixels and 5.66 for 16.
    double leg = std::sqrt(2 * area);
    std::vector<Triangle> tris(static_cast<size_t>(count));
    for (Triangle& t : tris) {
        // Vertex 0 sits at the centre, which stays 20 pixels inside each edge; both legs used here
        // are shorter than 20, so every triangle lies fully on screen.
        double cx = 20 + unit(random) * (kDestWidth - 40), cy = 20 + unit(random) * (kDestHeight - 40);
        double angle = unit(random) * 2 * M_PI;
        double c = std::cos(angle), s = std::sin(angle);
        // The patch origin leaves room for a leg's worth of texels, so u and v stay within 0..1.
        double u0 = unit(random) * (kTexSize - leg), v0 = unit(random) * (kTexSize - leg);
        const double px[3] = {0, leg, 0}, py[3] = {0, 0, leg};
        for (int i = 0; i < 3; ++i) {
            t.v[i].x = float(cx + px[i] * c - py[i] * s);
            t.v[i].y = float(cy + px[i] * s + py[i] * c);
            // Texture coordinates advance one texel per leg pixel, so the triangles are drawn
            // unscaled.
            t.v[i].u = float((u0 + px[i]) / kTexSize);
            t.v[i].v = float((v0 + py[i]) / kTexSize);
            t.v[i].colour = 0xFFFFFFFF;
        }
    }
    return tris;
}

// The rotated and scaled quad of the matrix blit, centred in the destination, as a
// four-vertex strip.
std::vector<SWTri_Vertex> MakeQuad()
{
    const double angle = 30.0 * M_PI / 180.0, scale = 1.5, half = kTexSize / 2.0;
    const double c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    const double cx = kDestWidth / 2.0, cy = kDestHeight / 2.0;
    auto corner = [&](double px, double py, float u, float v) {
        // The half-pixel shift is undone by the +0.5 that RunSdl adds, which puts SDL's quad
        // exactly at the destination centre, the same place the pixman transform maps the texture
        // centre to.
        return SWTri_Vertex{float(cx + px * c - py * s - 0.5), float(cy + px * s + py * c - 0.5), u, v, 0xFFFFFFFF};
    };
    // Strip order top-left, top-right, bottom-left, bottom-right gives the triangles (0,1,2) and
    // (1,2,3); RunSdl's indices name the same pair.
    return {corner(-half, -half, 0, 0), corner(half, -half, 1, 0), corner(-half, half, 0, 1), corner(half, half, 1, 1)};
}

// Pixels the rasterizer covers, counted per triangle (overlaps count again), so every
// contender is credited with the same amount of work.
int64_t CoveredPixels(const std::vector<SWTri_Vertex>& strip)
{
    std::vector<uint32_t> buffer(kDestWidth * kDestHeight, 0);
    // Drawn with no texture into a zeroed buffer, so the pixels left non-zero are the ones the
    // rasterizer covers.
    SWTri_DrawStrip(strip.data(), int(strip.size()), nullptr, Color::White, 0, Rect(0, 0, kDestWidth, kDestHeight),
        buffer.data(), kDestWidth * 4, SWTri_FormatARGB, false, true);
    int64_t n = 0;
    for (uint32_t p : buffer)
        n += p != 0;
    return n;
}

int64_t CoveredPixels(const std::vector<Triangle>& tris)
{
    std::vector<uint32_t> buffer(kDestWidth * kDestHeight, 0);
    int64_t n = 0;
    for (const Triangle& t : tris) {
        // Each triangle is drawn alone, then its pixels are counted and cleared, so overlapping
        // triangles are credited again and the buffer is zero for the next one.
        SWTri_DrawStrip(t.v, 3, nullptr, Color::White, 0, Rect(0, 0, kDestWidth, kDestHeight), buffer.data(),
            kDestWidth * 4, SWTri_FormatARGB, false, true);
        float x0 = std::min({t.v[0].x, t.v[1].x, t.v[2].x}), x1 = std::max({t.v[0].x, t.v[1].x, t.v[2].x});
        float y0 = std::min({t.v[0].y, t.v[1].y, t.v[2].y}), y1 = std::max({t.v[0].y, t.v[1].y, t.v[2].y});
        // Only the vertex bounding box, widened by one pixel and clamped to the screen, is
        // scanned; a full-screen pass for each of 100,000 triangles would touch 48 billion pixels.
        for (int y = std::max(0, int(y0) - 1); y <= std::min(kDestHeight - 1, int(y1) + 1); ++y)
            for (int x = std::max(0, int(x0) - 1); x <= std::min(kDestWidth - 1, int(x1) + 1); ++x) {
                uint32_t& p = buffer[size_t(y) * kDestWidth + x];
                n += p != 0;
                p = 0;
            }
    }
    return n;
}

struct Scene {
    // The comma expression runs SWTri_InitTable first, because members are initialised in
    // declaration order and the CoveredPixels members below already draw.
    bool ready = (SWTri_InitTable(), true);
    std::vector<uint32_t> opaque = MakeTexture(false);
    std::vector<uint32_t> alpha = MakeTexture(true);
    std::vector<SWTri_Vertex> quad = MakeQuad();
    // Fixed seeds give the two sets different triangles, and every contender draws the same ones.
    std::vector<Triangle> medium = MakeTriangles(10000, 100, 1);
    std::vector<Triangle> small = MakeTriangles(100000, 16, 2);
    // The coverage counts are taken once, when TheScene is first called.
    int64_t quadPixels = CoveredPixels(quad);
    int64_t mediumPixels = CoveredPixels(medium);
    int64_t smallPixels = CoveredPixels(small);
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

struct Case {
    const char* name;
    bool triangles; // false: the matrix blit
    bool many;      // the 100,000 small triangles
    bool bilinear;
    bool alpha;
};

// Seven cases, each registered for the three contenders in main, giving 21 benchmarks.
const Case kCases[] = {
    {"matrix/nearest/opaque", false, false, false, false},
    {"matrix/nearest/alpha", false, false, false, true},
    {"matrix/bilinear/opaque", false, false, true, false},
    {"matrix/bilinear/alpha", false, false, true, true},
    {"tris10k_100px/nearest/opaque", true, false, false, false},
    {"tris10k_100px/nearest/alpha", true, false, false, true},
    {"tris100k_16px/nearest/opaque", true, true, false, false},
};

int64_t PixelsOf(const Case& c)
{
    Scene& s = TheScene();
    // Chooses the coverage that matches the case's input, e.g. the "tris100k_16px" case takes
    // smallPixels.
    return !c.triangles ? s.quadPixels : c.many ? s.smallPixels : s.mediumPixels;
}

const std::vector<Triangle>& TrianglesOf(const Case& c) { return c.many ? TheScene().small : TheScene().medium; }

void Finish(benchmark::State& state, const Case& c)
{
    // kIsIterationInvariantRate multiplies the value by the iterations and divides by the elapsed
    // time, giving pixels per second; for example, 500,000 pixels at 2 ms per iteration gives 250
    // Mpixel/s.
    state.counters["pixels/s"] = benchmark::Counter(double(PixelsOf(c)), benchmark::Counter::kIsIterationInvariantRate);
}

// ---- This rasterizer --------------------------------------------------------------------

void RunOurs(benchmark::State& state, const Case& c)
{
    Scene& s = TheScene();
    SWTri_InitTable();
    std::vector<uint32_t> dest(kDestWidth * kDestHeight, kBackground);
    SWTri_Texture texture;
    texture.bits = c.alpha ? s.alpha.data() : s.opaque.data();
    texture.width = kTexSize;
    texture.height = kTexSize;
    // Tells the rasterizer whether to blend the texels or copy them.
    texture.hasAlpha = c.alpha;
    const Rect clip(0, 0, kDestWidth, kDestHeight);
    for (auto _ : state) {
        if (!c.triangles) {
            SWTri_DrawStrip(s.quad.data(), 4, &texture, Color::White, 0, clip, dest.data(), kDestWidth * 4,
                SWTri_FormatARGB, c.bilinear, false);
        } else {
            // One call per triangle, the same way CoveredPixels counted them.
            for (const Triangle& t : TrianglesOf(c))
                SWTri_DrawStrip(t.v, 3, &texture, Color::White, 0, clip, dest.data(), kDestWidth * 4,
                    SWTri_FormatARGB, c.bilinear, false);
        }
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    Finish(state, c);
}

// ---- pixman -----------------------------------------------------------------------------

void RunPixman(benchmark::State& state, const Case& c)
{
    Scene& s = TheScene();
    std::vector<uint32_t> dest(kDestWidth * kDestHeight, kBackground);
    std::vector<uint32_t>& texels = c.alpha ? s.alpha : s.opaque;
    // pixman draws straight into dest's memory; the stride is in bytes.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kDestWidth, kDestHeight, dest.data(), kDestWidth * 4);
    // The opaque case uses x8r8g8b8, so pixman ignores the alpha byte.
    pixman_image_t* src = pixman_image_create_bits(c.alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, kTexSize, kTexSize,
        texels.data(), kTexSize * 4);
    if (!c.triangles) {
        // Destination to source: undo the centring, the turn and the scale.
        const double angle = 30.0 * M_PI / 180.0, scale = 1.5;
        pixman_f_transform forward;
        pixman_f_transform_init_identity(&forward);
        // Built forward in this order: the texture centre to the origin, scale by 1.5, turn by 30
        // degrees, then move to the destination centre (400, 300).
        pixman_f_transform_translate(&forward, nullptr, -kTexSize / 2.0, -kTexSize / 2.0);
        pixman_f_transform_scale(&forward, nullptr, scale, scale);
        pixman_f_transform_rotate(&forward, nullptr, std::cos(angle), std::sin(angle));
        pixman_f_transform_translate(&forward, nullptr, kDestWidth / 2.0, kDestHeight / 2.0);
        pixman_f_transform inverse;
        pixman_f_transform_invert(&inverse, &forward);
        pixman_transform t;
        // Converts the inverse to pixman's fixed-point matrix, which maps destination pixels to
        // source texels.
        pixman_transform_from_pixman_f_transform(&t, &inverse);
        pixman_image_set_transform(src, &t);
        pixman_image_set_filter(src, c.bilinear ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
        // With no repeat, samples outside the texture are transparent, so OVER leaves the
        // background there.
        pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    } else {
        // pixman triangles carry positions only, so the texture is tiled under them by the repeat
        // rather than placed by each vertex's u and v.
        pixman_image_set_repeat(src, PIXMAN_REPEAT_NORMAL);
    }
    std::vector<pixman_triangle_t> tris;
    if (c.triangles)
        for (const Triangle& t : TrianglesOf(c)) {
            // pixman samples pixel centres; the rasterizer covers pixel corners.
            auto p = [](const SWTri_Vertex& v) {
                // pixman_double_to_fixed gives 16.16 fixed point.
                return pixman_point_fixed_t{pixman_double_to_fixed(v.x + 0.5), pixman_double_to_fixed(v.y + 0.5)};
            };
            tris.push_back({p(t.v[0]), p(t.v[1]), p(t.v[2])});
        }
    // The matrix blit composites the quad's bounding box only.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const SWTri_Vertex& v : s.quad) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
    }
    // The +2 covers the truncated fraction of the far edge; the corners span about 137.2 to 661.8
    // in x and 37.2 to 561.8 in y, giving a box at (137, 37), 526 by 526.
    int bx = int(x0), by = int(y0), bw = int(x1) + 2 - bx, bh = int(y1) + 2 - by;
    for (auto _ : state) {
        if (!c.triangles)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, bx, by, 0, 0, bx, by, bw, bh);
        else
            pixman_composite_triangles(PIXMAN_OP_OVER, src, dst, PIXMAN_a8, 0, 0, 0, 0, int(tris.size()), tris.data());
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    Finish(state, c);
}

// ---- SDL2's software renderer -----------------------------------------------------------

void RunSdl(benchmark::State& state, const Case& c)
{
    Scene& s = TheScene();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kDestWidth, kDestHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    // Same background and ARGB layout as the other contenders.
    SDL_FillRect(surface, nullptr, kBackground);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* texture = nullptr;
    if (renderer != nullptr) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTexSize, kTexSize);
        SDL_UpdateTexture(texture, nullptr, (c.alpha ? s.alpha : s.opaque).data(), kTexSize * 4);
        // The opaque case uses BLENDMODE_NONE, so texels are copied without blending.
        SDL_SetTextureBlendMode(texture, c.alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture, c.bilinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    }
    // Either failure skips the case, with SDL's message.
    if (renderer == nullptr || texture == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    auto add = [&](const SWTri_Vertex& v) {
        // SDL samples pixel centres; the rasterizer covers pixel corners.
        vertices.push_back({{v.x + 0.5f, v.y + 0.5f}, {255, 255, 255, 255}, {v.u, v.v}});
    };
    if (!c.triangles) {
        for (const SWTri_Vertex& v : s.quad)
            add(v);
        // The same two triangles as the rasterizer's strip order.
        indices = {0, 1, 2, 1, 3, 2};
    } else {
        for (const Triangle& t : TrianglesOf(c))
            for (const SWTri_Vertex& v : t.v) {
                // Each triangle gets its own three vertices, so the indices simply count up from
                // 0.
                indices.push_back(int(vertices.size()));
                add(v);
            }
    }
    for (auto _ : state) {
        SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
        // SDL can queue render commands, so the flush makes the drawing happen inside the timed
        // loop.
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(surface->pixels);
        benchmark::ClobberMemory();
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    Finish(state, c);
}

// ---- Comparison -------------------------------------------------------------------------

} // namespace

int main(int argc, char** argv)
{
    // Printing the counts also builds the scene before any benchmark is registered or run.
    std::printf("Covered pixels: matrix %lld, 10k triangles %lld, 100k triangles %lld\n",
        (long long)TheScene().quadPixels, (long long)TheScene().mediumPixels, (long long)TheScene().smallPixels);
    for (const Case& c : kCases) {
        const std::pair<const char*, void (*)(benchmark::State&, const Case&)> contenders[] = {
            {"ours/", RunOurs}, {"pixman/", RunPixman}, {"sdl/", RunSdl}};
        for (const auto& [who, run] : contenders) {
            std::string name = who;
            name += c.name;
            // Registered as contender prefix plus case name, e.g. "pixman/matrix/bilinear/alpha",
            // which is the key rate() rebuilds below.
            benchmark::RegisterBenchmark(name.c_str(), run, c)->Unit(benchmark::kMillisecond);
        }
    }
    // Initialize comes after registration and parses flags such as --benchmark_filter; cases
    // filtered out leave no rate behind.
    benchmark::Initialize(&argc, argv);
    PixelRateCollector collector;
    // The collector prints as usual and records each run's pixel rate.
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();

    std::printf("\n%-32s %14s %14s %14s %10s %10s\n", "case (Mpixel/s)", "ours", "pixman", "sdl", "ours/pix", "ours/sdl");
    for (const Case& c : kCases) {
        auto rate = [&](const char* who) {
            std::string name = who;
            name += "/";
            name += c.name;
            auto it = collector.rates.find(name);
            // A missing run counts as 0; rates are shown in Mpixel/s.
            return it == collector.rates.end() ? 0.0 : it->second / 1e6;
        };
        double ours = rate("ours"), pix = rate("pixman"), sdl = rate("sdl");
        // Rows where no contender ran are left out.
        if (ours == 0 && pix == 0 && sdl == 0)
            continue;
        // Ratios above 1 mean this rasterizer was faster, e.g. 300 versus 150 gives 2.00; a
        // missing denominator prints 0.
        std::printf("%-32s %14.1f %14.1f %14.1f %10.2f %10.2f\n", c.name, ours, pix, sdl, pix > 0 ? ours / pix : 0.0,
            sdl > 0 ? ours / sdl : 0.0);
    }
    return 0;
}
