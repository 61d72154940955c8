// The cost of playing: one frame of a running level (every component's update, the null
// renderer), and headless replay speed in turns per second, on a 10 x 10 level with one hero.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/replay.h"
#include "engine/doc_m.h"
#include "engine/game_rules.h"
#include "engine/level/ascii_level.h"
#include "engine/level/palette.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/render/null_renderer.h"
#include "scenes/scenes.h"

// Live heap bytes, counted by the replaced allocation functions below.
long long liveBytes();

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
    explicit Play(bool render) : Play(std::vector<std::string>(ROOM), {}) {
        if (render) engine.setRenderer(&renderer);
    }
    Play(const std::vector<std::string>& picture, const level::AsciiLevelOptions& options) {
        platform::Files::configure(ZELVANE_ASSET_DIR, (std::filesystem::temp_directory_path() / "zelvane-bench").string());
        const auto text = platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json");
        settings.palette = level::loadPalette(text.value_or(""), "palette.json");
        settings.commandLineLevel = level::levelFromAscii(picture, options);
        scenes::registerScenes(engine, settings);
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

// Two heroes next to their exits and Doc M walking a long loop of the room: the level is won
// in one turn, then 240 turns play by themselves, and every loop end adds an echo of each hero
// and an instance of Doc M.
const std::vector<std::string> CROWD = {
    "##########",
    "#S.......#",
    "#E.......#",
    "#........#",
    "#........#",
    "#M.......#",
    "#........#",
    "#F.......#",
    "#2.......#",
    "##########",
};

level::AsciiLevelOptions crowdOptions() {
    level::AsciiLevelOptions o;
    // Around the room's middle, clockwise, for 56 turns; an instance fades at its end.
    level::AsciiDocMRoute r;
    r.waypoints = {{1, 4, 0}, {8, 4, 0}, {8, 1, 0}, {3, 1, 0}, {3, 6, 0}, {8, 6, 0}, {8, 3, 0}, {2, 3, 0}, {2, 4, 0}};
    for (size_t i = 0; i < r.waypoints.size(); ++i) r.orientations.push_back(level::Orientation::RIGHT);
    o.docM = r;
    return o;
}

struct Crowd : Play {
    engine::GameRules* rules = nullptr;
    Crowd() : Play(std::vector<std::string>(CROWD), crowdOptions()) {
        rules = engine.scene().findComponents<engine::GameRules>().front();
        app::MoveReplay win("D", "U");
        while (!win.done()) step(win);
    }
    void step(app::MoveReplay& r) {
        engine.input().newFrame();
        r.feed(engine, 1 / 60.0f);
        engine.runFrame(1 / 60.0f);
    }
    void frame() {
        engine.input().newFrame();
        engine.runFrame(1 / 60.0f);
    }
};

// Frames while the 240 turns after the win play, and live memory growth per turn.
void turnsAfterAWin(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Crowd c;
        const long long bytes = liveBytes();
        const int turns0 = c.rules->turnCount;
        state.ResumeTiming();
        while (c.rules->afterWonCounter > 0) c.frame();
        state.PauseTiming();
        const int turns = c.rules->turnCount - turns0;
        state.counters["echoes_per_hero"] = static_cast<double>(c.rules->clones[0]->childCount());
        state.counters["docm_instances"] = static_cast<double>(c.rules->docM->docs.size());
        state.counters["live_bytes_per_turn"] = static_cast<double>(liveBytes() - bytes) / turns;
        state.ResumeTiming();
    }
}
BENCHMARK(turnsAfterAWin)->Unit(benchmark::kMillisecond)->Iterations(3);

// One frame with the crowd in place (update and checks, null renderer).
void frameWithManyWalkers(benchmark::State& state) {
    Crowd c;
    while (c.rules->afterWonCounter > 0) c.frame();
    for (auto _ : state) c.frame();
    state.counters["walkers"] = static_cast<double>(c.rules->clones[0]->childCount() + c.rules->clones[1]->childCount() +
                                                    c.rules->docM->docs.size());
}
BENCHMARK(frameWithManyWalkers)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

// --- counting the heap ------------------------------------------------------------------------

namespace {
std::atomic<long long> g_live{0};
}

long long liveBytes() { return g_live.load(); }

void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    g_live += static_cast<long long>(malloc_usable_size(p));
    return p;
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
