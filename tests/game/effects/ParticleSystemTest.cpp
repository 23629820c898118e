/*
 * Checks the particle-system chain from XML text to drawn images. `ReadParticleSystemDef` turns a
 * `<particles>` document into a `ParticleSystemDef`: clamping counts and lives, refusing
 * non-finite numbers and leaving the definition untouched on refusal. `ParticleLibraryManager`
 * maps ids to definitions read from system files or from a library that names them.
 * `ParticleSystem` emits and ages particles from a definition, `ParticleSystemList` holds a fixed
 * number of them, and `Draw` hands each particle to the target as a scaled, tinted matrix blit.
 * Each simulation test first calls `SetRandomState` so particle counts and positions repeat, and
 * the singleton is deleted around tests that depend on what it holds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <tinyxml.h>
#include <vector>

#include "framework/files/Color.h"
#include "framework/files/Matrix3x3.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/effects/EffectImages.h"
#include "game/effects/ParticleLibraryManager.h"
#include "game/effects/ParticleSystem.h"
#include "game/effects/ParticleSystemList.h"
#include "game/effects/RandomFunctions.h"
#include "tests/support/XmlNesting.h"
#include "tests/support/TempDir.h"

using namespace Zorva;

namespace {

// Wraps parameter elements in the `<particles>` root that `Read` passes to
// `ReadParticleSystemDef`.
std::string SystemFile(const std::string& parameters) { return "<particles>" + parameters + "</particles>"; }
// Builds one self-closing parameter element whose value sits in a `value` attribute, e.g.
// `Param("emission", "10")` gives `<emission value="10"/>`.
std::string Param(const std::string& name, const std::string& value)
{
    return "<" + name + " value=\"" + value + "\"/>";
}

// Parses text and reads a definition from its root.
bool Read(const std::string& text, ParticleSystemDef& def, std::string& error)
{
    TiXmlDocument document;
    // A text that does not parse leaves `RootElement()` null, and that null is handed on as it is;
    // the mutation test expects either a result or a non-empty error in that case.
    document.Parse(text.c_str());
    return ReadParticleSystemDef(document.RootElement(), def, error);
}

// Reads a definition that is expected to be valid; the check is non-fatal, so on failure the test
// goes on with whatever `def` holds and the error is printed.
ParticleSystemDef Def(const std::string& parameters)
{
    ParticleSystemDef def;
    std::string error;
    EXPECT_TRUE(Read(SystemFile(parameters), def, error)) << error;
    return def;
}

} // namespace

// Table of files with the outcome each must give; a case whose `ok` is false has no check
// function, since only accepted files are inspected.
TEST(ParticleDefinitionTest, ReadsGoodAndBadFiles)
{
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        void (*check)(const ParticleSystemDef&);
    };
    // Every good case is expected to return true with an empty error, and every bad case false
    // with an error containing "particle parameter".
    const std::vector<Case> cases = {
        {"all missing", SystemFile(""), true,
         [](const ParticleSystemDef& d) {
             EXPECT_EQ(d.emission, 0);
             EXPECT_FLOAT_EQ(d.colorStart.f0, 1.0f); // missing colours are opaque black
             EXPECT_FLOAT_EQ(d.colorEnd.f3, 0.0f);
         }},
        {"endless", SystemFile(Param("lifetime", "-1") + Param("emission", "10")), true,
         [](const ParticleSystemDef& d) {
             EXPECT_FLOAT_EQ(d.lifetime, -1.0f);
             EXPECT_EQ(d.emission, 10);
         }},
        {"colour", SystemFile(Param("color_start", "FF8000FF") + Param("color_end", "0xff0000")), true,
         [](const ParticleSystemDef& d) {
             EXPECT_FLOAT_EQ(d.colorStart.f0, 1.0f);
             EXPECT_NEAR(d.colorStart.f3, 0.502f, 1e-3);
             EXPECT_FLOAT_EQ(d.colorStart.f2, 0.0f);
             // These four checks pin how the two colour strings map onto the `f0`–`f3` fields; a
             // value with only six hex digits, as `color_end` here, gives a zero `f0`.
             EXPECT_FLOAT_EQ(d.colorStart.f1, 1.0f);
             EXPECT_FLOAT_EQ(d.colorEnd.f0, 0.0f); // no alpha byte: invisible red
             EXPECT_FLOAT_EQ(d.colorEnd.f3, 1.0f);
         }},
        {"bool and byte", SystemFile(Param("relative", "2") + Param("color_blend", "257")), true,
         [](const ParticleSystemDef& d) {
             EXPECT_TRUE(d.relative);
             // Any nonzero value makes `relative` true; the colour blend value 257 is expected to
             // read back as 1.
             EXPECT_EQ(d.colorBlend, 1);
         }},
        {"first element counts", SystemFile(Param("speed_min", "3") + Param("speed_min", "9")), true,
         [](const ParticleSystemDef& d) { EXPECT_FLOAT_EQ(d.speedMin, 3.0f); }},
        {"text reads as zero", SystemFile(Param("spread", "wide") + "<gravity_min/>"), true,
         [](const ParticleSystemDef& d) { EXPECT_FLOAT_EQ(d.spread, 0.0f); }},
        {"image id", SystemFile(Param("image_id", "IMAGE_SPARK")), true,
         [](const ParticleSystemDef& d) { EXPECT_EQ(d.imageId, "IMAGE_SPARK"); }},
        {"huge counts saturate",
         SystemFile(Param("emission", "99999999999999999999") + Param("particle_life_max", "1e300") +
                    Param("color_start", "123456789ABCDEF")),
         true,
         [](const ParticleSystemDef& d) {
             EXPECT_EQ(d.emission, kMaxParticleEmission);
             EXPECT_FLOAT_EQ(d.lifeMax, kMaxParticleValue);
             EXPECT_FLOAT_EQ(d.colorStart.f0, 1.0f);
         }},
        {"negative counts and lives", SystemFile(Param("emission", "-5") + Param("particle_life_min", "-2")),
         true,
         [](const ParticleSystemDef& d) {
             EXPECT_EQ(d.emission, 0);
             EXPECT_FLOAT_EQ(d.lifeMin, 0.0f);
         }},
        {"nan", SystemFile(Param("speed_max", "nan")), false, nullptr},
        {"infinity", SystemFile(Param("size_end", "-inf")), false, nullptr},
        {"overflowing float", SystemFile(Param("gravity_max", "1e999")), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystemDef def;
        // A marker value that a refused read must not overwrite, so a failing file cannot leave a
        // half-filled definition.
        def.emission = 77;
        std::string error;
        EXPECT_EQ(Read(c.text, def, error), c.ok);
        if (c.ok) {
            EXPECT_TRUE(error.empty());
            c.check(def);
        } else {
            EXPECT_NE(error.find("particle parameter"), std::string::npos) << error;
            EXPECT_EQ(def.emission, 77) << "a refused file leaves the definition alone";
        }
    }
}

// Corrupts a valid file at random and requires the reader never to return a definition with an
// out-of-range emission, nor to fail without saying why.
TEST(ParticleDefinitionTest, MutatedFilesGiveAResultOrAnError)
{
    const std::string good = SystemFile(Param("emission", "30") + Param("lifetime", "-3") +
                                        Param("color_start", "FF8000FF") + Param("speed_max", "2.5"));
    // A fixed seed makes the 2000 mutations the same on every run, so a failure can be reproduced.
    SetRandomState(7);
    for (int round = 0; round < 2000; ++round) {
        std::string text = good;
        for (int k = RandomInt(1, 4); k > 0; --k) {
            const int at = RandomBelow(int(text.size()));
            // Bytes are drawn from 1 to 255: a zero byte would end the string at `c_str()` and
            // only shorten the text instead of corrupting it.
            text[size_t(at)] = char(RandomInt(1, 255));
        }
        ParticleSystemDef def;
        std::string error;
        if (Read(text, def, error)) {
            EXPECT_GE(def.emission, 0);
            EXPECT_LE(def.emission, kMaxParticleEmission);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

// A library names system files by id; files that are missing, unreadable or refused are skipped
// and reported, while the rest still load and `LoadLibrary` succeeds.
TEST(ParticleLibraryTest, LoadsTheSystemsALibraryNames)
{
    TestSupport::TempDir dir;
    dir.WriteFile("a.xml", SystemFile(Param("emission", "1")));
    dir.WriteFile("b.xml", SystemFile(Param("emission", "2")));
    dir.WriteFile("bad.xml", SystemFile(Param("lifetime", "inf")));
    dir.WriteFile("broken.xml", "<particles><emission value=\"1\"></particles>");
    // Paths are absolute, from `dir.File`, so the library does not depend on the working
    // directory.
    dir.WriteFile("library.xml", "<particles>"
                                 "<system file=\"" + dir.File("a.xml") + "\" id=\"spark\"/>"
                                 "<system file=\"" + dir.File("b.xml") + "\" id=\"spark\"/>"
                                 "<system file=\"" + dir.File("a.xml") + "\" id=\"dust\"/>"
                                 "<system file=\"" + dir.File("bad.xml") + "\" id=\"bad\"/>"
                                 "<system file=\"" + dir.File("missing.xml") + "\" id=\"gone\"/>"
                                 "<system id=\"nofile\"/>"
                                 "</particles>");
    ParticleLibraryManager library;
    ASSERT_TRUE(library.LoadLibrary(dir.File("library.xml")));
    // The refusal of bad.xml is reported through `LastError` even though the library as a whole
    // loaded.
    EXPECT_NE(library.LastError().find("bad.xml"), std::string::npos) << library.LastError();
    std::unique_ptr<ParticleSystemDef> def;
    ASSERT_TRUE(library.CreateDef("spark", def));
    // Both "spark" entries load, and the later file's definition, emission 2, is the one kept.
    EXPECT_EQ(def->emission, 2) << "the second system of an id replaces the first";
    EXPECT_TRUE(library.Has("dust"));
    EXPECT_FALSE(library.Has("bad"));
    EXPECT_FALSE(library.Has("gone"));
    EXPECT_FALSE(library.Has("nofile"));
    EXPECT_FALSE(library.CreateDef("unknown", def));

    // broken.xml leaves `<emission>` unclosed, so the XML itself fails to parse and the id is not
    // registered.
    EXPECT_FALSE(library.LoadSystemFile(dir.File("broken.xml"), "broken"));
    EXPECT_NE(library.LastError().find("broken.xml"), std::string::npos) << library.LastError();
    EXPECT_FALSE(library.Has("broken"));
    EXPECT_FALSE(library.LoadLibrary(dir.File("nothing.xml")));
    EXPECT_FALSE(library.LastError().empty());

    // Nested deep enough to overflow the XML library's stack: refused unread, naming the file.
    dir.WriteFile("deep.xml", TestSupport::NestedXml(60000, "<particles>"));
    EXPECT_FALSE(library.LoadSystemFile(dir.File("deep.xml"), "deep"));
    // The exact message is checked: the file path, the nesting limit of 256 and the row where the
    // limit was crossed.
    EXPECT_EQ(library.LastError(), dir.File("deep.xml") + ": elements nested deeper than 256 (row 257)");
    EXPECT_FALSE(library.Has("deep"));
    // A library file gets the same depth check and message as a single system file.
    EXPECT_FALSE(library.LoadLibrary(dir.File("deep.xml")));
    EXPECT_EQ(library.LastError(), dir.File("deep.xml") + ": elements nested deeper than 256 (row 257)");
}

// Runs each definition for a number of fixed steps from one seed and checks the live count,
// whether the system is alive and whether emission has stopped.
TEST(ParticleSimulationTest, StepTableOnAFixedSeed)
{
    struct Case {
        const char* name;
        std::string parameters;
        float dt;
        int steps;
        int count;   // live particles after the steps
        bool alive;  // system still alive after the steps
        bool stopped;// emission over
    };
    // A negative lifetime gives one burst of `emission` particles. In "burst finishes", 60 steps
    // of 0.01 s pass the 0.5 s particle life, so the system dies. In "carry", 10 per second over
    // the 2 s lifetime gives 20, which needs the fraction of a particle per step (10 × 0.01 = 0.1)
    // to be kept between steps.
    const std::vector<Case> cases = {
        {"one burst", Param("lifetime", "-3") + Param("emission", "30") + Param("particle_life_min", "1") +
                          Param("particle_life_max", "1"),
         0.01f, 1, 30, true, true},
        {"burst only once", Param("lifetime", "-3") + Param("emission", "30") + Param("particle_life_min", "5") +
                                Param("particle_life_max", "5"),
         0.01f, 50, 30, true, true},
        {"burst finishes", Param("lifetime", "-3") + Param("emission", "30") + Param("particle_life_min", "0.5") +
                               Param("particle_life_max", "0.5"),
         0.01f, 60, 0, false, true},
        {"carry", Param("lifetime", "2") + Param("emission", "10") + Param("particle_life_min", "100") +
                      Param("particle_life_max", "100"),
         0.01f, 300, 20, true, true},
        // Born at the end of a step, dead in the next: only the newest one is ever live.
        {"endless with life 0", Param("lifetime", "-1") + Param("emission", "100"), 0.01f, 1000, 1, true, false},
        {"capped", Param("lifetime", "-1") + Param("emission", "100000") + Param("particle_life_min", "10") +
                       Param("particle_life_max", "10"),
         0.01f, 5, ParticleSystem::kMaxParticles, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetRandomState(1234);
        ParticleSystem system(Def(c.parameters));
        system.Start(100, 100);
        for (int i = 0; i < c.steps; ++i)
            system.Step(c.dt);
        EXPECT_EQ(system.ParticleCount(), c.count);
        EXPECT_EQ(system.IsAlive(), c.alive);
        // `Age()` equal to `kStopped` marks emission as over, which is separate from whether live
        // particles remain.
        EXPECT_EQ(system.Age() == ParticleSystem::kStopped, c.stopped);
    }
}

// Sends five particles straight up with a one-second life and checks them halfway through that
// life against linear interpolation of size and colour.
TEST(ParticleSimulationTest, MotionColourAndSizeFollowTheDefinition)
{
    SetRandomState(42);
    ParticleSystem system(Def(Param("lifetime", "-3") + Param("emission", "5") + Param("particle_life_min", "1") +
                              Param("particle_life_max", "1") + Param("speed_min", "1") + Param("speed_max", "1") +
                              Param("direction", "0") + Param("size_start", "2") + Param("size_end", "0") +
                              Param("color_start", "FFFF0000") + Param("color_end", "000000FF")));
    system.Start(50, 50);
    // The first step only creates the particles, so their starting y is read before any movement.
    system.Step(0.01f); // born with no step of their own
    ASSERT_EQ(system.ParticleCount(), 5);
    std::vector<float> startY;
    for (int i = 0; i < 5; ++i)
        startY.push_back(system.GetParticle(i).y);
    // 50 steps of 0.01 s bring each particle to age 0.5 s, half of its life: size 2 → 0 gives 1,
    // and each checked colour channel is halfway between its start and end values.
    for (int i = 0; i < 50; ++i)
        system.Step(0.01f);
    for (int i = 0; i < 5; ++i) {
        const Particle& p = system.GetParticle(i);
        EXPECT_NEAR(p.y, startY[size_t(i)] - 50.0f, 1e-3) << "one pixel per step, upwards";
        EXPECT_NEAR(p.size, 1.0f, 1e-4);
        EXPECT_NEAR(p.red, 0.5f, 1e-4);
        EXPECT_NEAR(p.blue, 0.5f, 1e-4);
        EXPECT_NEAR(p.alpha, 0.5f, 1e-4);
    }
    // Same seed, same particles.
    SetRandomState(42);
    // The second system leaves out direction, size and colour, yet particle 3 is expected at the
    // same x as in the first, so those parameters must not change the random draws that come
    // before its position.
    ParticleSystem again(Def(Param("lifetime", "-3") + Param("emission", "5") + Param("particle_life_min", "1") +
                             Param("particle_life_max", "1") + Param("speed_min", "1") + Param("speed_max", "1")));
    again.Start(50, 50);
    again.Step(0.01f);
    EXPECT_FLOAT_EQ(again.GetParticle(3).x, system.GetParticle(3).x);
}

TEST(ParticleSimulationTest, UnregisteredIdIsNeverAlive)
{
    // With the singleton deleted, no id is registered, so lookups by name find nothing.
    ParticleLibraryManager::DeleteInstance();
    ParticleSystem system("no such system");
    system.Start(0, 0);
    system.Update(1);
    EXPECT_FALSE(system.HasDefinition());
    EXPECT_FALSE(system.IsAlive());
    ParticleSystemList list;
    // A list refuses to spawn an id with no definition and returns null.
    EXPECT_EQ(list.Spawn("no such system", 0, 0), nullptr);
}

// Fills the list to `kCapacity`, checks that both spawning and adding past it are refused, then
// lets the short bursts run out until the list is empty.
TEST(ParticleSystemListTest, DropsSystemsBeyondCapacityAndDeletesFinishedOnes)
{
    ParticleLibraryManager::DeleteInstance();
    TestSupport::TempDir dir;
    dir.WriteFile("burst.xml", SystemFile(Param("lifetime", "-3") + Param("emission", "3") +
                                          Param("particle_life_min", "0.05") + Param("particle_life_max", "0.05")));
    // The singleton is the library that `Spawn` looks names up in, so the burst is registered
    // there.
    ASSERT_TRUE(ParticleLibraryManager::GetInstance()->LoadSystemFile(dir.File("burst.xml"), "burst"));
    ParticleSystemList list;
    for (int i = 0; i < ParticleSystemList::kCapacity; ++i)
        ASSERT_NE(list.Spawn("burst", float(i), 0), nullptr);
    EXPECT_EQ(list.Spawn("burst", 0, 0), nullptr);
    // `Add` is refused as well when the list is full, even for a system built straight from a
    // definition.
    EXPECT_FALSE(list.Add(std::make_unique<ParticleSystem>(ParticleSystemDef()), 0, 0));
    EXPECT_EQ(list.Count(), ParticleSystemList::kCapacity);
    list.UpdateTree(1);
    // One `UpdateTree` call is not enough to end the 0.05 s bursts, so every system is still
    // counted.
    EXPECT_EQ(list.Count(), ParticleSystemList::kCapacity);
    for (int i = 0; i < 10; ++i)
        list.UpdateTree(1);
    EXPECT_FALSE(list.HasAny());
    // Deleted again so that later tests do not see the "burst" id.
    ParticleLibraryManager::DeleteInstance();
}

namespace {

// The one image the lookup can return; it is set and cleared by the drawing test.
MemoryImage* gDot = nullptr;
// Image lookup installed with `SetEffectImageLookup`: only the id "DOT" resolves, and every other
// id gives null.
Image* FindDot(const std::string& id) { return id == "DOT" ? gDot : nullptr; }

// A target that keeps what each transformed image was drawn with.
struct DrawRecorder : Image {
    struct Draw {
        float x, y;
        Matrix3x3 matrix;
        Color color;
        int mode;
    };
    std::vector<Draw> mDraws;
    DrawRecorder()
    {
        mWidth = 200;
        mHeight = 200;
    }
    void BlitMatrix(Image*, float x, float y, const Matrix3x3& matrix, const Rect&, const Color& color, int mode,
                    const Rect&, bool) override
    {
        mDraws.push_back({x, y, matrix, color, mode});
    }
};

} // namespace

TEST(ParticleDrawingTest, DrawsTintedScaledImagesAtTheParticles)
{
    MemoryImage dot;
    dot.Create(4, 4);
    gDot = &dot;
    SetEffectImageLookup(&FindDot);
    struct Case {
        const char* name;
        const char* blend;
        int mode;
    };
    // The blend value "1" selects draw mode 1; both "0" and "2" are expected to draw with mode 0.
    for (const Case& c : {Case{"normal", "0", 0}, Case{"additive", "1", 1}, Case{"only 1 adds", "2", 0}}) {
        SCOPED_TRACE(c.name);
        DrawRecorder target;
        Graphics g(&target);
        SetRandomState(3);
        ParticleSystem system(Def(Param("image_id", "DOT") + Param("lifetime", "-3") + Param("emission", "2") +
                                  Param("particle_life_min", "1") + Param("particle_life_max", "1") +
                                  Param("size_start", "3") + Param("size_end", "3") + Param("color_blend", c.blend) +
                                  Param("color_start", "80FF4000") + Param("color_end", "80FF4000")));
        system.Start(20, 30);
        system.Step(0.01f);
        system.Draw(&g);
        ASSERT_EQ(target.mDraws.size(), 2u);
        for (int i = 0; i < 2; ++i) {
            const DrawRecorder::Draw& d = target.mDraws[size_t(i)];
            const Particle& p = system.GetParticle(i);
            EXPECT_EQ(d.mode, c.mode);
            EXPECT_EQ(d.color.mRed, 255);
            EXPECT_EQ(d.color.mGreen, 64);
            EXPECT_EQ(d.color.mBlue, 0);
            EXPECT_EQ(d.color.mAlpha, 128);
            EXPECT_NEAR(d.matrix.m[0][0], 3.0f, 1e-4) << "scaled by the particle size";
            // The blit position plus the matrix translation must land on the particle's position,
            // whichever part of it carries the offset.
            EXPECT_NEAR(d.x + d.matrix.m[0][2], p.x, 1e-3);
            EXPECT_NEAR(d.y + d.matrix.m[1][2], p.y, 1e-3);
        }
        // After drawing, the graphics draw mode is back to 0 even when the particles were drawn
        // additively.
        EXPECT_EQ(g.GetDrawMode(), 0) << "the drawing state is restored";
    }

    DrawRecorder target;
    Graphics g(&target);
    // No `image_id` is given, so the lookup is not asked and nothing is blitted.
    ParticleSystem imageless(Def(Param("lifetime", "-3") + Param("emission", "1") + Param("particle_life_min", "1") +
                                 Param("particle_life_max", "1")));
    imageless.Start(0, 0);
    imageless.Step(0.01f);
    imageless.Draw(&g);
    EXPECT_TRUE(target.mDraws.empty()) << "a definition without an image draws nothing";
    // Resets the global lookup and pointer so that no later test sees the local image after it is
    // destroyed.
    SetEffectImageLookup(nullptr);
    gDot = nullptr;
}
