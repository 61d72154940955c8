// The editor's verdict in slices: how long one frame's slice of the search takes.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "platform/files.h"
#include "tools/rules/solver_verdict.h"

namespace {

using namespace zelvane;

// One slice of the search on a challenge level whose proof takes millions of turns; a new
// search starts whenever one ends.
void BM_VerdictSlice(benchmark::State& state) {
    const level::Palette palette =
        level::loadPalette(
            platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json").value_or(""),
            "palette.json")
            .kinds;
    const std::string file = ZELVANE_ASSET_DIR "/Levels/challenges/01_hard02.json";
    const level::LevelData level =
        level::parseLevel(platform::Files::readText(file).value_or(""), file);
    rules::VerdictLimits limits;
    limits.timeLimit = 1e9;
    rules::SolverVerdict verdict(palette, limits, rules::SolverVerdict::Mode::Slices);
    const auto budget = static_cast<std::uint64_t>(state.range(0));
    for (auto _ : state) {
        if (verdict.state() != rules::VerdictState::Searching) {
            state.PauseTiming();
            verdict.start(level);
            state.ResumeTiming();
        }
        verdict.step(budget, 0);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(budget));
}
BENCHMARK(BM_VerdictSlice)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
