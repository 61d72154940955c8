// TriggerScript: the pickup trigger of a capsule or a key. Handlers run when a walker enters
// its cell (our levels have no physics: the turn engine reports the walkers that end a turn's
// move on the pickup's cell, before that turn's checks), or when DoTrigger is called.
#pragma once

#include <functional>
#include <vector>

#include "platform/game_object.h"

namespace zelvane::engine {

class TriggerScript final : public platform::Component {
public:
    // triggeredBy: 1 when the walker's name contains "2" (hero two and its echoes), else 0.
    using Trigger = std::function<void(TriggerScript& source, int triggeredBy)>;

    // Adds a handler; the id removes it.
    int add(Trigger handler);
    void remove(int id);
    void clear() { handlers_.clear(); }
    bool hasHandlers() const { return !handlers_.empty(); }

    // A walker (an object tagged "Player" or "DocMEntity") entered: raises the event.
    void OnEnter(const platform::GameObject& other);
    void DoTrigger(int triggeredBy);

private:
    struct Entry {
        int id;
        Trigger handler;
    };
    std::vector<Entry> handlers_;
    int nextId_ = 1;
};

}  // namespace zelvane::engine
