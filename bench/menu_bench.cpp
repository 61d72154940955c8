// A frame of the menu scene with a long chooser on screen: 60 entries (300 circles, about half
// of them shown), the 240-point spiral line, the titles and buttons, drawn by the null
// renderer. Also the rebuild of a 1,000-entry chooser and its frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "content/stream_data.h"
#include "engine/level/palette.h"
#include "menus/menu_script.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/preferences.h"
#include "platform/render/line_renderer.h"
#include "platform/render/null_renderer.h"
#include "scenes/scenes.h"

namespace {

using namespace zelvane;
namespace fs = std::filesystem;

// Times the level chooser in a running menu scene: single frames with 60 and with 1,000 entries,
// and the rebuild of a 1,000-entry list. Each benchmark first builds a MenuScene outside the timed
// loop, which opens the menu, fills the chooser with made-up entries and runs frames until it has
// settled. Afterwards the frame benchmarks count the circles shown, so that a run with an empty
// screen fails instead of looking fast.
std::vector<menus::MenuEntry> entries(int n) {
    std::vector<menus::MenuEntry> out;
    for (int i = 0; i < n; ++i) {
        menus::MenuEntry e;
        e.label = "L" + std::to_string(i + 1);
        e.titleLabel = "Play level " + std::to_string(i + 1);
        // Every third entry (i = 2, 5, 8, ...) has no action, so 20 of 60 entries lack one. Labels
        // count from 1, actions from 0.
        e.action = i % 3 == 2 ? std::optional<std::string>() : std::to_string(i);
        e.score = i % 2 ? "✓12/12" : "?\?/12";
        out.push_back(e);
    }
    return out;
}

// The menu scene with the level chooser showing `n` entries, settled.
struct MenuScene {
    fs::path data;
    scenes::SceneSettings settings;
    // Declared before the engine, which is given its address, so that it is destroyed after the
    // engine.
    platform::NullRenderer renderer{true};
    platform::Engine engine;
    // Not owned: it points to an object of the engine's scene.
    menus::SpiraleMenu* chooser = nullptr;

    explicit MenuScene(int n) {
        // The process id keeps parallel runs apart, but scenes within one process share the
        // folder, so only one MenuScene may exist at a time.
        data = fs::temp_directory_path() / ("zelvane-bench-menu-" + std::to_string(getpid()));
        fs::remove_all(data);
        // Must come before the palette is read through Files below.
        platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
        platform::Preferences::open("");
        settings.palette = level::loadPalette(
            platform::Files::readAsset("palette.json").value_or(""), "palette.json");
        engine.setRenderer(&renderer);
        scenes::registerScenes(engine, settings);
        engine.loadSceneNow("LevelSelector");
        // One second of game time, so that the menu is up before its root object is looked up and
        // used without a null check.
        for (int i = 0; i < 60; ++i) engine.runFrame(1 / 60.f);
        auto* menu = engine.scene().findRoot("LevelSelector")->getComponent<menus::MenuScript>();
        chooser = menu->levelSelector.get();
        menu->DisableAll();
        chooser->gameObject().setActive(true);
        chooser->SetEntries(entries(n));
        chooser->SetSelectedEntry(n / 2);
        chooser->AnimateShow();
        // Another second, so that the show animation isn't part of the measured frames.
        for (int i = 0; i < 60; ++i) engine.runFrame(1 / 60.f);
    }
    ~MenuScene() {
        platform::Preferences::close();
        fs::remove_all(data);
    }
    size_t shownCircles() const {
        size_t shown = 0;
        // A circle without an object counts as 0; otherwise the bool adds 0 or 1.
        for (const auto& c : chooser->circles()) shown += c.object && c.object->activeSelf();
        return shown;
    }
};

void menuFrameWithSixtyEntries(benchmark::State& state) {
    MenuScene scene(60);
    for (auto _ : state) scene.engine.runFrame(1 / 60.f);
    const size_t shown = scene.shownCircles();
    // 60 entries of 5 circles each make 300, and at least half must be shown.
    if (scene.chooser->circles().size() != 300 || shown < 150 ||
        scene.chooser->line->positions.size() != 240)
        state.SkipWithError("the chooser's circles or line are not shown");
    state.counters["circles shown"] = static_cast<double>(shown);
}
BENCHMARK(menuFrameWithSixtyEntries)->Unit(benchmark::kMicrosecond);

void menuFrameWithThousandEntries(benchmark::State& state) {
    MenuScene scene(1000);
    for (auto _ : state) scene.engine.runFrame(1 / 60.f);
    if (scene.shownCircles() < 150) state.SkipWithError("the chooser's circles are not shown");
    state.counters["circles shown"] = static_cast<double>(scene.shownCircles());
}
BENCHMARK(menuFrameWithThousandEntries)->Unit(benchmark::kMicrosecond);

void rebuildThousandEntries(benchmark::State& state) {
    // Starts with 3 entries, so the first pass grows the list and later passes replace 1,000
    // entries with 1,000.
    MenuScene scene(3);
    const auto list = entries(1000);
    // No frame runs between rebuilds, so only SetEntries itself is timed; the list is made
    // beforehand.
    for (auto _ : state) scene.chooser->SetEntries(list);
    state.counters["circles"] = static_cast<double>(scene.chooser->circles().size());
}
BENCHMARK(rebuildThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
