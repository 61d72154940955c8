// Boot to the menu: the content index with every level and both translation files, from a
// fresh store (as at program start), with the packaged content alone and with 1,000 add-on
// levels downloaded; and the whole boot scene through to the built menu.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "content/stream_data.h"
#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/preferences.h"
#include "platform/render/null_renderer.h"
#include "scenes/scenes.h"

namespace {

using namespace zelvane;
namespace fs = std::filesystem;
using content::StreamData;

fs::path dataFolder(const char* name) {
    const fs::path p = fs::temp_directory_path() /
                       (std::string("zelvane-bench-") + name + "-" + std::to_string(getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

void loadIndex(benchmark::State& state) {
    size_t levels = 0;
    for (auto _ : state) {
        StreamData::ClearAllCaches();
        StreamData::GetIndex()
            .then([&](const content::StreamDataIndex& index) { levels = index.levels.size(); })
            .catchError([&](const platform::Error& e) {
                state.SkipWithError(platform::errorMessage(e).c_str());
            });
    }
    state.counters["levels"] = static_cast<double>(levels);
}

void packagedContent(benchmark::State& state) {
    const fs::path data = dataFolder("packaged");
    platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
    platform::Preferences::open("");
    loadIndex(state);
    fs::remove_all(data);
}
BENCHMARK(packagedContent)->Unit(benchmark::kMillisecond);

void withThousandAddOnLevels(benchmark::State& state) {
    const fs::path data = dataFolder("addons");
    platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
    platform::Preferences::open("");
    // Synthetic add-ons: copies of the packaged levels under new names, as a download stores them.
    const auto packaged = level::parseLevel(
        platform::Files::readAsset("Levels/demo/01_taste06.json").value_or(""), "01_taste06.json");
    content::StreamDataIndex addons;
    for (int i = 0; i < 1000; ++i) {
        const std::string path = "Levels/challenges/addon_" + std::to_string(i) + ".json";
        addons.levels.push_back(path);
        platform::Files::writeText((data / "addons" / path).string(),
                                   level::writeLevel(packaged, true));
    }
    platform::Files::writeText((data / "addons" / "addonsIndex.json").string(),
                               content::writeIndex(addons, true));
    loadIndex(state);
    fs::remove_all(data);
}
BENCHMARK(withThousandAddOnLevels)->Unit(benchmark::kMillisecond);

// From the boot scene to the menu's first drawn frame (null renderer), with the record's
// first read.
void bootSceneToMenu(benchmark::State& state) {
    const fs::path data = dataFolder("scene");
    platform::Files::configure(ZELVANE_ASSET_DIR, data.string());
    platform::Preferences::open("");
    scenes::SceneSettings settings;
    settings.palette =
        level::loadPalette(platform::Files::readAsset("palette.json").value_or(""), "palette.json");
    platform::NullRenderer renderer(true);
    for (auto _ : state) {
        StreamData::ClearAllCaches();
        platform::Preferences::deleteAll();
        platform::Engine engine;
        engine.setRenderer(&renderer);
        scenes::registerScenes(engine, settings);
        engine.loadSceneNow("Boot");
        engine.runFrame(1 / 60.f);  // the content loads; the menu is asked for
        engine.runFrame(1 / 60.f);  // the menu's first frame
        if (engine.scene().name() != "LevelSelector") state.SkipWithError("the menu did not open");
    }
    fs::remove_all(data);
}
BENCHMARK(bootSceneToMenu)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
