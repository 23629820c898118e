// The effects core in an 800x600 window: one cell for each kind of effect, all run by one
// effect list (a waving distortion mesh, a picture shattering into shards and forming
// again, arcs of lightning around a gem's outline, cel animations forward, back and forth
// and shuffled, letters of an image font swirling one by one, a gem moved round a square
// by chained tweens), an image widget that takes clicks only on its gem, and a line of
// messages sequenced by delays and follow-up effects.
//
// Switch: -updates=N ends after N update ticks.
#include "examples/common/ExampleApp.h"
#include "examples/effects_demo/DemoEffects.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"
#include "game/common/Callbacks.h"
#include "game/effects/GfxManager.h"
#include "game/effects/ImageWidget.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zorva;

constexpr int kCellWidth = 260;
constexpr int kCellHeight = 250;
constexpr int kTop = 70;

const char* const kCaptions[DemoEffects::kKinds] = {
    "distortion mesh", "image mesh: shards", "lightning on an outline",
    "cels: loop, ping-pong, shuffle", "image text: swirling glyphs", "module tweens",
};

// A line of text that stays for its time, then hands over to the next message.
class Banner : public gfxBase {
public:
    Banner(Font* font, std::vector<std::string> messages, size_t index)
        : mFont(font), mMessages(std::move(messages)), mIndex(index)
    {
    }
    int Update() override
    {
        if (mTime < 1.6f)
            return 0;
        // Ends with a pause, then the next message (a delay releasing a follow-up effect).
        AddChild(new GfxDelay(0.4f, static_cast<gfxBase*>(new Banner(mFont, mMessages, (mIndex + 1) % mMessages.size()))));
        return kFinished;
    }
    void UpdateFraction(float frames) override { mTime += frames * 0.01f; }
    void Draw(Graphics* g) override
    {
        const float fade = mTime < 0.3f ? mTime / 0.3f : mTime > 1.3f ? (1.6f - mTime) / 0.3f : 1.0f;
        g->SetFont(mFont);
        g->SetColor(Color(255, 230, 150, int(255 * (fade < 0 ? 0 : fade))));
        g->DrawString(mMessages[mIndex], 380, 42);
    }

private:
    Font* mFont;
    std::vector<std::string> mMessages;
    size_t mIndex;
    float mTime = 0;
};

// The stage: backdrop, captions, and the effect list stepped on ticks and drawn each frame.
class Stage : public Widget {
public:
    GfxManager mEffects;
    std::string mHitReport;

    Stage()
        : mTitleFont(std::make_unique<SysFont>(gZorvaApp, "Arial", 20, 0, true)),
          mFont(std::make_unique<SysFont>(gZorvaApp, "Arial", 12, 0))
    {
    }
    void Update() override
    {
        Widget::Update();
        mEffects.Update();
        MarkDirty();
    }
    void UpdateFraction(float fraction) override
    {
        Widget::UpdateFraction(fraction);
        mEffects.UpdateFraction(fraction);
        MarkDirty();
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(22, 30, 52));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetFont(mTitleFont.get());
        g->SetColor(Color(255, 220, 120));
        g->DrawString("Quenmoor effects", 24, 42);
        for (int k = 0; k < DemoEffects::kKinds; ++k) {
            const int x = (k % 3) * kCellWidth + 10, y = kTop + (k / 3) * kCellHeight;
            g->SetColor(Color(40, 54, 88));
            g->FillRect(x, y, kCellWidth - 14, kCellHeight - 12);
            g->SetFont(mFont.get());
            g->SetColor(Color(200, 210, 230));
            g->DrawString(kCaptions[k], x + 8, y + kCellHeight - 22);
        }
        g->SetColor(Color(160, 230, 160));
        g->DrawString(mHitReport, 24, 590);
        mEffects.Draw(g);
    }
    Font* SmallFont() { return mFont.get(); }

private:
    std::unique_ptr<Font> mTitleFont;
    std::unique_ptr<Font> mFont;
};

class EffectsApp : public ExampleSupport::ExampleApp {
public:
    EffectsApp()
    {
        mCompanyName = "Talvenor Studio";
        mProductName = "Quenmoor Effects";
        mTitle = "Quenmoor Effects";
        mRegistryKey = "Talvenor Studio\\Quenmoor Effects";
        mWidth = 800;
        mHeight = 600;
    }
    ~EffectsApp() override
    {
        if (mGemWidget != nullptr)
            mStage->RemoveWidget(mGemWidget.get());
        if (mStage != nullptr) {
            mWidgetManager->RemoveWidget(mStage.get());
            mStage->mEffects.Clear();
        }
    }

    void Initialize() override
    {
        ZorvaAppBase::Initialize();
        mVsyncUpdates = true; // a fractional update for every drawn frame: smooth effects
    }

    void OnInitDone() override
    {
        mPictures = DemoEffects::MakePictures();
        mStage = std::make_unique<Stage>();
        mStage->Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(mStage.get());
        for (int k = 0; k < DemoEffects::kKinds; ++k) {
            const float x = float((k % 3) * kCellWidth + 10 + 40), y = float(kTop + (k / 3) * kCellHeight + 30);
            if (k == 4 && mPictures->mFont == nullptr)
                continue;
            mStage->mEffects.Add(DemoEffects::NewEffect(*mPictures, k, x, y));
        }
        // The banner starts once the bare delay in front of it has run out; a timed
        // callback reports the image widget's hit test meanwhile.
        mStage->mEffects.Add(new GfxDelay(0.8f));
        mStage->mEffects.Add(new Banner(mStage->SmallFont(), {"effects: ordered, owned, stepped per tick",
                                                  "delays hold back what follows them",
                                                  "finished effects hand over to the next"},
                                        0));
        mStage->mEffects.Add(new GfxDelay(0.1f, new CB_Callback<EffectsApp>(this, &EffectsApp::ReportHits)), true);

        mGemWidget = std::make_unique<ImageWidget>(mPictures->mGem.get());
        mGemWidget->EnableHitMask();
        mGemWidget->Resize(740, 8, mPictures->mGem->GetWidth(), mPictures->mGem->GetHeight());
        mStage->AddWidget(mGemWidget.get());
    }

private:
    void ReportHits()
    {
        const bool corner = mGemWidget->HitTestPoint(1, 1);
        const bool centre = mGemWidget->HitTestPoint(24, 24);
        mStage->mHitReport = std::string("image widget (top right): a click on its transparent corner ")
                             + (corner ? "hits" : "misses") + ", on the gem " + (centre ? "hits" : "misses");
    }

    std::unique_ptr<DemoEffects::Pictures> mPictures;
    std::unique_ptr<Stage> mStage;
    std::unique_ptr<ImageWidget> mGemWidget;
};

} // namespace

int main(int argc, char** argv)
{
    return ExampleSupport::RunDemoApp<EffectsApp>(argc, argv);
}
