/*
 * Tests the particle library end to end: documents are parsed into definitions, loaded through a
 * library bound to a recording device, and emitters made from the loaded file are moved and
 * rendered. PyroFixture creates the library in SetUp and attaches the RecordingDevice. Load reads
 * a document through StringReader and creates its textures, so they are on the device before any
 * emitter renders. The library and the emitters sit in unique_ptrs with custom deleters, so every
 * test releases them when they go out of scope. The checks read what reached the device (textures,
 * vertex sizes, draws) and the emitters' particle counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pyro/PyroFileData.h"
#include "pyro/PyroParticles.h"
#include "tests/pyro/RecordingDevice.h"

using namespace PyroParticles;
using PyroTest::RecordingDevice;

// Named, not anonymous: the fixture below holds these types.
namespace PyroTest {

// Lets unique_ptr free the library through DestroyParticleLibrary instead of delete.
struct LibraryDeleter {
    void operator()(IPyroParticleLibrary* library) const { DestroyParticleLibrary(library); }
};
using LibraryPtr = std::unique_ptr<IPyroParticleLibrary, LibraryDeleter>;

// Gives the emitter back with Release(1) instead of delete; unique_ptr never calls its deleter on
// a null pointer, so a failed lookup in Emitter is harmless here.
struct EmitterDeleter {
    void operator()(IPyroEmitter* emitter) const { emitter->Release(1); }
};
using EmitterPtr = std::unique_ptr<IPyroEmitter, EmitterDeleter>;

// Document puts this texture before every body, so emitters can name "dot" without defining it
// themselves.
const char* kTexture = R"(<texture id="dot" kind="radial" size="8" hardness="0.5"/>)";

// Because kTexture is always added, a body that repeats kTexture gives a second texture with the
// same id, which the "texture twice" case depends on.
std::string Document(const std::string& body)
{
    return std::string("<pyro version=\"1\">") + kTexture + body + "</pyro>";
}

// A file reader over a string that hands out small pieces, so the library has to loop.
class StringReader : public IPyroFileIO {
public:
    explicit StringReader(std::string text) : mText(std::move(text)) {}
    // Hands out at most 7 bytes a call and 0 at the end. For 20 bytes of text and a 4096-byte
    // buffer, the calls return 7, 7, 6 and then 0, so LoadFile must keep reading until it gets 0.
    uint32_t Read(void* buffer, uint32_t size) override
    {
        // mAt never passes mText.size(), so the subtraction cannot wrap.
        const uint32_t n = std::min<uint32_t>({size, 7u, uint32_t(mText.size() - mAt)});
        std::memcpy(buffer, mText.data() + mAt, n);
        mAt += n;
        return n;
    }
    // The reader cannot write or seek, so the library has to read the input strictly in order.
    bool Write(const void*, uint32_t) override { return false; }
    int Seek(int32_t, int) override { return -1; }
    long Tell() override { return long(mAt); }

private:
    std::string mText;
    size_t mAt = 0;
};

} // namespace PyroTest

using namespace PyroTest;

class PyroFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        library.reset(CreateParticleLibrary(kLibraryVersion));
        ASSERT_NE(library, nullptr);
        library->SetDevice(&device);
    }

    // Textures are created here, before any test makes an emitter. The mutation test catches the
    // CPyroException that a broken document raises from this call.
    std::unique_ptr<IPyroFile> Load(const std::string& text)
    {
        StringReader reader(text);
        std::unique_ptr<IPyroFile> file(library->LoadFile(&reader));
        file->CreateTextures();
        return file;
    }

    // EXPECT_NE does not stop the test: an unknown name is reported together with the name, and
    // the result is an empty pointer.
    EmitterPtr Emitter(IPyroFile& file, const char* name)
    {
        const IPyroEmitterDesc* desc = file.FindEmitter(name);
        EXPECT_NE(desc, nullptr) << name;
        return EmitterPtr(desc != nullptr ? file.CreateEmitter(desc->GetIndex()) : nullptr);
    }

    // Declared before library, so it is destroyed after it; the library holds a pointer to it from
    // SetUp onward.
    RecordingDevice device;
    LibraryPtr library;
};

// Only the exact version value gives a library; the value one below gives null, and destroying a
// null library must be accepted.
TEST(PyroLibraryTest, OnlyTheKnownVersionMakesALibrary)
{
    IPyroParticleLibrary* library = CreateParticleLibrary(0x1010A);
    EXPECT_NE(library, nullptr);
    DestroyParticleLibrary(library);
    EXPECT_EQ(CreateParticleLibrary(0x10109), nullptr);
    DestroyParticleLibrary(nullptr);
}

// Table-driven: a good case must parse and pass its check, and a bad case must throw
// CPyroException with a non-empty message.
TEST(PyroDefinitionTest, ReadsGoodAndBadFiles)
{
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::function<void(const PyroFileData&)> check;
    };
    const std::vector<Case> cases = {
        {"defaults", Document(R"(<emitter name="a" texture="dot"/>)"), true,
         [](const PyroFileData& d) {
             const PyroEmitterDef& e = d.emitters.at(0);
             EXPECT_EQ(e.blend, BlendKind::Normal);
             EXPECT_LT(e.duration, 0); // continuous
             EXPECT_EQ(e.burst, 0);
             EXPECT_EQ(e.colorStart, 0xFFFFFFFFu);
             EXPECT_EQ(e.colorEnd, 0x00FFFFFFu); // fades out
             EXPECT_EQ(e.maxParticles, 1000);
         }},
        {"every attribute",
         Document(R"(<emitter name="b" texture="dot" blend="addnoalpha" duration="0.5" burst="12" rate="30"
             life_min="0.2" life_max="0.4" speed_min="5" speed_max="9" direction="90" spread="45" gravity="100"
             drag="0.5" area_w="10" area_h="4" size_start="8" size_end="2" size_var="0.25" spin_min="-90"
             spin_max="90" color_start="FF102030" color_mid="0x80405060" color_end="00000000" fade_in="0.1"
             max="77"/>)"),
         true,
         [](const PyroFileData& d) {
             const PyroEmitterDef& e = d.emitters.at(0);
             EXPECT_EQ(e.blend, BlendKind::AddNoAlpha);
             EXPECT_FLOAT_EQ(e.duration, 0.5f);
             EXPECT_EQ(e.burst, 12);
             EXPECT_FLOAT_EQ(e.lifeMax, 0.4f);
             EXPECT_FLOAT_EQ(e.spread, 45);
             EXPECT_EQ(e.colorStart, 0xFF102030u);
             EXPECT_TRUE(e.hasMid);
             EXPECT_EQ(e.colorMid, 0x80405060u);
             EXPECT_EQ(e.maxParticles, 77);
         }},
        {"counts and rates saturate",
         Document(R"(<emitter name="c" texture="dot" burst="1e12" rate="1e30" max="-5" life_min="-3" life_max="1e9"/>)"),
         true,
         [](const PyroFileData& d) {
             const PyroEmitterDef& e = d.emitters.at(0);
             // Out-of-range values are clamped instead of refused: a burst of 1e12 becomes
             // kMaxParticlesPerEmitter, max="-5" becomes 1 and a negative life becomes kMinLife.
             EXPECT_EQ(e.burst, kMaxParticlesPerEmitter);
             EXPECT_FLOAT_EQ(e.rate, kMaxRate);
             EXPECT_EQ(e.maxParticles, 1);
             EXPECT_FLOAT_EQ(e.lifeMin, kMinLife);
             EXPECT_FLOAT_EQ(e.lifeMax, kMaxLife);
         }},
        {"life max below min is min", Document(R"(<emitter name="d" texture="dot" life_min="2" life_max="1"/>)"),
         true, [](const PyroFileData& d) { EXPECT_FLOAT_EQ(d.emitters.at(0).lifeMax, 2); }},
        {"texture sizes are bounded", R"(<pyro version="1"><texture id="t" size="100000"/></pyro>)", true,
         [](const PyroFileData& d) { EXPECT_EQ(d.textureDefs.at(0).size, kMaxTextureSize); }},
        {"unknown elements are ignored", Document(R"(<comment/><emitter name="e" texture="dot"/>)"), true,
         [](const PyroFileData& d) { EXPECT_EQ(d.emitters.size(), 1u); }},
        {"empty text", "", false, nullptr},
        {"not xml", "pyro", false, nullptr},
        {"other root", R"(<particles version="1"/>)", false, nullptr},
        {"no version", "<pyro/>", false, nullptr},
        {"later version", R"(<pyro version="2"/>)", false, nullptr},
        {"unknown texture kind", R"(<pyro version="1"><texture id="t" kind="cube"/></pyro>)", false, nullptr},
        {"texture without id", R"(<pyro version="1"><texture kind="ring"/></pyro>)", false, nullptr},
        {"texture twice", Document(kTexture), false, nullptr},
        {"emitter without name", Document(R"(<emitter texture="dot"/>)"), false, nullptr},
        {"emitter with unknown texture", Document(R"(<emitter name="a" texture="none"/>)"), false, nullptr},
        {"texture defined after use", R"(<pyro version="1"><emitter name="a" texture="t"/><texture id="t"/></pyro>)",
         false, nullptr},
        {"emitter twice", Document(R"(<emitter name="a" texture="dot"/><emitter name="a" texture="dot"/>)"), false,
         nullptr},
        {"unknown blend", Document(R"(<emitter name="a" texture="dot" blend="multiply"/>)"), false, nullptr},
        {"number with junk", Document(R"(<emitter name="a" texture="dot" rate="12x"/>)"), false, nullptr},
        {"not a number", Document(R"(<emitter name="a" texture="dot" rate="nan"/>)"), false, nullptr},
        {"infinite", Document(R"(<emitter name="a" texture="dot" life_min="inf"/>)"), false, nullptr},
        {"colour too wide", Document(R"(<emitter name="a" texture="dot" color_start="1FFFFFFFF"/>)"), false, nullptr},
        {"colour not hex", Document(R"(<emitter name="a" texture="dot" color_end="white"/>)"), false, nullptr},
        {"negative colour", Document(R"(<emitter name="a" texture="dot" color_end="-1"/>)"), false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The text is passed with its length, so nothing depends on a terminating NUL.
            std::shared_ptr<PyroFileData> data = ParsePyroDocument(c.text.data(), c.text.size());
            // This fails with "accepted" when a case meant to be refused parses.
            EXPECT_TRUE(c.ok) << "accepted";
            if (c.ok && c.check)
                c.check(*data);
        } catch (const CPyroException& e) {
            EXPECT_FALSE(c.ok) << e.what();
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

// Fuzzes a valid document: each of 400 rounds makes 1 to 4 edits (replace a byte, erase up to 8,
// or insert a copy of up to 12 bytes from elsewhere). Every result must either load and then move
// and render without crashing, or throw CPyroException. The fixed seed 1234 makes the rounds the
// same on every run. Requiring both counts to be above zero shows that the edits neither always
// break the file nor always leave it intact.
TEST_F(PyroFixture, MutatedFilesGiveAFileOrAnError)
{
    const std::string good = Document(R"(<texture id="s" kind="star" size="16"/>
        <emitter name="a" texture="dot" blend="add" burst="20" rate="50" life_min="0.1" life_max="0.5"
          speed_min="10" speed_max="90" gravity="40" size_start="6" size_end="1" color_start="FFFF8000"/>
        <emitter name="b" texture="s" duration="0.2" rate="200" spin_min="-90" spin_max="90"/>)");
    std::mt19937 random(1234);
    // The NUL and 0xFF bytes put embedded terminators and non-ASCII bytes into the text.
    const char replacements[] = {'<', '>', '"', '=', '/', '0', '9', '-', 'e', '.', ' ', '\0', 'x', char(0xFF)};
    int loaded = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string text = good;
        const int edits = 1 + int(random() % 4);
        for (int k = 0; k < edits; ++k) {
            const size_t at = random() % text.size();
            switch (random() % 3) {
            case 0:
                text[at] = replacements[random() % sizeof replacements];
                break;
            case 1:
                text.erase(at, 1 + random() % 8);
                break;
            default:
                // substr stops at the end of the string, so a start near the end gives a shorter
                // insert.
                text.insert(at, text.substr(random() % text.size(), 1 + random() % 12));
                break;
            }
            // An empty text would make the next random() % text.size() divide by zero.
            if (text.empty())
                text = "<";
        }
        try {
            std::unique_ptr<IPyroFile> file = Load(text);
            ++loaded;
            for (int i = 0; i < file->GetNumEmitters(); ++i) {
                EmitterPtr emitter(file->CreateEmitter(i));
                for (int step = 0; step < 5; ++step)
                    emitter->Move(step * 0.05f, 0.05f, float(step), 0, 0, true);
                emitter->Render();
            }
        } catch (const CPyroException&) {
            ++refused;
        }
    }
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}

// Names must match exactly: case counts, spaces are not trimmed, and empty or null names give
// null. Indices outside 0..count-1 give no emitter.
TEST_F(PyroFixture, FindsEmittersByExactName)
{
    auto file = Load(Document(R"(<emitter name="fog" texture="dot"/><emitter name="fog_far" texture="dot"/>)"));
    ASSERT_NE(file->FindEmitter("fog_far"), nullptr);
    EXPECT_EQ(file->FindEmitter("fog_far")->GetIndex(), 1);
    EXPECT_EQ(file->FindEmitter("Fog"), nullptr);
    EXPECT_EQ(file->FindEmitter("fog "), nullptr);
    EXPECT_EQ(file->FindEmitter(""), nullptr);
    EXPECT_EQ(file->FindEmitter(nullptr), nullptr);
    EXPECT_EQ(file->CreateEmitter(2), nullptr);
    EXPECT_EQ(file->CreateEmitter(-1), nullptr);
}

// Each texture definition makes one bitmap and one device texture. Pixels are 4 bytes each (RGBA):
// alpha at (8, 8) in a 16-wide texture is byte (8*16+8)*4+3 = 547. The radial alpha is high at the
// centre, drops toward the edge and is zero in the corner.
TEST_F(PyroFixture, TexturesAreMadeThroughTheDeviceFromRgbaBytes)
{
    auto file = Load(std::string(R"(<pyro version="1"><texture id="r" kind="radial" size="16" hardness="0.5"/>)") +
                     R"(<texture id="s" kind="spark" size="8"/></pyro>)");
    ASSERT_EQ(device.mTextures.size(), 2u);
    EXPECT_EQ(device.mBitmaps, 2);
    const auto& radial = *device.mTextures[0];
    EXPECT_EQ(radial.mWidth, 16);
    auto alpha = [&](int x, int y) { return radial.mPixels[size_t(y * 16 + x) * 4 + 3]; };
    EXPECT_EQ(radial.mPixels[0], 255); // white: the particles tint it
    EXPECT_GT(alpha(8, 8), 240);       // opaque centre
    EXPECT_EQ(alpha(0, 0), 0);         // clear corner
    EXPECT_GT(alpha(8, 8), alpha(8, 13));
    EXPECT_EQ(device.mTextures[1]->mWidth, 8);
}

// At rate 100 a 0.1 s step makes 10 particles, and life_min 10 keeps them all alive. They are
// spread evenly along the segment the emitter moved over, from (0, 0) to (100, 50), at 1/10 up to
// 10/10 of its length. The sorted x values are therefore 10, 20, ..., 100, and none lies at the
// starting point.
TEST_F(PyroFixture, SpawnsAreSpreadAlongTheMovedSegment)
{
    auto file = Load(Document(R"(<emitter name="trail" texture="dot" rate="100" life_min="10"/>)"));
    EmitterPtr trail = Emitter(*file, "trail");
    // The first Move only places the emitter, so the next Move has a segment to spread spawns
    // along.
    trail->Move(0, 0, 0, 0, 0, true); // placed, nothing due yet
    EXPECT_EQ(trail->GetParticleCount(), 0);
    trail->Move(0.1f, 0.1f, 100, 50, 0, true);
    ASSERT_EQ(trail->GetParticleCount(), 10);
    trail->Render();
    ASSERT_EQ(device.mDraws.size(), 1u);
    std::vector<float> xs;
    for (size_t q = 0; q < 10; ++q) {
        const auto& v = device.mDraws[0].vertices;
        // Vertices 0 and 2 are opposite corners (top-left and bottom-right), so their midpoint is
        // the particle's centre.
        const float cx = (v[q * 4].x + v[q * 4 + 2].x) / 2, cy = (v[q * 4].y + v[q * 4 + 2].y) / 2;
        EXPECT_NEAR(cy, cx / 2, 1e-3); // on the segment from (0, 0) to (100, 50)
        xs.push_back(cx);
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i < xs.size(); ++i)
        EXPECT_NEAR(xs[i], 10.0f * float(i + 1), 1e-3);

    // Fractions carry over: 2.5 particles a step give 2, 3, 2, 3.
    std::vector<int> counts;
    for (int step = 0; step < 4; ++step) {
        const int before = trail->GetParticleCount();
        // At rate 100 a 0.025 s step is due 2.5 particles. The fraction is kept: 2.5 gives 2 (0.5
        // carried), 0.5+2.5 = 3.0 gives 3, then 2 and 3 again.
        trail->Move(0.2f, 0.025f, 100, 50, 0, true);
        counts.push_back(trail->GetParticleCount() - before);
    }
    EXPECT_EQ(counts, (std::vector<int>{2, 3, 2, 3}));
}

// At rate 10 a 0.1 s step makes 1 particle, and a life of 0.5 s lasts 5 steps, so the count
// settles at 5. With the last argument false nothing is emitted, so one particle dies each step
// until none are left.
TEST_F(PyroFixture, ContinuousEmittersEmitOnlyWhileTold)
{
    auto file = Load(Document(R"(<emitter name="fog" texture="dot" rate="10" life_min="0.5"/>)"));
    EmitterPtr fog = Emitter(*file, "fog");
    for (int i = 0; i < 100; ++i)
        fog->Move(i * 0.1f, 0.1f, 0, 0, 0, true);
    EXPECT_EQ(fog->GetParticleCount(), 5); // 1 a step, each living 5 steps
    fog->Move(10, 0.1f, 0, 0, 0, false);
    EXPECT_EQ(fog->GetParticleCount(), 4);
    for (int i = 0; i < 5; ++i)
        fog->Move(10, 0.1f, 0, 0, 0, false);
    EXPECT_EQ(fog->HasParticles(), 0);
    fog->Move(11, 0.1f, 0, 0, 0, true); // emits again when told
    EXPECT_EQ(fog->GetParticleCount(), 1);
    fog->KillParticles();
    EXPECT_EQ(fog->HasParticles(), 0);
}

// The burst makes all 30 particles in its first step and never again. With life 0.5 s and 0.01 s
// steps they die after about 50 steps. Each shower emits for 0.5 s at 20 a second, 10 particles in
// all. After 5 s the 0.25 s particles have died, while the 60 s ones are all still alive.
TEST_F(PyroFixture, FiniteEmittersEndByThemselves)
{
    auto file = Load(Document(R"(<emitter name="burst" texture="dot" duration="0" burst="30" life_min="0.5"/>
        <emitter name="shower" texture="dot" duration="0.5" rate="20" life_min="0.25"/>
        <emitter name="shower_kept" texture="dot" duration="0.5" rate="20" life_min="60"/>)"));
    EmitterPtr burst = Emitter(*file, "burst");
    burst->Move(0, 0.01f, 5, 5, 0, true);
    EXPECT_EQ(burst->GetParticleCount(), 30);
    int steps = 0;
    while (burst->HasParticles() && steps < 1000) {
        burst->Move(0, 0.01f, 5, 5, 0, true);
        EXPECT_LE(burst->GetParticleCount(), 30);
        ++steps;
    }
    EXPECT_NEAR(steps, 50, 1);
    for (int i = 0; i < 10; ++i)
        burst->Move(0, 0.01f, 5, 5, 0, true);
    EXPECT_EQ(burst->HasParticles(), 0); // a burst comes once

    EmitterPtr shower = Emitter(*file, "shower");
    EmitterPtr kept = Emitter(*file, "shower_kept");
    for (int i = 0; i < 100; ++i) {
        shower->Move(0, 0.05f, 0, 0, 0, true);
        kept->Move(0, 0.05f, 0, 0, 0, true);
    }
    EXPECT_EQ(shower->HasParticles(), 0); // stopped emitting and all died
    EXPECT_EQ(kept->GetParticleCount(), 10); // 0.5 s at 20 a second, then no more
}

// The burst and rate ask for far more than max, so the count stops at 300. A NaN or negative step
// length and an infinite position must leave that count unchanged.
TEST_F(PyroFixture, ParticleCountIsBoundedAndStepsAreSafe)
{
    auto file = Load(Document(R"(<emitter name="flood" texture="dot" rate="100000" burst="20000" max="300"
        life_min="60"/>)"));
    EmitterPtr flood = Emitter(*file, "flood");
    flood->Move(0, 1, 0, 0, 0, true);
    EXPECT_EQ(flood->GetParticleCount(), 300);
    flood->Move(0, std::nanf(""), std::nanf(""), INFINITY, 0, true); // ignored step, no harm
    flood->Move(0, -5, 0, 0, 0, true);
    EXPECT_EQ(flood->GetParticleCount(), 300);
}

// With a life of 1 s, half a life reaches color_mid exactly and size 20, halfway from 10 to 30.
// After 0.75 s each colour byte is halfway from mid to end: FF to 00, 00 to FF, FF to 00 and 00 to
// 00 give 80, 80, 80 and 00. Another 0.3 s takes the age past 1 s, so the particle dies.
TEST_F(PyroFixture, LifeAndColourFollowTheDefinition)
{
    auto file = Load(Document(R"(<emitter name="c" texture="dot" burst="1" duration="0" life_min="1"
        size_start="10" size_end="30" color_start="FF0000FF" color_mid="FF00FF00" color_end="00FF0000"/>)"));
    EmitterPtr c = Emitter(*file, "c");
    // The draws are cleared after Move and before Render, so mDraws.at(0) is this sample's draw.
    auto sample = [&](float dt) {
        c->Move(0, dt, 50, 50, 0, true);
        device.mDraws.clear();
        c->Render();
        return device.mDraws.at(0).vertices;
    };
    auto v = sample(0);
    EXPECT_EQ(v[0].color, 0xFF0000FFu);
    EXPECT_NEAR(v[2].x - v[0].x, 10, 1e-3);
    v = sample(0.5f);
    EXPECT_EQ(v[0].color, 0xFF00FF00u);
    EXPECT_NEAR(v[2].x - v[0].x, 20, 1e-3);
    v = sample(0.25f);
    EXPECT_EQ(v[0].color, 0x80808000u); // halfway from green to clear red
    c->Move(0, 0.3f, 50, 50, 0, true);
    EXPECT_EQ(c->HasParticles(), 0);
}

// Each blend kind maps to the recorded render state and value pairs below (normal 4/0, add 4/1,
// addnoalpha 1/1). A size-8 particle at (20, 30) becomes the quad from (16, 26) to (24, 34), with
// texture corners 0..1 in the order top-left, top-right, bottom-right, bottom-left, and the
// default white colour.
TEST_F(PyroFixture, RendersQuadsInTheDeviceLayout)
{
    auto file = Load(Document(R"(<emitter name="n" texture="dot" burst="1" duration="0" size_start="8"/>
        <emitter name="a" texture="dot" blend="add" burst="1" duration="0"/>
        <emitter name="x" texture="dot" blend="addnoalpha" burst="1" duration="0"/>)"));
    struct Case {
        const char* name;
        int state, value;
    };
    for (const Case& c : {Case{"n", 4, 0}, Case{"a", 4, 1}, Case{"x", 1, 1}}) {
        SCOPED_TRACE(c.name);
        EmitterPtr emitter = Emitter(*file, c.name);
        emitter->Move(0, 0, 20, 30, 0, true);
        device.mDraws.clear();
        emitter->Render();
        ASSERT_EQ(device.mDraws.size(), 1u);
        const PyroTest::Draw& d = device.mDraws[0];
        EXPECT_EQ(d.blendState, c.state);
        EXPECT_EQ(d.blendValue, c.value);
        EXPECT_EQ(d.texture, device.mTextures.at(0));
        EXPECT_EQ(device.mStage, 0);
        EXPECT_EQ(d.firstQuad, 0u);
        EXPECT_EQ(d.quadCount, 1u);
    }
    // The vertex buffer asked of the device uses 32-byte vertices.
    EXPECT_EQ(device.mVertexSizes.at(0), 32u);
    EmitterPtr n = Emitter(*file, "n");
    n->Move(0, 0, 20, 30, 0, true);
    device.mDraws.clear();
    n->Render();
    const auto& v = device.mDraws.at(0).vertices;
    // Top-left, top-right, bottom-right, bottom-left, with their texture corners.
    const float expected[4][4] = {{16, 26, 0, 0}, {24, 26, 1, 0}, {24, 34, 1, 1}, {16, 34, 0, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(v[size_t(k)].x, expected[k][0]);
        EXPECT_FLOAT_EQ(v[size_t(k)].y, expected[k][1]);
        EXPECT_FLOAT_EQ(v[size_t(k)].u, expected[k][2]);
        EXPECT_FLOAT_EQ(v[size_t(k)].v, expected[k][3]);
        EXPECT_EQ(v[size_t(k)].color, 0xFFFFFFFFu);
    }
}

// 1300 quads do not fit the buffer in one call, so Render issues several DrawQuads. Each call's
// range, 4 vertices a quad, must end inside the buffer, and together the calls must draw every
// particle.
TEST_F(PyroFixture, ManyParticlesAreDrawnInPiecesThatFitTheBuffer)
{
    auto file = Load(Document(R"(<emitter name="m" texture="dot" burst="1300" duration="0" max="2000"/>)"));
    EmitterPtr m = Emitter(*file, "m");
    m->Move(0, 0, 0, 0, 0, true);
    m->Render();
    EXPECT_EQ(device.QuadsDrawn(), 1300);
    EXPECT_GT(device.mDraws.size(), 1u);
    for (const PyroTest::Draw& d : device.mDraws)
        EXPECT_LE(4 * (d.firstQuad + d.quadCount), d.bufferVertices);
}

// After the file's textures are destroyed and the file is freed, the emitter still moves and keeps
// its particles. Render then draws nothing.
TEST_F(PyroFixture, EmittersOutliveTheirFileSafely)
{
    auto file = Load(Document(R"(<emitter name="e" texture="dot" rate="50"/>)"));
    EmitterPtr e = Emitter(*file, "e");
    e->Move(0, 0.1f, 0, 0, 0, true);
    file->DestroyTextures();
    file.reset();
    e->Move(0, 0.1f, 0, 0, 0, true);
    device.mDraws.clear();
    e->Render(); // the textures are gone: nothing is drawn, nothing dangles
    EXPECT_TRUE(device.mDraws.empty());
    EXPECT_EQ(e->HasParticles(), 1);
}
