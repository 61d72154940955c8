// Laying the scene's level.
#include "scenes/level_layout.h"

#include <fmt/format.h>

#include "engine/level/doc_m_record.h"
#include "engine/level/level_file.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/render/canvas.h"
#include "platform/render/tilemap.h"

namespace zelvane::scenes {

// Picks a level, puts it on the tilemap, then sets the title and keeps the data for laid(). Each
// failure on the way returns early, so laid() stays empty.
void LevelLayout::start() {
    // A copy, so the scene setting stays as it was given.
    std::optional<level::LevelData> data = level;
    if (!data) {
        const auto text = platform::Files::readAsset(defaultLevel);
        if (!text) {
            platform::log::error("Asset {} could not be loaded.", defaultLevel);
            return;
        }
        try {
            data = level::parseLevel(*text, defaultLevel);
            // Only the packaged default gets its path and id here; a level from the scene settings
            // keeps its own.
            data->path = defaultLevel;
            data->id = level::LevelData::AssetPathToId(defaultLevel);
        } catch (const std::exception& e) {
            platform::log::error("{}", e.what());
            return;
        }
    }
    if (!tilemap) return;
    try {
        level::LevelData::updateMap(*data, *tilemap, platform::Matrix4x4::identity());
    } catch (const std::exception& e) {
        platform::log::error("{}", e.what());
        return;
    }
    // A level without a route for Doc M has no Doc M.
    for (platform::GameObject* child : tilemap->gameObject().children())
        if (auto* docM = child->getComponent<level::DocMRecord>(); docM && docM->data.path.empty())
            child->setActive(false);
    if (title) {
        // Chapter "2" with level "5" reads "2 · 5"; without a chapter the level is not shown.
        title->text = data->chapter.empty() ? std::string("Zelvane")
                                            : fmt::format("{} · {}", data->chapter, data->level);
    }
    // Moved last, because the title above still reads data.
    laid_ = std::move(data);
}

}  // namespace zelvane::scenes
