// The cost of an undo after 200 turns: a hero walks a ring of 70 holographic cells (where no
// echo sees it and none meets it before turn 210) while 33 echoes follow and Doc M walks a
// corridor inside the ring with 34 instances; then one turn is taken back. Each iteration
// checks that the position after the undo is the one played at turn 199.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/replay.h"
#include "engine/doc_m.h"
#include "engine/game_rules.h"
#include "engine/level/ascii_level.h"
#include "engine/level/palette.h"
#include "engine/undo.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "scenes/scenes.h"

namespace {

using namespace zelvane;

constexpr int W = 21, H = 20;  // the ring runs on x 1..19, y 1..18: 70 cells

std::vector<std::string> ringLevel() {
    std::vector<std::string> rows(H, std::string(W, '#'));
    auto at = [&rows](int x, int y) -> char& {
        return rows[static_cast<size_t>(H - 1 - y)][static_cast<size_t>(x)];
    };
    for (int x = 1; x <= 19; ++x) at(x, 1) = at(x, 18) = 'H';
    for (int y = 1; y <= 18; ++y) at(1, y) = at(19, y) = 'H';
    at(1, 1) = 'S';
    for (int x = 4; x <= 16; ++x) at(x, 9) = '.';
    at(4, 9) = 'M';
    at(10, 12) = 'E';
    return rows;
}

// Round the ring: up the left side, along the top, down the right side, back along the bottom.
std::string ringMoves(int turns) {
    const std::string lap =
        std::string(17, 'U') + std::string(18, 'R') + std::string(17, 'D') + std::string(18, 'L');
    std::string out;
    while (static_cast<int>(out.size()) < turns) out += lap;
    return out.substr(0, static_cast<size_t>(turns));
}

struct Play {
    scenes::SceneSettings settings;
    platform::Engine engine;
    Play() {
        platform::Files::configure(
            ZELVANE_ASSET_DIR,
            (std::filesystem::temp_directory_path() / "zelvane-bench-undo").string());
        const auto text = platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json");
        settings.palette = level::loadPalette(text.value_or(""), "palette.json");
        level::AsciiLevelOptions options;
        options.docM = level::AsciiDocMRoute{
            {{4, 9, 0}, {16, 9, 0}}, {level::Orientation::DOWN, level::Orientation::DOWN}, 0};
        settings.commandLineLevel = level::levelFromAscii(ringLevel(), options);
        scenes::registerScenes(engine, settings);
        engine.loadSceneNow("Game");
    }
    engine::GameRules& rules() {
        return *engine.scene().findComponents<engine::GameRules>(true).front();
    }
    void replay(const std::string& moves) {
        app::MoveReplay r(moves, "");
        for (int i = 0; i < 1000000 && !r.done(); ++i) {
            engine.input().newFrame();
            r.feed(engine, 1 / 60.0f);
            engine.runFrame(1 / 60.0f);
        }
        engine.input().newFrame();
    }
};

void undoAfter200Turns(benchmark::State& state) {
    const std::string moves = ringMoves(200);
    size_t echoes = 0, docs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Play play;
        play.replay(moves.substr(0, 199));
        const std::string expected = engine::describePosition(play.rules());
        play.replay(moves.substr(199));
        engine::GameRules& rules = play.rules();
        if (rules.turnCount != 200 || rules.IsOver()) {
            state.SkipWithError("the walk round the ring did not reach turn 200 playing");
            break;
        }
        echoes = rules.clones[0]->childCount();
        docs = rules.docM ? rules.docM->docs.size() : 0;
        state.ResumeTiming();
        const bool undone = rules.Undo();
        state.PauseTiming();
        if (!undone || engine::describePosition(rules) != expected) {
            state.SkipWithError("the position after the undo is not the one of turn 199");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["echoes"] = static_cast<double>(echoes);
    state.counters["docMInstances"] = static_cast<double>(docs);
}
BENCHMARK(undoAfter200Turns)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
