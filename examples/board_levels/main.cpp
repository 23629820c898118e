// board_levels: the game's board with the first ten levels, one after the other.
//
//   board_levels [-level=N] [-seconds=S] [-turn=Q] [-updates=U]
//
// Mounts "main.pak" beside the executable, loads the board's pictures ("Bricks") and
// shows level N (default 1) as the play screen would: the level's background, the board
// frame, cells, key way, keyhole and bricks. Every S seconds (default 3, 0 never) the next
// level follows: the first ten in a round, or from a later level on to the last. -turn=Q shows the board half way through a
// quarter turn (Q = 1) instead of resting. The way pulse runs along key ways, bricks
// drop in from above, and the field shakes when a level starts. Ends after U updates.
#include "game/board/BoardArt.h"
#include "game/board/BrickColored.h"
#include "game/board/BrickHelper.h"
#include "game/board/CellItem.h"
#include "game/board/GameBackground.h"
#include "game/board/GamePlayDraw.h"
#include "game/board/Grid.h"
#include "game/board/KeyWay.h"
#include "game/board/LevelFile.h"
#include "game/effects/RandomFunctions.h"

#include "examples/common/ExampleApp.h"
#include "framework/app/ZorvaAppBase.h"
#include "framework/files/PakInterface.h"
#include "framework/files/StringFunctions.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace Zorva;

// Size of the round that the level change in Update cycles through; see the trace there.
constexpr int kFirstLevels = 10;
// Upper bound for -level and the point where later levels wrap back to level 1.
constexpr int kLevelCount = 50;
constexpr int kColorCount = 5;
// Update counts updates and converts seconds with this factor, so -seconds=3 changes level after
// 300 updates.
constexpr int kTicksPerSecond = 100;

// The play engine's drawing layer with the brick factories of the game.
class BoardField : public GamePlayDraw {
public:
    BrickBase* CreateBrick(int id) override { return ::CreateBrick(id); }
    BrickBase* CreateRandomBrick() override
    {
        // Draws from this level's picked colours; before Apply has filled mColors, id 1 is used.
        return ::CreateBrick(mColors.empty() ? 1 : mColors[size_t(RandomBelow(int(mColors.size())))]);
    }
    // The field model never takes the turn here: the bricks turn with the board.
    bool IsRotationPending() const override { return mTurning; }
    // Called only from LoadLevel, and only with true when -turn is non-zero; nothing shown sets it
    // back.
    void SetRotationPending(bool pending) { mTurning = pending; }

    // Cells, bricks, flags and the key way of a level, as a level starts.
    void Apply(const LevelLayout& layout)
    {
        // Emptied first so the list holds only this level's picks.
        mColors.clear();
        GetBrickHelper()->PickChipsetColors(mColors, kColorCount);
        // The loops cover the whole field side, which may exceed the layout; cells outside the
        // layout or of type 0 become empty cells holding empty bricks. Tick relies on this,
        // because it dereferences every slot's brick and cell.
        int side = GetCellsPerSide();
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column) {
                if (!layout.Contains(column, row) || layout.At(column, row).mCellType == 0) {
                    ReplaceCell(column, row, kCellTypeNone);
                    ReplaceBrick(column, row, kBrickEmpty);
                    continue;
                }
                const LevelLayoutCell& cell = layout.At(column, row);
                ReplaceCell(column, row, cell.mCellType);
                GetCell(column, row)->SetFlags(cell.mCellFlags);
                // Codes from kLevelColorCode - 4 up to kLevelColorCode name a colour slot counted
                // downward: kLevelColorCode gives slot 0 and kLevelColorCode - 4 gives slot 4. Any
                // other code, or a slot past the picked colours, gets a random colour.
                int slot = kLevelColorCode - cell.mBrickCode;
                int id = (cell.mBrickCode >= kLevelColorCode - 4 && cell.mBrickCode <= kLevelColorCode &&
                          slot < int(mColors.size()))
                             ? mColors[size_t(slot)]
                             : mColors[size_t(RandomBelow(int(mColors.size())))];
                // The key waits on its start cell.
                if (cell.mCellFlags & kCellKeyStart)
                    id = kBrickKey;
                // The brick's flags are set before it is raised, so the drop animation starts with
                // the level's flags already in place.
                BrickBase* brick = PlaceNewBrick(id, column, row);
                brick->SetFlags(cell.mBrickFlags);
                // Dropped in from above the board.
                brick->mY -= float(GetGrid()->GetCellSize() * (side + 1 - row));
                brick->MoveToCell(column, row);
            }

        // The segments and distances of the previous level are cleared so that they do not carry
        // over.
        FieldWay* way = GetFieldWay();
        way->Clear();
        way->GetDistanceMap().clear();
        for (const KeyWayEdge& edge : BuildKeyWayEdges(layout))
            way->AddSegment(edge.mColumn, edge.mRow, edge.mCellIndex, edge.mSide);
        // This second pass uses the layout's own size, since the flags come only from the layout.
        for (int row = 0; row < layout.GetHeight(); ++row)
            for (int column = 0; column < layout.GetWidth(); ++column) {
                uint32_t flags = layout.At(column, row).mCellFlags;
                if (flags & kCellKeyhole) {
                    way->SetTarget(column, row);
                    way->SetKeyPresent(true);
                }
                if (flags & kCellKeyStart)
                    way->GetDistanceMap() = ComputeWayDistances(layout, column, row);
            }
        SetDrawTransform(GetDrawAngle(), GetDrawScale());
        // Starts the shake that DecayShake winds down on each Tick.
        OnGameEvent(kShakeEvent);
    }

    // Advances every slot's brick and cell by one frame, then the key way, then lets the shake
    // decay.
    void Tick()
    {
        for (int index = 0; index < GetCellCount(); ++index) {
            FieldSlot slot = GetSlotAt(index);
            slot.mBrick->StepFrame();
            slot.mBrick->Update(1);
            slot.mCell->StepFrame();
            slot.mCell->Update(1);
        }
        GetFieldWay()->StepFrame();
        GetFieldWay()->Update(1);
        DecayShake();
    }

private:
    std::vector<int> mColors;
    bool mTurning = false;
};

class BoardScreen : public Widget {
public:
    // These three are copied in by the app before Start is called.
    int mLevel = 1;
    int mSecondsPerLevel = 3;
    int mTurnQuarters = 0;

    // Call this once after the options are set and the widget is sized.
    void Start()
    {
        LoadLevel();
        mBackground.StartZoom();
    }

    void Update() override
    {
        Widget::Update();
        ++mTicks;
        mBackground.Update(1);
        mField.Tick();
        // mTicks restarts at each level change, so the wave runs at ticks 60, 210, 360 and so on
        // of each level. With S=3 (300 ticks) it runs twice per level.
        if (mTicks % 150 == 60)
            mField.ShowWayWave();
        // A value of 0 seconds never advances the level.
        if (mSecondsPerLevel > 0 && mTicks >= mSecondsPerLevel * kTicksPerSecond) {
            mTicks = 0;
            // Levels 1 to 9 step by one and level 10 returns to 1. A start above 10 goes on
            // through mLevel % 50 + 1: 11 gives 12, 49 gives 50, and 50 gives 1, which then joins
            // the round.
            mLevel = mLevel < kFirstLevels ? mLevel + 1 : mLevel == kFirstLevels ? 1 : mLevel % kLevelCount + 1;
            LoadLevel();
            mBackground.StartZoom();
        }
        // The widget is marked dirty on every update so each frame is redrawn.
        MarkDirty();
    }

    void Draw(Graphics* g) override
    {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
        mBackground.Draw(g);
        const Grid* grid = GetGrid();
        // The frame uses the grid origin plus the shake offset, so it shakes together with the
        // field.
        DrawBoardBackground(g, float(grid->GetOriginX() + grid->mShakeOffsetX),
                            float(grid->GetOriginY() + grid->mShakeOffsetY), mField.GetDrawAngle(),
                            mField.GetDrawScale(), 1);
        mField.Draw(g);
        // The font is created on the first Draw call and kept after that.
        if (!mFont)
            mFont = std::make_unique<SysFont>(gZorvaApp, "DejaVu Sans", 18, 0, true);
        g->SetFont(mFont.get());
        // After a failed load, the error replaces the level caption.
        std::string caption = mError.empty() ? FormatString("Level %d", mLevel) : mError;
        // A translucent copy offset by two pixels serves as the caption's shadow.
        g->SetColor(Color(0, 0, 0, 160));
        g->DrawString(caption, 177, 42);
        g->SetColor(Color(255, 236, 180));
        g->DrawString(caption, 175, 40);
    }

private:
    void LoadLevel()
    {
        std::unique_ptr<LevelLayout> layout;
        mError.clear();
        // On failure the previous field stays on screen. Update still moves on after S seconds.
        if (!ReadLevelFile(&layout, LevelFilePath(mLevel), &mError)) {
            mError = FormatString("Level %d: %s", mLevel, mError.c_str());
            std::fprintf(stderr, "%s\n", mError.c_str());
            return;
        }
        mField.Apply(*layout);
        // Thresholds at levels 1, 3, 5, 7 and 9, so the first ten levels show all six.
        mBackground.ChooseForLevel(mLevel, [this](const std::string& key, int fallback) {
            int k = 0;
            if (std::sscanf(key.c_str(), "set_level_base_%d", &k) == 1 && k < 5)
                return k * 2 + 1;
            return fallback;
        });
        if (mTurnQuarters != 0) {
            // Q quarters give an angle of Q·π/4. For Q=1 the angle is 45°, sin 90° is 1, and the
            // scale is 0.6. For Q=2 the angle is 90°, sin 180° is 0, and the scale stays 1.
            float angle = float(mTurnQuarters) * std::numbers::pi_v<float> / 4;
            float scale = 1 - std::fabs(std::sin(2 * angle)) * 0.4f;
            mField.SetDrawTransform(angle, scale);
            mField.SetRotationPending(true);
        }
    }

    BoardField mField;
    GameBackground mBackground;
    std::unique_ptr<Font> mFont;
    std::string mError;
    // Counts the updates since the last level change.
    int mTicks = 0;
};

class BoardLevelsApp : public ExampleSupport::ExampleApp {
public:
    // The window is 800 by 600 pixels.
    BoardLevelsApp()
    {
        mCompanyName = "Talvenor Studio";
        mProductName = "Quenmoor Board";
        mTitle = "Quenmoor Board";
        mRegistryKey = "Talvenor Studio\\Quenmoor Board";
        mWidth = 800;
        mHeight = 600;
    }

    ~BoardLevelsApp() override
    {
        // The screen leaves the widget manager before mScreen destroys it, after this body has
        // run.
        if (mScreen)
            mWidgetManager->RemoveWidget(mScreen.get());
        SetBoardArt(nullptr);
    }

    // Values that are not numbers, or a level outside 1..50, or negative seconds go on to the base
    // handler. Any integer is accepted as the turn.
    void HandleCommandLineArgument(const std::string& name, const std::string& value) override
    {
        int number = 0;
        bool isNumber = StringToInt(value, number);
        if (name == "-level" && isNumber && number >= 1 && number <= kLevelCount)
            mLevel = number;
        else if (name == "-seconds" && isNumber && number >= 0)
            mSeconds = number;
        else if (name == "-turn" && isNumber)
            mTurn = number;
        else
            ExampleApp::HandleCommandLineArgument(name, value);
    }

    void OnInitDone() override
    {
        std::error_code error;
        // The pak is looked up next to the executable; if the link cannot be read, the current
        // directory is used.
        std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        std::string pak = ((error ? std::filesystem::path(".") : self.parent_path()) / "main.pak").string();
        // If mounting, parsing or loading fails, the error is reported and the app shuts down
        // before any screen is created.
        if (!GetPakInterface()->AddPakFile(pak) || !mResourceManager->ParseResourcesFile("properties\\bricks.xml") ||
            !mResourceManager->LoadResources("Bricks")) {
            std::fprintf(stderr, "board_levels: cannot load the board's pictures from %s: %s\n", pak.c_str(),
                         mResourceManager->GetErrorText().c_str());
            Shutdown();
            return;
        }
        // The board's pictures are looked up by id in the loaded resources.
        LoadBoardArt([this](const std::string& id) -> Image* { return mResourceManager->FindImage(id).GetImage(); });
        SetRandomState(2026);
        // The options are copied and the size is set before the screen is added; Start then loads
        // the first level.
        mScreen = std::make_unique<BoardScreen>();
        mScreen->mLevel = mLevel;
        mScreen->mSecondsPerLevel = mSeconds;
        mScreen->mTurnQuarters = mTurn;
        mScreen->Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(mScreen.get());
        mScreen->Start();
    }


private:
    std::unique_ptr<BoardScreen> mScreen;
    // These defaults match the usage line: level 1, 3 seconds, no turn.
    int mLevel = 1;
    int mSeconds = 3;
    int mTurn = 0;
};

} // namespace

int main(int argc, char** argv)
{
    return ExampleSupport::RunDemoApp<BoardLevelsApp>(argc, argv);
}
