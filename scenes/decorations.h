// Life on the map's decoration tiles: a slow fan on every other console, a blinking light on
// the rest. The pieces live outside the tilemap's children, so the level's objects, its rules
// and what the editor saves never see them; they are rebuilt whenever the map's tiles change.
#pragma once

#include <cstdint>

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class Tilemap;
}

namespace zelvane::scenes {

class DecorationMotions final : public platform::Component {
public:
    // Scene settings.
    platform::Ref<platform::Tilemap> tilemap;
    // The fans' turn, degrees per second (negative: clockwise).
    float fanSpeed = -120;

protected:
    void lateUpdate() override;

private:
    void rebuild();
    std::uint64_t seenRevision_ = ~std::uint64_t{0};
};

}  // namespace zelvane::scenes
