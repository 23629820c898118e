// The road of levels as a player meets it: for each level number given, a player whose
// profile stands at that level starts the game, goes from the menu to the town and presses
// Play; the play screen must have read that level's file, and the board must hold its
// layout (cells, breakable cells, chains, boxes, energizers, the key's way).
//
//   level_road N...
//
// Each level runs in two games of its own, in a fresh home: the first makes the profile
// and quits, so the second reads it from disk at its real start-up.
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/ProfileManager.h"
#include "game/board/BrickFlags.h"
#include "game/board/CellFlags.h"
#include "game/board/GamePlayBase.h"
#include "game/board/LevelFile.h"
#include "game/board/LevelLayout.h"
#include "game/screens/GameScreen.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/TownScreen.h"
#include "game/ui/BoardTopPanel.h"
#include "game/ui/GameServices.h"
#include "tests/game/e2e/RecordedGame.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace RecordedGames;
using namespace Zorva;

namespace {

// The cell and brick marks a level file sets, as the board holds them.
struct CellMarks {
    int type = 0;
    uint32_t cell = 0;
    uint32_t brick = 0;
    bool operator==(const CellMarks&) const = default;
};

CellMarks MarksOf(const LevelLayoutCell& cell)
{
    return {cell.mCellType, cell.mCellFlags & (kCellKeyWay | kCellKeyStart | kCellKeyhole | kCellBreakable),
            cell.mBrickFlags & (kBrickChained | kBrickDoubleChained | kBrickBoxed | kBrickEnergized)};
}

BoardTopPanel* LevelPlate(ScriptedPlayer& p)
{
    BoardTopPanel* found = nullptr;
    std::function<void(WidgetContainer*)> search = [&](WidgetContainer* container) {
        for (Widget* widget : container->mWidgets) {
            if (auto* plate = dynamic_cast<BoardTopPanel*>(widget); plate != nullptr && plate->mLabel == "Level")
                found = plate;
            search(widget);
        }
    };
    search(p.mWidgetManager);
    return found;
}

// What differs between the level's file and the screen's level and board; empty when
// nothing does.
std::string CheckLevel(ScriptedPlayer& p, int level)
{
    auto* screen = p.On<GameScreen>();
    const std::string file = LevelFilePath(level);
    if (screen->mLevelFile != file)
        return "the play screen read \"" + screen->mLevelFile + "\", not \"" + file + "\"";
    std::unique_ptr<LevelLayout> expected;
    std::string error;
    if (!ReadLevelFile(&expected, file, &error))
        return error;
    if (screen->mStartLayout == nullptr || !(*screen->mStartLayout == *expected))
        return "the level's starting layout is not the one in " + file;
    // The board is the whole field; a level narrower or shorter than it fills its top-left
    // corner, and the rest of the field has no cells.
    std::unique_ptr<LevelLayout> board = screen->mGamePlay != nullptr ? screen->mGamePlay->CaptureLayout() : nullptr;
    if (board == nullptr || board->GetWidth() < expected->GetWidth() || board->GetHeight() < expected->GetHeight())
        return "the board is smaller than " + file;
    for (int row = 0; row < board->GetHeight(); ++row)
        for (int column = 0; column < board->GetWidth(); ++column) {
            const CellMarks want = expected->Contains(column, row) ? MarksOf(expected->At(column, row)) : CellMarks{};
            if (!(MarksOf(board->At(column, row)) == want))
                return "the board's cell " + std::to_string(column) + "," + std::to_string(row) + " is not as in " + file;
        }
    BoardTopPanel* plate = LevelPlate(p);
    if (plate == nullptr || plate->mNumber != level)
        return "the level plate does not show " + std::to_string(level);
    return std::string();
}

std::vector<ScriptedPlayer::NamedStage> RoadScript(int level, std::string* failure)
{
    auto clickOnce = [](ScriptedPlayer& p, Widget* widget) {
        // A click now and then, should one come before the screen takes input.
        if (widget != nullptr && widget->mVisible && !widget->mDisabled && p.mWidgetManager->mModalWidget == nullptr
            && p.mStageTicks % 300 == 150)
            p.Click(widget);
    };
    return {
        TitleToMenu(kJourneyTitlePatience),
        {"menu-play",
         [clickOnce](ScriptedPlayer& p) {
             if (p.On<TownScreen>() != nullptr)
                 return true;
             if (auto* menu = p.On<MenuScreen>())
                 clickOnce(p, menu->mStartButton);
             return false;
         },
         3000},
        {"town-play",
         [clickOnce](ScriptedPlayer& p) {
             if (auto* screen = p.On<GameScreen>(); screen != nullptr && screen->mLevelStarts > 0)
                 return true;
             if (auto* town = p.On<TownScreen>())
                 clickOnce(p, town->mPlayButton);
             return false;
         },
         3000},
        // The plate is numbered when the board has appeared.
        {"check",
         [level, failure](ScriptedPlayer& p) {
             BoardTopPanel* plate = LevelPlate(p);
             if (plate != nullptr && plate->mNumber == 0)
                 return false;
             *failure = CheckLevel(p, level);
             p.Shutdown();
             return true;
         },
         1000},
    };
}

int RunLevel(int level)
{
    return JourneyFromLevel("level-road", level, [level](const std::string&) {
        return InChild([level] {
            std::string failure;
            ScriptedPlayer game(RoadScript(level, &failure));
            game.mUpdateSpeed = kJourneySpeed;
            StartGame(game, {"quenmoor"});
            game.Run();
            RemoveGameServices();
            if (game.mFailed)
                failure = game.mFailure;
            std::printf("level %d: %s\n", level, failure.empty() ? "read and on the board" : failure.c_str());
            return failure.empty() ? 0 : 1;
        });
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s LEVEL...\n", argv[0]);
        return 64;
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    int result = 0;
    for (int i = 1; i < argc; ++i)
        if (RunLevel(std::atoi(argv[i])) != 0)
            result = 1;
    return result;
}
