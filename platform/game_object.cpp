// GameObject, Transform and Component.
#include "platform/game_object.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace zelvane::platform {

// --- Transform ---------------------------------------------------------------------------

Matrix4x4 Transform::localToWorld() const {
    Matrix4x4 local =
        Matrix4x4::translation(localPosition) * Matrix4x4::rotationZ(localEulerAngles.z);
    Matrix4x4 scale;
    scale.m[0][0] = localScale.x;
    scale.m[1][1] = localScale.y;
    scale.m[2][2] = localScale.z;
    local = local * scale;
    // The parent's matrix, itself built from its own parents, goes on the left; the recursion ends
    // at an object without a parent.
    if (const GameObject* p = owner_->parent()) return p->transform().localToWorld() * local;
    return local;
}

Vec3 Transform::position() const {
    // Walk up the parents; most have no rotation, so skip the trigonometry for them.
    Vec3 p = localPosition;
    // p starts in the parent's space, so the object's own scale and rotation play no part; each
    // turn carries it one level up by scale, rotation, then offset. Local (1, 0) under a parent at
    // (5, 0), scaled by 2 and turned 90 degrees, becomes (2, 0), then (0, 2) and finally (5, 2).
    for (const GameObject* o = owner_->parent(); o != nullptr; o = o->parent()) {
        const Transform& t = o->transform();
        p = {p.x * t.localScale.x, p.y * t.localScale.y, p.z * t.localScale.z};
        if (t.localEulerAngles.z != 0) {
            const double rad =
                static_cast<double>(t.localEulerAngles.z) * 3.14159265358979323846 / 180.0;
            const auto c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
            p = {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
        }
        p += t.localPosition;
    }
    return p;
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    // Inverse of translate * rotate(z) * scale, composed up the chain.
    const Vec3 origin = position();
    const float angle = rotationZ() * 3.14159265358979323846f / 180.0f;
    const Vec3 s = lossyScale();
    // Undone in the opposite order: offset, rotation by the negative angle, scale. For an object
    // at (5, 0), scaled by 2 and turned 90 degrees, world (5, 2) gives d (0, 2), then (2, 0), then
    // (1, 0).
    const Vec3 d = world - origin;
    const float c = std::cos(angle), sn = std::sin(angle);
    const float x = c * d.x + sn * d.y;
    const float y = -sn * d.x + c * d.y;
    // An axis scaled to 0 has no inverse; 0 is returned for it instead of an infinity or NaN.
    return {s.x != 0 ? x / s.x : 0, s.y != 0 ? y / s.y : 0, s.z != 0 ? d.z / s.z : 0};
}

void Transform::setPosition(Vec3 world) {
    // localPosition is measured in the parent's space, so the parent's inverse is used, not this
    // object's own.
    if (const GameObject* p = owner_->parent())
        localPosition = p->transform().inverseTransformPoint(world);
    else
        localPosition = world;
}

float Transform::rotationZ() const {
    float r = localEulerAngles.z;
    for (const GameObject* p = owner_->parent(); p != nullptr; p = p->parent())
        r += p->transform().localEulerAngles.z;
    return r;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (const GameObject* p = owner_->parent(); p != nullptr; p = p->parent()) {
        const Vec3& ps = p->transform().localScale;
        // A per-axis product that leaves rotation out: an unscaled child turned 90 degrees under a
        // parent scaled (2, 1) still reports (2, 1).
        s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
    }
    return s;
}

// --- Component ---------------------------------------------------------------------------

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (object_ == nullptr) return;  // not attached yet
    object_->engine().phasesChanged();
    if (!awoken_ || !object_->activeInHierarchy()) return;
    // enabledCalled_ keeps either callback from running twice in a row here; it is set before the
    // call, so a callback that calls setEnabled again finds the new state.
    if (enabled && !enabledCalled_) {
        enabledCalled_ = true;
        onEnable();
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        onDisable();
    }
}

// --- GameObject --------------------------------------------------------------------------

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {}

GameObject::~GameObject() {
    // Children first, then components, so that a component's destructor still sees its
    // object but no longer its descendants.
    children_.clear();
    components_.clear();
}

Engine& GameObject::engine() const { return scene_->engine(); }

void GameObject::propagateActive(bool parentActive) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;  // the subtree already agrees
    activeInHierarchy_ = now;
    for (auto& c : children_) c->propagateActive(now);
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    propagateActive(parent_ == nullptr || parent_->activeInHierarchy_);
    const bool now = activeInHierarchy();
    if (was != now) engine().phasesChanged();
    // Callbacks wait until the whole subtree has its new state. Under an inactive parent only
    // activeSelf_ changes, was equals now, and neither call is made.
    if (!was && now)
        engine().enableTree(*this);
    else if (was && !now)
        engine().disableTree(*this);
}

std::vector<GameObject*> GameObject::children() const {
    std::vector<GameObject*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    return out;
}

std::vector<std::unique_ptr<GameObject>>& GameObject::siblings() const {
    // The list returned holds the owning pointer to this object, and which list it is depends on
    // parent_.
    return parent_ != nullptr ? parent_->children_ : scene_->roots_;
}

size_t GameObject::siblingIndex() const {
    const auto& list = siblings();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return i;
    return 0;
}

GameObject* GameObject::findChildWithTag(std::string_view tag) const {
    for (const auto& c : children_)
        if (c->tag_ == tag) return c.get();
    return nullptr;
}

GameObject* GameObject::findDescendant(std::string_view name) const {
    for (const auto& c : children_) {
        // Depth first: with children A and X, where A also has a child X, the one under A is found
        // first.
        if (c->name_ == name) return c.get();
        if (auto* d = c->findDescendant(name)) return d;
    }
    return nullptr;
}

void GameObject::assignScene(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->assignScene(scene);
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    if (parent == this) return;
    for (GameObject* p = parent; p != nullptr; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read before parent_ changes, because position() walks the present parents.
    const Vec3 world = transform_.position();
    const bool was = activeInHierarchy();

    // siblings() follows parent_, so the old list must be fetched before parent_ is changed; the
    // call further down then yields the new one.
    auto& from = siblings();
    auto it =
        std::find_if(from.begin(), from.end(), [this](const auto& u) { return u.get() == this; });
    // Ownership is taken out first, since erase would otherwise destroy this object while its
    // method runs.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);

    parent_ = parent;
    if (parent != nullptr && parent->scene_ != scene_) assignScene(parent->scene_);
    // The object goes to the end of the new list, even when the parent is the same as before.
    siblings().push_back(std::move(self));
    if (worldPositionStays) transform_.setPosition(world);
    propagateActive(parent_ == nullptr || parent_->activeInHierarchy_);
    engine().phasesChanged();  // the hierarchy order changed

    const bool now = activeInHierarchy();
    if (!was && now)
        engine().enableTree(*this);
    else if (was && !now)
        engine().disableTree(*this);
}

void GameObject::attachComponent(std::unique_ptr<Component> component) {
    component->object_ = this;
    // Three cost no more than one on the heap (its smallest block), and most objects with
    // more than one component have two or three.
    if (components_.capacity() == 0) components_.reserve(3);
    components_.push_back(std::move(component));
    // On an inactive object the component is only stored; wake is not called here.
    if (activeInHierarchy()) {
        engine().phasesChanged();
        engine().wake(*this);
    }
}

}  // namespace zelvane::platform
