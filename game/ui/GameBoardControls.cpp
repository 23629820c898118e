/*
 * Creates and owns the board's controls and hands them to the board widget through AddTo and
 * RemoveFrom. Each setter fans out to the buttons and plates. Positions are in board coordinates
 * derived from the frame picture and the grid extent: rotate buttons outside the extent on both
 * sides, mode buttons below it, and plates above it. InstallGameBoardServices registers a factory
 * for these controls and a profile integer lookup.
 */
#include "game/ui/GameBoardControls.h"

#include "framework/graphics/Image.h"
#include "game/app/GlobalLookups.h"
#include "game/app/ProfileManager.h"
#include "game/board/Grid.h"
#include "game/ui/BoardTopPanel.h"
#include "game/ui/ButtonGameMode.h"
#include "game/ui/ButtonRotate.h"
#include "game/ui/ModeArrow.h"

#include <memory>
#include <utility>

using namespace Zorva;

namespace {

struct BoardModeLook {
    const char* label;
    Color tint;
};

// The order follows the mode ids, since entry i belongs to id kSwapId + i.
const BoardModeLook kBoardModeLooks[3] = {
    {"IMAGE_LABEL_GAME_MODE_SWAP", Color(0, 50, 0, 150)},
    {"IMAGE_LABEL_GAME_MODE_GROUP", Color(50, 0, 0, 150)},
    {"IMAGE_LABEL_GAME_MODE_CHAIN", Color(0, 0, 50, 150)},
};

} // namespace

GameBoardControls::GameBoardControls(ButtonListener* listener, std::function<void()> onModesCharged)
{
    const int extent = GetGrid()->GetBoardExtent();
    Image* frame = GetImageById("IMAGE_BOARD_BACKGROUND");
    // Without the frame picture, the frame equals the extent, so the side margin is 0 and the mode
    // row sits at the extent.
    const int frameWidth = frame != nullptr ? frame->mWidth : extent;
    const int frameHeight = frame != nullptr ? frame->mHeight : extent;
    // For example, a 600 by 600 frame around an extent of 480 gives a side margin of 60 and a mode
    // row at 60 + 480 = 540.
    const int sideMargin = (frameWidth - extent) / 2;
    const int modeY = (frameHeight - extent) / 2 + extent;

    mRotateLeft = new ButtonRotate(true, 2, listener);
    // The left arrow takes id 2 and sits fully left of the origin by its width plus the margin: a
    // width of 50 gives −110.
    mRotateLeft->Move(-mRotateLeft->mWidth - sideMargin, 0);
    mRotateRight = new ButtonRotate(false, 1, listener);
    mRotateRight->Move(sideMargin + extent, 0);

    for (int i = 0; i < 3; ++i) {
        auto* button = new ButtonGameMode(ButtonGameMode::kSwapId + i, listener);
        button->mOverlayImage = GetImageById(kBoardModeLooks[i].label);
        button->mUnchargedColor = kBoardModeLooks[i].tint;
        button->mPressedOffsetX = 0;
        button->mPressedOffsetY = -1;
        // Move also records each button's rest y for its slide. The x positions are 0, 155 and
        // 310.
        button->Move(i * kModeButtonStep, modeY);
        mModes[i] = button;
    }
    // Only the swap button gets the callback. All three charge together through SetModeCharge, so
    // one report per full charge suffices.
    mModes[0]->mChargedCallback = std::move(onModesCharged);

    mScore = new BoardTopPanel();
    // The score plate is right-aligned inside the extent and the level plate left-aligned, both
    // inset by 15 and raised 59 above the board.
    mScore->Move(extent - mScore->mWidth - kPlateInset, kPlateY);
    mScore->mLabel = GetLocalizedString("board_label_score");
    mLevel = new BoardTopPanel();
    mLevel->Move(kPlateInset, kPlateY);
    mLevel->mLabel = GetLocalizedString("board_label_level");

    // The arrow never becomes a child widget; the board updates and draws it through UpdateArrow
    // and DrawArrow.
    mArrow = new ModeArrow();
}

GameBoardControls::~GameBoardControls()
{
    // Deletes each of the eight objects the constructor created.
    delete mRotateLeft;
    delete mRotateRight;
    for (ButtonGameMode* button : mModes)
        delete button;
    delete mScore;
    delete mLevel;
    delete mArrow;
}

void GameBoardControls::AddTo(Widget* board)
{
    // The arrow is left out here, matching RemoveFrom.
    board->AddWidget(mRotateLeft);
    board->AddWidget(mRotateRight);
    for (ButtonGameMode* button : mModes)
        board->AddWidget(button);
    board->AddWidget(mScore);
    board->AddWidget(mLevel);
}

void GameBoardControls::RemoveFrom(Widget* board)
{
    board->RemoveWidget(mRotateLeft);
    board->RemoveWidget(mRotateRight);
    for (ButtonGameMode* button : mModes)
        board->RemoveWidget(button);
    board->RemoveWidget(mScore);
    board->RemoveWidget(mLevel);
}

void GameBoardControls::SetAlpha(float alpha)
{
    // Buttons take this as their opacity, while plates take it as their alpha.
    mRotateLeft->mOpacity = alpha;
    mRotateRight->mOpacity = alpha;
    for (ButtonGameMode* button : mModes)
        button->mOpacity = alpha;
    mScore->mAlpha = alpha;
    mLevel->mAlpha = alpha;
}

void GameBoardControls::SlideOut(bool animated)
{
    mRotateLeft->SlideOut(animated);
    mRotateRight->SlideOut(animated);
    for (ButtonGameMode* button : mModes)
        button->SlideOut(animated);
    mScore->SlideOut(animated);
    mLevel->SlideOut(animated);
}

void GameBoardControls::SlideIn(bool animated)
{
    mRotateLeft->SlideIn(animated);
    mRotateRight->SlideIn(animated);
    for (ButtonGameMode* button : mModes)
        button->SlideIn(animated);
    mScore->SlideIn(animated);
    mLevel->SlideIn(animated);
}

void GameBoardControls::SetButtonsDisabled(bool disabled)
{
    mRotateLeft->SetDisabled(disabled);
    mRotateRight->SetDisabled(disabled);
    for (ButtonGameMode* button : mModes)
        button->SetDisabled(disabled);
}

bool GameBoardControls::IsLeftRotateDisabled() const { return mRotateLeft->mDisabled; }

bool GameBoardControls::IsLeftRotateAtRest() const { return mRotateLeft->IsAtRest(); }

void GameBoardControls::SelectMode(int index)
{
    // Any index outside 0 to 2, for example −1, deselects all three.
    for (int i = 0; i < 3; ++i)
        mModes[i]->mSelected = i == index;
}

void GameBoardControls::MoveArrow(int x, int y, bool animated) { mArrow->MoveTo(x, y, animated); }

void GameBoardControls::LiftArrow(bool lifted)
{
    // Lifting and lowering are always animated.
    if (lifted)
        mArrow->SlideOut(true);
    else
        mArrow->SlideIn(true);
}

void GameBoardControls::UpdateArrow(float frames) { mArrow->UpdateFraction(frames); }

void GameBoardControls::DrawArrow(Graphics* g) { mArrow->Draw(g); }

void GameBoardControls::SetModeCharge(float charge, bool animated)
{
    for (ButtonGameMode* button : mModes)
        button->SetCharge(charge, animated);
}

void GameBoardControls::FlashModeButtons()
{
    for (ButtonGameMode* button : mModes)
        button->StartFlash();
}

void GameBoardControls::SetScore(int score) { mScore->mNumber = score; }

void GameBoardControls::SetLevel(int level) { mLevel->mNumber = level; }

void InstallGameBoardServices()
{
    BoardServices services;
    // The factory hands the listener and the charge callback on to a new GameBoardControls.
    services.mMakeControls = [](ButtonListener* listener, std::function<void()> onModesCharged) {
        return std::unique_ptr<BoardControls>(new GameBoardControls(listener, std::move(onModesCharged)));
    };
    // Profile integers come from the current profile.
    services.mProfileInt = [](const std::string& key) { return GetProfileInt(key); };
    SetBoardServices(services);
}
