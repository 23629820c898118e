// The game's particles in an 800x600 window: the menu's fog drifting over a dusk
// landscape, sparks and bursts of the particle library going off one after another, and
// the letters of a title exploding into the game's own particle systems, one by one.
// Particle files come from the data set's sources; the one picture the game's own systems
// need is drawn here.
//
// Switch: -updates=N ends after N update ticks.
#include "examples/common/ExampleApp.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/WidgetManager.h"
#include "game/effects/EffectImages.h"
#include "game/effects/GfxManager.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/ParticleLibraryManager.h"
#include "game/effects/ParticleSystemList.h"
#include "game/effects/PyroLibraryManager.h"
#include "game/effects/RandomFunctions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace Zorva;

// A soft white dot for the game's own particles (they tint it).
std::unique_ptr<MemoryImage> gSpark;
Image* FindImage(const std::string& id)
{
    return id == "IMAGE_GFX_PARTICLE_SPARK" ? gSpark.get() : nullptr;
}

std::unique_ptr<MemoryImage> MakeSpark()
{
    auto image = std::make_unique<MemoryImage>();
    image->Create(16, 16);
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float r = std::sqrt((x - 7.5f) * (x - 7.5f) + (y - 7.5f) * (y - 7.5f)) / 8;
            const float a = r >= 1 ? 0 : (1 - r) * (1 - r);
            bits[y * 16 + x] = uint32_t(a * 255) << 24 | 0xFFFFFF;
        }
    image->BitsChanged();
    image->CommitBits();
    return image;
}

const char* const kBursts[] = {"brick_explode", "explode_match", "key_done_final", "energized_end2",
                               "game_mode_switch", "bonus_ball_light", "road_group_completed", "cave_ball_explode"};
const char* const kTitle = "QUENMOOR";

class Stage : public Widget {
public:
    Stage() : mFont(std::make_unique<SysFont>(gZorvaApp, "DejaVu Serif", 64, 0, true))
    {
        mFog = std::make_unique<PyroEmitterInstance>("title_fog");
        mFarFog = std::make_unique<PyroEmitterInstance>("title_fog_far");
        mFog->Start(420, 470);
        mFarFog->Start(230, 400);
        for (int i = 0; i < 300; ++i) {
            mFog->Update(2.0f);
            mFarFog->Update(2.0f);
        }
        mFire.Spawn("cave_fire_left", 90, 520);
        mFire.Spawn("cave_fire_right", 710, 520);
        mFlyer = mFire.Spawn("energized_fly", 400, 300);
    }
    ~Stage() override
    {
        mEffects.Clear();
        mLetters.DeleteAll();
    }

    void Update() override
    {
        Widget::Update();
        ++mTicks;
        if (mTicks % 70 == 1) {
            const char* name = kBursts[mNextBurst++ % (sizeof kBursts / sizeof kBursts[0])];
            mEffects.Add(new GfxPyroSystem(name, RandomFloat(140, 660), RandomFloat(260, 430)));
        }
        // The letters burst one after another, then the title rests a while.
        const int cycle = mTicks % 400;
        if (cycle % 12 == 0 && cycle / 12 < int(std::strlen(kTitle)))
            mLetters.Spawn("letter_explode", LetterX(cycle / 12), 150);
        if (cycle == 140)
            for (int k = 0; k < int(std::strlen(kTitle)); ++k)
                mLetters.Spawn("letter_explode_small", LetterX(k), 150);
        if (mTicks % 300 == 150)
            mEffects.Add(new GfxParticleSystem("flower_item_exploded", 400, 330));
        mEffects.Update();
        MarkDirty();
    }
    void UpdateFraction(float frames) override
    {
        Widget::UpdateFraction(frames);
        mFarFog->Update(frames);
        mFog->Update(frames);
        mFire.UpdateTree(frames);
        mLetters.UpdateTree(frames);
        mEffects.UpdateFraction(frames);
        // The flyer circles the middle of the screen.
        if (PyroEmitterInstance* flyer = mFlyer)
            flyer->SetPosition(400 + 180 * std::cos(mTicks * 0.02f), 330 + 60 * std::sin(mTicks * 0.04f));
        MarkDirty();
    }
    void Draw(Graphics* g) override
    {
        // Dusk: a sky fading to the horizon, hills in front.
        for (int y = 0; y < 600; y += 4) {
            const float t = float(y) / 600;
            g->SetColor(Color(int(20 + 60 * t), int(24 + 40 * t), int(60 + 50 * t)));
            g->FillRect(0, y, 800, 4);
        }
        g->SetColor(Color(18, 30, 28));
        for (int x = 0; x < 800; x += 4) {
            const int top = 470 + int(30 * std::sin(x * 0.012f) + 14 * std::sin(x * 0.031f + 1));
            g->FillRect(x, top, 4, 600 - top);
        }
        mFarFog->Draw(g);
        g->SetFont(mFont.get());
        g->SetColor(Color(255, 214, 120));
        g->DrawString(kTitle, TitleLeft(), 172);
        mLetters.DrawTree(g);
        mFire.DrawTree(g);
        mEffects.Draw(g);
        mFog->Draw(g);
    }

private:
    int TitleLeft() { return 400 - mFont->StringWidth(kTitle) / 2; }
    float LetterX(int k)
    {
        const std::string title(kTitle);
        return float(TitleLeft() + mFont->StringWidth(title.substr(0, size_t(k))) +
                     mFont->StringWidth(title.substr(size_t(k), 1)) / 2);
    }

    std::unique_ptr<Font> mFont;
    std::unique_ptr<PyroEmitterInstance> mFog, mFarFog;
    PyroEmitterList mFire;
    PyroEmitterInstance* mFlyer = nullptr; // owned by mFire
    ParticleSystemList mLetters;
    GfxManager mEffects;
    int mTicks = 0;
    size_t mNextBurst = 0;
};

class ParticlesApp : public ExampleSupport::ExampleApp {
public:
    ParticlesApp()
    {
        mCompanyName = "Talvenor Studio";
        mProductName = "Quenmoor Particles";
        mTitle = "Quenmoor Particles";
        mRegistryKey = "Talvenor Studio\\Quenmoor Particles";
        mWidth = 800;
        mHeight = 600;
    }
    ~ParticlesApp() override
    {
        if (mStage != nullptr)
            mWidgetManager->RemoveWidget(mStage.get());
        mStage.reset();
        PyroLibraryManager::DeleteInstance();
        ParticleLibraryManager::DeleteInstance();
        SetEffectImageLookup(nullptr);
        gSpark.reset(); // images leave their host before it goes
    }

    void Initialize() override
    {
        ZorvaAppBase::Initialize();
        mVsyncUpdates = true;
    }

    void OnInitDone() override
    {
        gSpark = MakeSpark();
        SetEffectImageLookup(&FindImage);
        const std::string data = ZORVA_DATA_SOURCE;
        PyroLibraryManager* pyro = PyroLibraryManager::GetInstance();
        for (const char* file : {"particles.pyro", "particles_addition.pyro", "particles_map.pyro"})
            if (!pyro->LoadFile(data + "/properties/pyro/" + file))
                std::fprintf(stderr, "%s\n", pyro->LastError().c_str());
        // The library file names its system files relative to the data folder.
        const auto here = std::filesystem::current_path();
        std::filesystem::current_path(data);
        ParticleLibraryManager::GetInstance()->LoadLibrary("properties\\particles\\particles.xml");
        std::filesystem::current_path(here);

        mStage = std::make_unique<Stage>();
        mStage->Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(mStage.get());
    }

private:
    std::unique_ptr<Stage> mStage;
};

} // namespace

int main(int argc, char** argv)
{
    return ExampleSupport::RunDemoApp<ParticlesApp>(argc, argv);
}
