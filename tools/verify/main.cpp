// zelvane-verify: every shipped level's stored solution replayed in the real game, headless,
// as `zelvane --headless --moves` plays it. A level passes when its solution wins in exactly
// the level's bestScore turns (and the turns the solution file states).
//   zelvane-verify [LEVELS...] [--assets DIR]
// LEVELS are asset paths ("Levels/story/debut.json") or level files; default: every level
// of the content index. One line per level, then "verify: N passed, N failed". Exit status:
// 0 when all pass, 1 when one fails, 64 usage error, 66 no palette.
#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/replay.h"
#include "engine/game_rules.h"
#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "engine/level/tile_check.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "progress/game_data.h"
#include "scenes/scenes.h"
#include "tools/rules/level_list.h"
#include "tools/rules/solution_file.h"

namespace {

using namespace zelvane;
namespace fs = std::filesystem;

constexpr int EXIT_USAGE = 64, EXIT_NOINPUT = 66;
constexpr int FRAME_LIMIT = 600000;  // far beyond any solution: a replay that never ends

struct Played {
    std::string outcome;  // "won", "lost", "playing"
    int turns = 0;
};

// One replay in a fresh engine, the report the replay's own.
Played play(const level::TilePalette& palette, const level::LevelData& level,
            const rules::Solution& s) {
    scenes::SceneSettings settings;
    settings.palette = palette;
    settings.commandLineLevel = level;
    platform::Engine engine;
    scenes::registerScenes(engine, settings);
    engine.setScreenSize(450, 800);
    engine.loadSceneNow(scenes::PLAY_SCENE);
    app::MoveReplay r(s.moves, s.moves2);
    // Nobody watches: whole steps of the fast replay, which decide every turn as the 60 Hz
    // frames of `zelvane --headless --moves` do (tests/tools/fast_replay_test.cpp).
    r.run(engine, engine::Stepping::Fast, FRAME_LIMIT);
    Played out;
    const auto found = engine.scene().findComponents<engine::GameRules>(true);
    const char* names[] = {"won", "lost", "playing"};
    out.outcome = names[static_cast<int>(r.outcome(engine))];
    if (r.exitStatus(engine) == engine::EXIT_NOT_STORED) out.outcome += ", but not stored";
    if (!found.empty())
        out.turns = found.front()->endTurn >= 0 ? found.front()->endTurn : found.front()->turnCount;
    return out;
}

// The replay with progress of its own: a key earned by an earlier win would be hidden.
Played replay(const std::string& assets, const level::TilePalette& palette,
              const level::LevelData& level, const rules::Solution& s) {
    static int runs = 0;
    const fs::path data =
        fs::temp_directory_path() /
        ("zelvane-verify-" + std::to_string(::getpid()) + "-" + std::to_string(++runs));
    fs::remove_all(data);
    platform::Files::configure(assets, data.string());
    progress::GameData::restartCount = 0;
    progress::GameData::currentLevel = -1;  // the level given here, not one of a mode
    const Played out = play(palette, level, s);
    platform::Preferences::close();
    std::error_code ec;
    fs::remove_all(data, ec);
    return out;
}

std::optional<std::string> readFile(const std::string& path) {
    return platform::Files::readText(path);
}

}  // namespace

int main(int argc, char** argv) {
    std::string assets = ZELVANE_ASSET_DIR;
    if (const char* env = std::getenv("ZELVANE_ASSETS"); env != nullptr && *env != 0) assets = env;
    std::vector<std::string> wanted;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--assets" && i + 1 < argc) {
            assets = argv[++i];
        } else if (arg == "--help" || (!arg.empty() && arg[0] == '-')) {
            std::fputs("usage: zelvane-verify [LEVELS...] [--assets DIR]\n", stderr);
            return arg == "--help" ? 0 : EXIT_USAGE;
        } else {
            wanted.push_back(arg);
        }
    }
    platform::log::setConsoleLevel(
        platform::LogLevel::Error);  // the game's own notes are not the report
    // Each replay's data folder is thrown away after it: no need to wait for the disk.
    platform::Preferences::setDurable(false);

    const std::string paletteFile = assets + "/palette.json";
    level::TilePalette palette;
    try {
        const auto text = readFile(paletteFile);
        if (!text) throw std::runtime_error("cannot read " + paletteFile);
        palette = level::loadPalette(*text, paletteFile);
    } catch (const std::exception& e) {
        fmt::print(stderr, "zelvane-verify: {}\n", e.what());
        return EXIT_NOINPUT;
    }
    if (wanted.empty()) {
        try {
            wanted = rules::shippedLevels(assets);
        } catch (const std::exception& e) {
            fmt::print(stderr, "zelvane-verify: {}\n", e.what());
            return EXIT_NOINPUT;
        }
    }

    int passed = 0, failed = 0;
    for (const std::string& name : wanted) {
        // An asset path, or a file anywhere.
        const std::string file = fs::exists(name) ? name : assets + "/" + name;
        auto fail = [&](const std::string& why) {
            fmt::print("FAIL  {}: {}\n", name, why);
            ++failed;
        };
        const auto levelText = readFile(file);
        if (!levelText) {
            fail("cannot read the level file");
            continue;
        }
        const std::string solutionFile = rules::solutionPathFor(file);
        const auto solutionText = readFile(solutionFile);
        if (!solutionText) {
            fail("no stored solution (" + rules::solutionPathFor(name) +
                 "); zelvane-solve --write makes one");
            continue;
        }
        level::LevelData level;
        rules::Solution solution;
        try {
            level = level::parseLevel(*levelText, name);
            level.path = name;
            level.id = level::LevelData::AssetPathToId(name);
            level::validateTiles(level, palette.kinds);
            solution = rules::parseSolution(*solutionText, solutionFile);
        } catch (const std::exception& e) {
            fail(e.what());
            continue;
        }
        const Played played = replay(assets, palette, level, solution);
        if (played.outcome != "won") {
            const std::string what = played.outcome == "lost"      ? "is lost"
                                     : played.outcome == "playing" ? "is still playing"
                                                                   : "is " + played.outcome;
            fail(fmt::format("the stored solution {} at turn {}, not won", what, played.turns));
        } else if (played.turns != level.bestScore) {
            fail(
                fmt::format("won in {} turns, but bestScore is {}", played.turns, level.bestScore));
        } else if (played.turns != solution.turns) {
            fail(fmt::format("won in {} turns, but the solution file says {}", played.turns,
                             solution.turns));
        } else {
            fmt::print("ok    {}: won in {} turns = bestScore{}\n", name, played.turns,
                       solution.optimal ? " (the shortest win)" : "");
            ++passed;
        }
    }
    fmt::print("verify: {} passed, {} failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
