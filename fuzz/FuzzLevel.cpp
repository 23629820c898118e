// Level files: read into a layout, which (when it reads) must encode again, and is then
// played for a moment in the mode the input's first byte picks, as a level of the game.

#include "game/board/GamePlayFactory.h"
#include "game/board/GamePlayHarness.h"
#include "game/board/LevelFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<LevelLayout> layout;
    std::string error;
    if (!ParseLevelFile(data, size, &layout, &error))
        return 0;
    std::vector<uint8_t> encoded;
    std::unique_ptr<LevelLayout> again;
    if (!EncodeLevelFile(*layout, &encoded, &error) || !ParseLevelFile(encoded.data(), encoded.size(), &again, &error))
        std::abort();

    auto play = CreateGamePlay(data[0] % 3);
    GamePlayHarness harness(*play, 11);
    harness.StartLevel(*layout, {1, 3, 5, 7});
    for (int tick = 0; tick < 120; ++tick) {
        if (tick % 40 == 0 && !play->IsBusy())
            harness.PlayMove(harness.PickSolverMove());
        harness.Tick();
    }
    return 0;
}
