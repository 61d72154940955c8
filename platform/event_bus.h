// Typed event bus: listeners start and stop listening for a payload type; triggering an event
// calls every listener of that type, in the order they started listening. Main thread only.
// A listener may stop listening (itself or others) or add listeners while an event is being
// delivered: removed listeners are not called any more, added ones from the next trigger on.
#pragma once

#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace zelvane::platform {

class EventBus;

// Stops listening when destroyed or reset (unless released). Must not outlive its bus.
class Subscription {
public:
    Subscription() = default;
    Subscription(Subscription&& o) noexcept { *this = std::move(o); }
    Subscription& operator=(Subscription&& o) noexcept;
    ~Subscription() { reset(); }
    void reset();
    bool active() const { return bus_ != nullptr; }

private:
    friend class EventBus;
    Subscription(EventBus* bus, std::type_index type, int id) : bus_(bus), type_(type), id_(id) {}
    EventBus* bus_ = nullptr;
    std::type_index type_ = typeid(void);
    int id_ = 0;
};

class EventBus {
public:
    EventBus() = default;
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;

    template <class E>
    [[nodiscard]] Subscription listen(std::function<void(const E&)> listener) {
        const int id = nextId_++;
        auto& list = listeners_[typeid(E)];
        list.push_back(Entry{
            id, std::make_shared<std::function<void(const void*)>>(
                    [l = std::move(listener)](const void* e) { l(*static_cast<const E*>(e)); })});
        return Subscription(this, typeid(E), id);
    }

    template <class E>
    void trigger(const E& event) {
        auto it = listeners_.find(typeid(E));
        if (it == listeners_.end()) return;
        const auto snapshot = it->second;
        for (const auto& entry : snapshot) {
            if (!isListening(typeid(E), entry.id)) continue;
            (*entry.call)(&event);
        }
    }

    // Number of listeners of a type (for tests and diagnostics).
    template <class E>
    size_t listenerCount() const {
        auto it = listeners_.find(typeid(E));
        return it == listeners_.end() ? 0 : it->second.size();
    }

private:
    friend class Subscription;
    struct Entry {
        int id;
        std::shared_ptr<std::function<void(const void*)>> call;
    };
    bool isListening(std::type_index type, int id) const;
    void remove(std::type_index type, int id);

    std::unordered_map<std::type_index, std::vector<Entry>> listeners_;
    int nextId_ = 1;
};

}  // namespace zelvane::platform
