// Springs from kinematic draggers to the grabbed bodies.
#include "menus/multi_drag_rigidbody2d.h"

#include <cmath>
#include <iterator>
#include <string>

#include "platform/engine.h"
#include "platform/physics2d.h"
#include "platform/render/camera.h"
#include "platform/render/ui_button.h"

namespace zelvane::menus {

using namespace platform;

// Gives the mouse and touches small finger numbers each frame, then lets a finger that has just
// landed seize a movable body with a spring hung on a kinematic dragger. start() builds the
// draggers, and a finger needs one before it can grab. update() then runs in a fixed order:
// collect fingers, grab, move or release. A body seized this frame therefore has its dragger
// placed in the same pass. The drag values saved at the first grab are shared by the whole set of
// draggers and written back on release.
Camera* MultiDragRigidbody2D::camera() const {
    if (Camera* c = mainCamera.get()) return c;
    return Camera::main(engine());
}

// Null for a number out of range, which includes any number before start() has filled the list.
GameObject* MultiDragRigidbody2D::dragger(int finger) const {
    if (finger < 0 || finger >= static_cast<int>(draggers_.size())) return nullptr;
    Rigidbody2D* b = draggers_[static_cast<size_t>(finger)].body.get();
    return b ? &b->gameObject() : nullptr;
}

Rigidbody2D* MultiDragRigidbody2D::held(int finger) const {
    if (finger < 0 || finger >= static_cast<int>(draggers_.size())) return nullptr;
    const Dragger& d = draggers_[static_cast<size_t>(finger)];
    SpringJoint2D* s = d.spring.get();
    return d.dragging && s ? s->connectedBody() : nullptr;
}

void MultiDragRigidbody2D::start() {
    // Finger numbers count from 0 but the object names from 1, so finger 0 drives "Dragger1".
    for (int i = 0; i < maxTouch; ++i) {
        GameObject& o = engine().createObject("Dragger" + std::to_string(i + 1), &gameObject());
        auto& body = o.addComponent<Rigidbody2D>(BodyType::Kinematic);
        auto& spring = o.addComponent<SpringJoint2D>();
        draggers_.push_back({&body, &spring});
    }
}

// The ray runs along z, so the length shifts the depth and leaves x and y as the camera gives
// them. Without a camera the screen point comes back unchanged.
Vec2 MultiDragRigidbody2D::pointAlongRay(Vec2 screen, float length) const {
    Camera* cam = camera();
    if (cam == nullptr) return screen;
    // The camera looks down +z: its ray through a screen point starts on its plane there.
    const Vec3 point = cam->screenToWorldPoint(screen) + Vec3{0, 0, 1} * length;
    return {point.x, point.y};
}

void MultiDragRigidbody2D::grab(const Touch& touch) {
    Camera* cam = camera();
    PhysicsWorld2D* world = PhysicsWorld2D::of(engine());
    if (cam == nullptr || world == nullptr) return;
    // A finger on a button or a screen drawn over the world presses that, not the body under it.
    if (isPointerOverInterface(engine(), touch.position)) return;
    const Vec3 hit3 = cam->screenToWorldPoint(touch.position);
    const Vec2 hit{hit3.x, hit3.y};
    Rigidbody2D* body = world->bodyAt(hit);
    // A spring moves a body by force, which kinematic and static bodies do not answer to.
    if (body == nullptr || body->isKinematic() || body->bodyType == BodyType::Static) return;
    // The index is not checked here: update() must have tested the finger number against the list
    // first.
    Dragger& d = draggers_[static_cast<size_t>(touch.fingerId)];
    Rigidbody2D* draggerBody = d.body.get();
    SpringJoint2D* spring = d.spring.get();
    if (draggerBody == nullptr || spring == nullptr) return;
    // The dragger jumps to the touch before the spring is connected; otherwise the spring would
    // pull from where the last drag ended.
    draggerBody->setPosition(hit);
    // This must come before setDrag below. Saving once also keeps a second finger on a held body
    // from recording the raised drag as the default.
    if (defaultDrag_ < 0) {
        defaultDrag_ = body->drag();
        defaultAngularDrag_ = body->angularDrag();
    }
    // The anchor is in the body's own space, so it turns with the body; an anchor off the centre
    // of mass lets the pull rotate it.
    const Vec2 anchor =
        centerOfMass ? body->localPoint(body->worldCenterOfMass()) : body->localPoint(hit);
    spring->distance = distance;
    spring->dampingRatio = dampingRatio;
    spring->frequency = frequency;
    spring->connect(*body, anchor);
    body->setDrag(linearDrag);
    // SpiraleMenu takes an angular drag of 10 or more as a held wheel, so the setting must reach
    // that for the wheel to count as held.
    body->setAngularDrag(angularDrag);
    const Vec3 camPos = cam->transform().position();
    const Vec3 bodyPos = body->transform().position();
    const Vec3 v = bodyPos - camPos;
    d.length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    d.dragging = true;
}

void MultiDragRigidbody2D::release(Dragger& d) {
    d.dragging = false;
    SpringJoint2D* spring = d.spring.get();
    if (spring == nullptr) return;
    // The drag is restored while the spring is still connected, since the body is found through
    // it.
    if (Rigidbody2D* body = spring->connectedBody()) {
        body->setDrag(defaultDrag_);
        body->setAngularDrag(defaultAngularDrag_);
    }
    spring->disconnect();
}

void MultiDragRigidbody2D::update() {
    const Input& in = engine().input();
    touches_.clear();
    if (in.getMouseButton(0)) {
        Touch mouse;
        mouse.fingerId = 0;
        mouse.position = in.mousePosition();
        // The mouse gets no Ended phase: once the button is up it is missing from the list, and
        // the last loop releases its body.
        mouse.phase = in.getMouseButtonDown(0) ? TouchPhase::Began : TouchPhase::Stationary;
        touches_.push_back(mouse);
    }
    // The platform's touch ids are arbitrary: each finger takes the lowest free finger number
    // when it lands and keeps it until it lifts (the mouse is always finger 0).
    for (auto it = slots_.begin(); it != slots_.end();) {
        bool present = false;
        for (const Touch& t : in.touches()) present |= t.fingerId == it->first;
        // Lifted touches are dropped before new ones are numbered, so a number can be reused in
        // the same frame.
        it = present ? std::next(it) : slots_.erase(it);
    }
    const bool mouseHeld = !touches_.empty();  // so far only the mouse's
    for (const Touch& t : in.touches()) {
        auto slot = slots_.find(t.fingerId);
        if (slot == slots_.end()) {
            // With the mouse held, new touches 7 and 9 become fingers 1 and 2; with maxTouch at 2,
            // finger 2 cannot grab.
            long long free = 0;
            auto taken = [&](long long k) {
                if (k == 0 && mouseHeld) return true;
                for (const auto& [id, s] : slots_)
                    if (s == k) return true;
                return false;
            };
            while (taken(free)) ++free;
            slot = slots_.emplace(t.fingerId, free).first;
        }
        Touch finger = t;
        finger.fingerId = slot->second;
        touches_.push_back(finger);
    }

    // A finger that slides onto a body does not grab it, as the phase must be Began. The range
    // tests guard the index used in grab().
    for (const Touch& t : touches_)
        if (t.phase == TouchPhase::Began && t.fingerId >= 0 && t.fingerId < maxTouch &&
            t.fingerId < static_cast<long long>(draggers_.size()) &&
            !draggers_[static_cast<size_t>(t.fingerId)].dragging)
            grab(t);

    for (size_t i = 0; i < draggers_.size(); ++i) {
        Dragger& d = draggers_[i];
        if (!d.dragging) continue;
        const Touch* finger = nullptr;
        for (const Touch& t : touches_)
            if (t.fingerId == static_cast<long long>(i) && t.phase != TouchPhase::Ended &&
                t.phase != TouchPhase::Canceled)
                finger = &t;
        // A finger that has ended, been cancelled or vanished from the list lets go here, as does
        // a dragger whose own body is gone.
        if (finger != nullptr && d.body)
            d.body->setPosition(pointAlongRay(finger->position, d.length));
        else
            release(d);
    }
}

}  // namespace zelvane::menus
