// One won level on a large progress record: the record read from the preference store on
// disk, the win's changes, and the record written back in one flush (both copies), with
// 20,000 and 100,000 scores. Also the record's reading and writing alone.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <unistd.h>

#include <filesystem>

#include "platform/files.h"
#include "platform/preferences.h"
#include "progress/game_data.h"

namespace {

using namespace zelvane;
namespace fs = std::filesystem;
using progress::GameData;

progress::PersistentDataHolder recordWith(int scores) {
    progress::PersistentDataHolder h;
    auto& d = h.data.emplace();
    for (int i = 0; i < scores; ++i)
        d.score[fmt::format("levels.addon.level{:06d}", i)] = 10 + i % 50;
    d.bestStoryLevelIdx = 12;
    d.globalTurnCount = 4000;
    return h;
}

void oneWin(benchmark::State& state) {
    const fs::path data =
        fs::temp_directory_path() / ("zelvane-bench-progress-" + std::to_string(getpid()));
    fs::remove_all(data);
    platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
    platform::Preferences::open((data / platform::Preferences::FILE_NAME).string());
    GameData::Persist(std::make_shared<progress::PersistentDataHolder>(
                          recordWith(static_cast<int>(state.range(0)))),
                      false);
    int turns = 1000000;
    bool ok = true;
    for (auto _ : state) {
        // A better score every time: the whole win is written (and the upload asked for).
        GameData::endLevel(progress::GameMode::story, 13, "levels.addon.level000500", --turns)
            .catchError([&](const platform::Error&) { ok = false; });
    }
    if (!ok || !GameData::resultStored()) state.SkipWithError("a win was not stored");
    state.counters["bytes"] = static_cast<double>(
        platform::Preferences::getString(GameData::SERIALIZED_DATA).value_or("").size());
    platform::Preferences::close();
    fs::remove_all(data);
}
BENCHMARK(oneWin)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void readRecord(benchmark::State& state) {
    const std::string text = progress::toJson(recordWith(static_cast<int>(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(progress::holderFromJson(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(readRecord)->Arg(100000)->Unit(benchmark::kMillisecond);

void writeRecord(benchmark::State& state) {
    const auto record = recordWith(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(progress::toJson(record));
}
BENCHMARK(writeRecord)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
