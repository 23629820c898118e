// What a window covers is not drawn below it, and the player sees the same picture: a new
// player's run through the game (the recorded games' new-player script: profile, story,
// the first levels with their how-to-play, hint and level-completed windows, the options)
// is followed, and while a window covers part of the screen the frame is drawn three times
// from a screen filled with a different colour each time: twice drawing everything, once
// leaving out what the window covers. All three must agree to the last bit. The menu, which
// leaves out what its foreground covers, is checked the same way with or without a window.
//
//   covered_drawing
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/MenuScreen.h"
#include "game/ui/GameServices.h"
#include "game/ui/WindowArrowHintBase.h"
#include "game/ui/WindowHowToPlay.h"
#include "game/ui/WindowLevelCompleted.h"
#include "platform/files/Folders.h"
#include "tests/game/e2e/RecordedGame.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace RecordedGames;
using namespace Zorva;

namespace {

constexpr int kCheckEvery = 25; // ticks between checks while a window covers

const char* KindOf(Widget* widget)
{
    if (dynamic_cast<WindowHowToPlay*>(widget) != nullptr)
        return "under a how-to-play window";
    if (dynamic_cast<WindowLevelCompleted*>(widget) != nullptr)
        return "under a level-completed window";
    if (dynamic_cast<WindowArrowHintBase*>(widget) != nullptr)
        return "under a hint window";
    return "under another window";
}

// The new player's script, at the journeys' pace: the title waits for the loading longer.
std::vector<ScriptedPlayer::NamedStage> Script()
{
    std::vector<ScriptedPlayer::NamedStage> stages = NewPlayerScript();
    stages.front() = TitleToMenu(kJourneyTitlePatience);
    return stages;
}

class CoveredPlayer : public ScriptedPlayer {
public:
    CoveredPlayer() : ScriptedPlayer(Script()) {}

    std::map<std::string, int> mChecked;  // frames compared, by where they were drawn
    int mUnsteady = 0;                    // frames that came out different when drawn again whole
    std::string mMismatch;                // the first frame that differed with leaving out

    void TickUpdate() override
    {
        ScriptedPlayer::TickUpdate();
        if (mWidgetManager == nullptr || mDisplay == nullptr || mUpdateCount % kCheckEvery != 0 || !mMismatch.empty())
            return;
        // Covering is looked for among the widgets about to be drawn: all of them here.
        mWidgetManager->MarkAllDirty();
        ModalFlags flags;
        mWidgetManager->GetModalFlags(flags);
        Rect covered;
        Widget* coverer = mWidgetManager->FindCoverer(flags, covered);
        // The menu leaves out what its own foreground covers, window or not.
        const char* kind = coverer != nullptr ? KindOf(coverer) : OnMenu() ? "on the menu" : nullptr;
        if (kind == nullptr)
            return;
        const std::vector<uint32_t> whole = Frame(false, Color(0, 0, 0));
        const std::vector<uint32_t> again = Frame(false, Color(255, 255, 255));
        if (whole.empty() || whole != again) {
            ++mUnsteady; // a frame that draws differently a second time proves nothing
            return;
        }
        const std::vector<uint32_t> leftOut = Frame(true, Color(255, 0, 255));
        ++mChecked[kind];
        if (leftOut != whole) {
            size_t first = 0;
            while (first < whole.size() && first < leftOut.size() && whole[first] == leftOut[first])
                ++first;
            char text[200];
            std::snprintf(text, sizeof text, "%s at tick %d: pixel (%zu, %zu) is %08X, not %08X",
                          kind, int(mUpdateCount), first % size_t(mWidth), first / size_t(mWidth),
                          first < leftOut.size() ? leftOut[first] : 0u, first < whole.size() ? whole[first] : 0u);
            mMismatch = text;
        }
    }

private:
    bool OnMenu() const
    {
        for (Widget* widget : mWidgetManager->mWidgets)
            if (dynamic_cast<MenuScreen*>(widget) != nullptr)
                return true;
        return false;
    }

    // The screen filled with the colour, then the whole frame drawn; its pixels.
    std::vector<uint32_t> Frame(bool leaveOut, const Color& fill)
    {
        {
            Graphics g(mWidgetManager->mImage);
            g.SetColor(fill);
            g.FillRect(0, 0, mWidth, mHeight);
        }
        mWidgetManager->mLeaveOutCovered = leaveOut;
        HiddenUnder::sLeaveOut = leaveOut;
        mWidgetManager->MarkAllDirty();
        mWidgetManager->DrawScreen();
        mWidgetManager->mLeaveOutCovered = true;
        HiddenUnder::sLeaveOut = true;
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
        CopyScreenPixels(pixels, width, height);
        return pixels;
    }
};

} // namespace

int main()
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // A home of its own, with no profile yet: the player is new.
    const std::string home = Platform::UseTemporaryHome("covered-drawing");
    if (home.empty()) {
        std::perror("temporary home");
        return 1;
    }
    const int status = InChild([] {
        std::string failure;
        std::map<std::string, int> checked;
        int unsteady = 0;
        {
            CoveredPlayer game;
            game.mUpdateSpeed = kJourneySpeed;
            StartGame(game, {"quenmoor"});
            game.Run();
            RemoveGameServices();
            failure = game.mFailed ? game.mFailure : game.mMismatch;
            checked = game.mChecked;
            unsteady = game.mUnsteady;
        }
        for (const auto& [kind, count] : checked)
            std::printf("%d frames %s drawn alike\n", count, kind.c_str());
        std::printf("%d frames drew differently when drawn again and were passed by\n", unsteady);
        // The run meets each of these windows; without them the check checked nothing.
        for (const char* kind :
             {"on the menu", "under a how-to-play window", "under a level-completed window", "under a hint window"})
            if (failure.empty() && checked[kind] == 0)
                failure = std::string("no frame ") + kind + " was compared";
        if (!failure.empty())
            std::printf("covered drawing: %s\n", failure.c_str());
        return failure.empty() ? 0 : 1;
    });
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
