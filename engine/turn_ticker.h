// TurnTicker: plays turns by itself, one every turn length, once any key was pressed. Used
// only when the game runs without step-by-step turns.
#pragma once

#include <vector>

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::engine {

class TurnTicker final : public platform::Component {
public:
    // Scene setting: the components to tick, each implementing ITickable.
    std::vector<platform::Ref<platform::Component>> objects;
    double lastTick = -100;

    bool Active() const { return active_; }
    void Stop() { active_ = false; }

protected:
    // Throws std::bad_cast (and that frame's ticks stop) when an entry is not ITickable.
    void update() override;

private:
    bool active_ = false;
};

}  // namespace zelvane::engine
