// 2D physics on Box2D: a world component stepped at the fixed 50 Hz step, rigid bodies with
// drag and angular drag (Box2D's damping), circle colliders, spring joints, and point queries
// for rays cast through an orthographic camera. Bodies write their pose back to their object
// after each step; code that turns or moves a body goes through Rigidbody2D so that both agree.
// Main thread only; everything here lives as long as its scene.
#pragma once

#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"

class b2World;
class b2Body;
class b2Joint;

namespace zelvane::platform {

class Rigidbody2D;

// The scene's physics world, without gravity. One per scene; bodies find it when they wake.
class PhysicsWorld2D final : public Component {
public:
    PhysicsWorld2D();
    ~PhysicsWorld2D() override;
    // The world of the current scene, or null.
    static PhysicsWorld2D* of(Engine& engine);
    // The body whose collider holds the world point nearest to the viewer (lowest z of its
    // object), or null. A camera ray of an orthographic view is this point query.
    Rigidbody2D* bodyAt(Vec2 world) const;
    // One step of `seconds`; fixedUpdate runs it with the fixed step.
    void step(float seconds);
    b2World* world() const { return world_; }

protected:
    void fixedUpdate() override;
    void onDestroy() override;

private:
    friend class Rigidbody2D;
    b2World* world_ = nullptr;
    std::vector<Ref<Rigidbody2D>> bodies_;
};

enum class BodyType { Static, Kinematic, Dynamic };

// A body at its object's position and rotation. Settings apply when it wakes; drag values
// and velocities may be read and set any time. `pinned` holds a dynamic body in place on a
// pivot at its position, free to turn (a wheel).
class Rigidbody2D final : public Component {
public:
    BodyType bodyType = BodyType::Dynamic;
    float circleRadius = 0;  // > 0: a circle collider of that radius around the body's origin
    float density = 1;
    bool pinned = false;

    // The type must be known when the body wakes (at once for a component added at run time).
    explicit Rigidbody2D(BodyType type = BodyType::Dynamic) : bodyType(type) {}
    ~Rigidbody2D() override;
    // Linear and angular drag (Box2D damping: velocity scaled by 1 / (1 + step * drag)).
    float drag() const;
    void setDrag(float value);
    float angularDrag() const;
    void setAngularDrag(float value);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);
    // The body's rotation in degrees, in [0, 360).
    float rotation() const;
    // Turns the body (and its object) to `degrees` at once.
    void setRotation(float degrees);
    // Moves the body (and its object) to a world point at once.
    void setPosition(Vec2 world);
    Vec2 worldCenterOfMass() const;
    // World point <-> the body's own coordinates.
    Vec2 localPoint(Vec2 world) const;
    bool isKinematic() const { return bodyType == BodyType::Kinematic; }
    // The Box2D body; null before waking or without a world. Do not keep it across frames.
    b2Body* body() const;

protected:
    void awake() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld2D;
    void syncToObject();
    Ref<PhysicsWorld2D> world_;
    b2Body* body_ = nullptr;
    b2Body* ground_ = nullptr;  // the pivot's anchor when pinned
    float drag_ = 0, angularDrag_ = 0.05f;
};

// A spring from this object's body (usually kinematic) to a point of another body: Box2D's
// distance joint with stiffness and damping mapped from a frequency and a damping ratio
// (b2LinearStiffness). Connect after both bodies woke.
class SpringJoint2D final : public Component {
public:
    float distance = 0.2f;   // rest length, world units
    float frequency = 1.8f;  // oscillations per second
    float dampingRatio = 1;  // 1: critically damped
    ~SpringJoint2D() override;
    // Connects the spring to `body` at `anchor` (in the body's own coordinates), replacing any
    // earlier connection. Does nothing without bodies.
    void connect(Rigidbody2D& body, Vec2 anchor);
    void disconnect();
    // The connected body, or null.
    Rigidbody2D* connectedBody() const;

protected:
    void onDestroy() override { disconnect(); }

private:
    Ref<Rigidbody2D> own_, connected_;
    b2Joint* joint_ = nullptr;
};

}  // namespace zelvane::platform
