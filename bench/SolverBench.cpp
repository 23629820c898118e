// The move solvers on the largest shipped level: chain and group modes share the chain
// solver, swap mode has its own. Reports moves found per millisecond; a full solve must fit
// well inside one 10 ms update tick.
#include "game/board/GamePlayFactory.h"
#include "game/board/LevelFile.h"
#include "game/board/Solver.h"
#include "game/effects/RandomFunctions.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// The shipped level with the most cells.
std::unique_ptr<LevelLayout> LargestLevel()
{
    std::unique_ptr<LevelLayout> best;
    int bestCells = -1;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(ZORVA_LEVEL_STAGE) / "levels")) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::unique_ptr<LevelLayout> layout;
        if (!ParseLevelFile(bytes.data(), bytes.size(), &layout))
            continue;
        int cells = 0;
        for (int row = 0; row < layout->GetHeight(); ++row)
            for (int column = 0; column < layout->GetWidth(); ++column)
                cells += layout->At(column, row).mCellType != 0;
        if (cells > bestCells) {
            bestCells = cells;
            best = std::move(layout);
        }
    }
    return best;
}

// The solver of the given game type's own play object.
void RunSolver(benchmark::State& state, int gameType)
{
    static std::unique_ptr<LevelLayout> level = LargestLevel();
    if (!level) {
        state.SkipWithError("no shipped levels staged");
        return;
    }
    SetRandomState(1);
    auto play = CreateGamePlay(gameType);
    play->SetLevelColors({1, 2, 3, 4, 5});
    auto layout = level->Clone();
    play->ResolveLayoutColors(*layout);
    play->ApplyLayout(*layout);
    int64_t moves = 0;
    for (auto _ : state) {
        moves += play->GetSolver()->Solve();
        benchmark::DoNotOptimize(moves);
    }
    // Shown per second: "56k/s" is 56 moves found per millisecond.
    state.counters["moves"] = benchmark::Counter(double(moves), benchmark::Counter::kIsRate);
}

void BM_SolveChainMode(benchmark::State& state) { RunSolver(state, 3); }
void BM_SolveGroupMode(benchmark::State& state) { RunSolver(state, 2); }
void BM_SolveSwapMode(benchmark::State& state) { RunSolver(state, 1); }

BENCHMARK(BM_SolveChainMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveGroupMode)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SolveSwapMode)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
