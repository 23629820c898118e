/*
 * These tests drive D3DTester through a fake 3D device, whose read-back pixels are scripted scene
 * by scene, and a display host that keeps stored values in memory. Run gives the tester a factory
 * that builds a CountedFake, installs the correct scenes and then applies an optional per-test
 * setup. It then points the card lists at a temporary folder and calls TestD3D. Stored values stay
 * in host across Run calls within one test, so a later run sees what an earlier one wrote unless a
 * test clears or restores them. The last two tests use the real SDL device instead of the fake.
 */
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DisplayHost.h"
#include "platform/display/FakeDevice3D.h"
#include "platform/display/SdlDevice3D.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;
using Platform::FakeDevice3D;

namespace {

// A registry in memory behind a display host.
class TesterRegistryHost : public DisplayHost {
public:
    // Raw bytes per value name. The type argument is ignored on write, and a read always reports
    // type 0.
    std::map<std::string, std::vector<uint8_t>> values;

    DisplaySettings GetDisplaySettings() override { return {}; }
    void RefreshLiveSettings(DisplaySettings&) override {}
    void SetScreenRect(const Rect&) override {}
    void SetVsyncUnreliable() override {}
    bool StoredTestWrite(const std::string& name, uint32_t, const uint8_t* data, uint32_t size) override
    {
        values[name].assign(data, data + size);
        return true;
    }
    bool StoredTestRead(const std::string& name, uint32_t& type, uint8_t* data, uint32_t& size) override
    {
        auto it = values.find(name);
        // A read fails when the name is absent or when the stored bytes exceed the caller's
        // buffer. On success, size becomes the stored length.
        if (it == values.end() || it->second.size() > size)
            return false;
        type = 0;
        size = uint32_t(it->second.size());
        std::memcpy(data, it->second.data(), size);
        return true;
    }
    std::string Text(const std::string& name)
    {
        // operator[] inserts an empty entry for an absent name, so Text then returns "". The text
        // stops at the first zero byte, so the stored "bad\0" reads as "bad".
        const auto& v = values[name];
        return std::string(v.begin(), std::find(v.begin(), v.end(), uint8_t(0)));
    }
};

void Fill(Platform::TargetPixels& out, uint32_t argb)
{
    // Each whole 4-byte group gets argb, a trailing partial group is left alone, and pitch is not
    // used.
    for (size_t i = 0; i + 4 <= out.bytes.size(); i += 4)
        std::memcpy(&out.bytes[i], &argb, 4);
}

// What a device drawing the five scenes correctly reads back, scene after scene.
void CorrectScenes(FakeDevice3D& device)
{
    // The index is scenesEnded - 1, so the read after the first scene ends uses entry 0. Scenes 0
    // to 3 are uniform colours. The fifth scene is columns alternating opaque black (even x) and
    // white (odd x), written row by row using pitch.
    device.readTarget = [&device](Platform::TargetPixels& out) {
        static const uint32_t expected[4] = {0xFF7F007F, 0xFF808080, 0xFF808080, 0xFF7F007F};
        const int scene = device.scenesEnded - 1;
        if (scene < 4) {
            Fill(out, expected[scene]);
            return;
        }
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const uint32_t p = x % 2 == 1 ? 0xFFFFFFFF : 0xFF000000;
                std::memcpy(&out.bytes[size_t(y) * size_t(out.pitch) + size_t(x) * 4], &p, 4);
            }
    };
}

// The fake device, counting its opens in the test.
class CountedFake : public FakeDevice3D {
public:
    // Only a reference is kept, so the counter must outlive the fake.
    explicit CountedFake(int& opens) : mOpens(opens) {}
    bool Open(Platform::Window* window, int width, int height, std::string& error) override
    {
        const bool opened = FakeDevice3D::Open(window, width, height, error);
        // Only successful opens are counted.
        mOpens += opened ? 1 : 0;
        return opened;
    }

private:
    int& mOpens;
};

class D3DTesterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every fake that Run builds copies this adapter. Tests edit it between runs to stand for
        // another card.
        adapter.description = "Radeon 9800";
        adapter.driverName = "fake";
        adapter.identifier[0] = 7;
    }
    std::unique_ptr<D3DTester> Run(const std::function<void(FakeDevice3D&)>& setup = nullptr)
    {
        // Reset so the count covers this run only. The factory may never be called when a stored
        // result is reused.
        deviceOpens = 0;
        auto tester = std::make_unique<D3DTester>(&host, [this, setup] {
            auto fake = std::make_unique<CountedFake>(deviceOpens);
            fake->adapter = adapter;
            // The correct scenes are installed before setup, so setup can replace readTarget or
            // wrap the installed one.
            CorrectScenes(*fake);
            if (setup)
                setup(*fake);
            device = fake.get();
            return std::unique_ptr<Platform::Device3D>(std::move(fake));
        });
        tester->mCardListFolder = folder.Path();
        tester->TestD3D(nullptr);
        return tester;
    }

    TesterRegistryHost host;
    Platform::Adapter3DInfo adapter;
    TestSupport::TempDir folder;
    FakeDevice3D* device = nullptr; // valid inside the run only
    int deviceOpens = 0;            // in the last run
};

TEST_F(D3DTesterTest, CorrectDevicePassesAndTheResultIsStored)
{
    int draws = 0;
    auto tester = Run([&draws](FakeDevice3D&) { ++draws; });
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "");
    EXPECT_TRUE(tester->mFreshResult);
    // Stored numbers are 4 little-endian bytes (Version 2, MinVidMemory 6). An empty failure
    // reason is stored as a single zero byte.
    EXPECT_EQ(host.values["Test3D\\Version"], (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(host.values["Test3D\\MinVidMemory"], (std::vector<uint8_t>{6, 0, 0, 0}));
    EXPECT_EQ(host.values["Test3D\\DisplayGUID"].size(), 16u);
    EXPECT_EQ(host.values["Test3D\\FailureReason"], std::vector<uint8_t>{0});
}

TEST_F(D3DTesterTest, RendererDrawingInSoftwareFailsEvenAfterAStoredPass)
{
    // The first run stores a pass. The second run must still fail, so the software-rendering check
    // is not skipped by a stored success.
    Run();
    ASSERT_EQ(host.Text("Test3D\\FailureReason"), "");
    adapter.softwareRendering = true;
    auto tester = Run();
    EXPECT_EQ(tester->mFailureReason, "No 3D acceleration: the renderer \"Radeon 9800\" draws on the processor.");
}

TEST_F(D3DTesterTest, WrongPixelsFailTheScene)
{
    // Every scene reads back opaque black, so the first scene mismatches and its name becomes the
    // failure reason, both in the tester and in the stored value.
    auto tester = Run([](FakeDevice3D& d) { d.readTarget = [](Platform::TargetPixels& out) { Fill(out, 0xFF000000); }; });
    EXPECT_EQ(tester->mFailureReason, "Alpha blend Not Supported");
    EXPECT_EQ(host.Text("Test3D\\FailureReason"), "Alpha blend Not Supported");
}

TEST_F(D3DTesterTest, RefusedBlendBecomesTheFailureReason)
{
    auto tester = Run([](FakeDevice3D& d) { d.blendResult = Platform::Result3D::Unsupported; });
    // rfind at position 0 is a prefix test. The text after the prefix is not fixed.
    EXPECT_EQ(tester->mFailureReason.rfind("DXError - D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA: ", 0), 0u)
        << tester->mFailureReason;
}

TEST_F(D3DTesterTest, TwentyFourBitTargetIsRefused)
{
    // Only the bit depth changes; no pixels are written for the 24-bit case.
    auto tester = Run([](FakeDevice3D& d) { d.readTarget = [](Platform::TargetPixels& out) { out.bitsPerPixel = 24; }; });
    EXPECT_EQ(tester->mFailureReason, "Can't test 24-bit mode.");
}

TEST_F(D3DTesterTest, SixteenBitTargetIsReadThroughItsMasks)
{
    auto tester = Run([](FakeDevice3D& d) {
        d.readTarget = [&d](Platform::TargetPixels& out) {
            out.bitsPerPixel = 16;
            out.pitch = out.width * 2;
            out.redMask = 0xF800;
            out.greenMask = 0x07E0;
            out.blueMask = 0x001F;
            // 5-6-5 of the expected colours: 0x7F007F and 0x808080.
            static const uint16_t expected[4] = {0x780F, 0x8410, 0x8410, 0x780F};
            const int scene = d.scenesEnded - 1;
            for (int y = 0; y < out.height; ++y)
                for (int x = 0; x < out.width; ++x) {
                    // The fifth scene repeats the column pattern: odd columns all ones, even
                    // columns zero.
                    const uint16_t p = scene < 4 ? expected[scene] : (x % 2 == 1 ? 0xFFFF : 0x0000);
                    std::memcpy(&out.bytes[size_t(y) * size_t(out.pitch) + size_t(x) * 2], &p, 2);
                }
        };
    });
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "");
}

TEST_F(D3DTesterTest, StoredResults)
{
    // A first run stores a success for this adapter.
    Run();
    // Snapshot of the passing run's values, restored at the start of each case.
    const auto stored = host.values;
    const struct {
        const char* name;
        std::function<void()> change;
        // rendered means a device was opened and scenes were read; fresh is the expected
        // mFreshResult.
        bool rendered, fresh;
        std::string warning;
    } cases[] = {
        {"same adapter and thresholds", [] {}, false, false, "kept warning"},
        {"stored failure", [this] { host.StoredTestWrite("Test3D\\FailureReason", 1,
                                                       reinterpret_cast<const uint8_t*>("bad"), 4); },
         true, false, ""},
        {"changed identifier", [this] { adapter.identifier[0] = 8; }, true, true, ""},
        {"changed threshold", [this] { uint32_t v = 7; host.StoredTestWrite("Test3D\\MinVidMemory", 4,
                                                                         reinterpret_cast<uint8_t*>(&v), 4); },
         true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.values = stored;
        adapter.identifier[0] = 7;
        // Every case starts with a stored warning (13 bytes including the terminator). Only the
        // reuse case reports it back; the others recompute and end with no warning.
        host.StoredTestWrite("Test3D\\Warning", 1, reinterpret_cast<const uint8_t*>("kept warning"), 13);
        c.change();
        int scenes = 0;
        // Wraps the readTarget that CorrectScenes installed, capturing it by value, so each read
        // is counted and still returns the correct pixels.
        auto tester = Run([&scenes](FakeDevice3D& d) { d.readTarget = [&d, &scenes, old = d.readTarget](Platform::TargetPixels& out) { ++scenes; old(out); }; });
        EXPECT_EQ(scenes > 0, c.rendered);
        // A stored success is used without a device being opened.
        EXPECT_EQ(deviceOpens > 0, c.rendered);
        EXPECT_EQ(tester->mFreshResult, c.fresh);
        EXPECT_EQ(tester->mFailureReason, "");
        EXPECT_EQ(tester->mWarning, c.warning);
    }
}

TEST_F(D3DTesterTest, CardLists)
{
    const struct {
        const char* blocked;
        const char* allowed;
        const char* description;
        // 0 stands for a driver year too old to pass on its own, as the GeForce and "Some Card 2"
        // cases rely on the name alone.
        int driverYear;
        bool supported;
    } cases[] = {
        {nullptr, nullptr, "ATI RADEON 7000", 2001, true},
        {nullptr, nullptr, "Some Card", 2001, false},
        {nullptr, nullptr, "Some Card", 2002, true},
        {nullptr, nullptr, "GeForce by NVIDIA", 0, true},
        {"  radeon 70  \n", nullptr, "ATI RADEON 7000", 2005, false},
        {"\n\n", nullptr, "Some Card", 2005, true},         // empty lines match nothing
        {nullptr, "other\n", "ATI Radeon", 2005, false},     // the allow list decides alone
        {nullptr, "\tsome CARD\r\n", "Some Card 2", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Each case gets its own folder: vhwb.dat is the blocked list and vhw.dat the allowed
        // list. The cases show entries are trimmed of whitespace and matched case-insensitively as
        // substrings, so "  radeon 70  " blocks "ATI RADEON 7000".
        TestSupport::TempDir lists;
        if (c.blocked)
            lists.WriteFile("vhwb.dat", c.blocked);
        if (c.allowed)
            lists.WriteFile("vhw.dat", c.allowed);
        // IsCardSupported is exercised with no host and no device factory.
        D3DTester tester(nullptr, nullptr);
        tester.mCardListFolder = lists.Path();
        tester.mDriverYear = c.driverYear;
        // Without lists, a known name or a driver year of 2002 or later decides; "Some Card" from
        // 2001 is unsupported.
        EXPECT_EQ(tester.IsCardSupported(c.description), c.supported);
    }
    // An unsupported card is a warning, not a failure.
    adapter.description = "Some Card";
    auto tester = Run();
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "Unsupported video card: Some Card");
}

TEST_F(D3DTesterTest, VideoMemoryThresholds)
{
    // One mebibyte, so the cases sit at exact thresholds: 6 MB passes with a warning, one byte
    // less fails, and 14 MB gives neither.
    const uint64_t mb = 1 << 20;
    const struct {
        uint64_t bytes;
        const char* failure;
        const char* warning;
    } cases[] = {
        {6 * mb, "", "Low video memory."},
        {6 * mb - 1, "Not enough video memory.", ""},
        {14 * mb, "", ""},
        {(uint64_t(1) << 32) + mb, "", ""}, // over 4 GB: summed without wrapping
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        // Cleared so no stored result is reused and the thresholds are judged again in each case.
        host.values.clear();
        adapter.videoMemoryKnown = true;
        adapter.videoMemoryBytes = c.bytes;
        adapter.desktopWidth = 0;
        auto tester = Run();
        EXPECT_EQ(tester->mFailureReason, c.failure);
        EXPECT_EQ(tester->mWarning, c.warning);
    }
}

TEST_F(D3DTesterTest, TextureFormats)
{
    // With only A4R4G4B4, the tester falls back to it with a warning and records it as the chosen
    // format.
    auto tester = Run([](FakeDevice3D& d) { d.caps.textureFormats = Platform::kTextureA4R4G4B4; });
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "A8R8G8B8 texture format not supported.");
    EXPECT_EQ(tester->mTextureFormat, int(Platform::kTextureA4R4G4B4));
    // Cleared so the second run does not reuse the first run's stored result.
    host.values.clear();
    tester = Run([](FakeDevice3D& d) { d.caps.textureFormats = Platform::kTextureR5G6B5; });
    // With only R5G6B5, neither accepted format exists, which is a failure rather than a warning.
    EXPECT_EQ(tester->mFailureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
}

// SDL's software renderer, as a machine without a graphics card has it, cannot draw the
// one-plus-one blend: the test fails there and drawing stays in software.
// Headless, SDL's renderer is its software one: no 3D card, so the test refuses it before
// drawing (it could not draw the additive scene either).
TEST(D3DTesterSdl, SoftwareRendererIsRefused)
{
    // The factory builds the real SDL device, which reports its renderer as "software".
    D3DTester tester(nullptr, [] { return Platform::Device3D::Create(Platform::Device3DBackEnd::Sdl); });
    tester.TestD3D(nullptr);
    EXPECT_EQ(tester.mFailureReason, "No 3D acceleration: the renderer \"software\" draws on the processor.");
}

// SDL's software renderer taken as if it were a card: the first scene (alpha blending)
// passes, the second's one-plus-one blend is what it cannot draw, and the three after it
// do not run.
TEST(D3DTesterSdl, SoftwareRendererScenesStopAtTheOnePlusOneBlend)
{
    class TakenForACard : public Platform::SdlDevice3D {
    public:
        // Reporting hardware rendering lets the tester go on to draw, so the failure comes from
        // the blend state the SDL renderer refuses.
        Platform::Adapter3DInfo Adapter() const override
        {
            Platform::Adapter3DInfo adapter = SdlDevice3D::Adapter();
            adapter.softwareRendering = false;
            return adapter;
        }
    };
    D3DTester tester(nullptr, [] { return std::unique_ptr<Platform::Device3D>(std::make_unique<TakenForACard>()); });
    tester.TestD3D(nullptr);
    EXPECT_EQ(tester.mFailureReason, "DXError - D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE: DDERR_UNSUPPORTED");
}

} // namespace
