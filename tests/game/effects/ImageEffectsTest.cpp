/*
 * Checks image effects run through a GfxManager: flares flying to a point, a bonus flare aimed at
 * a lamp panel, and image effects that end by their own timing. EffectSheet builds solid sheets of
 * cels. RunImageList gives each tick one Update, one UpdateFraction and one Draw onto an 800 x 600
 * image, and returns the tick on which the list empties. FakePyro's scope records the named pyro
 * requests the effects make, with their positions, so tests can count them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/rasterizer/SWTri.h"
#include "game/common/Callbacks.h"
#include "game/effects/GfxImageEffects.h"
#include "game/effects/GfxManager.h"
#include "game/effects/RandomFunctions.h"
#include "tests/game/effects/FakePyro.h"

using namespace Zorva;

namespace {

std::unique_ptr<MemoryImage> EffectSheet(int width, int height, int cels)
{
    auto image = std::make_unique<MemoryImage>();
    // Every pixel gets the same colour value; the width is split into cels columns in a single
    // row.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0xFFFF8040u);
    image->SetBits(pixels.data(), width, height, true);
    image->mCelCols = cels;
    image->mCelCount = cels;
    return image;
}

class FlareCallback : public baseCallback {
public:
    // The count pointer belongs to the test, and every clone shares it.
    explicit FlareCallback(int* count) : mCount(count) {}
    void Invoke() override { ++*mCount; }
    baseCallback* Clone() const override { return new FlareCallback(mCount); }
    int* mCount;
};

// Ticks of one update and one frame unit through a list until it is empty; the ticks
// taken (limit + 1 when it never emptied). Every tick's state is drawn.
int RunImageList(GfxManager& list, int limit = 5000, const std::function<void(int)>& afterTick = {})
{
    // One target is created and drawn into on every tick without being cleared.
    MemoryImage target;
    target.Create(800, 600);
    Graphics g(&target);
    for (int tick = 1; tick <= limit; ++tick) {
        list.Update();
        list.UpdateFraction(1);
        list.Draw(&g);
        // afterTick runs after the tick's Draw and before the emptiness check, so it also sees the
        // final tick.
        if (afterTick)
            afterTick(tick);
        if (list.IsEmpty())
            return tick;
    }
    // limit + 1 tells callers that the list never emptied within the limit.
    return limit + 1;
}

TEST(FastFlare, CallsBackOnceOneTickAfterArrivalAndLeavesOnTheNext)
{
    int calls = 0;
    GfxManager list;
    // 200 pixels at 20 pixels of progress per frame unit: 10 frames.
    auto* flare = new GfxFastFlare(100, 100, 300, 100, new FlareCallback(&calls));
    list.Add(flare);
    int arrivedAt = -1, calledAt = -1;
    int ticks = RunImageList(list, 100, [&](int tick) {
        // The IsEmpty check guards the read of flare, which is deleted once the list empties.
        if (arrivedAt < 0 && !list.IsEmpty() && flare->mProgress >= 1)
            arrivedAt = tick;
        if (calledAt < 0 && calls > 0)
            calledAt = tick;
    });
    EXPECT_EQ(calls, 1);
    // The callback fires on the tick after arrival, and the list empties on the tick after that.
    EXPECT_EQ(calledAt, arrivedAt + 1);
    EXPECT_EQ(ticks, calledAt + 1);
}

TEST(FastFlare, KeepsAtMostThreeTrailPointsAndAFlightOfNoLengthStillEnds)
{
    GfxFastFlare flare(10, 10, 200, 300, nullptr);
    flare.Start();
    for (int i = 0; i < 5; ++i)
        flare.UpdateFraction(1);
    // After five frame units the trail holds three points.
    EXPECT_EQ(flare.mTrail.size(), 3u);

    GfxManager list;
    list.Add(new GfxFastFlare(50, 50, 50, 50, nullptr));
    // A flight from a point to itself must still end within four ticks.
    EXPECT_LE(RunImageList(list, 10), 4);
}

TEST(FastFlareBonus, FliesToTheNextLampAndBurstsThere)
{
    struct Panel : LampPanel {
        // Lamp 4 is the last lit one, so the flare aims at the next lamp, which wraps round to 0.
        int GetLastLitLamp() const override { return 4; }
        // Lamp centres sit 10 pixels apart on y = 500, so lamp 0 is at (20, 500).
        Vector2 GetLampCentre(int lamp) const override { return Vector2(20.0f + float(lamp) * 10.0f, 500.0f); }
    } panel;
    FakePyro::Scope pyro;
    SetLampPanel(&panel);
    GfxManager list;
    auto* flare = new GfxFastFlareBonus(300, 300, nullptr);
    list.Add(flare);
    // The target lamp is chosen on the first Update.
    list.Update();
    EXPECT_EQ(flare->mLamp, 0); // after the fifth comes the first
    EXPECT_EQ(flare->mEnd, Vector2(20, 500));
    EXPECT_LT(RunImageList(list, 500), 500);
    ASSERT_EQ(FakePyro::Count("fast_flare_explode"), 1);
    // The burst is placed at the lamp's centre.
    EXPECT_FLOAT_EQ(FakePyro::Log()[0].x, 20.0f);
    // The panel is a local, so the global pointer is cleared before the panel goes out of scope.
    SetLampPanel(nullptr);
}

TEST(ImageEffects, EndOnTheirOwnClock)
{
    // Sets up the software triangle tables before effects that draw through that path.
    SWTri_InitTable();
    auto brick = EffectSheet(44, 44, 1);
    auto strip = EffectSheet(40 * 6, 40, 6);
    struct Case {
        const char* name;
        std::function<gfxBase*()> make;
        int minTicks, maxTicks;
    } cases[] = {
        {"rotate fade", [&] { return new GfxRotateFade(100, 100, brick.get()); }, 150, 151},
        {"image expand", [&] { return new GfxImageExpand(100, 100, brick.get()); }, 40, 41},
        {"flare flash", [&] { return new GfxFlareFlash(100, 100, 1, Color(255, 200, 100)); }, 40, 42},
        {"one-cel animation", [&] { return new GfxAnimatedImage(brick.get(), 100, 100, true); }, 1, 1},
        {"six-cel animation", [&] { return new GfxAnimatedImage(strip.get(), 100, 100, true); }, 6, 6},
        {"animation without image", [&] { return new GfxAnimatedImage(nullptr, 100, 100, false); }, 1, 1},
        {"brick mesh", [&] {
             auto* mesh = new GfxExplodeBrickMesh(brick.get(), 10);
             mesh->mSpeedFactor = 0.8f;
             return mesh;
         }, 21, 42},
    };
    // Each case gets its own list, so the count belongs to that effect alone. Most ranges allow a
    // tick or two of slack; the brick mesh gets a wider range.
    for (const Case& c : cases) {
        GfxManager list;
        list.Add(c.make());
        int ticks = RunImageList(list);
        EXPECT_GE(ticks, c.minTicks) << c.name;
        EXPECT_LE(ticks, c.maxTicks) << c.name;
    }
}

TEST(AnimatedImage, FadesOverItsSecondHalf)
{
    auto strip = EffectSheet(40 * 6, 40, 6);
    GfxAnimatedImage effect(strip.get(), 100, 100, true);
    std::vector<int> alphas;
    // Update returns 0 while the animation runs, so alphas gets one entry per running update: five
    // entries for six cels.
    while (effect.Update() == 0)
        alphas.push_back(effect.CurrentAlpha());
    // cels 1..5 of 6: full up to cel 3, then (6 - k) / 3 of full.
    EXPECT_EQ(alphas, (std::vector<int>{255, 255, 255, 170, 85}));
}

TEST(ExplodeImage, EveryShardFiresUpOnceAndTheEffectEndsOffScreen)
{
    SWTri_InitTable();
    FakePyro::Scope pyro;
    auto flower = EffectSheet(40, 30, 1);
    GfxManager list;
    auto* effect = new GfxExplodeImage(flower.get(), 10);
    effect->mX = 300;
    effect->mY = 200;
    // The burst point lies inside the 40 x 30 picture.
    effect->mBurstX = 20;
    effect->mBurstY = 15;
    list.Add(effect);
    int ticks = RunImageList(list);
    EXPECT_LT(ticks, 5000);
    // 10-pixel shards split the 40 x 30 picture into 4 x 3 pieces, and each piece requests kFireUp
    // once.
    EXPECT_EQ(FakePyro::Count(GfxExplodeImage::kFireUp), 4 * 3);
}

} // namespace
