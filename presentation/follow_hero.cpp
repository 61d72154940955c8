// Follower.
#include "presentation/follow_hero.h"

namespace zelvane::presentation {

void FollowHero::fixedUpdate() {
    platform::GameObject* t = target.get();
    if (t == nullptr) return;
    const platform::Vec3 own = transform().position();
    const platform::Vec3 goal = t->transform().position();
    // The goal takes this object's own z, so depth stays put. A gap of 10 shrinks to 7, then 4.9.
    transform().setPosition(platform::lerp(own, {goal.x, goal.y, own.z}, FOLLOW_RATE));
}

}  // namespace zelvane::presentation
