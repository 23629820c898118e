// The play screen's HUD around an empty board: the score and level plates, the rotate
// buttons, the three charged play-mode buttons with the mode arrow under the swap button,
// the running time bottle, the two bonus panels (the mega bonus full, the shuffle filling,
// three energizer lamps lit) and the menu button. It starts like the game (settings,
// archives, loading) and shows the scene once loading has finished.
//
// Switches, for looking at the windows without a mouse:
//   -hint=N       N update ticks after the scene appears, shows a hint window pointing at
//                 the time bottle;
//   -completed=N  N ticks after the scene appears, shows the level-completed window for
//                 bricks 1200, bonus 450 and combo 300;
//   -skip=N       N ticks after the level-completed window opens, presses Enter (the
//                 counting jumps to its end).
// The menu button shows the level-completed window, a click on a mode button moves the
// arrow under it, and the bonus balls drain their bars.
#include "examples/common/DemoHud.h"
#include "examples/common/SceneDemoApp.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GlobalLookups.h"
#include "game/board/BoardArt.h"
#include "game/board/GameBackground.h"
#include "game/board/GamePlayDraw.h"
#include "game/board/Grid.h"
#include "game/ui/BoardTopPanel.h"
#include "game/ui/ButtonGameMode.h"
#include "game/ui/ButtonRotate.h"
#include "game/ui/ButtonSun.h"
#include "game/ui/GamePanelLeft.h"
#include "game/ui/GamePanelRight.h"
#include "game/ui/GamePanelsPtr.h"
#include "game/ui/ModeArrow.h"
#include "game/ui/TimerPanel.h"
#include "game/ui/WindowArrowHint2.h"
#include "game/ui/WindowLevelCompleted.h"

#include <cstdlib>
#include <string>

namespace {

using namespace Zorva;

constexpr int kMenuId = 0;
constexpr int kModeArrowY = 588; // the arrow's centre, pointing up at the mode buttons

struct DemoOptions {
    int hintAt = -1;
    int completedAt = -1;
    int skipAfter = -1;
};

// The board's place on the screen, holding the controls the board creates: the plates
// above it, the rotate buttons beside it and the mode buttons below it.
class BoardStandIn : public Widget {
public:
    BoardTopPanel* mScore;
    BoardTopPanel* mLevel;
    ButtonRotate* mRotateLeft;
    ButtonRotate* mRotateRight;
    ButtonGameMode* mModes[3];

    explicit BoardStandIn(ButtonListener* listener)
    {
        const Grid* grid = GetGrid();
        const int extent = grid->GetBoardExtent();
        Resize(grid->GetOriginX(), grid->GetOriginY(), extent, extent);
        mClips = false;
        mMouseVisible = false;

        mLevel = new BoardTopPanel();
        mLevel->Move(15, -59);
        mLevel->mLabel = GetLocalizedString("board_label_level");
        mLevel->mNumber = 7;
        AddWidget(mLevel);
        mScore = new BoardTopPanel();
        mScore->Move(extent - mScore->mWidth - 15, -59);
        mScore->mLabel = GetLocalizedString("board_label_score");
        mScore->mNumber = 24850;
        AddWidget(mScore);

        mRotateLeft = new ButtonRotate(true, 2, listener);
        mRotateLeft->Move(-mRotateLeft->mWidth - 4, 0);
        AddWidget(mRotateLeft);
        mRotateRight = new ButtonRotate(false, 1, listener);
        mRotateRight->Move(extent + 4, 0);
        AddWidget(mRotateRight);

        const char* labels[3] = {"IMAGE_LABEL_GAME_MODE_SWAP", "IMAGE_LABEL_GAME_MODE_GROUP",
                                 "IMAGE_LABEL_GAME_MODE_CHAIN"};
        for (int i = 0; i < 3; ++i) {
            auto* button = new ButtonGameMode(ButtonGameMode::kSwapId + i, listener);
            button->mOverlayImage = GetImageById(labels[i]);
            button->mPressedOffsetX = 0;
            button->mPressedOffsetY = -1;
            button->Move(i * button->mWidth, extent + 2);
            button->SlideOut(false);
            button->SlideIn(true);
            AddWidget(button);
            mModes[i] = button;
        }
        mModes[0]->mSelected = true;
        // Charged a moment after the start, with the flash that announces all modes.
        for (ButtonGameMode* button : mModes)
            button->SetCharge(0.3f, false);
        mModes[0]->mChargedCallback = [this] {
            for (ButtonGameMode* button : mModes)
                button->StartFlash();
        };
        for (ButtonGameMode* button : mModes)
            button->SetCharge(1.0f, true);
    }
    ~BoardStandIn() override { RemoveAllWidgets(true, false); }

    void Draw(Graphics*) override {}
};

// The play screen's stand-in: the level's background, the empty board, the HUD pieces and
// the windows they open.
class HudScene : public Widget, public ButtonListener {
public:
    explicit HudScene(const DemoOptions& options) : mOptions(options)
    {
        Resize(0, 0, 800, 600);
        mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
        mMouseVisible = false;
        LoadBoardArt([](const std::string& id) { return GetImageById(id); });
        mBackground.ChooseForLevel(7, [](const std::string&, int fallback) { return fallback; });

        mBoard = new BoardStandIn(this);
        AddWidget(mBoard);

        const ExampleSupport::DemoHud hud = ExampleSupport::AddDemoHud(this, this, kMenuId);
        mLeft = hud.mLeft;
        mRight = hud.mRight;
        mTimer = hud.mTimer;
        mMenu = hud.mMenu;

        // Entering the play screen.
        for (BonusPanel* panel : {static_cast<BonusPanel*>(mLeft), static_cast<BonusPanel*>(mRight)}) {
            panel->SlideOut(0.0f, false);
            panel->SlideIn(0.0f, true);
            panel->SetDisabled(true);
        }
        mTimer->SlideOut(0.0f, false);
        mTimer->SlideIn(0.5f, true);
        mTimer->SetTotalSeconds(TimerPanel::kLevelSeconds);
        mTimer->Restart(false);
        mTimer->SetRemainingSeconds(430.0f);
        mMenu->SlideOut(false);
        mMenu->SlideIn(true);

        // A level under way.
        mLeft->SetProgress(0.999f);
        mRight->SetProgress(0.45f);
        for (int lamp = 0; lamp < 3; ++lamp)
            mLeft->SetLamp(lamp, true);
        mArrow.MoveTo(ModeCentreX(0), kModeArrowY, false);
    }

    ~HudScene() override
    {
        RemoveAllWidgets(true, false);
        GamePanelsPtr::DeleteInstance();
    }

    void Update() override
    {
        Widget::Update();
        ++mTicks;
        if (mTicks == mOptions.hintAt)
            ShowHint();
        if (mTicks == mOptions.completedAt)
            ShowLevelCompleted();
    }

    void UpdateFraction(float step) override
    {
        Widget::UpdateFraction(step);
        mBackground.Update(step);
        mArrow.UpdateFraction(step);
    }

    void Draw(Graphics* g) override
    {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
        mBackground.Draw(g);
        const Grid* grid = GetGrid();
        DrawBoardBackground(g, float(grid->GetOriginX()), float(grid->GetOriginY()), 0.0f, 1.0f, 1.0f);
        const BoardArt& art = GetBoardArt();
        if (art.mBoardCells != nullptr)
            g->DrawImage(art.mBoardCells, grid->GetOriginX(), grid->GetOriginY());
    }

    // The mode arrow, over the buttons it points at.
    void DrawOverlay(Graphics* g) { mArrow.Draw(g); }

    void OnButtonRelease(int id) override
    {
        if (id == kMenuId) {
            ShowLevelCompleted();
        } else if (id >= ButtonGameMode::kSwapId && id <= ButtonGameMode::kChainId) {
            const int index = id - ButtonGameMode::kSwapId;
            for (int i = 0; i < 3; ++i)
                mBoard->mModes[i]->mSelected = i == index;
            mArrow.MoveTo(ModeCentreX(index), kModeArrowY, true);
        } else if (id == GamePanelLeft::kButtonId) {
            mLeft->Discharge(true);
            mLeft->PlayClickedEffect();
            PlaySoundById("SOUND_MEGABONUS_ACTION");
        } else if (id == GamePanelRight::kButtonId) {
            mRight->Discharge(true);
            mRight->PlayClickedEffect();
            PlaySoundById("SOUND_SHUFFLE_ACTION");
        }
    }

    // Runs on every tick while a window is shown.
    void WatchWindow()
    {
        if (mWatched == nullptr || !mWatched->mVisible)
            return;
        if (++mShownTicks == mOptions.skipAfter)
            mWatched->KeyDown(13);
    }

private:
    int ModeCentreX(int index) const
    {
        const ButtonGameMode* button = mBoard->mModes[index];
        return mBoard->mX + button->mX + button->mWidth / 2;
    }

    void ShowHint()
    {
        WindowArrowHint2* hint = WindowArrowHint2::GetInstance();
        hint->PointAt(mTimer->mX + mTimer->mWidth - 8, mTimer->mY + 130, 0);
        hint->mText = "Watch the bottle: when it runs dry, the level starts again.";
        Show(hint);
    }

    void ShowLevelCompleted()
    {
        mLeft->mPaused = true;
        mRight->mPaused = true;
        mTimer->SetPaused(true);
        WindowLevelCompleted* window = WindowLevelCompleted::GetInstance();
        window->SetScores(1200, 450, 300);
        Show(window);
        mLeft->mPaused = false;
        mRight->mPaused = false;
        mTimer->SetPaused(false);
    }

    // With the opening and closing effects (the game asks for them only when drawing goes
    // through the 3D device; here they are always on).
    int Show(WindowBase* window)
    {
        window->mAppearEffectType = 1;
        window->mDisappearEffectType = 2;
        mWatched = window;
        mShownTicks = 0;
        const int result = window->DoModal();
        mWatched = nullptr;
        return result;
    }

    DemoOptions mOptions;
    GameBackground mBackground;
    BoardStandIn* mBoard;
    GamePanelLeft* mLeft;
    GamePanelRight* mRight;
    TimerPanel* mTimer;
    ButtonSun* mMenu;
    ModeArrow mArrow;
    WindowBase* mWatched = nullptr;
    int mTicks = 0;
    int mShownTicks = 0;
};

class HudDemoApp : public ExampleSupport::SceneDemoApp<HudScene, DemoOptions> {
public:
    void HandleCommandLineArgument(const std::string& name, const std::string& value) override
    {
        if (name == "-hint")
            mOptions.hintAt = std::atoi(value.c_str());
        else if (name == "-completed")
            mOptions.completedAt = std::atoi(value.c_str());
        else if (name == "-skip")
            mOptions.skipAfter = std::atoi(value.c_str());
        else
            SceneDemoApp::HandleCommandLineArgument(name, value);
    }
};

} // namespace

int main(int argc, char** argv) { return ExampleSupport::RunDemoApp<HudDemoApp>(argc, argv); }
