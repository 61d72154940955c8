// Object pool.
#include "engine/object_pool.h"

#include <stdexcept>

#include "platform/engine.h"

namespace zelvane::engine {

using platform::GameObject;

// Lends out copies of a template through a queue of indices into a fixed list. The constructor
// queues each index, Spawn takes from the front and Recycle appends at the back, so the copy that
// has been free longest goes out first. The list never shrinks, which keeps queued indices valid.
GameObjectArrayPool::GameObjectArrayPool(platform::Engine& engine, std::string templateName,
                                         int count)
    : engine_(engine), template_(std::move(templateName)) {
    parent_ = &engine_.createObject(template_ + "s");
    for (int i = 0; i < count; ++i) {
        GameObject& copy = engine_.instantiate(template_, parent_.get());
        copy.setActive(false);
        instances_.emplace_back(&copy);
        available_.push_back(static_cast<size_t>(i));
    }
}

GameObject& GameObjectArrayPool::Spawn() {
    while (!available_.empty()) {
        const size_t i = available_.front();
        available_.pop_front();
        // An empty reference means the copy no longer exists; its index is already off the queue,
        // so the search moves on without it.
        if (GameObject* o = instances_[i].get()) {
            o->setActive(true);
            return *o;
        }
    }
    GameObject& extra = engine_.instantiate(template_, parent_.get());
    extra.setActive(true);
    return extra;
}

void GameObjectArrayPool::Recycle(GameObject& object) {
    for (size_t i = 0; i < instances_.size(); ++i)
        if (instances_[i].get() == &object) {
            object.setActive(false);
            object.setParent(parent_.get());
            available_.push_back(i);
            return;
        }
    // Extras from an exhausted Spawn end here too, since they were never listed.
    throw std::invalid_argument("Can't recycle a game object not own by this pool");
}

}  // namespace zelvane::engine
