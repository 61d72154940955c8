// The closing sequence of the final story level: while the map's shader threshold sweeps
// down, the capsules still lying about are taken one by one, top first, as if hero one had
// walked onto them. On any other level the component switches itself off.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "level/level_data.h"
#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class Material;
class Tilemap;
}  // namespace zelvane::platform

namespace zelvane::engine {

class FinalLevelMode final : public platform::Component {
public:
    // Threshold of "_AnimateOnlyOverY" when the sequence starts.
    static constexpr float PROGRESS_0P = 5;

    // Scene settings.
    std::string finalLevelId = "levels.story.07_final01";
    platform::Ref<platform::Tilemap> tilemap;
    // While this object is enabled the sequence waits.
    platform::Ref<platform::Component> pause;
    // Threshold units per second: a capsule every 1 / progressRatio seconds.
    float progressRatio = 0.2f;
    // The level played when none of the content index is current (a level given on the
    // command line), as the play scene's rules do.
    std::optional<level::LevelData> commandLineLevel;

    // State.
    float progress = 0;
    int collectedCount = 0;
    // The level's data arrived and it is the final level: the sequence runs.
    bool running = false;

protected:
    void start() override;
    void update() override;

private:
    void onLevel(const std::optional<level::LevelData>& level);
};

}  // namespace zelvane::engine
