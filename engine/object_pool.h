// GameObjectArrayPool: a fixed set of copies of a template, taken with Spawn and given back
// with Recycle. When the set is used up Spawn still answers, with an untracked extra copy.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/object.h"

namespace zelvane::platform {
class Engine;
}

namespace zelvane::engine {

class GameObjectArrayPool {
public:
    // Builds `count` deactivated copies of the template under a new root object named after
    // the template with an "s" ("Echo" -> "Echos").
    GameObjectArrayPool(platform::Engine& engine, std::string templateName, int count);

    // An activated copy: a free one of the set, else a new untracked one.
    platform::GameObject& Spawn();
    // Deactivates a copy of the set and makes it free again; any other object fails with
    // "Can't recycle a game object not own by this pool" (std::invalid_argument).
    void Recycle(platform::GameObject& object);

    platform::GameObject* parent() const { return parent_.get(); }
    size_t size() const { return instances_.size(); }

private:
    platform::Engine& engine_;
    std::string template_;
    platform::Ref<platform::GameObject> parent_;
    std::vector<platform::Ref<platform::GameObject>> instances_;
    std::deque<size_t> available_;
};

}  // namespace zelvane::engine
