// Pickup triggers.
#include "engine/trigger_script.h"

namespace zelvane::engine {

// Keeps numbered handlers and calls them in the order they were added. Ids count up and aren't
// reused, so removing an old id can't hit a newer handler.
int TriggerScript::add(Trigger handler) {
    const int id = nextId_++;
    handlers_.push_back({id, std::move(handler)});
    return id;
}

void TriggerScript::remove(int id) {
    for (auto it = handlers_.begin(); it != handlers_.end(); ++it)
        if (it->id == id) {
            handlers_.erase(it);
            return;
        }
}

void TriggerScript::OnEnter(const platform::GameObject& other) {
    if (handlers_.empty()) return;
    if (!other.compareTag("Player") && !other.compareTag("DocMEntity")) return;
    DoTrigger(other.name().find('2') != std::string::npos ? 1 : 0);
}

void TriggerScript::DoTrigger(int triggeredBy) {
    // Erasing from the list being looped over would invalidate the loop, hence the copy.
    const auto handlers = handlers_;  // a handler detaches itself
    for (const auto& e : handlers) e.handler(*this, triggeredBy);
}

}  // namespace zelvane::engine
