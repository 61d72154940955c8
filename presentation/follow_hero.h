// Keeps an object (a speech bubble) drifting after a walker: every physics step it covers 30 %
// of the remaining way in x and y, keeping its own depth.
#pragma once

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::presentation {

class FollowHero final : public platform::Component {
public:
    // Share of the remaining distance covered per physics step.
    static constexpr float FOLLOW_RATE = 0.3f;

    // The object followed; nothing moves while it is unset or gone.
    platform::Ref<platform::GameObject> target;

protected:
    void fixedUpdate() override;
};

}  // namespace zelvane::presentation
