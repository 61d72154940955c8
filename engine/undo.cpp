// Undo: keeping and restoring the position after every turn.
#include "engine/undo.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/doc_m.h"
#include "engine/game_rules.h"
#include "engine/trigger_script.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/render/canvas.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/animation/easing.h"
#include "presentation/driver_door.h"
#include "presentation/driver_lock.h"
#include "presentation/self_animated.h"
#include "progress/game_data.h"

namespace zelvane::engine {

using platform::GameObject;
using progress::GameData;

namespace {

// Keeps one snapshot of the play position per turn and puts the scene back into an earlier one.
// record() appends the snapshot whose index equals the turn count; canUndo() checks that the one
// before is there; undo() drops the later ones and hands the last to restore(). Saving and
// stopping walk the same list of objects, and echoes are matched with their saved states by their
// order under the parent, so that order must not change during play. describePosition() stands
// apart: it only reads the rules and turns them into text.
void collectTree(GameObject* root, std::vector<GameObject*>& out) {
    if (root == nullptr) return;
    out.push_back(root);
    for (GameObject* c : root->children()) collectTree(c, out);
}

// Every object a turn may touch: the map's objects, the heroes' bodies, the echoes, Doc M.
std::vector<GameObject*> turnObjects(const GameRules& r) {
    std::vector<GameObject*> out;
    // Only what lies under the map, the echoes' parents and Doc M's parent is taken, not those
    // parents themselves; a hero's character is taken together with everything below it.
    if (GameObject* map = r.mapObjects.get())
        for (GameObject* c : map->children()) collectTree(c, out);
    for (const auto& h : r.heroMove)
        if (h) collectTree(h->character.get(), out);
    for (const auto& c : r.clones)
        if (c)
            for (GameObject* e : c->children()) collectTree(e, out);
    if (GameObject* d = r.docMParent.get())
        for (GameObject* c : d->children()) collectTree(c, out);
    return out;
}

// The has... flags note which components the object had, so that apply() can tell a saved value
// from a default one.
ObjectState capture(GameObject& o) {
    ObjectState s;
    s.object = &o;
    s.active = o.activeSelf();
    s.localPosition = o.transform().localPosition;
    s.localEulerAngles = o.transform().localEulerAngles;
    s.localScale = o.transform().localScale;
    if (const auto* r = o.getComponent<platform::SpriteRenderer>()) {
        s.hasSprite = true;
        s.color = r->color;
        s.sprite = r->sprite;
    }
    if (const auto* a = o.getComponent<presentation::SelfAnimated>()) {
        s.hasAnimator = true;
        s.animationIndex = a->animationIndex;
        s.spriteIndex = a->spriteIndex;
        s.acc = a->acc;
        s.duration = a->animationDurationInSec;
        s.loop = a->loop;
        s.animate = a->animate;
    }
    if (const auto* c = o.getComponent<platform::BoxCollider2D>()) {
        s.hasCollider = true;
        s.colliderEnabled = c->enabled();
    }
    return s;
}

// An object that is gone is skipped. A component is written only if it is there now and was there
// at capture; otherwise the defaults of ObjectState, such as an empty sprite, would land on it.
void apply(const ObjectState& s) {
    GameObject* o = s.object.get();
    if (o == nullptr) return;
    o->setActive(s.active);
    o->transform().localPosition = s.localPosition;
    o->transform().localEulerAngles = s.localEulerAngles;
    o->transform().localScale = s.localScale;
    if (auto* r = o->getComponent<platform::SpriteRenderer>(); r && s.hasSprite) {
        r->color = s.color;
        r->sprite = s.sprite;
    }
    if (auto* a = o->getComponent<presentation::SelfAnimated>(); a && s.hasAnimator) {
        a->animationIndex = s.animationIndex;
        a->spriteIndex = s.spriteIndex;
        a->acc = s.acc;
        a->animationDurationInSec = s.duration;
        a->loop = s.loop;
        a->animate = s.animate;
    }
    if (auto* c = o->getComponent<platform::BoxCollider2D>(); c && s.hasCollider)
        c->setEnabled(s.colliderEnabled);
}

// The tick time is reduced to whether there was one (-1 means none): a clock value from the past
// is of no use after an undo, so restore() makes a new one from the current time.
FollowerState captureFollower(const PathFollower& f) {
    return {f.turn, f.freeze, f.lastTickTime != -1, f.nextPosIsHolomur, f.fading()};
}

// The result follows the order of the children, and an echo's index in it is what ties it to its
// saved state.
std::vector<PathFollower*> echoesOf(const GameObject* parent) {
    std::vector<PathFollower*> out;
    if (parent != nullptr)
        for (GameObject* c : parent->children())
            if (auto* f = c->getComponent<PathFollower>()) out.push_back(f);
    return out;
}

// Takes a walker out of the rules at once (they look under its parent) and destroys it at the
// end of the frame.
void discard(platform::Engine& e, GameObject& o) {
    o.setActive(false);
    o.setParent(nullptr);
    e.destroy(o);
}

// Null when there is no paradox object or it has no child, so both callers test the result.
GameObject* bannerOf(const GameRules& r) {
    GameObject* p = r.paradox.get();
    return p != nullptr && p->childCount() > 0 ? &p->child(0) : nullptr;
}

}  // namespace

void UndoHistory::record(const GameRules& r) {
    // Snapshots from this turn on belong to a line of play that was left. With turns 0 to 4 kept
    // and turn 3 recorded, the list shrinks to 3 entries and the new one becomes index 3.
    if (turns_.size() > static_cast<size_t>(r.turnCount))
        turns_.resize(static_cast<size_t>(r.turnCount));
    if (turns_.size() != static_cast<size_t>(r.turnCount))
        return;  // a gap: nothing to restore into
    // Read once, by the first call that finds the banner, and then left alone: a later reading
    // could catch it displaced.
    if (!bannerY_)
        if (GameObject* b = bannerOf(r))
            if (const auto* rt = b->getComponent<platform::RectTransform>())
                bannerY_ = rt->anchoredPosition.y;
    TurnSnapshot s;
    s.turnCount = r.turnCount;
    s.finished = r.finished;
    s.keysTaken = r.keysTaken_;
    s.remainingCollectibles = r.remainingCollectibles();
    for (size_t p = 0; p < 2; ++p) {
        // Lengths are enough because restore() only cuts the lists back. This holds as long as a
        // turn appends to them and never rewrites earlier entries.
        s.pathSize[p] = r.path[p] ? r.path[p]->size() : 0;
        s.orientationSize[p] = r.orientations[p] ? r.orientations[p]->size() : 0;
        s.teleportSize[p] = r.teleportations[p] ? r.teleportations[p]->size() : 0;
        if (const Move* m = r.heroMove[p].get()) {
            HeroState& h = s.heroes[p];
            h.lastPosition = m->lastPosition;
            h.endPosition = m->endPosition;
            h.lastVisualPosition = m->lastVisualPosition;
            h.teleportationOrigin = m->teleportationOrigin;
            h.endPositionIsHolomur = m->endPositionIsHolomur;
            // Kept as a flag for the same reason as a follower's tick time; restore() turns it
            // into a time again.
            h.moved = m->lastTurnTime >= 0;
            h.orientation = m->orientation;
            h.freeze = m->freeze;
        }
        for (const PathFollower* f : echoesOf(r.clones[p].get()))
            s.echoes[p].push_back(captureFollower(*f));
    }
    if (const DocM* d = r.docM.get())
        for (const auto& i : d->docs)
            if (i) s.docs.push_back(captureFollower(*i));
    const std::vector<GameObject*> objects = turnObjects(r);
    s.objects.reserve(objects.size());
    for (GameObject* o : objects) s.objects.push_back(capture(*o));
    if (GameObject* map = r.mapObjects.get())
        for (GameObject* c : map->children())
            if (c->compareTag("Collectible") || c->compareTag("Key"))
                if (auto* t = c->getComponentInChildren<TriggerScript>(true)) {
                    // A pickup counts as armed while its trigger still has handlers; one without
                    // them is treated as taken.
                    s.pickups.push_back({c, t, t->hasHandlers()});
                    // Homes are noted at turn 0 only, when every pickup still lies where the level
                    // put it; later a taken one may be caught in flight.
                    if (s.turnCount == 0) homes_.emplace_back(c, c->transform().localPosition);
                }
    // The size check above makes the new index equal to turnCount, which canUndo() and undo() rely
    // on.
    turns_.push_back(std::move(s));
}

bool UndoHistory::canUndo(const GameRules& r) const {
    if (!r.started || r.IsWon() || r.turnCount < 1) return false;
    // Going back needs index turnCount - 1. At turn 3 that is index 2, so 3 entries are enough,
    // whether or not turn 3 itself was recorded.
    return turns_.size() >= static_cast<size_t>(r.turnCount);
}

bool UndoHistory::undo(GameRules& r) {
    if (!canUndo(r)) return false;
    const auto target = static_cast<size_t>(r.turnCount - 1);
    // At turn 3 the list holds 3 entries if the turn was never recorded and 4 if it was; both end
    // at 3, and snapshot 2 is restored. It stays in the list, so the next undo can go on from it.
    turns_.resize(target + 1);
    restore(r, turns_.back());
    return true;
}

// The order of the steps matters. Routines are stopped before any state is written, or they would
// go on changing it, and surplus walkers leave before the remaining ones are matched by index.
void UndoHistory::restore(GameRules& r, const TurnSnapshot& s) {
    platform::Engine& e = r.engine();
    // Read once, so that every walker gets the same restored time.
    const double now = e.clock().now();
    const float D = GameData::turnDuration;

    // 1. Whatever the undone turn still had running ends here: the capsules' and keys'
    // flights, the doors' delayed steps, fades of heroes and echoes, pending play-once passes
    // (settled, so that no continuation fires later into the restored picture).
    for (const auto id : r.pickupFlights_) e.stopRoutine(id);
    r.pickupFlights_.clear();
    // The later walkers are still in this list, so their routines are stopped too before step 2
    // discards them.
    for (GameObject* o : turnObjects(r)) {
        // Resolving comes before step 3, so whatever a continuation changes at once on a saved
        // object is written over by apply().
        if (auto* a = o->getComponent<presentation::SelfAnimated>(); a && a->animEnded) {
            if (a->animEnded->isPending()) a->animEnded->resolve();
            a->animEnded.reset();
        }
        if (auto* d = o->getComponent<presentation::DriverDoor>()) e.stopRoutines(*d);
        if (auto* f = o->getComponent<PathFollower>()) e.stopRoutines(*f);
    }
    for (const auto& h : r.heroMove)
        if (h) e.stopRoutines(*h);

    // 2. Walkers that came after the position: the echoes of later loop ends, Doc M's later
    // instances.
    for (size_t p = 0; p < 2; ++p) {
        // The list is a copy, so taking an echo from its parent does not disturb the loop. With 1
        // saved and 3 present, indexes 1 and 2 are discarded.
        const std::vector<PathFollower*> echoes = echoesOf(r.clones[p].get());
        for (size_t k = s.echoes[p].size(); k < echoes.size(); ++k)
            discard(e, echoes[k]->gameObject());
    }
    if (DocM* d = r.docM.get()) {
        for (size_t k = s.docs.size(); k < d->docs.size(); ++k)
            if (PathFollower* f = d->docs[k].get()) discard(e, f->gameObject());
        // Shrinks only: resizing a shorter list would add empty entries.
        if (d->docs.size() > s.docs.size()) d->docs.resize(s.docs.size());
    }

    // 3. The objects' pictures, places, colliders; then the replay states of those that stay.
    for (const ObjectState& o : s.objects) apply(o);
    // Must run after apply(), because the fading line reads the active flag that apply() has just
    // put back.
    auto restoreFollower = [now, D](PathFollower& f, const FollowerState& st) {
        f.turn = st.turn;
        f.freeze = st.freeze;
        f.nextPosIsHolomur = st.nextPosIsHolomur;
        // The turn's move is over: the body stands where the turn ended.
        f.lastTickTime = st.moved ? now - D : -1;
        // A fade cut short starts again; one that had ended left the walker inactive.
        f.fading_ = st.fading && !f.gameObject().activeSelf();
    };
    for (size_t p = 0; p < 2; ++p) {
        // Asked anew: the discarded echoes have no parent any more and no longer show up here.
        const std::vector<PathFollower*> echoes = echoesOf(r.clones[p].get());
        for (size_t k = 0; k < echoes.size() && k < s.echoes[p].size(); ++k)
            restoreFollower(*echoes[k], s.echoes[p][k]);
    }
    if (DocM* d = r.docM.get())
        for (size_t k = 0; k < d->docs.size() && k < s.docs.size(); ++k)
            if (PathFollower* f = d->docs[k].get()) restoreFollower(*f, s.docs[k]);
    for (size_t p = 0; p < 2; ++p) {
        Move* m = r.heroMove[p].get();
        if (m == nullptr) continue;
        const HeroState& h = s.heroes[p];
        m->lastPosition = h.lastPosition;
        m->endPosition = h.endPosition;
        m->lastVisualPosition = h.lastVisualPosition;
        m->teleportationOrigin = h.teleportationOrigin;
        m->endPositionIsHolomur = h.endPositionIsHolomur;
        // With the clock at 10 and a turn length of 0.5 this gives 9.5, a whole turn ago, so the
        // move counts as complete; -1 stands for a hero that has not moved yet.
        m->lastTurnTime = h.moved ? now - D : -1;
        m->orientation = h.orientation;
        m->freeze = h.freeze;
        // These fields are not part of the snapshot. They are reset, so that input given during
        // the undone turn does not carry over into the restored position.
        m->plannedOrientation = level::Orientation::NONE;
        m->plannedTurn = false;
        m->tickReady = false;
        m->releasedInput = true;
    }

    // 4. The recordings, shared with the echoes, shrink back to the position's turn.
    for (size_t p = 0; p < 2; ++p) {
        // The minimum keeps resize() from growing a list with made-up entries: 7 entries with 5
        // saved become 5, while 4 stay 4.
        if (r.path[p]) r.path[p]->resize(std::min(r.path[p]->size(), s.pathSize[p]));
        if (r.orientations[p])
            r.orientations[p]->resize(std::min(r.orientations[p]->size(), s.orientationSize[p]));
        if (r.teleportations[p])
            r.teleportations[p]->resize(std::min(r.teleportations[p]->size(), s.teleportSize[p]));
    }

    // 5. The rules' counters; pickups not yet taken listen again.
    r.turnCount = s.turnCount;
    r.finished = s.finished;
    r.keysTaken_ = s.keysTaken;
    r.setRemainingCollectibles(s.remainingCollectibles);
    // Comes after the counters, so that anything it reads from them is already restored.
    if (auto* lock = r.driverLock.get()) lock->showNow();
    for (const TurnSnapshot::Pickup& p : s.pickups) {
        TriggerScript* t = p.trigger.get();
        GameObject* o = p.object.get();
        if (t == nullptr || o == nullptr) continue;
        // Cleared in both cases: a taken pickup must not react, and an armed one should not keep
        // its old handler beside the new one.
        t->clear();
        if (p.armed) {
            r.armPickup(*o, *t);
            continue;
        }
        // The snapshot may have been made while this pickup was still flying, active and away from
        // its place, and step 3 has just put that back. It is therefore hidden and moved home
        // here.
        o->setActive(false);
        for (const auto& [home, at] : homes_)
            if (home.get() == o) o->transform().localPosition = at;
    }
    // From here on come values that no snapshot holds. Recorded positions are ones where play goes
    // on, so the traces of a loss or of a running turn are set back to their idle state.
    r.endTurn = -1;
    r.lastSpotter = {};
    r.spotterHighlight.reset();
    r.entityList.clear();
    // Only the height is put back, and only if record() ever found the banner.
    if (GameObject* banner = bannerOf(r); banner && bannerY_)
        if (auto* rt = banner->getComponent<platform::RectTransform>())
            rt->anchoredPosition.y = *bannerY_;
    if (r.paradox) r.paradox->setActive(false);
    // No turn is scheduled, and the settled promise and the set flag leave nothing of the undone
    // turn to wait for.
    r.nextTurnTime = GameRules::NO_TURN;
    r.checksDone = platform::Promise<void>::resolved();
    r.pickupsDone_ = true;

    // 6. The world waits for the next turn; the loop's clock shows where the position stands.
    r.PauseAnimations();
    r.showLoopProgress(r.restingProgress());
}

// --- the position as text -----------------------------------------------------------------

namespace {
// The name of the running animation stands for the facing; a dash means there is no animator or no
// current animation.
std::string facingOf(const presentation::SelfAnimated* a) {
    if (a == nullptr) return "-";
    const auto name = a->currentAnimation();
    return name ? *name : "-";
}

std::string cellText(platform::Vec3Int c) { return fmt::format("({},{})", c.x, c.y); }
}  // namespace

// Changes nothing. Lines come in a fixed order (counters, each hero with its echoes and recorded
// lengths, Doc M, doors, pickups), so two positions can be compared as text.
std::string describePosition(const GameRules& r) {
    std::string out = fmt::format("turn {} keys {} capsules left {} lost {} won {}\n", r.turnCount,
                                  r.KeysTaken(), r.remainingCollectibles(), r.IsLost(), r.IsWon());
    for (int p = 0; p < r.playerCount; ++p) {
        const auto i = static_cast<size_t>(p);
        if (const Move* m = r.heroMove[i].get())
            out += fmt::format("hero {} at {} from {} facing {} finished {}\n", p,
                               cellText(r.cellOf(m->EndPosition())),
                               cellText(r.cellOf(m->LastPosition())), facingOf(m->animator()),
                               r.finished[i]);
        for (const PathFollower* f : echoesOf(r.clones[i].get()))
            out += fmt::format("echo {} turn {} at {} facing {} active {}\n", p, f->turn,
                               cellText(r.cellOf(f->GetEndPosition())), facingOf(f->animator()),
                               f->gameObject().activeSelf());
        out += fmt::format("recorded {} {} {}\n", r.path[i] ? r.path[i]->size() : 0,
                           r.orientations[i] ? r.orientations[i]->size() : 0,
                           r.teleportations[i] ? r.teleportations[i]->size() : 0);
    }
    if (const DocM* d = r.docM.get())
        for (const auto& f : d->docs)
            if (f)
                out += fmt::format("docm turn {} at {} facing {} active {}\n", f->turn,
                                   cellText(r.cellOf(f->GetEndPosition())), facingOf(f->animator()),
                                   f->gameObject().activeInHierarchy());
    if (const GameObject* map = r.mapObjects.get()) {
        for (const auto* door : map->getComponentsInChildren<presentation::DriverDoor>()) {
            const auto* c = door->doorCollider();
            // Open wins over holding, and closed is what remains when neither is true.
            const char* state =
                door->isOpen() ? "open" : (door->isFreezingSomeone() ? "holding" : "closed");
            // The collider is printed apart from the state, so a door whose collider does not
            // match its state shows up in the text. Without a collider it reads as not blocking.
            out += fmt::format(
                "door at {} {} blocks {}\n",
                door->door ? cellText(r.cellOf(door->door->transform().position())) : "-", state,
                c != nullptr && c->enabled());
        }
        // A taken one may still be flying away: only one that is there has a cell.
        for (const GameObject* c : map->children())
            if (c->compareTag("Collectible") || c->compareTag("Key")) {
                const auto* t = c->getComponentInChildren<TriggerScript>(true);
                // The handlers are tested as in record(), so both agree on what is taken; here the
                // object must also be active.
                const bool there = c->activeSelf() && t != nullptr && t->hasHandlers();
                out += fmt::format(
                    "{} {}\n", c->compareTag("Key") ? "key" : "capsule",
                    there ? "at " + cellText(r.cellOf(c->transform().position())) : "taken");
            }
    }
    return out;
}

}  // namespace zelvane::engine
