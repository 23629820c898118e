// Saved play: the stored board of a profile (its layout, then a colour count and the
// colours), restored into a play object as the play screen resumes a game and played for a
// moment in the mode the input's first byte picks.

#include "framework/files/Buffer.h"
#include "game/board/BrickHelper.h"
#include "game/board/GamePlayFactory.h"
#include "game/board/GamePlayHarness.h"
#include "game/board/LevelLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1u << 16))
        return 0;
    const int mode = data[0] % 3;
    Zorva::Buffer block;
    block.SetData(data + 1, int(size - 1));
    std::unique_ptr<LevelLayout> layout;
    if (!LoadLayout(&block, &layout) || layout == nullptr)
        return 0;
    // The colours, each one the game knows.
    std::vector<int> colors;
    const int count = block.AtEnd() ? 0 : block.ReadByte();
    for (int i = 0; i < count; ++i) {
        if (block.AtEnd())
            return 0;
        const int color = block.ReadByte();
        if (GetBrickColor(color) == 0)
            return 0;
        colors.push_back(color);
    }

    auto play = CreateGamePlay(mode);
    GamePlayHarness harness(*play, 13);
    play->SetLevelColors(colors);
    play->ApplyLayout(*layout);
    for (int tick = 0; tick < 120; ++tick) {
        if (tick % 40 == 0 && !play->IsBusy())
            harness.PlayMove(harness.PickSolverMove());
        harness.Tick();
    }
    return 0;
}
