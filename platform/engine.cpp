// Scene loading, the frame, templates and routines.
#include "platform/engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <typeinfo>

#include "platform/input.h"
#include "platform/log.h"
#include "platform/render/render_backend.h"
#include "platform/render/scene_renderer.h"

namespace zelvane::platform {

// --- Scene -------------------------------------------------------------------------------

std::vector<GameObject*> Scene::roots() const {
    // A copy of the list, so a caller may add or remove roots while walking it. The pointers do
    // not keep the objects alive.
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_) out.push_back(r.get());
    return out;
}

namespace {
GameObject* findTagged(GameObject& o, std::string_view tag) {
    // The search starts at the roots and stops at an object that is off, so testing activeSelf()
    // at each level amounts to being active in the hierarchy.
    if (!o.activeSelf()) return nullptr;
    if (o.tag() == tag) return &o;
    for (GameObject* c : o.children())
        if (auto* f = findTagged(*c, tag)) return f;
    return nullptr;
}
void findAllTagged(GameObject& o, std::string_view tag, std::vector<GameObject*>& out) {
    if (!o.activeSelf()) return;
    if (o.tag() == tag) out.push_back(&o);
    for (GameObject* c : o.children()) findAllTagged(*c, tag, out);
}
}  // namespace

GameObject* Scene::findWithTag(std::string_view tag) const {
    for (const auto& r : roots_)
        if (auto* f = findTagged(*r, tag)) return f;
    return nullptr;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& r : roots_) findAllTagged(*r, tag, out);
    return out;
}

GameObject* Scene::findRoot(std::string_view name) const {
    for (const auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

// --- Engine ------------------------------------------------------------------------------

Engine::Engine()
    : scene_(new Scene(this, "")),
      persistent_(new Scene(this, "DontDestroyOnLoad")),
      input_(std::make_unique<Input>()) {}

Engine::~Engine() {
    // Tear scenes down through the lifecycle so that onDestroy runs for everything.
    for (Scene* s : {scene_.get(), persistent_.get()}) {
        while (!s->roots_.empty()) destroyImmediate(*s->roots_.back());
    }
}

void Engine::registerScene(std::string name, SceneBuilder builder) {
    // Registering a name again replaces its builder.
    scenes_[std::move(name)] = std::move(builder);
}

bool Engine::hasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

void Engine::loadScene(std::string_view name) {
    if (!hasScene(name)) {
        log::error("Scene '{}' couldn't be loaded because it has not been added to the build",
                   name);
        return;
    }
    pendingScene_ = std::string(name);
}

void Engine::loadSceneNow(std::string_view name) {
    if (!hasScene(name)) throw std::invalid_argument("unknown scene: " + std::string(name));
    // The name is copied into a string of its own, since the caller's view might point into the
    // scene about to be destroyed.
    doLoadScene(std::string(name));
}

void Engine::doLoadScene(const std::string& name) {
    while (!scene_->roots_.empty()) destroyImmediate(*scene_->roots_.back());
    // Routines of the old scene's components lost their owner above and are dropped here; those
    // owned by persistent objects go on.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const Routine& r) { return !r.owner; }),
                    routines_.end());
    scene_.reset(new Scene(this, name));
    phasesChanged();
    // While building_ is above zero, wake() and enableTree() return at once, so no awake runs
    // before the builder has finished. It is a counter because a scene builder may instantiate
    // templates, which raise it again.
    ++building_;
    try {
        scenes_.find(name)->second(*this, *scene_);
    } catch (...) {
        // Without this a failed build would leave the counter raised, and no later object would
        // wake.
        --building_;
        throw;
    }
    --building_;
    for (GameObject* root : scene_->roots())
        if (root->activeSelf()) enableTree(*root);
}

void Engine::keepAcrossScenes(GameObject& root) {
    // Only a root can move, since a child is owned by its parent; a root that is already
    // persistent stays as it is.
    if (root.parent() != nullptr || root.scene_ == persistent_.get()) return;
    auto& from = scene_->roots_;
    auto it =
        std::find_if(from.begin(), from.end(), [&](const auto& u) { return u.get() == &root; });
    if (it == from.end()) return;
    // Only ownership moves between the lists. The object keeps its address, so pointers to it stay
    // valid.
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    owned->assignScene(persistent_.get());
    persistent_->roots_.push_back(std::move(owned));
    phasesChanged();
}

GameObject& Engine::createObject(std::string name, GameObject* parent) {
    // A child joins its parent's scene, so one created under a persistent object outlives scene
    // loads too.
    Scene* scene = parent != nullptr ? parent->scene_ : scene_.get();
    std::unique_ptr<GameObject> owned(new GameObject(scene, std::move(name)));
    GameObject& ref = *owned;
    ref.parent_ = parent;
    ref.activeInHierarchy_ = parent == nullptr || parent->activeInHierarchy_;
    auto& siblings = parent != nullptr ? parent->children_ : scene->roots_;
    // The heap's smallest block holds three pointers: room for three costs no more than one,
    // and saves the regrowth of the many objects with two or three children.
    if (siblings.capacity() == 0) siblings.reserve(3);
    siblings.push_back(std::move(owned));
    // The list holds pointers to objects, so this reference stays valid when the list grows.
    return ref;
}

void Engine::registerTemplate(std::string name, TemplateBuilder builder) {
    templates_[std::move(name)] = std::move(builder);
}

bool Engine::hasTemplate(std::string_view name) const {
    return templates_.find(name) != templates_.end();
}

GameObject& Engine::instantiate(std::string_view templateName, GameObject* parent) {
    auto it = templates_.find(templateName);
    if (it == templates_.end())
        throw std::invalid_argument("unknown template: " + std::string(templateName));
    GameObject& root = createObject(std::string(templateName), parent);
    ++building_;
    try {
        it->second(root);
    } catch (...) {
        --building_;
        // The partly built object is taken out again, so a template that throws leaves nothing in
        // the hierarchy.
        destroyImmediate(root);
        throw;
    }
    --building_;
    // Inside a scene builder the counter is still above zero and this does nothing: the scene load
    // wakes the whole tree later. Under an inactive parent the object stays asleep.
    if (root.activeInHierarchy()) enableTree(root);
    return root;
}

void Engine::destroy(GameObject& object) {
    if (object.pendingDestroy_) return;
    object.pendingDestroy_ = true;
    // Held as a Ref, which reads null at the end of the frame if the object has gone by then, for
    // instance with its parent.
    pendingDestroy_.emplace_back(&object);
}

void Engine::destroyImmediate(GameObject& object) {
    // The callbacks run while the whole subtree still exists; only then does detach() free it.
    // After this call the reference is dangling.
    destroyTree(object);
    detach(object);
}

void Engine::destroyTree(GameObject& object) {
    // Children first: a parent's onDestroy may still look at nothing below it.
    for (size_t i = 0; i < object.children_.size(); ++i) destroyTree(*object.children_[i]);
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        // The running phase holds raw pointers, so it must learn of this component before its
        // memory is freed.
        if (phaseDepth_ > 0) destroyedInPhase_.push_back(&c);
        if (c.enabledCalled_) {
            // Cleared before the call, so that onDisable does not run twice if it leads back here.
            // The flag pairs each onEnable with one onDisable.
            c.enabledCalled_ = false;
            c.onDisable();
        }
        stopRoutines(c);
        // A component that never awoke has nothing to undo and gets no onDestroy.
        if (c.awoken_) c.onDestroy();
    }
}

void Engine::detach(GameObject& object) {
    auto& list = object.siblings();
    auto it =
        std::find_if(list.begin(), list.end(), [&](const auto& u) { return u.get() == &object; });
    if (it == list.end()) return;
    // Taken out of the list before it is freed, so the destructors run when the list no longer
    // holds the object.
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    phasesChanged();
    // `owned` goes here, with its subtree.
}

void Engine::wake(GameObject& object) {
    if (building_ > 0) return;
    // Index loops: awake may add components or children.
    for (size_t i = 0; i < object.components_.size(); ++i) {
        // The raw pointer stays good when awake adds components and the vector of owners regrows.
        Component* c = object.components_[i].get();
        if (!c->awoken_) {
            // Set before the call, so a nested wake() of the same object does not awake the
            // component twice.
            c->awoken_ = true;
            c->awake();
        }
        if (!object.activeInHierarchy()) return;  // awake deactivated it
        if (c->enabled_ && !c->enabledCalled_) {
            c->enabledCalled_ = true;
            c->onEnable();
        }
    }
}

void Engine::enableTree(GameObject& object) {
    if (building_ > 0) return;
    // An awake may destroy this very object. The loop tests this Ref before it touches the
    // children again.
    Ref<GameObject> self(&object);
    wake(object);
    for (size_t i = 0; self && i < object.children_.size(); ++i) {
        GameObject& c = *object.children_[i];
        // Tested again for each child, because waking an earlier one may have switched this object
        // off.
        if (c.activeSelf_ && object.activeInHierarchy()) enableTree(c);
    }
}

void Engine::disableTree(GameObject& object) {
    for (size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        stopRoutines(c);
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            c.onDisable();
        }
    }
    for (size_t i = 0; i < object.children_.size(); ++i) {
        GameObject& c = *object.children_[i];
        // A child that is itself off was not running, and neither was anything below it.
        if (c.activeSelf_) disableTree(c);
    }
}

RoutineId Engine::startRoutine(Component& owner, RoutineStep step) {
    const RoutineId id{nextRoutineId_++};
    // The id is used up but names no entry in the list, so stopping it later does nothing.
    if (!owner.gameObject().activeInHierarchy()) return id;  // an inactive owner runs nothing
    routines_.push_back(Routine{id, Ref<Component>(&owner), std::move(step), clock_.frameCount()});
    owner.ownsRoutines_ = true;
    return id;
}

void Engine::stopRoutine(RoutineId id) {
    // Only marked here, since this may be called from a step while runRoutines() walks the list;
    // that method erases the marked entries at its end.
    for (auto& r : routines_)
        if (r.id == id) r.stopped = true;
}

void Engine::stopRoutines(const Component& owner) {
    // Destroying or deactivating a level's thousands of components must not walk the whole
    // routine list for each of them.
    if (!owner.ownsRoutines_) return;
    for (auto& r : routines_)
        if (r.owner.get() == &owner) r.stopped = true;
}

void Engine::runRoutines() {
    // Routines started in this frame (also those started during this phase) wait for the
    // next one.
    const size_t count = routines_.size();
    for (size_t i = 0; i < count; ++i) {
        // A routine started during update of frame 10 has startFrame 10, is passed over in that
        // frame and takes its first step in frame 11.
        if (routines_[i].stopped || routines_[i].startFrame == clock_.frameCount()) continue;
        Component* owner = routines_[i].owner.get();
        if (owner == nullptr || !owner->gameObject().activeInHierarchy()) {
            routines_[i].stopped = true;
            continue;
        }
        // Move the step out: it may start routines, which can reallocate the list.
        RoutineStep step = std::move(routines_[i].step);
        // Stays false when the step throws, so a failing routine is logged once and ends.
        bool more = false;
        try {
            more = step();
        } catch (const std::exception& e) {
            log::error("Routine failed: {}", e.what());
        }
        // The entry is looked up by index again because the step may have grown the list. A step
        // that stopped its own routine ends it even when it answers true.
        if (more && !routines_[i].stopped)
            routines_[i].step = std::move(step);
        else
            routines_[i].stopped = true;
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const Routine& r) { return r.stopped; }),
                    routines_.end());
}

void Engine::gatherPhases() {
    // clear() keeps each list's capacity, so gathering again seldom allocates.
    for (auto& list : phaseLists_) list.clear();
    auto gather = [this](auto&& self, GameObject& o) -> void {
        if (!o.activeSelf_) return;
        for (auto& owned : o.components_) {
            Component* c = owned.get();
            if (!c->enabled_) continue;
            // An unstarted component enters the start list whatever its phases_ say, and may enter
            // the other lists at the same time.
            if (!c->started_) phaseLists_[START].push_back(c);
            if (c->phases_ & PHASE_FIXED_UPDATE) phaseLists_[FIXED].push_back(c);
            if (c->phases_ & PHASE_UPDATE) phaseLists_[UPDATE].push_back(c);
            if (c->phases_ & PHASE_LATE_UPDATE) phaseLists_[LATE].push_back(c);
        }
        // An object's own components come before those of its children, which gives hierarchy
        // order.
        for (auto& ch : o.children_) self(self, *ch);
    };
    // Persistent objects are gathered first, so within a phase they run ahead of the current
    // scene's.
    for (Scene* s : {persistent_.get(), scene_.get()})
        for (auto& r : s->roots_) gather(gather, *r);
    phasesDirty_ = false;
}

template <class F>
void Engine::runPhase(Phase phase, F&& f) {
    if (phasesDirty_) gatherPhases();
    // Changes made while the phase runs mark the lists dirty and are seen by the next phase;
    // this one goes on over the list it began with.
    const std::vector<Component*>& list = phaseLists_[phase];
    destroyedInPhase_.clear();
    ++phaseDepth_;
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        // Compares addresses only and must come before any use of c, which may point to freed
        // memory if it was destroyed earlier in this phase.
        if (!destroyedInPhase_.empty() &&
            std::find(destroyedInPhase_.begin(), destroyedInPhase_.end(), c) !=
                destroyedInPhase_.end())
            continue;
        // The list dates from the start of the phase; a component turned off since then is passed
        // over here.
        if (!c->enabled_ || !c->awoken_ || !c->gameObject().activeInHierarchy()) continue;
        // A failing component is logged and the frame goes on, as in any game engine.
        try {
            f(*c);
        } catch (const std::exception& e) {
            log::error("On '{}': {}", c->gameObject().name(), e.what());
        }
    }
    --phaseDepth_;
}

void Engine::runFrame(float deltaSeconds) {
    clock_.advance(deltaSeconds);
    runPhase(START, [](Component& c) {
        if (!c.started_) {
            // Set before start(), so a start that throws is logged once and not tried again in the
            // next frame.
            c.started_ = true;
            c.start();
        }
    });
    // Started components leave the start list (unless a change rebuilt it meanwhile).
    if (!phasesDirty_) {
        auto& starts = phaseLists_[START];
        starts.erase(std::remove_if(starts.begin(), starts.end(),
                                    [](const Component* c) { return c->started_; }),
                     starts.end());
    }
    const int steps = clock_.takeFixedSteps();
    for (int i = 0; i < steps; ++i)
        runPhase(FIXED, [](Component& c) {
            // A component that appeared after this frame's start phase is not started yet. This
            // test, repeated in update and lateUpdate, makes it wait for the next frame's start.
            if (c.started_) c.fixedUpdate();
        });
    runPhase(UPDATE, [](Component& c) {
        if (c.started_) c.update();
    });
    runRoutines();
    runPhase(LATE, [](Component& c) {
        if (c.started_) c.lateUpdate();
    });
    render();

    // Moved out first, so a destroy() called from an onDestroy below goes to the next frame's list
    // and does not grow the one being walked.
    auto doomed = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& ref : doomed)
        if (GameObject* o = ref.get()) destroyImmediate(*o);
    if (!pendingScene_.empty()) {
        // Taken and cleared before loading, so a loadScene() called while the new scene builds or
        // wakes is kept for the end of the next frame.
        const std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        doLoadScene(name);
    }
}

void Engine::setScreenSize(int width, int height) {
    // At least one pixel per side, so that code dividing by the size does not meet a zero.
    screenWidth_ = width > 0 ? width : 1;
    screenHeight_ = height > 0 ? height : 1;
    // Clamped again from the insets as asked, not from the clamped ones: a top of 400 is cut to
    // about 267 at height 800, and comes back whole at height 1200.
    setSafeArea(safeAreaAsked_);
}

void Engine::setSafeArea(const Insets& insets) {
    safeAreaAsked_ = insets;
    // A third per side at most: a bad report still leaves a screen to play on.
    const auto clamp = [](float v, int side) {
        // An infinite or NaN inset becomes 0, as does a negative one. On a 450 by 800 screen the
        // left and right are limited to 150.
        return std::isfinite(v) ? std::clamp(v, 0.0f, static_cast<float>(side) / 3) : 0.0f;
    };
    safeArea_ = {clamp(insets.top, screenHeight_), clamp(insets.right, screenWidth_),
                 clamp(insets.bottom, screenHeight_), clamp(insets.left, screenWidth_)};
}

void Engine::render() {
    if (renderer_ != nullptr && renderer_->drawsAnything()) renderScene(*this, *renderer_);
}

}  // namespace zelvane::platform
