// board_effects: every board, brick, text and image effect of play on a fixture board.
//
//   board_effects [-scene=N] [-seconds=S] [-updates=U]
//
// Mounts "main.pak" (and "other.pak" for the sounds) beside the executable and shows a
// fixed 8 x 8 board. Every S seconds (default 3) the next scene plays its effects through
// the play object's launchers: the board and its bricks appearing, bricks blowing up,
// exploding and flying away, two bricks trading places, chains flying in, energized and
// boxed bricks breaking, the energizer spark, the key appearing and finishing, flying and
// swirling texts, the level-completed flight with its particled text, and the switch of
// play mode. -scene=N starts with scene N (1-based). Ends after U updates.
//
// The particle library is not part of this example: its bursts are drawn as a few sparks
// of the flare picture.
#include "game/board/BoardArt.h"
#include "game/board/BrickFlags.h"
#include "game/board/CellFlags.h"
#include "game/board/GamePlayBase.h"
#include "game/board/GamePlayDraw.h"
#include "game/board/GamePlayServices.h"
#include "game/board/GfxBoardEffects.h"
#include "game/board/GfxBrickEffects.h"
#include "game/board/Grid.h"
#include "game/common/Callbacks.h"
#include "game/effects/EffectImages.h"
#include "game/effects/FastMath.h"
#include "game/effects/GfxImageEffects.h"
#include "game/effects/GfxParticleEffects.h"
#include "game/effects/PyroEmitterEffect.h"
#include "game/effects/PyroLibraryManager.h"
#include "game/effects/RandomFunctions.h"

#include "examples/common/ExampleApp.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/PakInterface.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/audio/SoundManager.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zorva;

// Update ticks in a second; Update multiplies the scene length in seconds by it, so the default of
// 3 s gives 300 ticks.
constexpr int kTicksPerSecond = 100;

// Sparks of the flare picture standing in for a particle-library burst.
class SparkBurst : public PyroEmitterEffect {
public:
    // Position, velocity a frame and life: life starts between 0.4 and 0.9 and loses 0.01 a frame,
    // so a burst spark lasts 40 to 90 frames.
    struct Spark {
        float x, y, vx, vy, life;
    };
    // Each spark leaves (x, y) in a random direction at between 30% and 100% of speed; a count of
    // 0 gives an empty burst, which only a trail fills.
    SparkBurst(float x, float y, int count, float speed, const Color& color) : mX(x), mY(y), mColor(color)
    {
        for (int i = 0; i < count; ++i) {
            float angle = RandomFloat(0, 6.283f);
            float v = RandomFloat(speed * 0.3f, speed);
            mSparks.push_back({x, y, std::cos(angle) * v, std::sin(angle) * v, RandomFloat(0.4f, 0.9f)});
        }
    }
    // Only the birthplace of later trail sparks moves; sparks already out keep their own course.
    void MoveTo(float x, float y) override
    {
        mX = x;
        mY = y;
    }
    // Ends a trail's new sparks; those already out still fade out before IsAlive turns false.
    void Stop() override { mStopped = true; }
    // A trail that is not stopped stays alive even with no spark left; a plain burst dies once its
    // last spark's life reaches zero.
    bool IsAlive() const override { return !mSparks.empty() || (mTrail && !mStopped); }
    void UpdateFraction(float frames) override
    {
        // One trail spark is added per call, whatever the frame count, with life 0.5, so it lasts
        // 50 frames.
        if (mTrail && !mStopped)
            mSparks.push_back({mX, mY, RandomFloat(-0.5f, 0.5f), RandomFloat(-0.5f, 0.5f), 0.5f});
        for (Spark& s : mSparks) {
            s.x += s.vx * frames;
            s.y += s.vy * frames;
            // The y velocity grows by 0.04 a frame, bending each spark's path as it goes.
            s.vy += 0.04f * frames;
            s.life -= 0.01f * frames;
        }
        // Sparks are aged before being dropped, so a spark whose life has just reached zero is
        // never drawn.
        std::erase_if(mSparks, [](const Spark& s) { return s.life <= 0; });
    }
    void Draw(Graphics* g) override
    {
        // Without the flare picture nothing is drawn, though the sparks still move and age in
        // UpdateFraction.
        Image* flare = mFlare.Get();
        if (flare == nullptr)
            return;
        // The state is pushed so the draw mode, colourizing and colour set below do not carry into
        // later drawing.
        g->PushState();
        g->SetDrawMode(1);
        g->SetColorizeImages(true);
        for (const Spark& s : mSparks) {
            // Alpha stays 255 until life falls to 0.5 and then fades: at life 0.25 it is 127.
            g->SetColor(mColor.mRed, mColor.mGreen, mColor.mBlue, int(std::fmin(1.0f, s.life * 2) * 255));
            Transform2D t;
            // The size shrinks with life: 0.15 + 0.9 × 0.25 = 0.375 for a fresh spark, down to
            // 0.15; scaling comes before the translation so the flare shrinks in place.
            float scale = 0.15f + s.life * 0.25f;
            t.Scale(scale, scale);
            t.Translate(s.x, s.y);
            g->DrawImageTransformedF(flare, t, 0, 0);
        }
        g->PopState();
    }

    // Set by MakeSparks for the "energized_fly" emitter only.
    bool mTrail = false;

private:
    float mX, mY;
    Color mColor;
    std::vector<Spark> mSparks;
    bool mStopped = false;
    CachedEffectImage mFlare{"IMAGE_GFX_FLARE"};
};

// Five lamps down the left of the screen, lit one after the other as flares arrive.
class SideLamps : public LampPanel {
public:
    // -1 means no lamp lit; LightLamp moves it through 0 to 4 and back to 0.
    int mLastLit = -1;
    int GetLastLitLamp() const override { return mLastLit; }
    // Lamp 0 sits at y 160 and lamp 4 at 400, 60 apart.
    Vector2 GetLampCentre(int lamp) const override { return Vector2(80.0f, 160.0f + 60.0f * float(lamp)); }
    void Draw(Graphics* g, Image* glow) const
    {
        for (int lamp = 0; lamp < 5; ++lamp) {
            Vector2 c = GetLampCentre(lamp);
            // Every lamp at or below mLastLit shows lit, so the lamps light up cumulatively.
            g->SetColor(lamp <= mLastLit ? Color(255, 220, 120) : Color(70, 60, 50));
            g->FillRect(int(c.x) - 10, int(c.y) - 10, 20, 20);
            if (glow != nullptr && lamp <= mLastLit) {
                g->PushState();
                g->SetDrawMode(1);
                Transform2D t;
                t.Scale(0.5f, 0.5f);
                t.Translate(c.x, c.y);
                g->DrawImageTransformedF(glow, t, 0, 0);
                g->PopState();
            }
        }
    }
};
// One panel shared by the LightLamp callbacks, the play object (through SetLampPanel) and
// EffectsScreen::Draw; its lit count carries over from one scene 6 launch to the next.
SideLamps gLamps;

// Lights the next lamp when a flare arrives.
class LightLamp : public baseCallback {
public:
    // Wraps round: after lamp 4 the next flare sets 0, leaving only the first lamp lit; from -1
    // the first flare lights lamp 0.
    void Invoke() override { gLamps.mLastLit = (gLamps.mLastLit + 1) % 5; }
    // The callback holds no state, so a fresh one equals the original.
    baseCallback* Clone() const override { return new LightLamp; }
};

// Installed as the emitter maker in OnInitDone; picks an emitter by effect name.
PyroEmitterEffect* MakeSparks(const std::string& name, float x, float y)
{
    // The particle files' own emitters first; sparks stand in for names they lack.
    if (PyroEmitterEffect* emitter = MakeLibraryPyroEmitter(name, x, y))
        return emitter;
    if (name == "energized_fly") {
        // A burst with no sparks that, as a trail, lays sparks wherever MoveTo puts it until Stop.
        auto* trail = new SparkBurst(x, y, 0, 0, Color(120, 220, 255));
        trail->mTrail = true;
        return trail;
    }
    if (name == "brick_exchange_hilight" || name == "brick_hint")
        return new SparkBurst(x, y, 6, 1.2f, Color(255, 255, 200));
    // Any name containing "explode" gets the largest burst: 18 sparks at speed 3.
    if (name.find("explode") != std::string::npos || name == "key_done_final")
        return new SparkBurst(x, y, 18, 3.0f, Color(255, 190, 90));
    // All other names fall back to 10 sparks at speed 2.
    return new SparkBurst(x, y, 10, 2.0f, Color(200, 230, 255));
}

// The play object of the example: the shared play rules, drawn like the play screen.
class DemoPlay : public GamePlayBase {
public:
    // Launch sets this to the scene number in scenes 1 to 3, so each explosion style follows the
    // mode its scene name gives.
    int mGameType = 1;
    int GetGameType() const override { return mGameType; }
};

LevelLayout FixtureBoard()
{
    // 8 x 8 inside the 10 x 10 board: colours 1..5, a chained and a double-chained brick,
    // a boxed brick, the key in a corner.
    const char* rows[] = {"1234512345", "2345123451", "3451234512", "4512345123",
                          "5123451234", "1234512345", "2345123451", "3451234951"};
    // The ring of cells round the inner 8 x 8 is never set and keeps what the constructor gave it.
    LevelLayout layout(10, 10);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 10; ++column) {
            bool inside = row >= 1 && row <= 8 && column >= 1 && column <= 8;
            if (!inside)
                continue;
            // Board row r and column c read rows[r - 1][c - 1], so only the first 8 characters of
            // each string are used: row 8 column 8 reads '9', the key at (8, 8) that scene 7
            // finishes.
            char c = rows[row - 1][column - 1];
            // Digits are colour codes 1 to 5; '9' stands for the key.
            int code = c == '9' ? kBrickKey : c - '0';
            uint32_t flags = 0;
            // These three flagged cells are the ones scene 5 breaks: chains at (3, 3) and (6, 3),
            // the box at (4, 6).
            if (column == 3 && row == 3)
                flags = kBrickChained;
            if (column == 6 && row == 3)
                flags = kBrickChained | kBrickDoubleChained;
            if (column == 4 && row == 6)
                flags = kBrickBoxed;
            layout.SetCell(column, row, uint8_t(code), kCellTypeCell, flags, 0);
        }
    return layout;
}

class EffectsScreen : public Widget {
public:
    int mScene = 0;
    int mSecondsPerScene = 3;

    // Called once the widget has its size and is added; plays the current scene's first launch.
    void Start()
    {
        mPlay.SetLevelColors({1, 2, 3, 4, 5});
        mPlay.ApplyLayout(mLayout);
        PlayScene();
    }

    void Update() override
    {
        Widget::Update();
        // Every brick and cell advances its own frame before the play object does.
        for (int index = 0; index < mPlay.GetCellCount(); ++index) {
            FieldSlot slot = mPlay.GetSlotAt(index);
            slot.mBrick->StepFrame();
            slot.mCell->StepFrame();
        }
        mPlay.StepFrame();
        mPlay.UpdateAnimations(1);
        mPlay.UpdateEffects(1);
        ++mTicks;
        // A scene lasts the longer of its seconds and one period: with 3 s, scene 1 (period 60)
        // launches again at ticks 60, 120, 180 and 240 and moves on at 300, while scene 9 (period
        // 700) runs 700 ticks with its single launch.
        if (mTicks >= std::max(mSecondsPerScene * kTicksPerSecond, kPeriods[mScene])) {
            mTicks = 0;
            // After the tenth scene the show starts again from scene 0.
            mScene = (mScene + 1) % kSceneCount;
            PlayScene();
        } else if (mTicks % kPeriods[mScene] == 0) {
            // The step counts launches within the scene; the explosion scenes use it to pick a new
            // row each time.
            Launch(mTicks / kPeriods[mScene]);
        }
        // Marked dirty each tick so every frame is redrawn.
        MarkDirty();
    }

    void Draw(Graphics* g) override
    {
        g->SetColor(Color(24, 30, 44));
        g->FillRect(0, 0, mWidth, mHeight);
        const Grid* grid = GetGrid();
        // Scene 0 hides the board and bricks until its callbacks show them.
        if (mShowBoard)
            DrawBoardBackground(g, float(grid->GetOriginX()), float(grid->GetOriginY()), 0, 1, 1);
        if (mShowBricks)
            mPlay.Draw(g);
        // The lamps appear only in the lamp-flare scene.
        if (mScene == 6)
            gLamps.Draw(g, mLampGlow.Get());
        mPlay.DrawEffects(g);
        // The font is made at the first Draw and kept afterwards.
        if (!mFont)
            mFont = std::make_unique<SysFont>(gZorvaApp, "DejaVu Sans", 16, 0, true);
        g->SetFont(mFont.get());
        g->SetColor(Color(255, 236, 180));
        g->DrawString(FormatString("%d/%d  %s", mScene + 1, kSceneCount, kSceneNames[mScene]), 20, 30);
    }

private:
    static constexpr int kSceneCount = 10;
    // Ticks between two launches of a scene's effects.
    static constexpr int kPeriods[kSceneCount] = {400, 60, 60, 80, 200, 90, 250, 150, 120, 700};
    static constexpr const char* kSceneNames[kSceneCount] = {
        "board and bricks appear",  "bricks blow up (swap mode)",   "bricks explode (group mode)",
        "bricks fly away (chain mode)", "bricks trade places and chains fly in",
        "energized brick, box, chain and cell break", "energizer spark and lamp flares",
        "key appears and finishes", "flying and swirling texts", "level completed, then the mode switch"};

    float X(int column, int row) const { return GetGrid()->GetCellCenterX(column, row); }

    // Shows the board and its bricks once the board has flown in.
    class ShowBoard : public baseCallback {
    public:
        // Holds a plain pointer to the screen, as do its clones, so the screen must outlive the
        // board effects that call it.
        explicit ShowBoard(EffectsScreen* screen) : mScreen(screen) {}
        void Invoke() override { mScreen->mShowBoard = true; }
        baseCallback* Clone() const override { return new ShowBoard(mScreen); }

    private:
        EffectsScreen* mScreen;
    };
    class ShowBricks : public baseCallback {
    public:
        explicit ShowBricks(EffectsScreen* screen) : mScreen(screen) {}
        void Invoke() override { mScreen->mShowBricks = true; }
        baseCallback* Clone() const override { return new ShowBricks(mScreen); }

    private:
        EffectsScreen* mScreen;
    };

    void PlayScene()
    {
        // Visibility is reset before each scene; scene 0's launch hides both again, and scene 9
        // hides the bricks.
        mShowBoard = true;
        mShowBricks = true;
        Launch(0);
    }

    // Empties a cell the way an explosion does.
    void Remove(int column, int row) { mPlay.ReplaceBrick(column, row, kBrickEmpty)->SetCell(column, row); }

    void Launch(int step)
    {
        // Each launch first clears running effects and reapplies the fixture, so bricks removed by
        // the previous launch come back and every launch starts from the same board.
        mPlay.ClearEffects();
        mPlay.ApplyLayout(mLayout);
        switch (mScene) {
        case 0:
            mShowBoard = false;
            mShowBricks = false;
            // Four board effects are added in this order: a 0.3 s GfxDelay, the board appearing
            // (calling ShowBoard), a 1.0 s GfxDelay and the bricks appearing (calling ShowBricks).
            mPlay.GetBoardEffects().Add(new GfxDelay(0.3f));
            mPlay.GetBoardEffects().Add(new GfxBoardAppear(0, new ShowBoard(this)));
            mPlay.GetBoardEffects().Add(new GfxDelay(1.0f));
            mPlay.GetBoardEffects().Add(new GfxBricksAppear(mLayout, new ShowBricks(this)));
            break;
        case 1:
        case 2:
        case 3: {
            mPlay.mGameType = mScene;
            // Step 0 blows up row 1, step 4 row 5, and step 8 wraps back to row 1.
            int row = 1 + step % 8;
            for (int column = 2; column <= 7; ++column) {
                // The brick id is read before Remove empties the cell; the other way round the
                // explosion would get the empty brick's id.
                mPlay.LaunchBrickExplosion(column, row, mPlay.GetBrickId(column, row));
                Remove(column, row);
            }
            break;
        }
        case 4:
            mPlay.LaunchBricksExchange(2, 2, 6, 7, nullptr);
            mPlay.LaunchBricksExchange(5, 5, 5, 6, nullptr);
            mPlay.LaunchFlyChain(2, 7, false, 0.3f, nullptr);
            mPlay.LaunchFlyChain(7, 2, true, 0.6f, nullptr);
            break;
        case 5:
            mPlay.LaunchEnergizedExplosion(5, 2, mPlay.GetBrickId(5, 2));
            mPlay.LaunchEnergizedExplosion(2, 7, mPlay.GetBrickId(2, 7));
            Remove(5, 2);
            Remove(2, 7);
            mPlay.LaunchBoxBreak(4, 6);
            // Each flag is cleared after its break effect is launched, so the brick then draws
            // without it; (6, 3) loses only the double chain and keeps its single chain.
            mPlay.GetBrick(4, 6)->ClearFlags(kBrickBoxed);
            mPlay.LaunchChainBreak(3, 3, 1);
            mPlay.GetBrick(3, 3)->ClearFlags(kBrickChained);
            mPlay.LaunchChainBreak(6, 3, 2);
            mPlay.GetBrick(6, 3)->ClearFlags(kBrickDoubleChained);
            mPlay.LaunchCellBreak(7, 7);
            mPlay.LaunchBigMatchBlast(2, 5);
            break;
        case 6:
            mPlay.LaunchEnergizerFly(true);
            mPlay.LaunchEnergizerFly(false);
            for (int k = 0; k < 3; ++k)
                mPlay.LaunchLampFlare(2 + 2 * k, 2 + k, new LightLamp);
            mPlay.LaunchLampsFlight(nullptr);
            // (400, 300) is the centre of the 800 x 600 window.
            mPlay.GetOverlayEffects().Add(new GfxFlareFlash(400, 300, 1.5f, Color(255, 220, 120)));
            break;
        case 7:
            mPlay.LaunchKeyAppear(3, 5);
            // The key goes into (3, 5) after its appearance is launched, so it stays on the board
            // afterwards.
            mPlay.ReplaceBrick(3, 5, kBrickKey)->SetCell(3, 5);
            mPlay.LaunchKeyDone(8, 8);
            // (8, 8) is the fixture's own key, emptied once its finish has started.
            Remove(8, 8);
            break;
        case 8:
            mPlay.LaunchFlyText("+10", 3, 3);
            mPlay.LaunchFlyText("+25", 6, 6);
            mPlay.LaunchNoMovesMessage();
            break;
        case 9: {
            mShowBricks = false;
            mPlay.LaunchLevelCompleted(mLayout, 8, 8);
            auto* switching = new GfxBrickGameSwitching(nullptr);
            for (int row = 0; row < 10; ++row)
                for (int column = 0; column < 10; ++column) {
                    const LevelLayoutCell& cell = mLayout.At(column, row);
                    // A key stays a key; colour code c becomes c % 10 + 5, minus 10 if above 10:
                    // code 1 becomes 6 and code 5 becomes 10.
                    int newCode = cell.mBrickCode == kBrickKey ? kBrickKey : cell.mBrickCode % 10 + 5;
                    // Each cell's brick is set up to move to the mirrored column 9 - column in the
                    // same row.
                    switching->Setup(column, row, cell.mBrickCode, cell.mBrickFlags, 9 - column, row,
                                     newCode > 10 ? newCode - 10 : newCode, 0);
                }
            // The switch is handed to a 3.6 s GfxDelay on the board effects rather than added on
            // its own.
            mPlay.GetBoardEffects().Add(new GfxDelay(3.6f, static_cast<gfxBase*>(switching)));
            break;
        }
        default:
            break;
        }
    }

    // Never changed after construction: each launch reapplies it.
    LevelLayout mLayout = FixtureBoard();
    DemoPlay mPlay;
    std::unique_ptr<Font> mFont;
    bool mShowBoard = true;
    bool mShowBricks = true;
    int mTicks = 0;
    CachedEffectImage mLampGlow{"IMAGE_GFX_LAMP_GLOW"};
};

class BoardEffectsApp : public ExampleSupport::ExampleApp {
public:
    BoardEffectsApp()
    {
        mCompanyName = "Talvenor Studio";
        mProductName = "Quenmoor Effects";
        mTitle = "Quenmoor Board Effects";
        mRegistryKey = "Talvenor Studio\\Quenmoor Board Effects";
        mWidth = 800;
        mHeight = 600;
    }

    ~BoardEffectsApp() override
    {
        // The screen leaves the widget manager before it is destroyed; the hooks installed in
        // OnInitDone are then cleared.
        if (mScreen)
            mWidgetManager->RemoveWidget(mScreen.get());
        mScreen.reset();
        SetBoardArt(nullptr);
        SetEffectImageLookup(nullptr);
        SetPyroEmitterMaker(nullptr);
        PyroLibraryManager::DeleteInstance();
        SetLampPanel(nullptr);
        SetGamePlayServices(GamePlayServices());
    }

    void HandleCommandLineArgument(const std::string& name, const std::string& value) override
    {
        int number = 0;
        bool isNumber = StringToInt(value, number);
        // -scene is 1-based: -scene=3 selects index 2; values that are not positive numbers go to
        // the base class.
        if (name == "-scene" && isNumber && number >= 1)
            mScene = number - 1;
        else if (name == "-seconds" && isNumber && number > 0)
            mSeconds = number;
        else
            ExampleApp::HandleCommandLineArgument(name, value);
    }

    void OnInitDone() override
    {
        std::error_code error;
        // The paks are looked for beside the executable; if its path cannot be read, in the
        // current folder.
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        std::filesystem::path folder = error ? std::filesystem::path(".") : self.parent_path();
        std::string pak = (folder / "main.pak").string();
        // The first step that fails stops the rest; the error is printed and the app shuts down
        // before any screen is made.
        if (!GetPakInterface()->AddPakFile(pak) || !mResourceManager->ParseResourcesFile("properties\\bricks.xml") ||
            !mResourceManager->ParseResourcesFile("properties\\resources.xml") ||
            !mResourceManager->ParseResourcesFile("properties\\fonts_english.xml") ||
            !mResourceManager->LoadResources("Bricks") || !mResourceManager->LoadResources("Common") ||
            !mResourceManager->LoadResources("Fonts")) {
            std::fprintf(stderr, "board_effects: cannot load the pictures from %s: %s\n", pak.c_str(),
                         mResourceManager->GetErrorText().c_str());
            Shutdown();
            return;
        }
        // Sounds are optional: without other.pak the effects play silently.
        bool sounds = GetPakInterface()->AddPakFile((folder / "other.pak").string()) &&
                      mResourceManager->ParseResourcesFile("properties\\sounds.xml") &&
                      mResourceManager->LoadResources("Sounds");
        LoadBoardArt([this](const std::string& id) -> Image* { return mResourceManager->FindImage(id).GetImage(); });
        SetEffectImageLookup([](const std::string& id) -> Image* {
            return static_cast<BoardEffectsApp*>(gZorvaApp)->mResourceManager->FindImage(id).GetImage();
        });
        for (const char* file : {"particles.pyro", "particles_addition.pyro", "particles_map.pyro"})
            PyroLibraryManager::GetInstance()->LoadLibrary(std::string("properties\\pyro\\") + file);
        SetPyroEmitterMaker(&MakeSparks);
        SetLampPanel(&gLamps);
        GamePlayServices services;
        // Without the sounds, the three sound callbacks stay unset in the services.
        if (sounds) {
            services.mSoundNumberById = [this](const std::string& id) { return mResourceManager->FindSoundId(id); };
            services.mPlaySoundByNumber = [this](int number) { PlaySample(number); };
            services.mSoundInstance = [this](int number) { return mSoundManager->GetSoundInstance(number); };
        }
        services.mFontById = [this](const std::string& id) { return mResourceManager->FindFont(id); };
        // Only the two texts the scenes show are known; any other key is shown as the key itself.
        services.mLocalizedString = [](const std::string& key) -> std::string {
            static const std::map<std::string, std::string> texts = {
                {"game_level_completed", "Level completed!"},
                {"message_game_no_moves", "No more moves!"}};
            auto found = texts.find(key);
            return found != texts.end() ? found->second : key;
        };
        SetGamePlayServices(services);
        // A fixed random state makes the sparks and effects repeat from one run to the next.
        SetRandomState(2026);
        mScreen = std::make_unique<EffectsScreen>();
        // The modulo keeps a large -scene in range: -scene=12 gives index 11, then 1, the second
        // scene.
        mScreen->mScene = mScene % 10;
        mScreen->mSecondsPerScene = mSeconds;
        // The screen fills the whole 800 x 600 window set in the constructor.
        mScreen->Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(mScreen.get());
        mScreen->Start();
    }


private:
    std::unique_ptr<EffectsScreen> mScreen;
    int mScene = 0;
    int mSeconds = 3;
};

} // namespace

int main(int argc, char** argv)
{
    return ExampleSupport::RunDemoApp<BoardEffectsApp>(argc, argv);
}
