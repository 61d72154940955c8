// Templates of the level's placed objects: start pads, exits, capsules, keys, doors,
// teleporter groups and Doc M's marker.
#pragma once

namespace zelvane::platform {
class Engine;
}
namespace zelvane::level {
struct SceneAssets;
}

namespace zelvane::scenes {

void registerLevelObjectTemplates(platform::Engine& engine);
// The walkers other than the heroes (echoes, Doc M's instances) and the teleport effect.
void registerActorTemplates(platform::Engine& engine);
// Names the templates above in the asset provider's settings.
void assignLevelObjectTemplates(level::SceneAssets& assets);

}  // namespace zelvane::scenes
