// The recorded games: a new player's first run of the whole game and the run after it,
// kept as demo files with what their replays must come back to.
//
//   recorded_game replay FOLDER [NAME...]   replays each recorded run in turn
//   recorded_game record FOLDER             plays the scripted player again and writes them
//
// Each recorded run NAME is three files in FOLDER: NAME.dmo (the demo), NAME.txt (the
// update at which the picture is taken, and the profiles on disk when the run has ended)
// and NAME.png (the screen at that update). The runs share one home, in order, so the
// second starts where the first left the profiles. A replay passes when it keeps to its
// demo, ends by itself when the demo does, and leaves the same profiles and picture.
//
// Recording again is for a deliberate change of behaviour: the commit says why.
#include "framework/graphics/ImageLib.h"
#include "game/ui/GameServices.h"
#include "platform/files/Folders.h"
#include "tests/game/e2e/RecordedGame.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace RecordedGames;

namespace {

const std::vector<std::string> kRuns = {"new-player-1", "new-player-2"};

std::vector<ScriptedPlayer::NamedStage> ScriptOf(const std::string& run)
{
    return run == "new-player-1" ? NewPlayerScript() : ResumeScript();
}

// Updates a replay may run past its demo's end before it counts as not ending.
constexpr int kEndGrace = 500;

class ReplayedGame : public RecordedGameApp {
public:
    void TickUpdate() override
    {
        RecordedGameApp::TickUpdate();
        if (mDemoLength > 0 && mUpdateCount > mDemoLength + kEndGrace && !mShutdown) {
            mOverran = true;
            Shutdown();
        }
    }
    bool mOverran = false;
};

std::vector<std::string> Arguments(bool record, const std::string& demo)
{
    return {"quenmoor", record ? "-record" : "-play", "-demofile=" + demo};
}

int RecordRun(const std::string& folder, const std::string& run)
{
    const std::string base = folder + "/" + run;
    Expectation expectation;
    {
        ScriptedPlayer game(ScriptOf(run));
        StartGame(game, Arguments(true, base + ".dmo"));
        game.Run();
        RemoveGameServices();
        if (game.mFailed) {
            std::fprintf(stderr, "%s: %s\n", run.c_str(), game.mFailure.c_str());
            return 1;
        }
        if (game.mPicture.empty()) {
            std::fprintf(stderr, "%s: no picture was taken\n", run.c_str());
            return 1;
        }
        expectation.pictureTick = game.mPictureTick;
        expectation.levelLines = game.mLevelLines;
        if (!Zorva::ImageLib::WritePNG(base + ".png", game.mPicture.data(), game.mPictureWidth, game.mPictureHeight)) {
            std::fprintf(stderr, "%s: cannot write the picture\n", run.c_str());
            return 1;
        }
    } // the demo is written as the game goes
    expectation.profileLines = DumpProfiles();
    if (!WriteExpectation(base + ".txt", expectation)) {
        std::fprintf(stderr, "%s: cannot write %s.txt\n", run.c_str(), base.c_str());
        return 1;
    }
    std::printf("%s: recorded, picture at update %d\n", run.c_str(), expectation.pictureTick);
    return 0;
}

bool LoadPicture(const std::string& path, std::vector<uint32_t>& pixels)
{
    std::unique_ptr<Zorva::ImageLib::Image> image = Zorva::ImageLib::LoadImageFile(path, false);
    const uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
    if (bits == nullptr)
        return false;
    pixels.assign(bits, bits + size_t(image->mWidth) * size_t(image->mHeight));
    return true;
}

// Whether a replay came back to the recording's lines; the lines that differ are printed.
bool SameLines(const std::string& run, const std::string& what, const std::vector<std::string>& recorded,
               const std::vector<std::string>& replayed)
{
    if (recorded == replayed)
        return true;
    std::fprintf(stderr, "%s: the %s differ from the recording's:\n", run.c_str(), what.c_str());
    const size_t count = std::max(recorded.size(), replayed.size());
    for (size_t i = 0; i < count; ++i) {
        const std::string want = i < recorded.size() ? recorded[i] : "(none)";
        const std::string got = i < replayed.size() ? replayed[i] : "(none)";
        if (want != got)
            std::fprintf(stderr, "  recorded: %s\n  replayed: %s\n", want.c_str(), got.c_str());
    }
    return false;
}

int ReplayRun(const std::string& folder, const std::string& run)
{
    const std::string base = folder + "/" + run;
    Expectation expected;
    std::string error;
    if (!ReadExpectation(base + ".txt", expected, error)) {
        std::fprintf(stderr, "%s: %s\n", run.c_str(), error.c_str());
        return 1;
    }
    int failures = 0;
    std::vector<std::string> levels;
    {
        ReplayedGame game;
        game.mPictureTick = expected.pictureTick;
        StartGame(game, Arguments(false, base + ".dmo"));
        game.mDemoFastForward = true;
        game.Run();
        RemoveGameServices();
        levels = game.mLevelLines;
        if (game.mDemoPartedAt != 0) {
            std::fprintf(stderr, "%s: the replay parted from its demo at update %d\n", run.c_str(), int(game.mDemoPartedAt));
            ++failures;
        }
        if (game.mOverran) {
            std::fprintf(stderr, "%s: the replay did not end with its demo (%d updates)\n", run.c_str(), int(game.mDemoLength));
            ++failures;
        }
        std::vector<uint32_t> picture;
        std::string why;
        if (game.mPicture.empty()) {
            std::fprintf(stderr, "%s: the replay never reached update %d for its picture\n", run.c_str(), expected.pictureTick);
            ++failures;
        } else if (!LoadPicture(base + ".png", picture)) {
            std::fprintf(stderr, "%s: cannot read %s.png\n", run.c_str(), base.c_str());
            ++failures;
        } else if (!PicturesAgree(picture, game.mPicture, why)) {
            const std::string seen = std::filesystem::temp_directory_path() / (run + "-replayed.png");
            Zorva::ImageLib::WritePNG(seen, game.mPicture.data(), game.mPictureWidth, game.mPictureHeight);
            std::fprintf(stderr, "%s: the picture at update %d differs: %s (the replay's is %s)\n", run.c_str(),
                         expected.pictureTick, why.c_str(), seen.c_str());
            ++failures;
        }
    }
    if (!SameLines(run, "levels started", expected.levelLines, levels))
        ++failures;
    if (!SameLines(run, "profiles", expected.profileLines, DumpProfiles()))
        ++failures;
    std::printf("%s: %s\n", run.c_str(), failures == 0 ? "replayed as recorded" : "FAILED");
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || (std::string(argv[1]) != "record" && std::string(argv[1]) != "replay")) {
        std::fprintf(stderr, "usage: %s record|replay FOLDER [NAME...]\n", argv[0]);
        return 64;
    }
    const bool record = std::string(argv[1]) == "record";
    const std::string folder = std::filesystem::absolute(argv[2]).string();
    std::vector<std::string> runs(argv + 3, argv + argc);
    if (runs.empty())
        runs = kRuns;

    // A home of the runs' own: settings, profiles and the instance lock.
    const std::string home = Platform::UseTemporaryHome("recorded-game");
    if (home.empty()) {
        std::perror("temporary home");
        return 1;
    }
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);

    int result = 0;
    for (const std::string& run : runs) {
        const int status = InChild([&] { return record ? RecordRun(folder, run) : ReplayRun(folder, run); });
        if (status != 0) {
            result = 1;
            break; // the next run starts from this one's profiles
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return result;
}
