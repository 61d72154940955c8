// The cost of playing: one frame of a running level (every component's update, the null
// renderer), and headless replay speed in turns per second, on a 10 x 10 level with one hero.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/replay.h"
#include "engine/game_rules.h"
#include "engine/level/ascii_level.h"
#include "engine/level/palette.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/render/null_renderer.h"
#include "scenes/scenes.h"

namespace {

using namespace zelvane;

const std::vector<std::string> ROOM = {
    "##########",
    "#S.......#",
    "#.##.###.#",
    "#.#....#.#",
    "#.#.##.#.#",
    "#...##...#",
    "#.#....#.#",
    "#.###.##.#",
    "#.......E#",
    "##########",
};

// A walk around the room and back, 28 moves.
const char* LAP = "RRRRRRRDDDDDDDLLLLLLLUUUUUUU";

struct Play {
    scenes::SceneSettings settings;
    platform::NullRenderer renderer;
    platform::Engine engine;
    explicit Play(bool render) {
        platform::Files::configure(ZELVANE_ASSET_DIR, (std::filesystem::temp_directory_path() / "zelvane-bench").string());
        const auto text = platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json");
        settings.palette = level::loadPalette(text.value_or(""), "palette.json");
        settings.commandLineLevel = level::levelFromAscii(ROOM);
        scenes::registerScenes(engine, settings);
        if (render) engine.setRenderer(&renderer);
        engine.loadSceneNow("Game");
    }
};

void frameOfARunningLevel(benchmark::State& state) {
    Play play(true);
    play.engine.input().keyDown(platform::Key::Right);
    for (auto _ : state) {
        play.engine.runFrame(1 / 60.0f);
        play.engine.input().newFrame();
    }
}
BENCHMARK(frameOfARunningLevel);

void replayTurns(benchmark::State& state) {
    long turns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Play play(state.range(0) != 0);
        app::MoveReplay replay(LAP, "");
        state.ResumeTiming();
        while (!replay.done()) {
            play.engine.input().newFrame();
            replay.feed(play.engine, 1 / 60.0f);
            play.engine.runFrame(1 / 60.0f);
        }
        turns += play.engine.scene().findComponents<engine::GameRules>().front()->turnCount;
    }
    state.counters["turns_per_second"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
}
BENCHMARK(replayTurns)->Arg(1)->ArgName("null_renderer")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
