/*
 * Checks the layer that runs Pyro particle emitters on the framework's graphics.
 * `CGraphics_Brannock` maps render states to blend modes, turns vertex-buffer quads into textured
 * triangle batches on a `Graphics` target, and converts bitmaps into `MemoryImage` textures.
 * `PyroLibraryManager` loads `.pyro` files and finds emitters by name. `PyroEmitterInstance`
 * advances a fixed time per update and stays alive briefly after its particles end, and
 * `PyroEmitterList` spawns and prunes instances. The `PyroManagerTest` fixture deletes the manager
 * singleton after each test, so every test starts with no files loaded, and the pixel tests
 * compare rendered output against the texture generator and against alpha blending over a
 * background.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/PyroDevice.h"
#include "game/effects/PyroEmitterEffect.h"
#include "game/effects/PyroLibraryManager.h"
#include "pyro/PyroFileData.h"
#include "tests/support/XmlNesting.h"
#include "tests/support/TempDir.h"

using namespace Zorva;
using namespace PyroParticles;
using PyroParticles::PyroGraphics::ITexture;
using TestSupport::TempDir;

namespace {

// A drawing target that writes down the triangle calls it receives.
class TriangleRecorder : public Image {
public:
    struct Call {
        int count;
        int drawMode;
        std::vector<TriVertex> vertices;
        Image* texture;
    };
    TriangleRecorder()
    {
        mWidth = 800;
        mHeight = 600;
    }
    void BlitTrianglesTex(Image* texture, const TriVertex* triangles, int count, const Rect&, const Color&,
                          int drawMode, float, float, bool) override
    {
        calls.push_back(Call{count, drawMode, std::vector<TriVertex>(triangles, triangles + 3 * count), texture});
    }
    std::vector<Call> calls;
};

// Writes one vertex into the buffer's raw bytes: x and y at offsets 0 and 4, eight filler bytes
// the device must not read, colour at 16, u and v at 20 and 24, so a vertex needs 28 bytes.
void PutVertex(CVertexBuffer_Brannock& buffer, uint32_t index, float x, float y, uint32_t color, float u, float v)
{
    uint8_t* p = static_cast<uint8_t*>(buffer.GetData()) + size_t(index) * buffer.GetVertexSize();
    std::memcpy(p, &x, 4);
    std::memcpy(p + 4, &y, 4);
    std::memset(p + 8, 0x7F, 8); // not read
    std::memcpy(p + 16, &color, 4);
    std::memcpy(p + 20, &u, 4);
    std::memcpy(p + 24, &v, 4);
}

// Quad q: corners at (q, 0), (q + 1, 0), (q + 1, 1), (q, 1) with colours q * 4 + corner + 1.
std::unique_ptr<CVertexBuffer_Brannock> QuadBuffer(uint32_t quads)
{
    // Four vertices per quad with 32-byte vertices, which leaves room for the 28 bytes `PutVertex`
    // writes.
    auto buffer = std::make_unique<CVertexBuffer_Brannock>(quads * 4, 32, 0);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (uint32_t q = 0; q < quads; ++q)
        for (uint32_t k = 0; k < 4; ++k)
            PutVertex(*buffer, q * 4 + k, float(q) + corners[k][0], corners[k][1], q * 4 + k + 1, corners[k][0] / 2,
                      corners[k][1] / 2);
    return buffer;
}

std::unique_ptr<ITexture> SmallTexture(CGraphics_Brannock& device)
{
    // Four 4-byte pixels, 2 × 2, every byte 255.
    static const uint8_t pixels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                       255, 255, 255, 255, 255, 255, 255, 255};
    PyroGraphics::CBitmap* bitmap = nullptr;
    device.CreateBitmap(&bitmap, pixels, 2, 2, 0);
    ITexture* texture = nullptr;
    device.CreateTexture(&texture, bitmap, 0);
    // The bitmap is deleted right after `CreateTexture`, so the texture is used from then on
    // without it.
    delete bitmap;
    return std::unique_ptr<ITexture>(texture);
}

// Counts the entries of `/proc/self/fd` on Linux; the count includes the directory's own
// descriptor and its dot entries, but these are the same on every call, so two counts can be
// compared to detect leaked files.
int OpenFileCount()
{
    int n = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr)
            ++n;
        closedir(dir);
    }
    return n;
}

} // namespace

class PyroManagerTest : public ::testing::Test {
protected:
    // Deleting the singleton here keeps loaded files from carrying over into the next test.
    void TearDown() override { PyroLibraryManager::DeleteInstance(); }
    std::string Write(const std::string& name, const std::string& text)
    {
        dir.WriteFile(name, text);
        return dir.File(name);
    }
    TempDir dir;
};

namespace {

// Two emitters on one radial texture: "pop" is a single burst with zero duration, and "fog" emits
// continuously at a rate of 20.
const char* kGoodFile = R"(<pyro version="1"><texture id="dot" kind="radial" size="32" hardness="0.5"/>
  <emitter name="pop" texture="dot" burst="1" duration="0" life_min="0.1" size_start="32"/>
  <emitter name="fog" texture="dot" rate="20" life_min="0.5"/></pyro>)";

} // namespace

using PyroDeviceTest = ::testing::Test;

TEST(PyroDeviceTest, RenderStatesSelectDrawModes)
{
    CGraphics_Brannock device;
    struct Case {
        int state, value, mode;
    };
    // The expected mode depends only on the state and value set last, since every case starts from
    // the same `(4, 1)` call.
    for (const Case& c : {Case{4, 1, 1}, Case{1, 5, 2}, Case{1, 1, 2}, Case{4, 0, 0}, Case{1, 0, 0}, Case{3, 1, 0},
                          Case{4, 5, 0}}) {
        device.SetRenderState(4, 1); // something else first
        device.SetRenderState(c.state, c.value);
        EXPECT_EQ(device.GetBlendMode(), c.mode) << c.state << "," << c.value;
    }
}

// 250 quads are cut into batches of 100 quads, 100 + 100 + 50, each quad becoming two triangles:
// 200, 200 and 100 triangles.
TEST(PyroDeviceTest, QuadsBecomeTrianglePairsInBatchesOfAHundred)
{
    CGraphics_Brannock device;
    TriangleRecorder target;
    Graphics g(&target);
    auto texture = SmallTexture(device);
    auto buffer = QuadBuffer(250);
    device.SetGraphics(&g);
    device.SetTexture(0, texture.get());
    device.SetRenderState(4, 1);
    EXPECT_EQ(device.DrawQuads(buffer.get(), 0, 250, 0), 0);
    ASSERT_EQ(target.calls.size(), 3u);
    EXPECT_EQ(target.calls[0].count, 200);
    EXPECT_EQ(target.calls[1].count, 200);
    EXPECT_EQ(target.calls[2].count, 100);
    for (const auto& call : target.calls) {
        EXPECT_EQ(call.drawMode, 1);
        // Every batch is drawn with the image inside the converted texture and with the mode set
        // by the render state above.
        EXPECT_EQ(call.texture, static_cast<CTexture_Brannock*>(texture.get())->GetImage());
    }
    // Quad 100 opens the second batch: triangles (p1, p2, p3) and (p4, p1, p3).
    const auto& v = target.calls[1].vertices;
    // Corner order of the two triangles for each quad: (0, 1, 2) and then (3, 0, 2).
    const int order[6] = {0, 1, 2, 3, 0, 2};
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 6; ++k) {
        const int c = order[k];
        EXPECT_FLOAT_EQ(v[size_t(k)].x, 100 + corners[c][0]);
        EXPECT_FLOAT_EQ(v[size_t(k)].y, corners[c][1]);
        EXPECT_FLOAT_EQ(v[size_t(k)].u, corners[c][0] / 2);
        EXPECT_FLOAT_EQ(v[size_t(k)].v, corners[c][1] / 2);
        // Quad 100's corner c carries colour 100 × 4 + c + 1, which proves the second batch starts
        // at quad 100.
        EXPECT_EQ(v[size_t(k)].color, uint32_t(400 + c + 1));
        EXPECT_EQ(v[size_t(k)].z, 0);
    }
}

TEST(PyroDeviceTest, DrawsNothingWithoutTargetTextureOrQuads)
{
    CGraphics_Brannock device;
    TriangleRecorder target;
    Graphics g(&target);
    auto texture = SmallTexture(device);
    auto buffer = QuadBuffer(20);

    device.SetTexture(0, texture.get());
    // Each of these four calls lacks one thing (a target, a texture, a quad count or a buffer) and
    // must draw nothing.
    device.DrawQuads(buffer.get(), 0, 5, 0); // no Graphics
    device.SetGraphics(&g);
    device.SetTexture(0, nullptr);
    device.DrawQuads(buffer.get(), 0, 5, 0); // no texture
    device.SetTexture(0, texture.get());
    device.DrawQuads(buffer.get(), 0, 0, 0); // no quads
    device.DrawQuads(nullptr, 0, 5, 0);
    EXPECT_TRUE(target.calls.empty());

    // Never past the buffer: a range beyond it is refused, one reaching past it is cut.
    EXPECT_NE(device.DrawQuads(buffer.get(), 20, 1, 0), 0);
    EXPECT_TRUE(target.calls.empty());
    // A range that reaches past the end is cut to the five quads 15 to 19, giving 10 triangles
    // that start at x = 15.
    device.DrawQuads(buffer.get(), 15, 1000, 0);
    ASSERT_EQ(target.calls.size(), 1u);
    EXPECT_EQ(target.calls[0].count, 10);
    EXPECT_FLOAT_EQ(target.calls[0].vertices[0].x, 15);
}

TEST(PyroDeviceTest, BitmapBytesBecomeImagePixels)
{
    const uint8_t pixels[8] = {10, 20, 30, 40, 255, 0, 0, 255};
    // Two RGBA pixels, 2 × 1, converted into a 32-bit image.
    PyroGraphics::CBitmap bitmap(pixels, 2, 1, 0);
    CTexture_Brannock texture(bitmap, 0);
    MemoryImage* image = texture.GetImage();
    ASSERT_EQ(image->GetWidth(), 2);
    const uint32_t* bits = image->GetBits();
    EXPECT_EQ(bits[0], 0x280A141Eu); // alpha 40, red 10, green 20, blue 30
    EXPECT_EQ(bits[1], 0xFFFF0000u);
}

// 4 vertices of 32 bytes make a 128-byte buffer: copying all 128 bytes at the start fits, one byte
// further in overruns, and an offset near the top of 32-bit range is refused too instead of
// wrapping around.
TEST(PyroDeviceTest, SecondKindBuffersCopyInsideTheirBounds)
{
    CGraphics_Brannock device;
    PyroGraphics::IVertexBuffer2* raw = nullptr;
    ASSERT_EQ(device.CreateVertexBuffer2(&raw, 4, 32, 0, 0), 0);
    std::unique_ptr<PyroGraphics::IVertexBuffer2> buffer(raw);
    const std::vector<uint8_t> bytes(128, 0xAB);
    EXPECT_EQ(buffer->CopyIn(bytes.data(), 0, 128, 0), 0);
    EXPECT_EQ(static_cast<uint8_t*>(buffer->GetBuffer()->GetData())[127], 0xAB);
    EXPECT_NE(buffer->CopyIn(bytes.data(), 1, 128, 0), 0);
    EXPECT_NE(buffer->CopyIn(bytes.data(), 0xFFFFFFFFu, 2, 0), 0);
    PyroGraphics::IVertexBuffer* small = nullptr;
    EXPECT_NE(device.CreateVertexBuffer(&small, 4, 16, 0, 0), 0); // too small to hold a vertex
    EXPECT_EQ(small, nullptr);
}

TEST_F(PyroManagerTest, LoadsFilesAndFindsEmittersByName)
{
    PyroLibraryManager* manager = PyroLibraryManager::GetInstance();
    // The descriptor count is taken before any load, so the check after the loads covers the
    // missing, refused, too-deep and good files.
    const int filesBefore = OpenFileCount();
    EXPECT_FALSE(manager->LoadFile(dir.File("missing.pyro")));
    // An emitter naming a texture the file does not define makes the whole file fail, and the file
    // is not recorded as loaded.
    EXPECT_FALSE(manager->LoadFile(Write("bad.pyro", "<pyro version=\"1\"><emitter name=\"x\" texture=\"none\"/></pyro>")));
    EXPECT_NE(manager->LastError().find("bad.pyro"), std::string::npos);
    EXPECT_FALSE(manager->HasFile(dir.File("bad.pyro")));
    EXPECT_FALSE(manager->LoadFile(Write("deep.pyro", TestSupport::NestedXml(60000, "<pyro version=\"1\">"))));
    EXPECT_EQ(manager->LastError(), dir.File("deep.pyro") + ": elements nested deeper than 256 (row 257)");
    EXPECT_TRUE(manager->LoadLibrary(Write("good.pyro", kGoodFile)));
    EXPECT_EQ(OpenFileCount(), filesBefore); // closed on every path

    IPyroEmitter* emitter = nullptr;
    // A found emitter is released with `Release(1)` once the test is done with it.
    EXPECT_TRUE(manager->FindEmitter("fog", emitter));
    ASSERT_NE(emitter, nullptr);
    emitter->Release(1);
    // Names are matched case-sensitively, and a failed lookup sets the output pointer to null.
    EXPECT_FALSE(manager->FindEmitter("Fog", emitter));
    EXPECT_EQ(emitter, nullptr);
    PyroEmitterInstance* instance = nullptr;
    EXPECT_FALSE(manager->CreateEmitterInstance("nothing", instance));
    EXPECT_EQ(instance, nullptr);
    ASSERT_TRUE(manager->CreateEmitterInstance("pop", instance));
    // The caller owns an instance that `CreateEmitterInstance` returns and must delete it.
    delete instance;
}

TEST_F(PyroManagerTest, WithoutALibraryEveryLookupAnswersFalse)
{
    // A manager built with this argument is expected to load nothing, so every lookup fails and
    // instances find no emitter.
    PyroLibraryManager manager(0x999);
    EXPECT_FALSE(manager.LoadFile(Write("good.pyro", kGoodFile)));
    IPyroEmitter* emitter = nullptr;
    EXPECT_FALSE(manager.FindEmitter("fog", emitter));
    PyroEmitterInstance instance("fog");
    EXPECT_FALSE(instance.HasEmitter());
}

// An instance without an emitter still keeps time: each `Update(1.0f)` adds 0.008 s, so 24 updates
// reach 0.192 s while still alive, and by 26 updates, 0.208 s, it is no longer alive.
TEST_F(PyroManagerTest, InstancesCountTimeAndLiveOnBriefly)
{
    PyroLibraryManager::GetInstance()->LoadFile(Write("good.pyro", kGoodFile));
    PyroEmitterInstance nameless("no_such_emitter");
    EXPECT_FALSE(nameless.HasEmitter());
    nameless.Start(10, 10);
    EXPECT_FALSE(nameless.Update(1.0f));
    EXPECT_NEAR(nameless.Time(), 0.008f, 1e-7);
    for (int i = 1; i < 24; ++i)
        nameless.Update(1.0f);
    EXPECT_TRUE(nameless.IsAlive()); // 0.192 s
    nameless.Update(1.0f);
    nameless.Update(1.0f);
    EXPECT_FALSE(nameless.IsAlive());
    nameless.Stop(true); // nothing to kill; no harm
    // `Reset` makes even an emitterless instance alive again after it has died.
    nameless.Reset(true);
    EXPECT_TRUE(nameless.IsAlive());

    PyroEmitterInstance pop("pop");
    pop.Start(5, 5);
    // The first update of a burst reports the instance as still running.
    EXPECT_TRUE(pop.Update(1.0f));
    int updates = 1;
    while (pop.IsAlive() && updates < 1000) {
        pop.Update(1.0f);
        ++updates;
    }
    // 0.1 s of particle life, then 0.2 s more.
    EXPECT_NEAR(updates * 0.008f, 0.3f, 0.02f);

    PyroEmitterInstance fog("fog");
    fog.Start(0, 0);
    for (int i = 0; i < 50; ++i)
        fog.Update(1.0f);
    EXPECT_GT(fog.ParticleCount(), 0);
    // Stopping with `true` removes the living particles at once, not only further emission.
    fog.Stop(true);
    EXPECT_EQ(fog.ParticleCount(), 0);
    EXPECT_FALSE(fog.IsEmitting());
}

TEST_F(PyroManagerTest, ListsSpawnKnownNamesAndDropFinishedInstances)
{
    PyroLibraryManager::GetInstance()->LoadFile(Write("good.pyro", kGoodFile));
    PyroEmitterList list;
    // An unknown name spawns nothing and adds nothing to the list.
    EXPECT_EQ(list.Spawn("unknown", 1, 2), nullptr);
    EXPECT_EQ(list.Count(), 0);
    PyroEmitterInstance* pop = list.Spawn("pop", 1, 2);
    ASSERT_NE(pop, nullptr);
    EXPECT_FLOAT_EQ(pop->X(), 1);
    EXPECT_TRUE(pop->IsEmitting());
    list.Spawn("fog", 3, 4);
    EXPECT_EQ(list.Count(), 2);
    for (int i = 0; i < 100; ++i)
        list.UpdateTree(1.0f);
    // After 100 updates, 0.8 s, the burst has ended and been dropped, while the continuous fog
    // remains.
    EXPECT_EQ(list.Count(), 1); // the burst is over, the fog goes on
    // `StopAll(true)` clears the particles; the 30 updates that follow, 0.24 s, pass the brief
    // time an instance stays alive after that.
    list.StopAll(true);
    for (int i = 0; i < 30; ++i)
        list.UpdateTree(1.0f);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(PyroManagerTest, EmittersSurviveTheManager)
{
    PyroLibraryManager::GetInstance()->LoadFile(Write("good.pyro", kGoodFile));
    PyroEmitterInstance fog("fog");
    fog.Start(0, 0);
    fog.Update(5.0f);
    PyroLibraryManager::DeleteInstance();
    fog.Update(5.0f);
    MemoryImage image;
    image.Create(8, 8);
    Graphics g(&image);
    // After the manager is gone the instance still updates and renders, with nothing drawn and
    // nothing freed twice.
    fog.Render(); // no textures, no device: nothing drawn, nothing freed twice
    fog.Release();
}

TEST_F(PyroManagerTest, DrawingMatchesTheReferencePicture)
{
    // One particle 32 pixels across at (32, 32), normal drawing, white over black: each
    // pixel is the texture's alpha at the same place of the quad.
    PyroLibraryManager::GetInstance()->LoadFile(Write("good.pyro", kGoodFile));
    PyroEmitterInstance pop("pop");
    pop.Start(32, 32);
    // A zero update creates the burst particle without ageing it, so its size and colour are the
    // starting values.
    pop.Update(0);
    MemoryImage image;
    ASSERT_TRUE(image.Create(64, 64));
    // Opaque black background, written directly into the bits; `BitsChanged` is called after that
    // direct write.
    std::fill_n(image.GetBits(), 64 * 64, 0xFF000000u);
    image.BitsChanged();
    Graphics g(&image);
    pop.Draw(&g);
    EXPECT_EQ(g.GetDrawMode(), 0);

    PyroTextureDef def;
    def.kind = TextureKind::Radial;
    def.size = 32;
    def.hardness = 0.5f;
    const std::vector<uint8_t> reference = DrawPyroTexture(def);
    const uint32_t* bits = image.GetBits();
    int worst = 0;
    double total = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The 32-pixel quad centred at (32, 32) covers pixels 16 to 47, so each pixel maps to
            // texel (x − 16, y − 16) of the reference, and to 0 outside it.
            const int tx = x - 16, ty = y - 16;
            // The fourth byte of each reference texel is its alpha, which over black with a white
            // tint becomes the pixel's grey level.
            const int expected = tx >= 0 && ty >= 0 && tx < 32 && ty < 32 ? reference[size_t(ty * 32 + tx) * 4 + 3] : 0;
            const uint32_t pixel = bits[y * 64 + x];
            // The green byte is taken as the grey level; with a white tint it must equal the blue
            // byte, and alpha must stay 255.
            const int grey = int((pixel >> 8) & 0xFF);
            EXPECT_EQ(pixel >> 24, 0xFFu);
            EXPECT_EQ(grey, int(pixel & 0xFF)); // white tint: grey
            worst = std::max(worst, std::abs(grey - expected));
            total += std::abs(grey - expected);
        }
    }
    EXPECT_LE(worst, 40); // edges of the quad sample half a texel differently
    EXPECT_LE(total / (64 * 64), 3.0);
}

TEST_F(PyroManagerTest, TintedParticlesBlendOverTheBackground)
{
    // Half-transparent white over grey lightens it; nothing is darkened or tinted.
    PyroLibraryManager* manager = PyroLibraryManager::GetInstance();
    // A soft texture 64 pixels across covers the whole image, tinted white at alpha 0x80.
    ASSERT_TRUE(manager->LoadFile(Write("tint.pyro", R"(<pyro version="1">
        <texture id="soft" kind="radial" size="64" hardness="0"/>
        <emitter name="mist" texture="soft" burst="1" duration="0" life_min="10" size_start="64"
          color_start="80FFFFFF" color_end="80FFFFFF"/></pyro>)")))
        << manager->LastError();
    PyroEmitterInstance mist("mist");
    mist.Start(32, 32);
    mist.Update(0);
    MemoryImage image;
    ASSERT_TRUE(image.Create(64, 64));
    // Opaque mid-grey background, 0x80 in each colour channel.
    std::fill_n(image.GetBits(), 64 * 64, 0xFF808080u);
    image.BitsChanged();
    Graphics g(&image);
    mist.Draw(&g);
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint32_t p = bits[y * 64 + x];
            const int r = int((p >> 16) & 0xFF), gr = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // Blending white over 0x80 can only raise a channel, and equal red, green and blue
            // show that no tint was added.
            ASSERT_GE(r, 0x80) << x << "," << y;
            ASSERT_EQ(r, gr) << x << "," << y;
            ASSERT_EQ(r, b) << x << "," << y;
        }
    }
    EXPECT_NEAR(int((bits[32 * 64 + 32] >> 16) & 0xFF), 0xBE, 6); // the centre: about half white
}

TEST_F(PyroManagerTest, TheInstalledMakerStartsEmittersOfTheLoadedFilesOnly)
{
    PyroLibraryManager::GetInstance()->LoadFile(Write("good.pyro", kGoodFile));
    // With the library maker installed, the generic `CreatePyroEmitter` and `CreatePyroBurst`
    // functions return effects only for emitters of files already loaded.
    SetPyroEmitterMaker(&MakeLibraryPyroEmitter);
    EXPECT_EQ(CreatePyroEmitter("unknown", 1, 2), nullptr);
    EXPECT_EQ(CreatePyroBurst("unknown", 1, 2), nullptr);

    std::unique_ptr<PyroEmitterEffect> fog(CreatePyroEmitter("fog", 10, 20));
    ASSERT_NE(fog, nullptr);
    // The created effect is expected to be a `GfxPyroSystem`, which exposes its underlying
    // instance for the position and count checks.
    auto* system = dynamic_cast<GfxPyroSystem*>(fog.get());
    ASSERT_NE(system, nullptr);
    EXPECT_FLOAT_EQ(system->GetInstance()->X(), 10);
    for (int i = 0; i < 50; ++i)
        fog->UpdateFraction(1.0f);
    EXPECT_GT(system->GetInstance()->ParticleCount(), 0);
    // `MoveTo` goes straight through to the instance's position.
    fog->MoveTo(30, 40);
    EXPECT_FLOAT_EQ(system->GetInstance()->X(), 30);
    EXPECT_FLOAT_EQ(system->GetInstance()->Y(), 40);
    // `Update` returns 0 while the effect is running and `gfxBase::kFinished` once it has ended.
    EXPECT_EQ(fog->Update(), 0);
    // Stopped, the living particles live out and the effect then ends.
    fog->Stop();
    EXPECT_FALSE(system->GetInstance()->IsEmitting());
    int frames = 0;
    // `Update` reports the state and `UpdateFraction` advances time; the loop is capped at 1000
    // frames so that an effect that never ends fails the test instead of hanging it.
    while (fog->Update() == 0 && frames < 1000) {
        fog->UpdateFraction(1.0f);
        ++frames;
    }
    EXPECT_EQ(fog->Update(), gfxBase::kFinished);
    // More than 10 frames show that the living particles ran out their time after `Stop` instead
    // of being cut off at once.
    EXPECT_GT(frames, 10);
    // Resets the global maker so later tests do not get the library maker by default.
    SetPyroEmitterMaker(nullptr);
}
