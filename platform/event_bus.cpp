// Subscription bookkeeping of the event bus.
#include "platform/event_bus.h"

namespace zelvane::platform {

Subscription& Subscription::operator=(Subscription&& o) noexcept {
    if (this != &o) {
        reset();
        bus_ = o.bus_;
        type_ = o.type_;
        id_ = o.id_;
        // Emptying the source keeps its destructor from removing the listener that this object now
        // owns.
        o.bus_ = nullptr;
    }
    return *this;
}

void Subscription::reset() {
    if (bus_ != nullptr) bus_->remove(type_, id_);
    bus_ = nullptr;
}

bool EventBus::isListening(std::type_index type, int id) const {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return false;
    for (const auto& e : it->second)
        if (e.id == id) return true;
    return false;
}

void EventBus::remove(std::type_index type, int id) {
    auto it = listeners_.find(type);
    if (it == listeners_.end()) return;
    auto& list = it->second;
    for (auto e = list.begin(); e != list.end(); ++e)
        if (e->id == id) {
            // erase invalidates e, so the loop must end here; ids are unique, so nothing is left
            // to find. trigger walks a copy of this list, so removal during delivery leaves its
            // loop intact.
            list.erase(e);
            return;
        }
}

}  // namespace zelvane::platform
