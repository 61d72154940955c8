// AnimateOverTime01 and setTimeout on top of Engine::startRoutine.
#include "presentation/animation/animations.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/log.h"

namespace zelvane::animation::Animations {

using platform::Component;
using platform::Engine;
using platform::RoutineId;

namespace {

// Engine time and float frame deltas round; a wait that is due within this much counts as
// reached, so a 0.3 s delay at 0.03 s frames fires on the 10th frame, not the 11th.
constexpr double TIME_EPSILON = 1e-6;

bool ownerCanRun(const Component& owner, const char* what) {
    if (owner.gameObject().activeInHierarchy()) return true;
    platform::log::warning("{} couldn't be started because the game object '{}' is inactive", what,
                           owner.gameObject().name());
    return false;
}

}  // namespace

RoutineId AnimateOverTime01(Component& owner, float durationInSec,
                            std::function<void(float)> onTick) {
    if (!ownerCanRun(owner, "AnimateOverTime01")) return RoutineId{};
    Engine& engine = owner.engine();
    // A routine started during update would otherwise step in this very frame.
    const uint64_t startFrame = engine.clock().frameCount();
    auto shared = std::make_shared<std::function<void(float)>>(std::move(onTick));
    float elapsed = 0;
    // Registered before the first tick so that a tick which stops the owner's routines
    // also stops this one.
    const RoutineId id =
        engine.startRoutine(owner, [&engine, startFrame, shared, elapsed, durationInSec]() mutable {
            if (engine.clock().frameCount() == startFrame) return true;
            elapsed += engine.clock().deltaTime();
            if (durationInSec > 0 && elapsed <= durationInSec) {
                (*shared)(elapsed / durationInSec);
                return true;
            }
            (*shared)(1.0f);
            return false;
        });
    try {
        (*shared)(0.0f);
    } catch (...) {
        engine.stopRoutine(id);
        throw;
    }
    return id;
}

RoutineId setTimeout(Component& owner, std::function<void()> callback, float ms) {
    if (!ownerCanRun(owner, "setTimeout")) return RoutineId{};
    Engine& engine = owner.engine();
    const uint64_t startFrame = engine.clock().frameCount();
    const double due = engine.clock().now() + static_cast<double>(ms) / 1000.0 - TIME_EPSILON;
    return engine.startRoutine(owner, [&engine, startFrame, due, callback = std::move(callback)]() {
        if (engine.clock().frameCount() == startFrame || engine.clock().now() < due) return true;
        callback();
        return false;
    });
}

void StopAll(Component& owner) { owner.engine().stopRoutines(owner); }

}  // namespace zelvane::animation::Animations
