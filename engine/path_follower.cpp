// Replaying a recording.
#include "engine/path_follower.h"

#include <algorithm>

#include "engine/move_helpers.h"
#include "platform/engine.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/animation/animations.h"
#include "presentation/animation/easing.h"
#include "presentation/self_animated.h"
#include "progress/game_data.h"

namespace zelvane::engine {

namespace {
// Moves a walker through recorded lists that it only reads. TickTurn advances the turn and stamps
// the time; update then converts the time since that stamp into progress, and UpdatePosition
// places the body between the entries for turn and turn + 1. Facing is separate: apart from awake,
// nothing here calls UpdateOrientation, so the caller must do so when the turn changes. Once the
// recording runs out, the walker fades and deactivates itself.
template <class List>
size_t clampIndex(const List& list, int t) {
    // With three entries, t = 5 gives 2 and t = -1 gives 0. An empty list would also give 0, so
    // each caller must test for emptiness first.
    const int last = static_cast<int>(list.size()) - 1;
    return static_cast<size_t>(std::max(0, std::min(last, t)));
}
}  // namespace

void PathFollower::awake() {
    InitInternalRefs();
    InitPosition();
    UpdateOrientation(std::nullopt);
}

void PathFollower::InitInternalRefs() {
    platform::GameObject& o = gameObject();
    if (o.childCount() > 0) torch = &o.child(0);
    if (o.childCount() > 1) shadow = &o.child(1);
    anim = o.getComponent<presentation::SelfAnimated>();
    spriteRenderer = o.getComponent<platform::SpriteRenderer>();
}

void PathFollower::InitPosition() {
    // This is the cell the next tick starts from, so the body doesn't jump: at turn 0 it stands on
    // entry 1, and the first tick makes turn 1 and walks from entry 1 to entry 2.
    if (path && !path->empty()) transform().setPosition(GetPosition(turn + 1));
}

Vec3 PathFollower::GetPosition(int t) const {
    if (!path || path->empty()) return transform().position();
    return (*path)[clampIndex(*path, t)];
}

Orientation PathFollower::GetOrientation(int t) const {
    if (!orientations || orientations->empty()) return Orientation::NONE;
    return (*orientations)[clampIndex(*orientations, t)];
}

std::optional<Vec3> PathFollower::GetTeleportation(int t) const {
    if (!teleportations || teleportations->empty()) return std::nullopt;
    return (*teleportations)[clampIndex(*teleportations, t)];
}

void PathFollower::TickTurn(const AnimateTPFn& animateTP, const IsHolomurFn& isHolomur) {
    lastTickTime = engine().clock().now();
    // Must come before the lookups below, which read the step now starting.
    ++turn;
    if (const auto pad = GetTeleportation(turn); pad && animateTP)
        animateTP(*pad, GetPosition(turn + 1), gameObject());
    nextPosIsHolomur = isHolomur ? isHolomur(GetPosition(turn + 1)) : false;
}

void PathFollower::update() {
    if (lastTickTime == -1) return;
    UpdatePosition(static_cast<float>((engine().clock().now() - lastTickTime) /
                                      progress::GameData::turnDuration));
}

void PathFollower::UpdatePosition(float m) {
    // A missing list counts as length 0 and so as run out. With five positions and five facings,
    // turn 3 still has entry 4 to walk to, while turn 4 would need entry 5 and starts the fade.
    const size_t positions = path ? path->size() : 0;
    const size_t facings = orientations ? orientations->size() : 0;
    // 1. The recording has run out: stand on its last cell and fade away.
    if (static_cast<size_t>(std::max(0, turn + 1)) >= positions ||
        static_cast<size_t>(std::max(0, turn + 1)) >= facings) {
        transform().setPosition(GetPosition(turn));
        // This branch is reached again on later frames, so the flag keeps a second fade from
        // starting.
        if (!fading_) {
            fading_ = true;
            animation::Animations::AnimateOverTime01(*this, 0.4f, [this](float i) {
                if (auto* s = spriteRenderer.get())
                    s->color = {1, 1, 1, platform::lerp(1.0f, 0.0f, animation::Easing::cubicIn(i))};
                if (i == 1) gameObject().setActive(false);
            });
        }
    }
    // 2.
    if (freeze || positions == 0) return;
    // 3. From this turn's cell to the next, or halfway to the pad and then the destination.
    if (turn >= 0 && facings > 0) {
        const Vec3 from = GetPosition(turn), to = GetPosition(turn + 1);
        const auto pad = GetTeleportation(turn);
        Vec3 p;
        if (!pad)
            p = platform::lerp(from, to, m);
        else
            p = m <= 0.5f ? platform::lerp(from, *pad, m) : to;
        transform().setPosition(p);
    }
    // 4. Translucent in a holographic wall (also while waiting for its first step).
    if (auto* s = spriteRenderer.get()) {
        // The blend starts from the alpha left by the previous frame, not from a value saved at
        // the start of the turn, so the change compounds and its speed depends on the frame rate.
        const float alpha = platform::lerp(s->color.a, nextPosIsHolomur ? 0.45f : 1.0f,
                                           animation::Easing::cubicIn(m));
        s->color = {1, 1, 1, alpha};  // a fade, run after this, has the last word
    }
}

void PathFollower::UpdateOrientation(std::optional<Orientation> given) {
    if (freeze || !orientations || orientations->empty()) return;
    const int next = turn + 1;
    if (next < 0 || next > static_cast<int>(orientations->size()) - 1) {
        // Out of range, the first recorded facing is shown and `given` is ignored.
        if (anim && torch && shadow)
            MoveHelpers::displayOrientation(GetOrientation(0), anim.get(), torch.get(),
                                            shadow.get());
        return;
    }
    if (anim && torch)
        MoveHelpers::displayOrientation(given ? *given : GetOrientation(next), anim.get(),
                                        torch.get(), shadow.get());
}

}  // namespace zelvane::engine
