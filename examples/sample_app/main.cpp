// The framework's application in its simplest form: an 800x600 window showing what the
// display draws (fills, lines, images with alpha, additive, mirrored, stretched, turned and
// transformed copies, text) with a rectangle moving on the fixed update tick. Alt+Enter
// switches between window and full screen; closing the window ends the program and stores
// its settings.
//
// Switches: -updates=N ends after N update ticks; -idle keeps the rectangle still, so
// nothing is redrawn; -fullscreen starts in full screen (16 bits per pixel), -windowed in a
// window (the desktop's depth); -cursor draws the mouse cursor in software; -3d draws
// through the 3D device when the start-up 3D test lets it; -force3d draws through it
// without the test (to compare the 3D picture with the software one where the test would
// refuse the renderer, as under Xvfb).
#include "examples/common/ExampleApp.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/files/Transform2D.h"
#include "framework/graphics/DDImage.h"
#include "framework/graphics/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Zorva;

// Pictures made in code: an opaque checker board, a soft round sprite and an arrow cursor.
std::vector<uint32_t> Checker(int size)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back(((x / 8 + y / 8) % 2 == 0) ? 0xFFE8E0D0 : 0xFF8A5A3C);
    return pixels;
}

std::vector<uint32_t> Sprite(int size)
{
    std::vector<uint32_t> pixels;
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            const int alpha = d >= 1.0 ? 0 : int(255 * (1.0 - d * d));
            const uint32_t red = uint32_t(255 * x / size), green = uint32_t(255 * y / size);
            pixels.push_back(uint32_t(alpha) << 24 | red << 16 | green << 8 | 0xC0);
        }
    return pixels;
}

// The display draws a cursor image centred on the mouse: the arrow's tip is the centre.
std::vector<uint32_t> Arrow()
{
    constexpr int kSize = 48, kTip = 24;
    std::vector<uint32_t> pixels(kSize * kSize, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x <= y * 2 / 3; ++x) {
            const bool edge = x == 0 || x == y * 2 / 3 || y == 19;
            pixels[size_t((kTip + y) * kSize + kTip + x)] = edge ? 0xFF000000 : 0xE0FFFFFF;
        }
    return pixels;
}

class Showcase : public Widget {
public:
    bool mMoving = true;
    DDImage* mChecker = nullptr;
    DDImage* mSprite = nullptr;
    Font* mFont = nullptr;

    void Update() override
    {
        Widget::Update();
        if (!mMoving)
            return;
        // 2 pixels a tick, back and forth across the screen.
        mPosition = (mPosition + 2) % (2 * (mWidth - kBoxSize));
        MarkDirty();
    }

    void Draw(Graphics* g) override
    {
        // A vertical gradient of fills, then a translucent band.
        for (int y = 0; y < mHeight; y += 4) {
            g->SetColor(20, 40 + y / 12, 90 + y / 8);
            g->FillRect(0, y, mWidth, 4);
        }
        g->SetColor(255, 255, 255, 60);
        g->FillRect(0, 470, mWidth, 60);

        g->DrawImage(mChecker, 40, 40);
        g->DrawImage(mSprite, 140, 30);
        g->SetDrawMode(1);
        g->DrawImage(mSprite, 200, 30);
        g->SetDrawMode(0);
        g->DrawImageMirror(mSprite, 280, 30, Rect(0, 0, 96, 96));
        g->DrawImageStretched(mChecker, 400, 30, 160, 100);
        g->DrawImageRotated(mSprite, 600, 40, 0.6, 48, 48);
        g->SetColorizeImages(true);
        g->SetColor(120, 255, 120);
        g->DrawImage(mSprite, 680, 30);
        g->SetColorizeImages(false);

        Transform2D turn;
        turn.RotateRad(0.5f);
        turn.Scale(1.3f, 0.8f);
        g->DrawImageTransformed(mChecker, turn, 110.0f, 240.0f);

        // A ring of additive textured triangles, tinted. The software rasterizer draws every
        // triangle normally, so the two paths differ only where triangles overlap or lie
        // over something brighter than black.
        g->SetColor(0, 0, 0);
        g->FillRect(560, 300, 200, 160);
        std::vector<TriVertex> ring;
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) * 0.785398f, b = a + 0.6f;
            const uint32_t tint = i % 2 == 0 ? 0xFFFF9040u : 0xC060C0FFu;
            ring.push_back({660.0f, 380.0f, 0, 0.5f, 0.5f, tint});
            for (const float t : {a, b})
                ring.push_back({660.0f + 70 * std::cos(t), 380.0f + 70 * std::sin(t), 0, 0.5f + 0.4f * std::cos(t),
                                0.5f + 0.4f * std::sin(t), tint});
        }
        g->SetDrawMode(1);
        g->DrawTexturedTriangles(mSprite, ring.data(), int(ring.size() / 3));
        g->SetDrawMode(0);

        g->SetColor(255, 220, 120);
        for (int i = 0; i < 12; ++i)
            g->DrawLine(250, 200, 250 + int(150 * std::cos(i * 0.52)), 200 + int(150 * std::sin(i * 0.52)));

        if (mFont != nullptr) {
            g->SetFont(mFont);
            g->SetColor(255, 255, 255);
            g->DrawString("Drawn through the display", 440, 260);
        }

        const int span = mWidth - kBoxSize;
        const int x = mPosition < span ? mPosition : 2 * span - mPosition;
        g->SetColor(230, 180, 40);
        g->FillRect(x, 400, kBoxSize, kBoxSize / 2);
    }

private:
    static constexpr int kBoxSize = 100;
    int mPosition = 200;
};

class SampleApp : public ExampleSupport::ExampleApp {
public:
    SampleApp()
    {
        mCompanyName = "Talvenor Studio";
        mProductName = "Quenmoor Sample";
        mTitle = "Quenmoor Sample";
        mRegistryKey = "Talvenor Studio\\Quenmoor Sample";
        mWidth = 800;
        mHeight = 600;
    }

    void HandleCommandLineArgument(const std::string& name, const std::string& value) override
    {
        if (name == "-idle")
            mIdle = true;
        else if (name == "-fullscreen")
            mWindowed = false;
        else if (name == "-windowed")
            mWindowed = true;
        else if (name == "-cursor")
            mSoftwareCursor = true;
        else if (name == "-3d")
            mWant3D = true;
        else if (name == "-force3d")
            mForce3D = true;
        else
            ExampleApp::HandleCommandLineArgument(name, value);
    }

    void OnBeforeDisplayInit() override
    {
        ZorvaAppBase::OnBeforeDisplayInit();
        // Asked once, at the first start of the display; the 3D test still has the last word.
        if (mWant3D && mDisplay != nullptr && !mAsked3D) {
            mTest3D = true;
            mDisplay->mIs3D = true;
            mAsked3D = true;
        }
        if (mForce3D && mDisplay != nullptr && !mAsked3D) {
            mTest3D = false;
            mAutoEnable3D = false;
            mDisplay->mIs3D = true;
            mAsked3D = true;
        }
    }

    void OnInitDone() override
    {
        auto make = [this](const std::vector<uint32_t>& pixels, int size) {
            auto* image = new DDImage(mDisplay);
            image->SetBits(pixels.data(), size, size, true);
            return image;
        };
        mChecker.reset(make(Checker(64), 64));
        mChecker->mWantsSurface = true; // opaque: copied surface to surface
        mSprite.reset(make(Sprite(96), 96));
        mArrow.reset(make(Arrow(), 48));
        mFont = std::make_unique<SysFont>(this, "Arial", 16, 0, true);

        mShowcase = new Showcase();
        mShowcase->Resize(0, 0, mWidth, mHeight);
        mShowcase->mMoving = !mIdle;
        mShowcase->mChecker = mChecker.get();
        mShowcase->mSprite = mSprite.get();
        mShowcase->mFont = mFont.get();
        mWidgetManager->AddWidget(mShowcase);
        ApplyCursor();
    }

    void ApplyCursor() override
    {
        ZorvaAppBase::ApplyCursor();
        // The arrow is drawn by the display over every frame, and moved between frames by
        // the cursor thread.
        if (mSoftwareCursor && mDisplay != nullptr && mArrow != nullptr) {
            mCursors.Apply(Platform::CursorShape::None);
            if (mDisplay->SetCursorImage(mHidden || !mMouseInWindow ? nullptr : mArrow.get()))
                mCursorChanged = true;
        }
    }


    ~SampleApp() override
    {
        if (mShowcase != nullptr) {
            mWidgetManager->RemoveWidget(mShowcase);
            delete mShowcase;
        }
        if (mDisplay != nullptr)
            mDisplay->SetCursorImage(nullptr);
    }

private:
    Showcase* mShowcase = nullptr;
    std::unique_ptr<DDImage> mChecker;
    std::unique_ptr<DDImage> mSprite;
    std::unique_ptr<DDImage> mArrow;
    std::unique_ptr<SysFont> mFont;
    bool mIdle = false;
    bool mSoftwareCursor = false;
    bool mWant3D = false;
    bool mForce3D = false;
    bool mAsked3D = false;
};

} // namespace

int main(int argc, char** argv)
{
    return ExampleSupport::RunDemoApp<SampleApp>(argc, argv);
}
