// The level file reader, then laying what it accepted onto a real map: no input may crash,
// hang or half-lay a level.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/level/asset_provider.h"
#include "engine/level/level_file.h"
#include "engine/level/palette.h"
#include "engine/level/tile_check.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/render/tilemap.h"
#include "scenes/level_objects.h"

namespace {

using namespace zelvane;

struct World {
    platform::LogCapture quiet;
    platform::Engine engine;
    platform::Tilemap* map = nullptr;
    level::TilePalette palette;
    World() {
        const auto text = platform::Files::readText(ZELVANE_ASSET_DIR "/palette.json");
        palette = level::loadPalette(text.value_or("{\"tiles\": []}"), "palette.json");
        scenes::registerLevelObjectTemplates(engine);
        engine.registerScene("S", [this](platform::Engine& e, platform::Scene&) {
            auto& provider = e.createObject("assets").addComponent<level::AssetProvider>();
            provider.settings.palette = palette.kinds;
            scenes::assignLevelObjectTemplates(provider.settings);
            map = &e.createObject("map").addComponent<platform::Tilemap>();
        });
        engine.loadSceneNow("S");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;   // one engine for the whole run
    world.quiet.clear();  // the capture keeps lines: not a run's worth of them
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    level::LevelData level;
    try {
        level = level::parseLevel(text, "fuzz.json");
    } catch (const level::LevelFormatError& e) {
        // Named after the file, in printable text (the message goes to logs and screens).
        const std::string_view what = e.what();
        if (what.substr(0, 11) != "fuzz.json: ") __builtin_trap();
        for (unsigned char c : what)
            if (c < 0x20 || c >= 0x7F) __builtin_trap();
        return 0;
    }
    // Whatever the reader accepts is laid as it is: it refuses grids beyond the limit itself,
    // so every size it lets through (up to 1,024 x 1,024 cells) must be laid or refused whole.
    try {
        level::LevelData::updateMap(level, *world.map, platform::Matrix4x4::identity());
    } catch (const level::TileGridError&) {
        if (world.map->tileCount() != 0) __builtin_trap();  // never a half-laid grid
    }
    world.engine.runFrame(1 / 60.0f);
    return 0;
}
