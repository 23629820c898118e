/*
 * Tests the 3D drawing path of the display. A DDInterface is built over an in-memory settings and
 * registry host, a fake desktop, and a device factory that hands out either a FakeDevice3D or
 * SDL's software renderer. The FakeDevice3D records draws, textures, scenes and target writes;
 * with SDL's renderer the tests compare real pixels instead. Each fixture test must call Init
 * before drawing, because the device is created only there. Drawing goes through D3DInterface
 * directly or through Graphics on the screen image. Redraw then presents the target into the draw
 * surface, which the tests read pixel by pixel.
 */
#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/DirectXResultNames.h"
#include "framework/graphics/DisplayHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/TextureData.h"
#include "framework/rasterizer/SWTri.h"
#include "platform/display/FakeDevice3D.h"
#include "platform/display/FakeDisplayDevice.h"
#include "platform/display/SdlDevice3D.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Zorva;
using Platform::Blend3D;
using Platform::FakeDevice3D;
using Platform::Primitive3D;
using Platform::Vertex3D;

namespace {

// Settings of a 3D display and a registry in memory.
class RegistryHost : public DisplayHost {
public:
    // Returned by copy from GetDisplaySettings, so tests set mWidth and mHeight before the
    // display's Init reads them.
    DisplaySettings settings;
    std::map<std::string, std::string> registry;
    // Counts every RegistryWrite call, including rewrites of the same name, so a test can tell one
    // stored error from several.
    int registryWrites = 0;
    // Read through IsMinimizedNow; setting it true makes the interface skip drawing, as the
    // lost-target test shows.
    bool minimized = false;

    DisplaySettings GetDisplaySettings() override { return settings; }
    void RefreshLiveSettings(DisplaySettings&) override {}
    void SetScreenRect(const Rect&) override {}
    void SetVsyncUnreliable() override {}
    bool IsMinimizedNow() override { return minimized; }
    bool RegistryWrite(const std::string& name, uint32_t, const uint8_t* data, uint32_t size) override
    {
        ++registryWrites;
        // Keeps the raw bytes, including any trailing zero byte counted in size, so the stored
        // error compares equal to the text plus a zero byte.
        registry[name] = std::string(reinterpret_cast<const char*>(data), size);
        return true;
    }
};

// Images of the display, as the application forwards them.
class DisplayImageHost : public ImageHost {
public:
    // Null until the fixture sets it; a display rebuilt mid-test must be assigned here again so
    // removals reach the display that holds the textures.
    DDInterface* display = nullptr;
    void RemoveImageFromDisplay(MemoryImage* image) override
    {
        // An image destroyed while no display is set drops nothing.
        if (display != nullptr)
            display->RemoveImageTextures(image);
    }
};

// A 32-bit desktop on the fake display device.
void UseFakeDesktop(DDInterface& display)
{
    // The factory runs during Init, so it must be installed before Init; the draw surface takes
    // its 32-bit layout from this desktop.
    display.SetDeviceFactory([](Platform::Window*, std::string&) {
        auto fake = std::make_unique<Platform::FakeDisplayDevice>();
        fake->desktop = {1280, 800, 32, false, 60};
        return std::unique_ptr<Platform::DisplayDevice>(std::move(fake));
    });
}

// A display drawing through a fake 3D device.
class D3DInterfaceTest : public ::testing::Test {
protected:
    // Puts the host's size, the desktop and the device factory in place before any test calls
    // Init. The factory copies the current caps into each fake and records it in device, so a test
    // may change caps first and inspect device afterwards.
    void SetUp() override
    {
        // TextureData::DeviceCaps is shared across tests and Init overwrites it, so it is saved
        // here and restored in TearDown.
        savedCaps = TextureData::DeviceCaps();
        host.settings.mWidth = 64;
        host.settings.mHeight = 48;
        display = std::make_unique<DDInterface>(&host);
        UseFakeDesktop(*display);
        display->mD3DInterface->SetDeviceFactory([this] {
            auto fake = std::make_unique<FakeDevice3D>();
            fake->caps = caps;
            device = fake.get();
            return std::unique_ptr<Platform::Device3D>(std::move(fake));
        });
        // Forces the 3D path on; a failed draw turns it off again, as the failure tests check.
        display->mIs3D = true;
        // Lets MemoryImage destruction reach this display, so textures are dropped together with
        // their image.
        imageHost.display = display.get();
    }
    void TearDown() override
    {
        // The display, and the device it owns, goes first; then the shared caps are restored and
        // the static error text cleared so the next test starts fresh.
        display.reset();
        TextureData::DeviceCaps() = savedCaps;
        D3DInterface::ErrorText().clear();
    }
    // An ASSERT inside a helper only returns from the helper, so a test continues after a failed
    // Init; the display's error text is printed to explain it.
    void Init() { ASSERT_EQ(display->Init(window.get(), true), DDInterface::RESULT_OK) << display->mErrorText; }
    D3DInterface& d3d() { return *display->mD3DInterface; }
    // Returns the most recent recorded draw; the reference stays valid only until another draw is
    // appended to the list.
    const FakeDevice3D::DrawCall& LastDraw()
    {
        EXPECT_FALSE(device->draws.empty());
        return device->draws.back();
    }
    std::unique_ptr<MemoryImage> SolidImage(int width, int height, uint32_t argb)
    {
        // The image reports its removal through imageHost, which is why destroying it clears its
        // textures from the display.
        auto image = std::make_unique<MemoryImage>(&imageHost);
        image->Create(width, height);
        uint32_t* p = image->GetBits();
        // Widened to 64 bits before multiplying so large sizes cannot overflow int.
        std::fill(p, p + int64_t(width) * height, argb);
        // Marks the pixels changed, making them newer than any texture already made from them; the
        // read-back test relies on this.
        image->BitsChanged();
        return image;
    }

    // An opaque picture on a surface of the draw surface's layout (32 bits here).
    std::unique_ptr<DDImage> SurfaceSolid(int width, int height, uint32_t rgb)
    {
        SurfacePtr surface;
        SurfaceDesc desc;
        // An offscreen surface in system memory; CreateSurface returns zero on success, and if it
        // fails the image is still returned, holding a null surface.
        desc.caps = SurfaceDesc::kOffscreen | SurfaceDesc::kSystemMemory;
        desc.width = width;
        desc.height = height;
        EXPECT_EQ(display->CreateSurface(desc, surface), 0u);
        Platform::SurfaceLock lock;
        if (surface != nullptr && surface->Lock(lock) == Platform::SurfaceResult::Ok) {
            // Rows are addressed by pitch, which may exceed width times four, and each pixel is
            // written as one 32-bit word.
            for (int y = 0; y < height; ++y)
                std::fill_n(reinterpret_cast<uint32_t*>(lock.pixels + y * lock.pitch), width, rgb);
            surface->Unlock();
        }
        auto image = std::make_unique<DDImage>(display.get());
        image->SetSurface(surface);
        image->SetImageMode(false, false);
        return image;
    }
    // Assumes four bytes a pixel and drops the top byte so only the three colour bytes are
    // compared; 0xFFFF0000 reads as 0xFF0000.
    uint32_t DrawSurfacePixel(int x, int y)
    {
        Platform::SurfaceLock lock;
        EXPECT_EQ(display->mDrawSurface->Lock(lock), Platform::SurfaceResult::Ok);
        uint32_t pixel;
        std::memcpy(&pixel, lock.pixels + lock.pitch * y + x * 4, 4);
        display->mDrawSurface->Unlock();
        return pixel & 0xFFFFFF;
    }

    TextureCaps savedCaps;
    // Copied into each fake device at Init: three texture formats and a 1024 by 1024 maximum
    // texture size, which Init publishes as maxWidth. Tests change fields here before Init.
    Platform::Device3DCaps caps{Platform::kTextureA8R8G8B8 | Platform::kTextureA4R4G4B4 | Platform::kTextureR5G6B5,
                                1, 1, 1024, 1024, 0, false};
    RegistryHost host;
    DisplayImageHost imageHost;
    // Members are destroyed in reverse order, so display (declared later) is always gone before
    // this window.
    std::unique_ptr<Platform::Window> window = Platform::Window::CreateHidden();
    std::unique_ptr<DDInterface> display;
    // Not owning: the display owns the device, so this pointer is only valid between Init and
    // TearDown.
    FakeDevice3D* device = nullptr;
};

// The cases show mode 0 as ordinary alpha blending and mode 2 as pure addition. Modes 1 and 3, and
// the out-of-range -1, all fall to source-alpha addition.
TEST(D3DBlendTable, DrawModesMapToBlendFactors)
{
    const struct {
        int mode;
        Blend3D source, dest;
    } cases[] = {
        {0, Blend3D::SourceAlpha, Blend3D::InverseSourceAlpha},
        {1, Blend3D::SourceAlpha, Blend3D::One},
        {2, Blend3D::One, Blend3D::One},
        {3, Blend3D::SourceAlpha, Blend3D::One},
        {-1, Blend3D::SourceAlpha, Blend3D::One},
    };
    for (const auto& c : cases) {
        Blend3D source, dest;
        D3DInterface::BlendFactors(c.mode, source, dest);
        EXPECT_EQ(source, c.source) << c.mode;
        EXPECT_EQ(dest, c.dest) << c.mode;
    }
}

// The fake's target takes the 64 by 48 size from the host, the first clear is opaque black, and
// the device caps are published into TextureData's shared caps.
TEST_F(D3DInterfaceTest, InitOpensTheDeviceOnTheDrawSurfaceSizeAndClearsIt)
{
    Init();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->opened);
    EXPECT_EQ(device->targetWidth, 64);
    EXPECT_EQ(device->targetHeight, 48);
    EXPECT_EQ(device->lastClear, 0xFF000000u);
    EXPECT_EQ(TextureData::DeviceCaps().maxWidth, 1024);
    EXPECT_EQ(TextureData::DeviceCaps().maxAspect, 65536);
}

TEST_F(D3DInterfaceTest, NoDeviceFailsInitWithThe3DResult)
{
    // Device3D::Create with back end None is expected to give no device, so Init must report
    // RESULT_3D_FAIL.
    display->mD3DInterface->SetDeviceFactory([] { return Platform::Device3D::Create(Platform::Device3DBackEnd::None); });
    EXPECT_EQ(display->Init(window.get(), true), DDInterface::RESULT_3D_FAIL);
    // rfind from position 0 returns 0 only when the text starts with the prefix, so this is a
    // prefix check.
    EXPECT_EQ(display->mErrorText.rfind("3D init error: CreateDevice", 0), 0u) << display->mErrorText;
}

TEST_F(D3DInterfaceTest, FillRectSendsHalfPixelOffsetCorners)
{
    Init();
    // A 2 by 2 rectangle at the origin gives corners from -0.5 to 1.5, each edge moved back half a
    // pixel. Colour (255,0,0,128) packs as ARGB 0x80FF0000, and draw mode 2 gives One, One
    // blending.
    d3d().FillRect(Rect(0, 0, 2, 2), Color(255, 0, 0, 128), 2);
    const auto& draw = LastDraw();
    EXPECT_EQ(draw.type, Primitive3D::TriangleStrip);
    ASSERT_EQ(draw.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(draw.vertices[0].x, -0.5f);
    EXPECT_FLOAT_EQ(draw.vertices[0].y, -0.5f);
    EXPECT_FLOAT_EQ(draw.vertices[1].y, 1.5f);
    EXPECT_FLOAT_EQ(draw.vertices[3].x, 1.5f);
    EXPECT_FLOAT_EQ(draw.vertices[3].y, 1.5f);
    EXPECT_EQ(draw.vertices[0].diffuse, 0x80FF0000u);
    EXPECT_EQ(draw.texture, 0u);
    EXPECT_EQ(draw.source, Blend3D::One);
    EXPECT_EQ(draw.dest, Blend3D::One);
    // The first draw opens the scene, so exactly one scene has begun.
    EXPECT_EQ(device->scenesBegun, 1);
}

TEST_F(D3DInterfaceTest, LineIsAThreeVertexStrip)
{
    Init();
    // A line from (10,10) to (20,10) sends both end points plus a third point half a pixel past
    // the end in both axes, (20.5,10.5).
    d3d().DrawLine(10, 10, 20, 10, Color(1, 2, 3), 0);
    const auto& draw = LastDraw();
    EXPECT_EQ(draw.type, Primitive3D::LineStrip);
    ASSERT_EQ(draw.vertices.size(), 3u);
    const float expected[3][2] = {{10, 10}, {20, 10}, {20.5f, 10.5f}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(draw.vertices[size_t(i)].x, expected[i][0]);
        EXPECT_FLOAT_EQ(draw.vertices[size_t(i)].y, expected[i][1]);
    }
}

TEST_F(D3DInterfaceTest, PolygonOfTwoPointsIsNotDrawn)
{
    Init();
    const PolyPoint points[2] = {{0, 0}, {5, 5}};
    // Fewer than three points make no polygon, so nothing reaches the device.
    d3d().FillPoly(points, 2, nullptr, Color(255, 255, 255), 0, 0, 0);
    EXPECT_TRUE(device->draws.empty());
    const PolyPoint triangle[3] = {{0, 0}, {5, 0}, {0, 5}};
    // The offset (10,20) is added to each point, so (5,0) lands at (15,20); unlike rectangles,
    // polygon vertices get no half-pixel shift.
    d3d().FillPoly(triangle, 3, nullptr, Color(255, 255, 255), 0, 10, 20);
    ASSERT_EQ(device->draws.size(), 1u);
    EXPECT_EQ(LastDraw().type, Primitive3D::TriangleFan);
    EXPECT_FLOAT_EQ(LastDraw().vertices[1].x, 15.0f); // no half-pixel offset
    EXPECT_FLOAT_EQ(LastDraw().vertices[1].y, 20.0f);
}

TEST(D3DClipper, InterpolatesUVAndColourAtTheClipEdge)
{
    auto vertex = [](float x, float y, float u, float v, uint32_t colour) {
        Vertex3D r;
        r.x = x;
        r.y = y;
        r.u = u;
        r.v = v;
        r.diffuse = colour;
        return r;
    };
    // A 20 x 10 quad cut at x = 10: the new edge lies half-way in u and in colour.
    const std::vector<Vertex3D> quad = {vertex(0, 0, 0, 0, 0xFF000000), vertex(20, 0, 1, 0, 0xFF0000FF),
                                        vertex(20, 10, 1, 1, 0xFF0000FF), vertex(0, 10, 0, 1, 0xFF000000)};
    // Rect(0,0,10,100) keeps x from 0 to 10, cutting the 0 to 20 span in half. The two new corners
    // get u = 0.5 and blue 0 + 0.5 * 255 = 127.5, stored as 0x7F.
    const auto clipped = D3DInterface::ClipToRect(quad, Rect(0, 0, 10, 100));
    ASSERT_EQ(clipped.size(), 4u);
    int onEdge = 0;
    for (const Vertex3D& v : clipped) {
        EXPECT_LE(v.x, 10.0f);
        if (v.x == 10.0f) {
            ++onEdge;
            EXPECT_FLOAT_EQ(v.u, 0.5f);
            EXPECT_EQ(v.diffuse, 0xFF00007Fu); // 127.5 truncated
        }
    }
    EXPECT_EQ(onEdge, 2);
    // Entirely outside: nothing left.
    EXPECT_TRUE(D3DInterface::ClipToRect(quad, Rect(30, 0, 10, 10)).empty());
}

TEST_F(D3DInterfaceTest, TransformedBlitInsideTheClipIsAStripAndAcrossItGoesThroughTheClipper)
{
    Init();
    auto image = SolidImage(8, 8, 0xFFFFFFFF);
    Matrix3x3 identity;
    const Rect clip(0, 0, 20, 20);
    // With the clip at 0..20 this placement stays inside, so the quad goes out as a textured
    // four-vertex strip.
    d3d().BltTransformed(image.get(), Rect(0, 0, 8, 8), Color(255, 255, 255), 0, &clip, identity, false, 5.5f, 5.5f,
                         false);
    EXPECT_EQ(LastDraw().type, Primitive3D::TriangleStrip);
    EXPECT_NE(LastDraw().texture, 0u);
    // One corner at x = 20, the clip's right edge: clipped.
    d3d().BltTransformed(image.get(), Rect(0, 0, 8, 8), Color(255, 255, 255), 0, &clip, identity, false, 12.5f, 5.5f,
                         false);
    // Once clipping is needed the result goes out as a fan, since a clipped quad can have more
    // than four corners.
    EXPECT_EQ(LastDraw().type, Primitive3D::TriangleFan);
    for (const Vertex3D& v : LastDraw().vertices)
        EXPECT_LE(v.x, 20.0f);
}

TEST_F(D3DInterfaceTest, BltDrawsEachPieceWithItsTextureCoordinates)
{
    Init();
    auto image = SolidImage(100, 100, 0xFF102030);
    // At (3,4) the corners sit at 2.5 and 102.5 after the half-pixel shift. The 100-pixel image
    // lives in a 128-wide texture, so its right edge has u = 100/128.
    d3d().Blt(image.get(), 3, 4, Rect(0, 0, 100, 100), Color(255, 255, 255), 0, false);
    ASSERT_EQ(device->draws.size(), 1u);
    const auto& draw = LastDraw();
    EXPECT_FLOAT_EQ(draw.vertices[0].x, 2.5f);
    EXPECT_FLOAT_EQ(draw.vertices[3].x, 102.5f);
    EXPECT_FLOAT_EQ(draw.vertices[3].u, 100.0f / 128);
    EXPECT_EQ(device->textures.size(), 1u);
    EXPECT_EQ(d3d().mTexturedImages.count(image.get()), 1u);
    // The image's end drops its textures and its place in the list.
    image.reset();
    // Destroying the image goes through DisplayImageHost to RemoveImageTextures, which empties
    // both the interface's list and the fake's textures.
    EXPECT_TRUE(d3d().mTexturedImages.empty());
    EXPECT_TRUE(device->textures.empty());
}

TEST_F(D3DInterfaceTest, DeviceWithoutMaximumTextureWidthGets64x64Textures)
{
    // With zero maximums the expected pieces are 64 by 64. A 100 by 100 image then needs two
    // pieces across and two down, hence four textures and four draws.
    caps.maxTextureWidth = 0;
    caps.maxTextureHeight = 0;
    Init();
    auto image = SolidImage(100, 100, 0xFFFFFFFF);
    d3d().Blt(image.get(), 0, 0, Rect(0, 0, 100, 100), Color(255, 255, 255), 0, false);
    ASSERT_EQ(device->textures.size(), 4u);
    for (const auto& [id, texture] : device->textures) {
        EXPECT_EQ(texture.width, 64);
        EXPECT_EQ(texture.height, 64);
    }
    EXPECT_EQ(device->draws.size(), 4u);
}

TEST_F(D3DInterfaceTest, TrianglesOfAOnePieceImageGoAsLists)
{
    Init();
    auto image = SolidImage(100, 100, 0xFFFFFFFF);
    // 150 triangles of 3 vertices each. The expected draws show lists going out in batches of at
    // most 100 triangles: 300 vertices, then 150.
    std::vector<TriVertex> triangles(3 * 150);
    for (size_t i = 0; i < triangles.size(); ++i)
        triangles[i] = TriVertex{float(i % 7), float(i % 5), 0, 1.0f, 0.5f, 0};
    d3d().DrawTrianglesTex(triangles.data(), 150, Color(255, 255, 255), 1, image.get(), 1, 2, true);
    ASSERT_EQ(device->draws.size(), 2u); // 100 and 50
    EXPECT_EQ(device->draws[0].vertices.size(), 300u);
    EXPECT_EQ(device->draws[1].vertices.size(), 150u);
    // A vertex u of 1.0 is scaled by 100/128 to the image's part of its 128-wide texture; the
    // final true argument shows up as linear filtering on the draw.
    EXPECT_FLOAT_EQ(device->draws[0].vertices[0].u, 100.0f / 128);
    EXPECT_EQ(device->draws[0].vertices[0].diffuse, 0xFFFFFFFFu);
    EXPECT_TRUE(device->draws[0].linear);
}

TEST_F(D3DInterfaceTest, TrianglesAcrossPiecesAreCutPerPiece)
{
    Init();
    // The expected result is that this 130 by 70 image is held in two texture pieces, each drawn
    // with its own texture.
    auto image = SolidImage(130, 70, 0xFFFFFFFF);
    // One triangle over the whole image: both pieces get a part.
    const TriVertex triangle[3] = {{0, 0, 0, 0, 0, 0}, {130, 0, 0, 1, 0, 0}, {0, 70, 0, 0, 1, 0}};
    // Each piece receives the part of the triangle lying over it, sent as a fan with u kept within
    // 0 to 1 of that piece's texture.
    d3d().DrawTrianglesTex(triangle, 1, Color(255, 255, 255), 0, image.get(), 0, 0, false);
    ASSERT_EQ(device->draws.size(), 2u);
    EXPECT_NE(device->draws[0].texture, device->draws[1].texture);
    for (const auto& draw : device->draws) {
        EXPECT_EQ(draw.type, Primitive3D::TriangleFan);
        for (const Vertex3D& v : draw.vertices) {
            EXPECT_GE(v.u, 0.0f);
            EXPECT_LE(v.u, 1.0f);
        }
    }
}

TEST_F(D3DInterfaceTest, FailedDrawTurns3DOffAndIsStoredOnceAFrame)
{
    Init();
    // Every draw now fails. The first failure stores its text and writes it once to the registry;
    // the second in the same frame changes neither.
    device->drawResult = Platform::Result3D::Failed;
    d3d().FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3), 0);
    d3d().FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3), 0);
    const std::string expected = "DrawPrimitive (Rect): " + GetDirectXErrorString(DDERR_GENERIC);
    EXPECT_EQ(D3DInterface::ErrorText(), expected);
    ASSERT_EQ(host.registry.count("Test3D\\RuntimeError"), 1u);
    // The stored registry value carries its terminating zero byte.
    EXPECT_EQ(host.registry["Test3D\\RuntimeError"], expected + '\0');
    EXPECT_EQ(host.registryWrites, 1);
    // The failure surfaces at the present: Redraw returns false and the display leaves 3D mode.
    EXPECT_FALSE(display->Redraw(nullptr));
    EXPECT_FALSE(display->mIs3D);
}

TEST_F(D3DInterfaceTest, LostRenderTargetOrMinimisedWindowDrawsNothing)
{
    Init();
    // A failed render-target check skips the draw and raises the static lost flag, and a minimised
    // window also skips drawing. Once both clear, drawing resumes and the flag drops.
    device->renderTargetResult = Platform::Result3D::Failed;
    d3d().FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3), 0);
    EXPECT_TRUE(device->draws.empty());
    EXPECT_TRUE(D3DInterface::RenderTargetLost());
    device->renderTargetResult = Platform::Result3D::Ok;
    host.minimized = true;
    d3d().FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3), 0);
    EXPECT_TRUE(device->draws.empty());
    host.minimized = false;
    d3d().FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3), 0);
    EXPECT_EQ(device->draws.size(), 1u);
    EXPECT_FALSE(D3DInterface::RenderTargetLost());
}

TEST_F(D3DInterfaceTest, ScreenImageDrawsThroughTheDeviceAndThePresentShowsTheTarget)
{
    Init();
    Graphics g(display->GetScreenImage());
    g.SetColor(255, 0, 0);
    g.FillRect(1, 1, 4, 4);
    ASSERT_EQ(device->draws.size(), 1u);
    // The fake's read-back reports an all-red target. Byte 40 of row 10 is x = 10, outside the
    // filled 1..4 square, so red there can only come from the present copying the target into the
    // draw surface.
    device->readTarget = [](Platform::TargetPixels& out) {
        for (size_t i = 0; i + 4 <= out.bytes.size(); i += 4) {
            const uint32_t red = 0xFFFF0000;
            std::memcpy(&out.bytes[i], &red, 4);
        }
    };
    // Redraw ends the scene that the fill opened.
    ASSERT_TRUE(display->Redraw(nullptr));
    EXPECT_EQ(device->scenesEnded, 1);
    EXPECT_FALSE(d3d().mSceneOpen);
    Platform::SurfaceLock lock;
    ASSERT_EQ(display->mDrawSurface->Lock(lock), Platform::SurfaceResult::Ok);
    uint32_t pixel;
    std::memcpy(&pixel, lock.pixels + lock.pitch * 10 + 40, 4);
    display->mDrawSurface->Unlock();
    EXPECT_EQ(pixel & 0xFFFFFF, 0xFF0000u);
}

TEST_F(D3DInterfaceTest, SurfaceCopyBetween3DDrawingKeepsItsPlaceInTheFrame)
{
    Init();
    auto red = SurfaceSolid(8, 8, 0xFF0000);
    Graphics g(display->GetScreenImage());
    g.SetColor(0, 0, 255);
    g.FillRect(0, 0, 64, 48);
    g.DrawImage(red.get(), 10, 10); // a plain copy: straight into the draw surface
    g.FillRect(40, 0, 8, 8);
    // The plain copy is not a device draw, so only the two fills are recorded.
    ASSERT_EQ(device->draws.size(), 2u);
    ASSERT_TRUE(display->Redraw(nullptr));
    // The copy reached the target between the two fills, and the present shows it.
    EXPECT_EQ(device->targetWrites, 1);
    // One target write made when one draw was recorded puts the copy between the two fills. The
    // scene was ended for it and a second one begun for the later fill.
    EXPECT_EQ(device->drawsAtLastWrite, 1u);
    EXPECT_EQ(device->scenesBegun, 2);
    // The 8 by 8 red copy covers 10 to 17 in both axes.
    EXPECT_EQ(DrawSurfacePixel(12, 12), 0xFF0000u);
    EXPECT_EQ(DrawSurfacePixel(17, 17), 0xFF0000u);

    // A frame of 3D drawing alone reads the target back without writing it.
    g.FillRect(0, 0, 4, 4);
    ASSERT_TRUE(display->Redraw(nullptr));
    // With no copy in this frame the target write count stays at one, yet the earlier red is still
    // read back.
    EXPECT_EQ(device->targetWrites, 1);
    EXPECT_EQ(DrawSurfacePixel(12, 12), 0xFF0000u);
}

TEST_F(D3DInterfaceTest, FailureBeforeASurfaceCopyStillTurns3DOffAtThePresent)
{
    Init();
    auto red = SurfaceSolid(4, 4, 0xFF0000);
    Graphics g(display->GetScreenImage());
    // Only the first fill fails; the later copy and fill succeed, but the error is still stored
    // once and the present still drops 3D.
    device->drawResult = Platform::Result3D::Failed;
    g.FillRect(0, 0, 4, 4);
    device->drawResult = Platform::Result3D::Ok;
    g.DrawImage(red.get(), 0, 0);
    g.FillRect(0, 0, 4, 4);
    EXPECT_FALSE(D3DInterface::ErrorText().empty());
    EXPECT_EQ(host.registryWrites, 1);
    EXPECT_FALSE(display->Redraw(nullptr));
    EXPECT_FALSE(display->mIs3D);
}

TEST_F(D3DInterfaceTest, SurfaceCopyOnlyFrameIsShownAndStartsTheNextScene)
{
    Init();
    auto red = SurfaceSolid(4, 4, 0xFF0000);
    Graphics g(display->GetScreenImage());
    g.DrawImage(red.get(), 0, 0);
    ASSERT_TRUE(display->Redraw(nullptr));
    // A frame holding only a copy begins no scene, yet the present shows it.
    EXPECT_EQ(device->scenesBegun, 0);
    EXPECT_EQ(DrawSurfacePixel(1, 1), 0xFF0000u);
    g.SetColor(0, 255, 0);
    g.FillRect(30, 30, 4, 4);
    ASSERT_TRUE(display->Redraw(nullptr));
    // Only the earlier copy wrote the target, and its red survives the second present under the
    // new scene.
    EXPECT_EQ(device->targetWrites, 1);
    EXPECT_EQ(DrawSurfacePixel(1, 1), 0xFF0000u);
}

// The same frame on SDL's own (software) renderer: the copy lies over the first fill and
// under the additive one.
TEST_F(D3DInterfaceTest, SurfaceCopyAndAdditiveFillComposeOnSdlsRenderer)
{
    // SDL's renderer draws real pixels, so the results are checked by colour rather than by
    // recorded calls.
    display->mD3DInterface->SetDeviceFactory(
        [] { return std::unique_ptr<Platform::Device3D>(std::make_unique<Platform::SdlDevice3D>()); });
    Init();
    auto red = SurfaceSolid(8, 8, 0xFF0000);
    Graphics g(display->GetScreenImage());
    g.SetColor(0, 0, 255);
    g.FillRect(0, 0, 64, 48);
    g.DrawImage(red.get(), 10, 10);
    g.SetDrawMode(1);
    g.SetColor(0, 255, 0);
    // Green over 14..23 in mode 1 adds onto what lies below. Over the red copy (10..17) it gives
    // yellow at (15,15), and over the blue fill cyan at (22,22); (30,30) stays blue and (11,11)
    // plain red.
    g.FillRect(14, 14, 10, 10);
    ASSERT_TRUE(display->Redraw(nullptr)) << display->mErrorText;
    EXPECT_EQ(DrawSurfacePixel(30, 30), 0x0000FFu);
    EXPECT_EQ(DrawSurfacePixel(11, 11), 0xFF0000u);
    EXPECT_EQ(DrawSurfacePixel(15, 15), 0xFFFF00u);
    EXPECT_EQ(DrawSurfacePixel(22, 22), 0x00FFFFu);
}

// A scene of the paths a game leans on (a gradient, a translucent band, a rotated and
// tinted sprite, additive textured triangles) drawn on SDL's renderer and by software
// drawing. The triangles lie apart over black, where additive and normal drawing (the
// software rasterizer's only rule) give the same pixels, so the two pictures must agree
// but for rounding and edge rules.
TEST_F(D3DInterfaceTest, SceneOnSdlsRendererAgreesWithSoftwareDrawing)
{
    constexpr int kWidth = 160, kHeight = 120;
    // Sets up the table the software rasterizer needs for the software pass.
    SWTri_InitTable(); // as the application does at its start
    auto sprite = std::make_unique<MemoryImage>(&imageHost);
    sprite->Create(48, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            // Distance from the sprite centre at pixel centres, scaled so the inscribed circle's
            // edge is 1. Alpha is 255 * (1 - d squared): 255 at the centre, 0 at and beyond the
            // circle.
            const double d = std::hypot(x + 0.5 - 24, y + 0.5 - 24) / 24;
            const uint32_t alpha = d >= 1 ? 0 : uint32_t(255 * (1 - d * d));
            // Red grows with x (up to 47 * 5 = 235) and green with y, so a wrong texture
            // coordinate shows as a colour shift.
            sprite->GetBits()[y * 48 + x] = alpha << 24 | uint32_t(x * 5) << 16 | uint32_t(y * 5) << 8 | 0xC0;
        }
    sprite->BitsChanged();
    std::vector<TriVertex> ring;
    for (int i = 0; i < 6; ++i) {
        // Six triangles a sixth of a turn apart, each from the centre (120,80) to two rim points
        // 0.8 radians apart at radius 34. Tints alternate, and u, v span 0.1 to 0.9 around 0.5.
        const float a = float(i) * 1.0472f;
        const uint32_t tint = i % 2 == 0 ? 0xFFFF9040u : 0xC060C0FFu;
        ring.push_back({120.0f, 80.0f, 0, 0.5f, 0.5f, tint});
        for (const float t : {a, a + 0.8f})
            ring.push_back({120.0f + 34 * std::cos(t), 80.0f + 34 * std::sin(t), 0, 0.5f + 0.4f * std::cos(t),
                            0.5f + 0.4f * std::sin(t), tint});
    }

    auto draw = [&](DDInterface& screen) {
        Graphics g(screen.GetScreenImage());
        for (int y = 0; y < kHeight; y += 4) {
            g.SetColor(20, 40 + y / 3, 90 + y);
            g.FillRect(0, y, kWidth, 4);
        }
        g.SetColor(255, 255, 255, 60);
        g.FillRect(0, 100, kWidth, 12);
        g.SetColorizeImages(true);
        g.SetColor(255, 200, 120, 220);
        g.DrawImageRotatedF(sprite.get(), 10, 10, 0.6, 24, 24);
        g.SetColorizeImages(false);
        g.SetColor(0, 0, 0);
        // Black under the triangles, where additive and normal drawing give the same result.
        g.FillRect(80, 40, 80, 80);
        // A fresh copy each pass, so both displays get the same input.
        std::vector<TriVertex> work = ring;
        g.SetDrawMode(1);
        g.DrawTexturedTriangles(sprite.get(), work.data(), int(work.size() / 3));
        g.SetDrawMode(0);
        ASSERT_TRUE(screen.Redraw(nullptr)) << screen.mErrorText;
    };
    auto pixels = [](DDInterface& screen) {
        std::vector<uint32_t> out;
        Platform::SurfaceLock lock;
        EXPECT_EQ(screen.mDrawSurface->Lock(lock), Platform::SurfaceResult::Ok);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                uint32_t pixel;
                std::memcpy(&pixel, lock.pixels + lock.pitch * y + x * 4, 4);
                out.push_back(pixel & 0xFFFFFF);
            }
        screen.mDrawSurface->Unlock();
        return out;
    };

    host.settings.mWidth = kWidth;
    host.settings.mHeight = kHeight;
    auto drawOn = [&](bool use3D) {
        // The sprite outlives each display, so its textures are removed from the old display
        // before it is replaced.
        if (display != nullptr)
            display->RemoveImageTextures(sprite.get());
        display = std::make_unique<DDInterface>(&host);
        imageHost.display = display.get();
        UseFakeDesktop(*display);
        display->mD3DInterface->SetDeviceFactory(
            [] { return std::unique_ptr<Platform::Device3D>(std::make_unique<Platform::SdlDevice3D>()); });
        // Chooses the 3D or the software path for the same scene; the check after drawing catches
        // the 3D pass falling back to software.
        display->mIs3D = use3D;
        Init();
        draw(*display);
        EXPECT_EQ(display->mIs3D, use3D) << D3DInterface::ErrorText();
        return pixels(*display);
    };
    const std::vector<uint32_t> drawn3D = drawOn(true);
    const std::vector<uint32_t> software = drawOn(false);

    // Rounding moves a channel by a few units and the paths' edge rules and sub-pixel
    // placement move edges by a pixel, so a pixel agrees when one of its neighbours in the
    // other picture lies within 8 in every channel. A wrong tint, blend or texture
    // coordinate moves whole areas by far more.
    auto distance = [](uint32_t a, uint32_t b) {
        // Largest difference over the three low bytes, the colour channels.
        int worst = 0;
        for (int shift : {0, 8, 16})
            worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
        return worst;
    };
    int farOff = 0, worstChannel = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Best match within the 3 by 3 neighbourhood in the 3D picture, cut at the picture's
            // borders.
            int nearest = 255;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && x + dx < kWidth && y + dy >= 0 && y + dy < kHeight)
                        nearest = std::min(nearest, distance(software[size_t(y * kWidth + x)],
                                                             drawn3D[size_t((y + dy) * kWidth + x + dx)]));
            farOff += nearest > 8;
            worstChannel = std::max(worstChannel, nearest);
        }
    // At most 160 * 120 / 200 = 96 pixels may differ by more than 8.
    EXPECT_LE(farOff, kWidth * kHeight / 200) << "worst channel difference " << worstChannel;
}

TEST_F(D3DInterfaceTest, SixteenBitPicturesSurviveTheTripThroughTheTarget)
{
    Init();
    // Every 5-6-5 value comes back as itself from the 32-bit target.
    auto surface = Platform::Surface::Create(64, 48, Platform::PixelLayout::Rgb565, false);
    auto back = Platform::Surface::Create(64, 48, Platform::PixelLayout::Rgb565, false);
    ASSERT_TRUE(surface != nullptr && back != nullptr);
    int differing = 0;
    for (int first = 0; first < 65536; first += 64 * 48) {
        Platform::SurfaceLock a, b;
        ASSERT_EQ(surface->Lock(a), Platform::SurfaceResult::Ok);
        for (int i = 0; i < 64 * 48; ++i)
            reinterpret_cast<uint16_t*>(a.pixels + (i / 64) * a.pitch)[i % 64] = uint16_t(first + i);
        surface->Unlock();
        // Each batch goes up to the 32-bit target and back down, so any channel expansion that
        // cannot be undone shows up as a differing pixel.
        ASSERT_TRUE(d3d().CopySurfaceToTarget(*surface));
        ASSERT_TRUE(d3d().CopyTargetTo(*back));
        ASSERT_EQ(surface->Lock(a), Platform::SurfaceResult::Ok);
        ASSERT_EQ(back->Lock(b), Platform::SurfaceResult::Ok);
        for (int i = 0; i < 64 * 48 && first + i < 65536; ++i)
            differing += reinterpret_cast<uint16_t*>(a.pixels + (i / 64) * a.pitch)[i % 64]
                         != reinterpret_cast<uint16_t*>(b.pixels + (i / 64) * b.pitch)[i % 64];
        surface->Unlock();
        back->Unlock();
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(D3DInterfaceTest, ReadBackRebuildsPurgedPixels)
{
    Init();
    auto image = SolidImage(20, 10, 0xFF336699);
    ASSERT_TRUE(d3d().CreateImageTexture(image.get()));
    std::vector<uint32_t> back(200, 0);
    ASSERT_TRUE(d3d().ReadBackTexture(image.get(), back.data()));
    // An opaque image's texture keeps the top 5, 6 and 5 bits, and read-back leaves the dropped
    // bits zero: 0x33 becomes 0x30, 0x66 becomes 0x64, 0x99 becomes 0x98.
    EXPECT_EQ(back[199], 0xFF306498u); // an opaque image is kept in 5-6-5
    image->GetBits()[0] = 0;
    // BitsChanged makes the pixels newer than the texture, so read-back refuses.
    image->BitsChanged();
    EXPECT_FALSE(d3d().ReadBackTexture(image.get(), back.data())); // textures older than the pixels
}

} // namespace
