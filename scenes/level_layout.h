// Lays a level onto the play scene's map when the scene loads: the level given on the command
// line, or the packaged first level. (Level set-up through the content store and the turn
// engine replaces this once they exist.)
#pragma once

#include <optional>
#include <string>

#include "engine/level/level_data.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class Tilemap;
class UIText;
}  // namespace zelvane::platform

namespace zelvane::scenes {

class LevelLayout final : public platform::Component {
public:
    // Scene settings.
    platform::Ref<platform::Tilemap> tilemap;
    platform::Ref<platform::UIText> title;
    std::optional<level::LevelData> level;  // laid as it is; else the packaged default
    std::string defaultLevel;              // asset path of the default

    // The level that was laid, if any.
    const std::optional<level::LevelData>& laid() const { return laid_; }

protected:
    void start() override;

private:
    std::optional<level::LevelData> laid_;
};

}  // namespace zelvane::scenes
