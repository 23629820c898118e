// board_play: the board widget with a play mode being played, as on the play screen: the
// level's background, the board frame with its rotate and mode buttons, plates and mode
// arrow, the bricks of a shipped level, the HUD panels around it, and a player made of
// mouse events that plays the solver's moves through the board widget: it drags chains,
// clicks neighbours to swap and points at groups before clicking them. A real mouse plays
// too; the rotate and mode buttons work.
//
//   board_play [-mode=swap|group|chain] [-level=N] [-hold=1]
//
// -hold=1 stops the player in the middle of its first move and keeps it there: a chain
// dragged through its bricks with the button still down, two bricks half way through
// trading places (the play stands still from then on), or a highlighted group under the
// pointer.
#include "examples/common/DemoHud.h"
#include "examples/common/SceneDemoApp.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GlobalLookups.h"
#include "game/board/Board.h"
#include "game/board/BoardArt.h"
#include "game/board/BrickHelper.h"
#include "game/board/GameBackground.h"
#include "game/board/GamePlayFactory.h"
#include "game/board/GamePlayServices.h"
#include "game/board/Grid.h"
#include "game/board/LevelFile.h"
#include "game/board/Solver.h"
#include "game/effects/RandomFunctions.h"
#include "game/ui/ButtonGameMode.h"
#include "game/ui/ButtonSun.h"
#include "game/ui/GameBoardControls.h"
#include "game/ui/GamePanelLeft.h"
#include "game/ui/GamePanelRight.h"
#include "game/ui/GamePanelsPtr.h"
#include "game/ui/TimerPanel.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zorva;

constexpr int kMenuId = 0;
constexpr int kStepTicks = 14;   // between two steps of the player's gesture
constexpr int kThinkTicks = 80;  // a still board before the player moves
constexpr int kFreezeTicks = 9;  // a held swap stands still this long after the click

struct PlayDemoOptions {
    int gameType = 3;
    int level = 4;
    bool hold = false;
};

// Draws the play object's bricks, cells and effects over the board frame.
class PlayLayer : public Widget {
public:
    GamePlayBase* mPlay = nullptr;

    PlayLayer()
    {
        Resize(0, 0, 800, 600);
        mMouseVisible = false;
    }
    void Draw(Graphics* g) override
    {
        if (mPlay != nullptr)
            mPlay->Draw(g);
    }
};

// A longest simple orthogonal path through the cells (at most seven of them), depth first.
std::vector<int> DemoPathThrough(const std::vector<int>& cells, int side)
{
    std::vector<int> best;
    std::vector<int> path;
    std::vector<bool> used(cells.size(), false);
    auto grow = [&](auto&& self, size_t at) -> void {
        if (path.size() > best.size())
            best = path;
        if (best.size() >= 7)
            return;
        for (size_t next = 0; next < cells.size(); ++next) {
            if (used[next] ||
                !GetGrid()->AreNeighbours(cells[at] % side, cells[at] / side, cells[next] % side, cells[next] / side))
                continue;
            used[next] = true;
            path.push_back(cells[next]);
            self(self, next);
            path.pop_back();
            used[next] = false;
        }
    };
    for (size_t start = 0; start < cells.size(); ++start) {
        used.assign(cells.size(), false);
        used[start] = true;
        path.assign(1, cells[start]);
        grow(grow, start);
    }
    return best;
}

class PlayScene : public Widget, public ButtonListener, public BoardListener {
public:
    explicit PlayScene(const PlayDemoOptions& options) : mOptions(options)
    {
        Resize(0, 0, 800, 600);
        mFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
        mMouseVisible = false;
        InstallServices();
        mBackground.ChooseForLevel(options.level, [](const std::string&, int fallback) { return fallback; });
        mBackground.StartZoom();

        mBoard = new Board(this);
        mBoard->mListener = this;
        AddWidget(mBoard);
        mLayer = new PlayLayer();
        AddWidget(mLayer);

        const ExampleSupport::DemoHud hud = ExampleSupport::AddDemoHud(this, this, kMenuId);
        mLeft = hud.mLeft;
        mRight = hud.mRight;
        mTimer = hud.mTimer;
        mMenu = hud.mMenu;
        mLeft->SetProgress(0.62f);
        mRight->SetProgress(0.35f);
        mLeft->SetLamp(0, true);
        mTimer->SetTotalSeconds(TimerPanel::kLevelSeconds);
        mTimer->Restart(false);
        mTimer->SetRemainingSeconds(350.0f);

        StartPlay(options.gameType, nullptr);
        mBoard->Show(true, false);
        mBoard->SetFullAlpha();
    }

    ~PlayScene() override
    {
        GamePlayBase::SetLeftButtonSource(nullptr);
        mLayer->mPlay = nullptr;
        mPlay.reset();
        RemoveAllWidgets(true, false);
        GamePanelsPtr::DeleteInstance();
        SetBoardServices(BoardServices());
        SetGamePlayServices(GamePlayServices());
    }

    void Update() override
    {
        Widget::Update();
        if (mFreezeIn > 0 && --mFreezeIn == 0)
            mFrozen = true;
        if (!mFrozen)
            mPlay->Update();
        StepPlayer();
    }

    void UpdateFraction(float frames) override
    {
        Widget::UpdateFraction(frames);
        mBackground.Update(frames);
        if (!mFrozen)
            mPlay->UpdateAnimations(frames);
    }

    void Draw(Graphics* g) override
    {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, mWidth, mHeight);
        mBackground.Draw(g);
    }

    // The player's pointer, over everything.
    void DrawOverlay(Graphics* g)
    {
        if (mPointer != nullptr && mPointerShown)
            g->DrawImage(mPointer, mPointerX, mPointerY);
    }
    void WatchWindow() {}

    // Board events go to the play object as the play screen hands them on.
    void OnBoardRotateStart(bool) override
    {
        mPlay->ClearSelection();
        mPlay->SetRotation(mBoard->GetRotationQuarters());
    }
    void OnBoardRotateDone(bool) override
    {
        mPlay->RotateFieldTo(mBoard->GetRotationQuarters());
        mPlay->OnGameEvent(8);
    }
    void OnBoardTransform(float angle, float scale) override { mPlay->SetDrawTransform(angle, scale); }
    void OnBoardAlpha(float alpha) override { mPlay->SetDrawAlpha(alpha); }
    void OnMouseEnterBoard() override { mPlay->OnMouseEnterBoard(); }
    void OnMouseLeaveBoard() override { mPlay->OnMouseLeaveBoard(); }
    void OnMouseEnterCell(int column, int row) override { mPlay->OnMouseEnterCell(column, row); }
    void OnMouseLeaveCell(int column, int row) override { mPlay->OnMouseLeaveCell(column, row); }
    void OnMouseDownCell(int column, int row, int button) override { mPlay->OnMouseDownCell(column, row, button); }
    void OnMouseDragCell(int fromColumn, int fromRow, int column, int row) override
    {
        mPlay->OnMouseDragCell(fromColumn, fromRow, column, row);
    }
    void OnMouseUpCell(int, int) override { mPlay->OnMouseUpCell(); }

    void OnButtonRelease(int id) override
    {
        if (id == 1 && mBoard->CanRotate() && !mPlay->HasBoardEffects())
            mBoard->RotateTo(mBoard->GetRotationQuarters() - 1, true);
        else if (id == 2 && mBoard->CanRotate() && !mPlay->HasBoardEffects())
            mBoard->RotateTo(mBoard->GetRotationQuarters() + 1, true);
        else if (id >= ButtonGameMode::kSwapId && id <= ButtonGameMode::kChainId)
            ChangeMode(id);
    }

private:
    void InstallServices()
    {
        LoadBoardArt([](const std::string& id) { return GetImageById(id); });
        GamePlayServices services;
        services.mSoundNumberById = [](const std::string& id) { return GetSoundNumberById(id); };
        services.mPlaySoundByNumber = [](int number) { PlaySoundByNumber(number); };
        services.mFontById = [](const std::string& id) { return GetFontById(id); };
        services.mLocalizedString = [](const std::string& key) { return GetLocalizedString(key); };
        SetGamePlayServices(services);
        InstallGameBoardServices();
        // No profile here: the level plate shows the level played.
        BoardServices board = GetBoardServices();
        board.mProfileInt = [level = mOptions.level, profile = board.mProfileInt](const std::string& key) {
            return key == "game_current_level" ? level - 1 : profile(key);
        };
        SetBoardServices(board);
        GamePlayBase::SetLeftButtonSource([this] {
            return mWidgetManager != nullptr && mWidgetManager->IsLeftButtonDown();
        });
        mPointer = GetImageById("CURSOR_POINTER");
    }

    // A new play object of the game type on the level, or on the layout of the one before.
    void StartPlay(int gameType, std::unique_ptr<LevelLayout> carried)
    {
        std::vector<int> colors;
        if (carried == nullptr) {
            std::string error;
            if (!ReadLevelFile(&carried, LevelFilePath(mOptions.level), &error)) {
                std::fprintf(stderr, "board_play: %s\n", error.c_str());
                carried = std::make_unique<LevelLayout>(10, 10);
                for (int i = 0; i < 100; ++i)
                    carried->SetCell(i % 10, i / 10, kRandomBrickCode, 1, 0, 0);
            }
            GetBrickHelper()->PickChipsetColors(colors, gameType == 1 ? 6 : 5);
        } else {
            mPlay->GetLevelColors(colors);
        }
        mLayer->mPlay = nullptr;
        mPlay = CreateGamePlay(gameType);
        mPlay->SetLevelColors(colors);
        mPlay->ResolveLayoutColors(*carried);
        mPlay->ApplyLayout(*carried);
        mPlay->SetDrawTransform(mBoard->mAngle, mBoard->mScale);
        mLayer->mPlay = mPlay.get();
        mBoard->ResetTransform();
        mBoard->SetModeArrow(gameType == 1 ? 0 : gameType == 2 ? 1 : 2, true);
        mSteps.clear();
        mWait = kThinkTicks;
    }

    void ChangeMode(int buttonId)
    {
        const int gameType = buttonId == ButtonGameMode::kSwapId ? 1 : buttonId == ButtonGameMode::kGroupId ? 2 : 3;
        if (gameType == mPlay->GetGameType())
            return;
        StartPlay(gameType, mPlay->CaptureLayout());
    }

    // One step of the player's gesture: where the pointer goes and what the button does.
    struct Step {
        int cell;
        int action; // 0 move, 1 press, 2 release, 3 hold here for good, 4 the same and freeze the play
    };

    void PlanMove()
    {
        auto* solver = dynamic_cast<SolverBase*>(mPlay->GetSolver());
        if (solver == nullptr || solver->Solve() == 0)
            return;
        const int side = GetGrid()->GetCellsPerSide();
        // The move with the most cells (the longest chain, the biggest group), and of those
        // the one nearest the middle of the board.
        std::vector<int> cells;
        int bestScore = -1;
        for (int label = 1; label <= std::min(solver->GetMoveCount(), 254); ++label) {
            const std::vector<int> move = solver->CellsOfMove(label);
            if (move.empty())
                continue;
            const int distance = std::abs(2 * (move[0] % side) - side) + std::abs(2 * (move[0] / side) - side);
            const int score = int(move.size()) * 100 - distance;
            if (score > bestScore) {
                bestScore = score;
                cells = move;
            }
        }
        if (cells.empty())
            return;
        const int type = mPlay->GetGameType();
        const int hold = mOptions.hold && !mHeld ? 3 : 0;
        if (type == 3) {
            const std::vector<int> path = DemoPathThrough(cells, side);
            if (path.size() < 3)
                return;
            mSteps.push_back({path[0], 0});
            mSteps.push_back({path[0], 1});
            for (size_t i = 1; i < path.size(); ++i)
                mSteps.push_back({path[i], 0});
            if (hold)
                mSteps.push_back({path.back(), hold});
            mSteps.push_back({path.back(), 2});
        } else if (type == 2) {
            mSteps.push_back({cells[0], 0});
            if (hold)
                mSteps.push_back({cells[0], hold});
            mSteps.push_back({cells[0], 1});
            mSteps.push_back({cells[0], 2});
        } else if (cells.size() >= 2) {
            mSteps.push_back({cells[0], 0});
            mSteps.push_back({cells[0], 1});
            mSteps.push_back({cells[0], 2});
            mSteps.push_back({cells[1], 0});
            mSteps.push_back({cells[1], 1});
            if (hold)
                mSteps.push_back({cells[1], 4});
            mSteps.push_back({cells[1], 2});
        }
    }

    void StepPlayer()
    {
        if (mHeld || mWidgetManager == nullptr)
            return;
        if (mWait > 0) {
            --mWait;
            return;
        }
        if (mSteps.empty()) {
            if (!mPlay->IsStill() || mBoard->IsTransforming())
                return;
            PlanMove();
            mWait = kStepTicks;
            return;
        }
        const Step step = mSteps.front();
        mSteps.erase(mSteps.begin());
        const int side = GetGrid()->GetCellsPerSide();
        const int x = int(GetGrid()->GetCellCenterX(step.cell % side, 0)) + 4;
        const int y = int(GetGrid()->GetCellCenterY(0, step.cell / side)) + 6;
        mPointerX = x;
        mPointerY = y;
        mPointerShown = true;
        if (step.action == 0)
            mWidgetManager->MouseMove(x, y);
        else if (step.action == 1)
            mWidgetManager->MouseDown(x, y, 1);
        else if (step.action == 2)
            mWidgetManager->MouseUp(x, y, 1);
        else
            mHeld = true;
        // A freeze counts from the click before it.
        if (!mSteps.empty() && mSteps.front().action == 4) {
            mSteps.clear();
            mHeld = true;
            mFreezeIn = kFreezeTicks;
        }
        mWait = mSteps.empty() ? kThinkTicks : kStepTicks;
    }

    PlayDemoOptions mOptions;
    GameBackground mBackground;
    Board* mBoard;
    PlayLayer* mLayer;
    GamePanelLeft* mLeft;
    GamePanelRight* mRight;
    TimerPanel* mTimer;
    ButtonSun* mMenu;
    std::unique_ptr<GamePlayBase> mPlay;
    std::vector<Step> mSteps;
    int mWait = 0;
    bool mHeld = false;
    int mFreezeIn = 0;
    bool mFrozen = false;
    Image* mPointer = nullptr;
    bool mPointerShown = false;
    int mPointerX = 0;
    int mPointerY = 0;
};

class BoardPlayApp : public ExampleSupport::SceneDemoApp<PlayScene, PlayDemoOptions> {
public:
    void HandleCommandLineArgument(const std::string& name, const std::string& value) override
    {
        if (name == "-mode")
            mOptions.gameType = value == "swap" ? 1 : value == "group" ? 2 : 3;
        else if (name == "-level")
            mOptions.level = std::max(1, std::atoi(value.c_str()));
        else if (name == "-hold")
            mOptions.hold = value != "0";
        else
            SceneDemoApp::HandleCommandLineArgument(name, value);
    }
};

} // namespace

int main(int argc, char** argv) { return ExampleSupport::RunDemoApp<BoardPlayApp>(argc, argv); }
