// PathFollower: a walker that replays a recording turn by turn — an echo replaying its hero,
// or an instance of Doc M walking his route. It never tests walls or doors: it goes where the
// recording says. The lists are shared with the recorder (a hero's lists keep growing while
// the hero plays); all lookups are clamped to them.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/level/level_data.h"
#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"

namespace zelvane::platform {
class SpriteRenderer;
}
namespace zelvane::presentation {
class SelfAnimated;
}

namespace zelvane::engine {

using level::Orientation;
using platform::Vec3;

using PathList = std::vector<Vec3>;
using OrientationList = std::vector<Orientation>;
using TeleportList = std::vector<std::optional<Vec3>>;

// The teleport effect: the walker `node` goes from the pad at `origin` to `destination`.
using AnimateTPFn = std::function<void(Vec3 origin, Vec3 destination, platform::GameObject& node)>;
using IsHolomurFn = std::function<bool(Vec3 position)>;

class PathFollower final : public platform::Component {
public:
    int turn = 0;
    std::shared_ptr<const PathList> path;
    std::shared_ptr<const OrientationList> orientations;
    std::shared_ptr<const TeleportList> teleportations;
    double lastTickTime = -1;  // engine time of the last turn; -1: never moved
    bool freeze = false;       // it caught the hero: it neither moves nor turns
    bool nextPosIsHolomur = false;

    // One turn: the next step of the recording (and its teleport effect).
    void TickTurn(const AnimateTPFn& animateTP, const IsHolomurFn& isHolomur);
    // Faces `given`, or the direction of its next recorded step.
    void UpdateOrientation(std::optional<Orientation> given);
    // Places the body `moveProgress` (0..1) of the way through the current turn's step.
    void UpdatePosition(float moveProgress);
    Vec3 GetPosition(int t) const;
    Orientation GetOrientation(int t) const;
    std::optional<Vec3> GetTeleportation(int t) const;
    // Where it ends the current turn: GetPosition(turn + 1).
    Vec3 GetEndPosition() const { return GetPosition(turn + 1); }
    void surprise() { freeze = true; }
    // Stands at GetPosition(turn + 1) if it has a path.
    void InitPosition();
    // Finds the torch (child 0), the shadow (child 1), its animator and sprite.
    void InitInternalRefs();

    presentation::SelfAnimated* animator() const { return anim.get(); }
    platform::SpriteRenderer* sprite() const { return spriteRenderer.get(); }
    bool fading() const { return fading_; }

protected:
    void awake() override;
    void update() override;

private:
    friend class UndoHistory;  // puts a fade back as it was
    platform::Ref<presentation::SelfAnimated> anim;
    platform::Ref<platform::SpriteRenderer> spriteRenderer;
    platform::Ref<platform::GameObject> torch, shadow;
    bool fading_ = false;
};

}  // namespace zelvane::engine
