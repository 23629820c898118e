// A player whose five profile files are all damaged presses Play on the menu: the game says
// the profiles could not be read and opens the profile list, where the player makes a new
// profile in the first slot; the damaged file of that slot is kept beside it, the other
// four stay as they were, and the new player goes on to the story.
//
//   damaged_profiles
#include "framework/widgets/WidgetManager.h"
#include "game/app/GlobalLookups.h"
#include "game/app/Profile.h"
#include "game/screens/MenuScreen.h"
#include "game/screens/StoryScreen.h"
#include "game/ui/EditCustom.h"
#include "game/ui/GameServices.h"
#include "game/ui/ProfileSlotButton.h"
#include "game/ui/WindowButton.h"
#include "game/ui/WindowMessage.h"
#include "game/ui/WindowNewProfile.h"
#include "game/ui/WindowProfiles.h"
#include "tests/game/e2e/RecordedGame.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace RecordedGames;
using namespace Zorva;

namespace {

constexpr int kSlots = 5;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, so a
// missing file compares unequal to any non-empty expectation.
std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    // Truncates first, so the written bytes replace the file rather than being added after it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The profiles folder under the home: where the first game saved slot 0.
std::filesystem::path ProfilesFolder(const std::string& home)
{
    // Walks the whole home tree and takes the folder of the first "slot0.profile" found; the other
    // slots are expected to sit in that same folder.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home))
        if (entry.path().filename() == "slot0.profile")
            return entry.path().parent_path();
    // An empty path means no profile was saved; Journey reports that and stops before damaging
    // anything.
    return {};
}

std::filesystem::path Slot(const std::filesystem::path& folder, int slot)
{
    return folder / ("slot" + std::to_string(slot) + ".profile");
}

// Shared between the "menu-play" stage and the checks after the run, so the message text seen in
// the game survives to be compared once the player is gone.
struct Seen {
    std::string message;
};

std::vector<ScriptedPlayer::NamedStage> Script(std::shared_ptr<Seen> seen)
{
    // True once in each period of stage ticks, at the half-way point: with period 300 it fires at
    // ticks 150, 450, 750 and so on, so a click is retried now and then rather than on every tick.
    auto every = [](ScriptedPlayer& p, int period) { return p.mStageTicks % period == period / 2; };
    return {
        TitleToMenu(kJourneyTitlePatience),
        {"menu-play",
         [every, seen](ScriptedPlayer& p) {
             // The stage ends as soon as a message window is modal, recording its text for the
             // check at 442.
             if (auto* message = p.Modal<WindowMessage>()) {
                 seen->message = message->mMessage;
                 return true;
             }
             auto* menu = p.On<MenuScreen>();
             // Play is clicked only while no window is modal, so the click cannot land behind an
             // open window.
             if (menu != nullptr && p.mWidgetManager->mModalWidget == nullptr && every(p, 300))
                 p.Click(menu->mStartButton);
             return false;
         },
         3000},
        {"message",
         [every](ScriptedPlayer& p) {
             // The stage waits until the profile list has replaced the message.
             if (p.Modal<WindowProfiles>() != nullptr)
                 return true;
             if (auto* message = p.Modal<WindowMessage>(); message != nullptr && every(p, 200))
                 p.Click(message->mCloseButton);
             return false;
         },
         3000},
        {"first-slot",
         [every](ScriptedPlayer& p) {
             if (p.Modal<WindowNewProfile>() != nullptr)
                 return true;
             // The first slot's button is clicked only when the list is visible, since a list
             // still appearing may not take the click.
             if (auto* list = p.Modal<WindowProfiles>(); list != nullptr && list->mVisible && every(p, 200))
                 p.Click(list->mButtons[0]);
             return false;
         },
         3000},
        {"name",
         [](ScriptedPlayer& p) {
             auto* window = p.Modal<WindowNewProfile>();
             // Once the name window has gone, the stage ends when the profile list is modal again.
             if (window == nullptr)
                 return p.Modal<WindowProfiles>() != nullptr;
             // All typing happens once, at stage tick 100: the field is focused, cleared with one
             // backspace per character it already holds, given the name and confirmed with Return.
             if (p.mStageTicks == 100) {
                 p.Click(window->mNameField);
                 for (size_t i = window->mNameField->mText.size(); i > 0; --i)
                     p.Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
                 p.Type("Ada");
                 p.Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
             }
             return false;
         },
         3000},
        {"close-list",
         [every](ScriptedPlayer& p) {
             // Reaching the story screen means the new profile was accepted and the game went on.
             if (p.On<StoryScreen>() != nullptr)
                 return true;
             // Return is pressed on the visible list to close it.
             if (auto* list = p.Modal<WindowProfiles>(); list != nullptr && list->mVisible && every(p, 200))
                 p.Key(SDLK_RETURN, SDL_SCANCODE_RETURN);
             return false;
         },
         3000},
        {"story", [](ScriptedPlayer& p) { return p.Shutdown(), true; }, 10},
    };
}

int Journey(const std::string& home)
{
    const std::filesystem::path folder = ProfilesFolder(home);
    if (folder.empty()) {
        std::printf("damaged profiles: the first game saved no profile\n");
        return 1;
    }
    // Five damaged profiles: each a good one with a byte changed.
    const std::string good = ReadBytes(Slot(folder, 0));
    std::vector<std::string> damaged;
    for (int slot = 0; slot < kSlots; ++slot) {
        std::string bytes = good;
        // Each slot's middle byte is XORed with 1 plus the slot number, a value from 1 to 5 that
        // is never zero, so every copy differs from the good file and from each other copy.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ (1 + slot));
        WriteBytes(Slot(folder, slot), bytes);
        // The damaged bytes are kept so the later checks can tell whether each file was left
        // exactly as written.
        damaged.push_back(bytes);
    }
    return InChild([&] {
        auto seen = std::make_shared<Seen>();
        std::vector<std::string> failures;
        {
            ScriptedPlayer game(Script(seen));
            game.mUpdateSpeed = kJourneySpeed;
            StartGame(game, {"quenmoor"});
            // An empty localized string fails the check below rather than matching a message that
            // was never seen.
            const std::string expected = GetLocalizedString("message_profiles_unreadable");
            game.Run();
            RemoveGameServices();
            if (game.mFailed)
                failures.push_back(game.mFailure);
            // The text recorded from the message window must equal the localized
            // unreadable-profiles message.
            if (expected.empty() || seen->message != expected)
                failures.push_back("the message was \"" + seen->message + "\"");
        }
        Profile made;
        // Slot 0 must now load as a profile and hold the typed name, which the check expects in
        // capitals as "ADA".
        if (!made.LoadFromFile(Slot(folder, 0).string()) || made.GetString("user_name") != "ADA")
            failures.push_back("slot 0 does not hold the new profile");
        // The damaged bytes of slot 0 must survive byte for byte in a file with ".corrupt"
        // appended to the slot's name.
        if (ReadBytes(Slot(folder, 0).string() + ".corrupt") != damaged[0])
            failures.push_back("slot 0's damaged file was not kept aside");
        // Slots 1 to 4 were never chosen, so each must still hold exactly the bytes written before
        // the game started.
        for (int slot = 1; slot < kSlots; ++slot)
            if (ReadBytes(Slot(folder, slot)) != damaged[size_t(slot)])
                failures.push_back("slot " + std::to_string(slot) + "'s damaged file changed");
        for (const std::string& failure : failures)
            std::printf("damaged profiles: %s\n", failure.c_str());
        if (failures.empty())
            std::printf("damaged profiles: told, listed, and a new profile made beside the damaged file\n");
        return failures.empty() ? 0 : 1;
    });
}

} // namespace

int main()
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The journey starts from level 1 and is given the home to work in; Journey uses the profile
    // saved there as the source of its damaged copies.
    return JourneyFromLevel("damaged-profiles", 1, Journey);
}
