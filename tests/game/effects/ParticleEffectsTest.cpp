/*
 * Tests the particle effects: pyro emitters and XML particle systems wrapped as gfx effects,
 * falling leaves, dust clouds and the GfxFluids stream. It then checks that the game's own
 * particle files load and hold every emitter the game starts. The fixture creates small blank
 * images for every effect image id and serves them through FindParticleImage, and it swaps the
 * module timer step for ParticleFrameSeconds. On teardown it restores the hooks and deletes both
 * library manager singletons, so each test loads its own definitions. ParticleDrawCounter stands
 * in for a draw target and counts triangles and image blits. The effects run an Update,
 * UpdateFraction and Draw cycle, and Update returns gfxBase::kFinished once an effect is done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/common/Callbacks.h"
#include "game/effects/EffectImages.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/ModuleTweens.h"
#include "game/effects/ParticleLibraryManager.h"
#include "game/effects/PyroLibraryManager.h"
#include "game/effects/RandomFunctions.h"
#include "tests/support/TempDir.h"

using namespace Zorva;
using TestSupport::TempDir;

namespace {

std::map<std::string, Image*> gParticleImages;
// Unknown ids give null, so an effect asking for any other image finds none.
Image* FindParticleImage(const std::string& id)
{
    auto it = gParticleImages.find(id);
    return it != gParticleImages.end() ? it->second : nullptr;
}

// Each timer step lasts 0.01 s unless a test changes it.
double gParticleFrameSeconds = 0.01;
double ParticleFrameSeconds()
{
    return gParticleFrameSeconds;
}

// A target that counts the drawing calls it receives.
struct ParticleDrawCounter : Image {
    int triangles = 0, images = 0;
    ParticleDrawCounter()
    {
        mWidth = 800;
        mHeight = 600;
    }
    // Adds count, which the pyro test expects to be two for each particle.
    void BlitTrianglesTex(Image*, const TriVertex*, int count, const Rect&, const Color&, int, float, float,
                          bool) override
    {
        triangles += count;
    }
    void BlitMatrix(Image*, float, float, const Matrix3x3&, const Rect&, const Color&, int, const Rect&,
                    bool) override
    {
        ++images;
    }
    // Every image blit variant counts as one image, whichever path an effect draws through.
    void Blit(Image*, int, int, const Rect&, const Color&, int) override { ++images; }
    void BlitF(Image*, float, float, const Rect&, const Rect&, const Color&, int) override { ++images; }
    void StretchBlit(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool) override { ++images; }
};

} // namespace

class ParticleEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRandomState(7);
        // All five images are 16 x 8 and blank; only their presence matters to the effects.
        for (MemoryImage* image : {&mLeaf, &mDust, &mFluid1, &mFluid2, &mDot})
            image->Create(16, 8);
        // The three leaf ids share one image, so any leaf variant finds a texture.
        gParticleImages = {{"IMAGE_GFX_LEAF1", &mLeaf},          {"IMAGE_GFX_LEAF2", &mLeaf},
                   {"IMAGE_GFX_LEAF3", &mLeaf},          {"IMAGE_GFX_DUST_PARTICLE", &mDust},
                   {"IMAGE_GFX_FLUID1", &mFluid1},       {"IMAGE_GFX_FLUID2", &mFluid2},
                   {"IMAGE_GFX_FLUID_DOT", &mDot}};
        SetEffectImageLookup(&FindParticleImage);
        mSavedHooks = gModuleTimerHooks;
        gModuleTimerHooks.timeStep = &ParticleFrameSeconds;
        gParticleFrameSeconds = 0.01;
    }
    void TearDown() override
    {
        gModuleTimerHooks = mSavedHooks;
        SetEffectImageLookup(nullptr);
        // The singletons are deleted so that definitions loaded by one test never reach the next.
        PyroLibraryManager::DeleteInstance();
        ParticleLibraryManager::DeleteInstance();
    }
    MemoryImage mLeaf, mDust, mFluid1, mFluid2, mDot;
    ModuleTimerHooks mSavedHooks;
    TempDir mDir;
};

namespace {

// Counts how often the fluid's completion callback fires.
struct CallbackCount {
    int calls = 0;
    void Set() { ++calls; }
};

} // namespace

TEST_F(ParticleEffectsTest, PyroEffectRunsItsEmitterAndEndsWhenItDies)
{
    // A single texture and one emitter that bursts five particles, with duration 0.
    mDir.WriteFile("fx.pyro", R"(<pyro version="1"><texture id="t" size="8"/>
        <emitter name="spark" texture="t" burst="5" duration="0" life_min="0.08" blend="add"/></pyro>)");
    ASSERT_TRUE(PyroLibraryManager::GetInstance()->LoadFile(mDir.File("fx.pyro")));
    GfxManager list;
    list.Add(new GfxPyroSystem("spark", 100, 100));
    // The second system names an emitter absent from the library, yet it must still run and end.
    list.Add(new GfxPyroSystem("no_such_emitter", 100, 100));
    ParticleDrawCounter target;
    Graphics g(&target);
    list.Update();
    list.UpdateFraction(1.0f);
    list.Draw(&g);
    EXPECT_EQ(target.triangles, 10); // five particles of the known emitter
    EXPECT_EQ(g.GetDrawMode(), 0);   // drawing state restored
    int ticks = 1;
    // The 1000-tick bound stops a list that never empties from hanging the test.
    while (!list.IsEmpty() && ticks < 1000) {
        list.Update();
        list.UpdateFraction(1.0f);
        ++ticks;
    }
    // The nameless one ends after 0.2 s of emitter time, the burst 0.08 s after that.
    EXPECT_NEAR(ticks, (0.08 + 0.2) / 0.008, 2);
}

TEST_F(ParticleEffectsTest, ParticleEffectEndsWithItsSystemOrAtOnceWithoutOne)
{
    // Four particles are emitted, the negative lifetime is given as-is, and every particle lives
    // exactly 0.05 s.
    mDir.WriteFile("burst.xml", "<particles><emission value=\"4\"/><lifetime value=\"-3\"/>"
                                "<particle_life_min value=\"0.05\"/><particle_life_max value=\"0.05\"/></particles>");
    ASSERT_TRUE(ParticleLibraryManager::GetInstance()->LoadSystemFile(mDir.File("burst.xml"), "burst"));
    GfxParticleSystem unknown("no_such_system", 0, 0);
    // A system name missing from the library must end the effect on its first Update.
    EXPECT_EQ(unknown.Update(), gfxBase::kFinished);
    GfxParticleSystem burst("burst", 0, 0);
    // The known system is alive, and its four particles appear after the first fractional step.
    EXPECT_EQ(burst.Update(), 0);
    burst.UpdateFraction(1.0f);
    EXPECT_EQ(burst.GetSystem()->ParticleCount(), 4);
    // Six more fractional steps are expected to outlast the 0.05 s particles, so the next Update
    // finishes.
    for (int i = 0; i < 6; ++i)
        burst.UpdateFraction(1.0f);
    EXPECT_EQ(burst.Update(), gfxBase::kFinished);
}

TEST_F(ParticleEffectsTest, ShortLivedLeafFadesAtOnceAndEndsBeforeItIsGone)
{
    // A lifetime of 0.1 is short enough that the fade is expected to begin on the first frame.
    GfxFallingLeaf leaf(100, 50, 0.1f);
    ASSERT_TRUE(leaf.Start());
    EXPECT_GE(leaf.mScale, 0.7f);
    EXPECT_LE(leaf.mScale, 1.0f);
    leaf.UpdateFraction(1.0f);
    EXPECT_EQ(leaf.mAlpha.mTarget, 0); // fading from the first frame
    int frames = 1;
    while (leaf.Update() == 0 && frames < 100) {
        leaf.UpdateFraction(1.0f);
        ++frames;
    }
    // The leaf should end after about 11 frames, while its alpha is still above zero.
    EXPECT_NEAR(frames, 11, 1);
    EXPECT_GT(leaf.mAlpha.mCurrent, 0); // ended before the fade finished
    EXPECT_GT(leaf.mY, 50);             // fell
    ParticleDrawCounter target;
    Graphics g(&target);
    leaf.Draw(&g);
    // A single leaf draws as exactly one image blit.
    EXPECT_EQ(target.images, 1);
}

TEST_F(ParticleEffectsTest, DustWandersInsideItsRectangle)
{
    DustCurve still(10, 10, 100, 50);
    // With its target already reached, Step returns true and picks a new target inside the
    // rectangle, x from 10 to 110.
    still.mTarget = still.mPosition;
    EXPECT_TRUE(still.Step(1.0f)); // a target at its position is reached at once
    EXPECT_GE(still.mTarget.x, 10);
    EXPECT_LE(still.mTarget.x, 110);

    DustCloud cloud(0, 0, 200, 100, 30, nullptr);
    EXPECT_EQ(cloud.Count(), 30);
    // After 3000 steps every mote must still lie within 20 pixels of the 200 x 100 rectangle.
    for (int i = 0; i < 3000; ++i)
        cloud.Update(1.0f);
    for (int i = 0; i < cloud.Count(); ++i) {
        const DustParticle& mote = cloud.Mote(i);
        EXPECT_GT(mote.mPosition.x, -20);
        EXPECT_LT(mote.mPosition.x, 220);
        EXPECT_GT(mote.mPosition.y, -20);
        EXPECT_LT(mote.mPosition.y, 120);
    }
    ParticleDrawCounter target;
    Graphics g(&target);
    cloud.DrawAt(&g, 50, 50);
    EXPECT_EQ(target.images, 30);
    // A huge requested count is clamped to kMaxMotes.
    EXPECT_EQ(DustCloud(0, 0, 1, 1, 1 << 30, nullptr).Count(), DustCloud::kMaxMotes);
}

TEST_F(ParticleEffectsTest, FluidWithCoincidingEndsFinishesOnTheNextTick)
{
    CallbackCount flag;
    // Head and tail start at the same point, so the stream has no length to run along.
    GfxFluids fluid(50, 50, 50, 50, new CB_Callback<CallbackCount>(&flag, &CallbackCount::Set));
    ASSERT_TRUE(fluid.Start());
    fluid.UpdateFraction(1.0f);
    EXPECT_FLOAT_EQ(fluid.Head(), 1);
    EXPECT_FLOAT_EQ(fluid.Tail(), 1);
    EXPECT_EQ(fluid.Update(), gfxBase::kFinished);
    EXPECT_EQ(flag.calls, 1);
    // A second Update after finishing must not fire the callback again.
    EXPECT_EQ(fluid.Update(), gfxBase::kFinished);
    EXPECT_EQ(flag.calls, 1); // once
}

TEST_F(ParticleEffectsTest, FluidRunsHeadThenTailAfterItsWait)
{
    CallbackCount flag;
    GfxFluids fluid(0, 0, 300, 0, new CB_Callback<CallbackCount>(&flag, &CallbackCount::Set));
    // The 0.1 s wait keeps the head at 0 through the first five frames.
    fluid.AddWait(0.1f);
    ASSERT_TRUE(fluid.Start());
    ParticleDrawCounter target;
    Graphics g(&target);
    for (int i = 0; i < 5; ++i) {
        fluid.UpdateFraction(1.0f);
        EXPECT_EQ(fluid.Update(), 0);
    }
    EXPECT_EQ(fluid.Head(), 0); // still waiting
    fluid.Draw(&g);
    // While waiting, no mesh is drawn.
    EXPECT_EQ(target.triangles, 0);
    int frames = 0;
    while (fluid.Head() < 1 && frames < 1000) {
        fluid.UpdateFraction(1.0f);
        fluid.Update();
        ++frames;
        if (fluid.Head() < 1) {
            // The tail must stay at 0 until the head has reached the end.
            EXPECT_EQ(fluid.Tail(), 0); // the tail waits for the head
        }
    }
    EXPECT_EQ(flag.calls, 1);
    fluid.Draw(&g);
    // The test expects two triangles for each cell of the kColumns by kRows grid, twice over, plus
    // one image for the head's dot.
    EXPECT_EQ(target.triangles, 2 * 2 * (GfxFluids::kColumns - 1) * (GfxFluids::kRows - 1));
    EXPECT_EQ(target.images, 1); // the head's dot
    int result = 0;
    while (result == 0 && frames < 2000) {
        fluid.UpdateFraction(1.0f);
        result = fluid.Update();
        ++frames;
    }
    EXPECT_EQ(result, gfxBase::kFinished);
    // When the effect finishes, the tail has nearly reached the end.
    EXPECT_GT(fluid.Tail(), 0.99f);
}

TEST(ParticleDataSetTest, TheGamesParticleFilesHoldEveryEmitterItStarts)
{
    // ZORVA_DATA_SOURCE is a build macro naming the game's data folder.
    const std::string data = ZORVA_DATA_SOURCE;
    PyroLibraryManager* manager = PyroLibraryManager::GetInstance();
    for (const char* file : {"particles.pyro", "particles_addition.pyro", "particles_map.pyro"})
        EXPECT_TRUE(manager->LoadFile(data + "/properties/pyro/" + file)) << manager->LastError();
    const char* names[] = {
        // board, its effects and the HUD
        "brick_explode", "brick_energy_explode", "brick_hint", "cell_clouds_explode", "energized_exploded",
        "energizer_start", "explode_match", "explode_match_big", "fluid_explode", "hole_appear", "key_appear",
        "key_done", "key_done_final", "shuffle_field", "brick_exchange_hilight", "energized_end", "energized_end2",
        "energized_fly", "fast_flare_explode", "game_mode_done_g", "game_mode_done_r", "game_mode_done_b",
        "game_mode_switch", "bonus_ball_clicked", "bonus_ball_clouds", "bonus_ball_completed", "bonus_ball_light",
        "counter_appear", "counter_one_done",
        // menu
        "title_fog", "title_fog_far",
        // town map, road and trophy room
        "build_appear", "road_group_completed", "road_point_born", "road_point_completed", "road_point_flick",
        "road_point_smoke", "river_falls", "river_falls_clouds", "river_wave", "river_wave2", "river_wave3",
        "river_wave4", "cave_ball", "cave_ball_explode", "cave_fire_left", "cave_fire_right",
        "cave_fire_right_water", "cave_fire_far", "cave_fire_far_ground", "flower_glow", "flower_glow_born",
        "flower_item_fireup"};
    // Emitters kept running in emitter lists must never be without particles long enough
    // for a list to drop them.
    const std::set<std::string> continuous = {
        "bonus_ball_clouds", "bonus_ball_completed", "energized_fly", "title_fog", "title_fog_far", "river_falls",
        "river_falls_clouds", "river_wave", "river_wave2", "river_wave3", "river_wave4", "cave_ball",
        "cave_fire_left", "cave_fire_right", "cave_fire_right_water", "cave_fire_far", "cave_fire_far_ground",
        "flower_glow"};
    for (const char* name : names) {
        PyroEmitterInstance instance(name);
        EXPECT_TRUE(instance.HasEmitter()) << name;
        instance.Start(400, 300);
        // Continuous emitters run 1000 updates to show they never run dry; the others run only 20,
        // enough to show they start.
        const int updates = continuous.count(name) != 0 ? 1000 : 20;
        bool alive = true;
        for (int i = 0; i < updates; ++i) {
            instance.Update(1.0f);
            // Alive must hold on every update, not just the last, since a list could drop an
            // emitter at any moment it has no particles.
            alive = alive && instance.IsAlive();
        }
        EXPECT_TRUE(alive) << name;
    }
    PyroLibraryManager::DeleteInstance();

    // The game's own systems, read with the paths the library file gives.
    const auto before = std::filesystem::current_path();
    // The working directory changes to the data folder because the library file names its systems
    // by paths relative to it.
    std::filesystem::current_path(data);
    ParticleLibraryManager* systems = ParticleLibraryManager::GetInstance();
    const bool loaded = systems->LoadLibrary("properties\\particles\\particles.xml");
    // The old directory is restored right after loading, before any check, so later tests see the
    // original working directory.
    std::filesystem::current_path(before);
    EXPECT_TRUE(loaded);
    // An empty last error means every system the library lists loaded without complaint.
    EXPECT_EQ(systems->LastError(), "");
    for (const char* id : {"letter_explode", "letter_explode_small", "flower_item_exploded"})
        EXPECT_TRUE(systems->Has(id)) << id;
    ParticleLibraryManager::DeleteInstance();
}
