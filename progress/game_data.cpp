// Run-time progress values and navigation.
#include "progress/game_data.h"

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/camera.h"

namespace zelvane::progress {

using platform::Engine;

bool GameData::AnyKeyToContinue(Engine& engine) {
    const platform::Input& in = engine.input();
    if (in.getMouseButtonUp(0)) return true;
    for (const auto& t : in.touches())
        if (t.phase == platform::TouchPhase::Ended) return true;
    for (const char* name : {"Submit1", "Cancel1", "Horizontal1", "Vertical1"})
        if (in.getButtonUp(name)) return true;
    return false;
}

bool GameData::tapInMenu(Engine& engine, platform::Vec2 screenPoint) {
    const platform::Camera* cam = platform::Camera::main(engine);
    if (cam == nullptr) return false;
    const float worldY = cam->screenToWorldPoint(screenPoint).y;
    return worldY > cam->transform().position().y + cam->orthographicSize - 2.5f;
}

void GameData::restartLevel(Engine& engine) {
    engine.events().trigger(RestartLevel{});
    ++restartCount;
    engine.loadScene(engine.scene().name());
}

void GameData::gotoNextLevel(Engine& engine) { engine.loadScene("Game"); }

}  // namespace zelvane::progress
