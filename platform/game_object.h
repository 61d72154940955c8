// Scene objects: GameObject (name, tag, active flag, ordered children, transform, components)
// and Component, the base of every behaviour.
//
// Lifecycle contract (driven by Engine, see engine.h):
// - awake: once, when the component first is in an object that is active in the hierarchy:
//   after the whole scene is built for a scene load, at once for components added or
//   instantiated at run time, or when an inactive object is first activated.
// - onEnable / onDisable: whenever the component starts / stops being active and enabled
//   (onEnable right after awake on the first activation).
// - start: once, before the component's first fixedUpdate or update, at the beginning of the
//   first frame in which it is active and enabled.
// - every frame, in this order over the scene in hierarchy order: fixedUpdate (0..n times at
//   the 50 Hz step), update, owned routines, lateUpdate, render.
// - Deactivating an object stops updates of its components and of all its descendants, and
//   ends their owned routines (silently, for good).
// - destroy takes effect at the end of the frame; destroyImmediate at once (onDisable if it
//   was enabled, then onDestroy, then the memory goes). Never destroyImmediate the object of
//   the component that is running.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"

namespace zelvane::platform {

class Engine;
class Scene;
class GameObject;
class Component;

// Local position, rotation (Euler angles in degrees; only z takes part in the 2D transform)
// and scale of an object, and the world values derived through its parents.
class Transform {
public:
    Vec3 localPosition;
    Vec3 localEulerAngles;
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    void setPosition(Vec3 world);
    // World rotation about z in degrees.
    float rotationZ() const;
    Vec3 lossyScale() const;
    Matrix4x4 localToWorld() const;
    Vec3 transformPoint(Vec3 local) const { return localToWorld().multiplyPoint(local); }
    Vec3 inverseTransformPoint(Vec3 world) const;

    GameObject& gameObject() const { return *owner_; }

private:
    friend class GameObject;
    explicit Transform(GameObject* owner) : owner_(owner) {}
    GameObject* owner_;
};

// What the render pass draws a component as; answered by a virtual call so that the frame
// does not need a dynamic_cast per component.
enum class DrawKind : unsigned char {
    None,
    Sprite,
    Tilemap,
    Text,
    Line,
    RectTransform,
    Image,
    UIText
};

// The per-frame calls a component type overrides, as bits; the frame only visits the
// components that have something to run in a phase.
enum PhaseBits : unsigned char {
    PHASE_FIXED_UPDATE = 1,
    PHASE_UPDATE = 2,
    PHASE_LATE_UPDATE = 4,
    PHASE_ALL = 7,
};

class Component : public Object {
public:
    ~Component() override = default;

    virtual DrawKind drawKind() const { return DrawKind::None; }

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const;
    Engine& engine() const;

    // A disabled component receives no start/update calls; its routines keep running.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // The phases that T overrides (computed when the component is added). A call that T
    // cannot be seen to inherit (an override of any access, an overload) counts as
    // overridden, so a doubtful case only costs a visit.
    template <class T>
    static constexpr unsigned char phasesOf() {
        using Base = void (Component::*)();
        unsigned char bits = 0;
        if (!std::is_same_v<decltype(fixedUpdateOf<T>(0)), Base>) bits |= PHASE_FIXED_UPDATE;
        if (!std::is_same_v<decltype(updateOf<T>(0)), Base>) bits |= PHASE_UPDATE;
        if (!std::is_same_v<decltype(lateUpdateOf<T>(0)), Base>) bits |= PHASE_LATE_UPDATE;
        return bits;
    }

protected:
    Component() = default;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void fixedUpdate() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class Engine;
    // &T::f names Component::f only when T inherits it; an override that is not accessible
    // from here fails the substitution and picks the fallback (void).
    template <class T>
    static auto fixedUpdateOf(int) -> decltype(&T::fixedUpdate);
    template <class T>
    static void fixedUpdateOf(...);
    template <class T>
    static auto updateOf(int) -> decltype(&T::update);
    template <class T>
    static void updateOf(...);
    template <class T>
    static auto lateUpdateOf(int) -> decltype(&T::lateUpdate);
    template <class T>
    static void lateUpdateOf(...);

    GameObject* object_ = nullptr;
    unsigned char phases_ = PHASE_ALL;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered, onDisable not yet
    bool ownsRoutines_ = false;   // a routine was started for it (stopping has work to do)
};

class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    // Active itself and every ancestor too; kept up to date on every change (no walk).
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    Engine& engine() const;
    Scene& scene() const { return *scene_; }
    GameObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    GameObject& child(size_t index) const { return *children_.at(index); }
    // Children in order; do not keep the pointers across frames.
    std::vector<GameObject*> children() const;
    // Position among the parent's children (or among the scene roots).
    size_t siblingIndex() const;
    // The first direct child with that tag, or null.
    GameObject* findChildWithTag(std::string_view tag) const;
    // The first descendant (depth first) with that name, or null.
    GameObject* findDescendant(std::string_view name) const;

    // Moves the object under another parent (null: the scene root), last among its siblings.
    // With worldPositionStays the world position is kept, else the local one.
    void setParent(GameObject* parent, bool worldPositionStays = true);

    // Adds a component; it wakes at once when the object is active (and its scene built).
    template <class T, class... A>
    T& addComponent(A&&... args) {
        auto owned = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *owned;
        owned->phases_ = Component::phasesOf<T>();
        attachComponent(std::move(owned));
        return ref;
    }

    // The first component of type T (or derived) on this object, or null.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    // The first T on this object or a descendant, depth first; inactive objects are skipped
    // unless asked for.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (const auto& c : children_)
            if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collect(out, includeInactive);
        return out;
    }
    // The first T on this object or an ancestor.
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o != nullptr; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The first component drawn as `kind`, or null (a fast getComponent for the render pass).
    Component* componentOfKind(DrawKind kind) const {
        for (const auto& c : components_)
            if (c->drawKind() == kind) return c.get();
        return nullptr;
    }

private:
    friend class Engine;
    friend class Scene;
    GameObject(Scene* scene, std::string name);

    // `c` as a T, or null. A final T is matched on its exact type: a dynamic_cast walks the
    // class tree of every component that is not one, and the rules ask for components often.
    template <class T>
    static T* componentAs(Component* c) {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }

    template <class T>
    void collect(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        for (const auto& c : children_) c->collect(out, includeInactive);
    }
    void attachComponent(std::unique_ptr<Component> component);
    void assignScene(Scene* scene);
    // Sets the cached flag of this object and its descendants below a parent in that state.
    void propagateActive(bool parentActive);
    std::vector<std::unique_ptr<GameObject>>& siblings() const;

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool pendingDestroy_ = false;
    GameObject* parent_ = nullptr;
    Transform transform_{this};
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace zelvane::platform
