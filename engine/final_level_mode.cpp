// The final level's closing sequence.
#include "engine/final_level_mode.h"

#include <algorithm>
#include <cmath>

#include "content/stream_data.h"
#include "engine/trigger_script.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/material.h"
#include "platform/render/tilemap.h"
#include "progress/game_data.h"

namespace zelvane::engine {

using content::StreamData;
using progress::GameData;

// Sweeps a shader threshold down over the final level's map and sets off the triggers of the
// remaining capsules in step with it. start gets the level's data, directly or through a promise,
// and onLevel then either sets running or switches the component off. While running and not
// paused, update advances progress, and each whole unit passed lets one more capsule go, the
// highest first.
void FinalLevelMode::start() {
    platform::Ref<FinalLevelMode> self(this);
    auto arrived = [self](const std::optional<level::LevelData>& level) {
        if (self) self->onLevel(level);
    };
    if (commandLineLevel && GameData::currentLevel < 0) {
        arrived(commandLineLevel);
        return;
    }
    StreamData::GetLevel(GameData::currentLevel, GameData::getCurrentMode())
        .then(arrived)
        .catchError([self](const platform::Error&) {
            // A failed load ends like a wrong level: the component is off and running stays false.
            if (self) self->setEnabled(false);
        });
}

void FinalLevelMode::onLevel(const std::optional<level::LevelData>& level) {
    if (!level || level->id != finalLevelId) {
        setEnabled(false);
        return;
    }
    running = true;
    if (tilemap) tilemap->material->setFloat("_AnimateOnlyOverY", PROGRESS_0P);
}

void FinalLevelMode::update() {
    if (!running || (pause && pause->enabled())) return;
    // Capsules still lying about: a taken one keeps its tag while it flies to the exit, but
    // its trigger has let go.
    std::vector<platform::GameObject*> capsules;
    for (platform::GameObject* c : engine().scene().findAllWithTag("Collectible")) {
        auto* trigger = c->getComponentInChildren<TriggerScript>(true);
        if (trigger && trigger->hasHandlers()) capsules.push_back(c);
    }
    // Top first; heights within half a cell count as level, keeping the scene order.
    std::stable_sort(
        capsules.begin(), capsules.end(), [](platform::GameObject* a, platform::GameObject* b) {
            // Heights 3 and 2 give -1, so 3 goes first; 3 and 2.7 round to 0 and keep their scene
            // order.
            return std::lround(b->transform().position().y - a->transform().position().y) < 0;
        });
    progress += engine().clock().deltaTime() * progressRatio;
    if (tilemap) tilemap->material->setFloat("_AnimateOnlyOverY", PROGRESS_0P - progress);
    // At 0.2 units per second the first capsule goes once progress passes 1, after 5 seconds. At
    // most one goes per frame, and with none left collectedCount stands still.
    if (progress > static_cast<float>(collectedCount + 1) && !capsules.empty()) {
        ++collectedCount;
        if (auto* trigger = capsules.front()->getComponentInChildren<TriggerScript>(true))
            trigger->DoTrigger(0);
    }
}

}  // namespace zelvane::engine
