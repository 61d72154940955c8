// Fingers (and the mouse, as finger 0) grab the dynamic bodies under them and pull them on
// springs: how the player turns the menus' wheels.
#pragma once

#include <map>
#include <vector>

#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/math.h"

namespace zelvane::platform {
class Camera;
class Rigidbody2D;
class SpringJoint2D;
}  // namespace zelvane::platform

namespace zelvane::menus {

class MultiDragRigidbody2D final : public platform::Component {
public:
    platform::Ref<platform::Camera> mainCamera;  // null: the scene's main camera
    int maxTouch = 2;                            // fingers 0 .. maxTouch - 1 can drag at once
    float distance = 0.2f;                       // rest length of the spring, world units
    float dampingRatio = 1;
    float frequency = 1.8f;  // per second
    float linearDrag = 1;    // given to a body while it is dragged
    float angularDrag = 5;
    bool centerOfMass = false;  // attach at the centre of mass instead of the touched point

    // The drag values of the first body ever grabbed, restored on every release; -1 before.
    float defaultDrag() const { return defaultDrag_; }
    float defaultAngularDrag() const { return defaultAngularDrag_; }
    // Finger `finger`'s dragger object (children "Dragger1", "Dragger2", ...), or null.
    platform::GameObject* dragger(int finger) const;
    // The body finger `finger` holds, or null.
    platform::Rigidbody2D* held(int finger) const;

protected:
    void start() override;
    void update() override;

private:
    struct Dragger {
        platform::Ref<platform::Rigidbody2D> body;
        platform::Ref<platform::SpringJoint2D> spring;
        float length = 0;  // along the camera ray
        bool dragging = false;
    };
    platform::Camera* camera() const;
    void grab(const platform::Touch& touch);
    void release(Dragger& d);
    platform::Vec2 pointAlongRay(platform::Vec2 screen, float length) const;

    std::vector<Dragger> draggers_;
    std::vector<platform::Touch> touches_;  // this frame's, the mouse first, by finger number
    std::map<long long, long long> slots_;  // the platform's touch id -> finger number
    float defaultDrag_ = -1, defaultAngularDrag_ = -1;
};

}  // namespace zelvane::menus
