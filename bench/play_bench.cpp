// The cost of playing: one frame of a running level (every component's update, the null
// renderer), and headless replay speed in turns per second, on a 10 x 10 level with one hero;
// then a crowd of walkers, every one of them walking: the frames of two heroes with 80 echoes
// and 41 Doc M instances, and the memory a turn adds.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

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

// Live heap bytes and allocations so far, counted by the replaced allocation functions below.
long long liveBytes();
long long allocations();

namespace {

using namespace zelvane;

const std::vector<std::string> ROOM = {
    "##########", "#S.......#", "#.##.###.#", "#.#....#.#", "#.#.##.#.#",
    "#...##...#", "#.#....#.#", "#.###.##.#", "#.......E#", "##########",
};

// A walk around the room and back, 28 moves; the exit lies on the way, so the replay wins
// after 14 of them (turns_per_replay says how many turns a replay played).
const char* LAP = "RRRRRRRDDDDDDDLLLLLLLUUUUUUU";

struct Play {
    scenes::SceneSettings settings;
    platform::NullRenderer renderer;
    platform::Engine engine;
    explicit Play(bool render) : Play(std::vector<std::string>(ROOM), {}) {
        if (render) engine.setRenderer(&renderer);
    }
    Play(const std::vector<std::string>& picture, const level::AsciiLevelOptions& options) {
        platform::Files::configure(
            ZELVANE_ASSET_DIR, (std::filesystem::temp_directory_path() / "zelvane-bench").string());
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

// A level's start and end: the play scene loaded (its object pools built up front), its first
// frame (the level laid), then the whole engine torn down; with the heap the loaded scene
// holds and the allocations of one start and end.
void levelLoad(benchmark::State& state) {
    long long bytes = 0, allocated = 0;
    for (auto _ : state) {
        const long long before = liveBytes(), count = allocations();
        auto play = std::make_unique<Play>(true);
        play->engine.runFrame(1 / 60.0f);
        bytes = liveBytes() - before;
        play.reset();
        allocated = allocations() - count;
    }
    state.counters["scene_bytes"] = static_cast<double>(bytes);
    state.counters["allocations"] = static_cast<double>(allocated);
}
BENCHMARK(levelLoad)->Unit(benchmark::kMillisecond);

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
    state.counters["turns_per_second"] =
        benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
    state.counters["turns_per_replay"] =
        static_cast<double>(turns) / static_cast<double>(state.iterations());
}
BENCHMARK(replayTurns)->Arg(1)->ArgName("null_renderer")->Unit(benchmark::kMillisecond);

[[noreturn]] void fail(const std::string& what);

// A long replay: one hero walks round a ring corridor (two rows of floor joined at both ends,
// the exit walled off in the middle), one cell a turn, for N turns. The ring is longer than the
// walk, so no echo ever meets or sees the hero: after N turns there are N / 6 echoes, all
// walking, and the level is still being played.
std::vector<std::string> ringPicture(int turns) {
    const int width = turns / 2 + 8;  // the ring: 2 * (width - 1) + 4 cells, more than turns + 6
    const std::string wall(static_cast<size_t>(width) + 2, '#');
    std::string top = wall, middle = wall, bottom = wall;
    for (int x = 1; x <= width; ++x) top[x] = bottom[x] = '.';
    top[1] = 'S';
    middle[1] = middle[static_cast<size_t>(width)] = '.';
    middle[static_cast<size_t>(width) / 2] = 'E';
    return {wall, top, middle, bottom, wall};
}

std::string ringMoves(int turns) {
    const int width = turns / 2 + 8;
    const std::string along(static_cast<size_t>(width) - 1, 'R');
    std::string lap = along + "DD" + std::string(along.size(), 'L') + "UU";
    return lap.substr(0, static_cast<size_t>(turns));
}

// Turns a second of a headless replay of N turns (the level's load left out), with the game's
// 1/60 s frames (exact) or the fast replay's whole steps; aborts unless the replay played its
// N turns without an end.
void replayRing(benchmark::State& state) {
    const int turns = static_cast<int>(state.range(0));
    const auto stepping = state.range(1) != 0 ? engine::Stepping::Fast : engine::Stepping::Exact;
    const std::vector<std::string> picture = ringPicture(turns);
    const std::string moves = ringMoves(turns);
    long played = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto play = std::make_unique<Play>(picture, level::AsciiLevelOptions{});
        play->engine.setRenderer(&play->renderer);
        app::MoveReplay replay(moves, "");
        state.ResumeTiming();
        replay.run(play->engine, stepping);
        state.PauseTiming();
        const auto* rules = play->engine.scene().findComponents<engine::GameRules>().front();
        if (rules->turnCount != turns || rules->IsOver())
            fail(fmt::format("the ring replay stopped at turn {} of {}", rules->turnCount, turns));
        played += rules->turnCount;
        play.reset();
        state.ResumeTiming();
    }
    state.counters["turns_per_second"] =
        benchmark::Counter(static_cast<double>(played), benchmark::Counter::kIsRate);
}
BENCHMARK(replayRing)
    ->ArgsProduct({{12, 240, 1200}, {0, 1}})
    ->ArgNames({"turns", "fast"})
    ->Unit(benchmark::kMillisecond);

// The crowd: two heroes walk right along corridors of their own, Doc M walks a third, walls
// between them. A hero takes a step every turn, so each echo walks a loop length (6 cells)
// behind the previous one and never meets or sees its hero, and every Doc M instance walks a
// loop length behind the previous one; the corridors are longer than every walk, so nobody
// reaches the end of a recording or route and stops. After 240 turns: 40 echoes per hero and
// 41 Doc M instances, every one of them walking.
constexpr int CORRIDOR = 320;     // cells of floor in each corridor
constexpr int CROWD_TURNS = 240;  // turns played before the crowd is measured
constexpr int MEASURED_TURNS = 20;

std::vector<std::string> crowdPicture() {
    const std::string wall(CORRIDOR + 2, '#');
    auto corridor = [&wall](char start, char exit) {
        std::string row(wall.size(), '.');
        row.front() = row.back() = '#';
        row[1] = start;
        row[CORRIDOR] = exit;
        return row;
    };
    return {wall, corridor('S', 'E'), wall, corridor('2', 'F'), wall, corridor('M', '.'), wall};
}

level::AsciiLevelOptions crowdOptions() {
    level::AsciiLevelOptions o;
    // The bottom corridor (y = 1) from end to end.
    level::AsciiDocMRoute r;
    r.waypoints = {{1, 1, 0}, {CORRIDOR, 1, 0}};
    r.orientations = {level::Orientation::RIGHT, level::Orientation::RIGHT};
    o.docM = r;
    return o;
}

void fail(const std::string& what) {
    std::fprintf(stderr, "bench_play: the level is not what it should be: %s\n", what.c_str());
    std::abort();
}

struct Crowd : Play {
    engine::GameRules* rules = nullptr;
    Crowd() : Play(crowdPicture(), crowdOptions()) {
        rules = engine.scene().findComponents<engine::GameRules>().front();
        // Both heroes walk right for as long as the keys are held: hero one on D, hero two on
        // the right arrow.
        engine.input().keyDown(platform::Key::D);
        engine.input().keyDown(platform::Key::Right);
    }
    void frame() {
        engine.input().newFrame();
        engine.runFrame(1 / 60.0f);
    }
    void playUntilTurn(int turn) {
        for (int frames = 0; rules->turnCount < turn; ++frames) {
            if (frames > 60 * 60 * turn) fail("turn " + std::to_string(turn) + " never came");
            frame();
        }
    }
    // The walkers of the scene: echoes (tagged "Player", with a recording to follow) and Doc M
    // instances (tagged "DocMEntity"), active ones only.
    std::vector<engine::PathFollower*> walkers(const char* tag) {
        std::vector<engine::PathFollower*> out;
        for (platform::GameObject* o : engine.scene().findAllWithTag(tag))
            if (auto* f = o->getComponent<engine::PathFollower>()) out.push_back(f);
        return out;
    }
    // Aborts unless the expected numbers of echoes and Doc M instances are active and every
    // one of them moves to another cell in the next turn.
    void requireEveryoneWalking(size_t echoes, size_t docs) {
        if (rules->playerCount != 2)
            fail(fmt::format("the level has {} heroes, not 2", rules->playerCount));
        if (rules->IsLost() || rules->IsWon())
            fail("the level is over at turn " + std::to_string(rules->turnCount));
        auto all = walkers("Player");
        const size_t activeEchoes = all.size();
        const auto d = walkers("DocMEntity");
        all.insert(all.end(), d.begin(), d.end());
        if (activeEchoes != echoes || d.size() != docs)
            fail(fmt::format(
                "at turn {}: {} active echoes and {} active Doc M instances, expected {} and {}",
                rules->turnCount, activeEchoes, d.size(), echoes, docs));
        std::vector<platform::Vec3Int> cells;
        for (auto* w : all) cells.push_back(rules->cellOf(w->GetEndPosition()));
        const int turn = rules->turnCount;
        playUntilTurn(turn + 1);
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i]->fading() || !all[i]->gameObject().activeInHierarchy())
                fail(fmt::format("walker {} stopped at turn {}", i, turn + 1));
            if (rules->cellOf(all[i]->GetEndPosition()) == cells[i])
                fail(fmt::format("walker {} did not move in turn {}", i, turn + 1));
        }
    }
};

// The 240 turns that build the crowd (the first one's set-up left out), and live memory growth
// per turn.
void crowdGrowing(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Crowd c;
        c.playUntilTurn(1);  // the level laid and the first turn under way
        const long long bytes = liveBytes();
        state.ResumeTiming();
        c.playUntilTurn(CROWD_TURNS);
        state.PauseTiming();
        state.counters["live_bytes_per_turn"] =
            static_cast<double>(liveBytes() - bytes) / (CROWD_TURNS - 1);
        c.requireEveryoneWalking(2 * CROWD_TURNS / 6, CROWD_TURNS / 6 + 1);
        state.ResumeTiming();
    }
}
BENCHMARK(crowdGrowing)->Unit(benchmark::kMillisecond)->Iterations(3);

// Frames of the next 20 turns with the crowd in place and walking (update and checks, null
// renderer); a loop end every 6 turns adds two echoes and a Doc M instance.
void frameWithManyWalkers(benchmark::State& state) {
    Crowd c;
    c.playUntilTurn(CROWD_TURNS - 1);
    c.requireEveryoneWalking(2 * (CROWD_TURNS / 6 - 1), CROWD_TURNS / 6);
    state.counters["echoes"] = static_cast<double>(c.walkers("Player").size());
    state.counters["docm_instances"] = static_cast<double>(c.walkers("DocMEntity").size());
    for (auto _ : state) c.frame();
    if (c.rules->turnCount < CROWD_TURNS + MEASURED_TURNS - 1)
        fail("the measured frames did not play 20 turns");
    c.requireEveryoneWalking(2 * (c.rules->turnCount / 6), c.rules->turnCount / 6 + 1);
}
BENCHMARK(frameWithManyWalkers)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(MEASURED_TURNS * 33)  // a turn of two heroes lasts 0.55 s: 33 frames
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

// --- counting the heap ------------------------------------------------------------------------

namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_allocations{0};
}  // namespace

long long liveBytes() { return g_live.load(); }
long long allocations() { return g_allocations.load(); }

void* operator new(std::size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    g_live += static_cast<long long>(malloc_usable_size(p));
    ++g_allocations;
    return p;
}
void operator delete(void* p) noexcept {
    if (p == nullptr) return;
    g_live -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
