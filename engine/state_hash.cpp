// The rules' state hash.
#include "engine/state_hash.h"

#include <fmt/format.h>

#include "engine/doc_m.h"
#include "engine/game_rules.h"
#include "engine/path_follower.h"
#include "engine/trigger_script.h"
#include "platform/collider.h"
#include "presentation/driver_door.h"
#include "presentation/self_animated.h"

namespace zelvane::engine {

// Folds the game state into one 64-bit number. stateHash visits counters, heroes, echoes, Doc M's
// instances and map objects in turn, passing plain integers to StateHasher, with addFollower
// shared by both kinds of recorded walker. Each step depends on the one before, so adding,
// dropping or reordering a value changes the results, and hashes saved earlier stop matching.
void StateHasher::add(std::int64_t value) {
    // Four bytes: every value hashed fits an int32; wider ones would only be cut the same way
    // everywhere.
    const auto v = static_cast<std::uint32_t>(value);
    // Shifting, rather than reading memory, makes the byte order independent of the processor: 258
    // is fed as 2, 1, 0, 0, and -1 as four bytes of 255.
    for (int shift = 0; shift < 32; shift += 8) {
        hash_ ^= (v >> shift) & 0xffu;
        hash_ *= 0x100000001b3ULL;
    }
}

std::string hashText(std::uint64_t hash) { return fmt::format("{:016x}", hash); }

namespace {

// What a walker faces, as the sight rule reads it: its animator's current picture.
int facingOf(const PathFollower& f) {
    // No visible animator or no current picture gives -1, distinct from 0 for a picture whose name
    // holds no direction word. The words are separate bits, so a name with both LEFT and DOWN
    // gives 5.
    const presentation::SelfAnimated* anim = f.animator();
    if (anim == nullptr || !anim->gameObject().activeInHierarchy()) return -1;
    const auto name = anim->currentAnimation();
    if (!name) return -1;
    auto has = [&](const char* s) { return name->find(s) != std::string::npos; };
    return (has("LEFT") ? 1 : 0) | (has("RIGHT") ? 2 : 0) | (has("DOWN") ? 4 : 0) |
           (has("UP") ? 8 : 0);
}

void addCell(StateHasher& h, platform::Vec3Int c) {
    h.add(c.x);
    h.add(c.y);
}

void addFollower(StateHasher& h, const GameRules& r, const PathFollower& f) {
    h.add(f.gameObject().activeInHierarchy() ? 1 : 0);
    // Uses the cell where the step ends, not the drawn position, so the frame in which the hash is
    // taken doesn't matter.
    addCell(h, r.cellOf(f.GetEndPosition()));
    h.add(facingOf(f));
    h.add(f.turn);
    h.add(f.freeze ? 1 : 0);
}

}  // namespace

std::uint64_t stateHash(const GameRules& r) {
    StateHasher h;
    h.add(r.turnCount);
    h.add(r.IsWon() ? 1 : r.IsLost() ? 2 : 0);
    h.add(r.endTurn);
    h.add(r.KeysTaken());
    h.add(r.remainingCollectibles());
    h.add(r.playerCount);
    for (int p = 0; p < r.playerCount; ++p) {
        const auto i = static_cast<size_t>(p);
        h.add(r.finished[i] ? 1 : 0);
        if (const Move* m = r.heroMove[i].get()) {
            addCell(h, r.cellOf(m->EndPosition()));
            h.add(static_cast<int>(m->orientation));
            // The flag goes in before the optional cell, so a hero with no pad still leaves a mark
            // in the sequence.
            h.add(m->teleportationOrigin ? 1 : 0);
            if (m->teleportationOrigin) addCell(h, r.cellOf(*m->teleportationOrigin));
        }
    }
    for (int p = 0; p < r.playerCount; ++p) {
        const platform::GameObject* parent = r.clones[static_cast<size_t>(p)].get();
        // -1 for a missing parent differs from 0 for one with no echoes yet.
        h.add(parent != nullptr ? static_cast<std::int64_t>(parent->childCount()) : -1);
        if (parent == nullptr) continue;
        for (const platform::GameObject* e : parent->children())
            if (const auto* f = e->getComponent<PathFollower>()) addFollower(h, r, *f);
    }
    if (const DocM* d = r.docM.get()) {
        h.add(static_cast<std::int64_t>(d->docs.size()));
        for (const auto& instance : d->docs)
            if (const PathFollower* f = instance.get()) addFollower(h, r, *f);
    }
    if (const platform::GameObject* map = r.mapObjects.get()) {
        for (const platform::GameObject* o : map->children()) {
            if (const auto* door = o->getComponent<presentation::DriverDoor>()) {
                const auto* collider = door->doorCollider();
                h.add(collider != nullptr && collider->enabled() ? 1 : 0);
                h.add(door->isOpen() ? 1 : 0);
                h.add(door->isFreezingSomeone() ? 1 : 0);
            } else if (o->compareTag("Collectible") || o->compareTag("Key")) {
                const auto* trigger = o->getComponentInChildren<TriggerScript>(true);
                // A pickup counts as taken once its trigger has no handlers left; one without a
                // trigger hashes as not taken.
                h.add(trigger != nullptr && !trigger->hasHandlers() ? 1 : 0);
            }
        }
    }
    return h.value();
}

}  // namespace zelvane::engine
