// Box2D behind the engine's components.
#include "platform/physics2d.h"

#include <box2d/box2d.h>

#include <cmath>
#include <limits>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace zelvane::platform {

namespace {
// Runs a Box2D world behind scene components and keeps their transforms in step with it. A
// Rigidbody2D joins the scene's world in awake; each step then advances the simulation and copies
// the poses of non-static bodies back to their objects. The world component owns the b2World while
// bodies and springs hold raw pointers into it, so the teardown code on each side must cope with
// the other having gone first. Springs can be connected only once both bodies exist.
constexpr float RAD_TO_DEG = 57.29577951308232f;
constexpr float DEG_TO_RAD = 1 / RAD_TO_DEG;

// Brings an angle into [0, 360): 450 gives 90, and -90 gives 270.
float normalizedDegrees(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in a float, which would fall outside
    // the range.
    return d >= 360.0f ? 0.0f : d;
}
}  // namespace

// --- world -----------------------------------------------------------------------------------

PhysicsWorld2D::PhysicsWorld2D() : world_(new b2World(b2Vec2(0, 0))) {}

// Runs the teardown again in case onDestroy was not called before; after a first run world_ is
// null and it returns at once.
PhysicsWorld2D::~PhysicsWorld2D() { onDestroy(); }

// Null when the search finds no world; with several, the first one found is used.
PhysicsWorld2D* PhysicsWorld2D::of(Engine& engine) {
    auto found = engine.scene().findComponents<PhysicsWorld2D>(true);
    return found.empty() ? nullptr : found.front();
}

void PhysicsWorld2D::onDestroy() {
    if (world_ == nullptr) return;
    // Deleting the b2World frees its bodies, so the components' pointers are cleared first. Their
    // own onDestroy, and springs asking for body(), then see null and leave Box2D alone.
    for (auto& ref : bodies_)
        if (Rigidbody2D* b = ref.get()) b->body_ = b->ground_ = nullptr;
    bodies_.clear();
    delete world_;
    world_ = nullptr;
}

void PhysicsWorld2D::fixedUpdate() { step(Clock::FIXED_STEP); }

void PhysicsWorld2D::step(float seconds) {
    if (world_ == nullptr) return;
    // 8 velocity and 3 position iterations of the solver per step.
    world_->Step(seconds, 8, 3);
    // The loop also compacts the list in place, keeping its order: [A, gone, C] becomes [A, C]
    // with kept at 2. kept never passes the entry being read, so no unread entry is overwritten.
    size_t kept = 0;
    for (auto& ref : bodies_) {
        Rigidbody2D* b = ref.get();
        if (b == nullptr || b->body_ == nullptr) continue;
        if (b->bodyType != BodyType::Static) b->syncToObject();
        bodies_[kept++] = ref;
    }
    bodies_.resize(kept);
}

Rigidbody2D* PhysicsWorld2D::bodyAt(Vec2 world) const {
    if (world_ == nullptr) return nullptr;
    const b2Vec2 p(world.x, world.y);
    Rigidbody2D* best = nullptr;
    float bestZ = std::numeric_limits<float>::infinity();
    for (const auto& ref : bodies_) {
        Rigidbody2D* b = ref.get();
        if (b == nullptr || b->body_ == nullptr || !b->gameObject().activeInHierarchy()) continue;
        for (const b2Fixture* f = b->body_->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            if (!f->TestPoint(p)) continue;
            const float z = b->transform().position().z;
            // The lowest z wins. The strict comparison leaves a tie with the body registered
            // earlier.
            if (z < bestZ) {
                bestZ = z;
                best = b;
            }
            // One hit is enough, since all fixtures of a body share its z.
            break;
        }
    }
    return best;
}

// --- bodies ----------------------------------------------------------------------------------

Rigidbody2D::~Rigidbody2D() { onDestroy(); }

// Builds the Box2D body from the component's settings and the transform as they stand at this
// call. Without a world it logs an error and returns before creating anything.
void Rigidbody2D::awake() {
    PhysicsWorld2D* w = PhysicsWorld2D::of(engine());
    if (w == nullptr || w->world_ == nullptr) {
        log::error("Rigidbody2D on {} has no physics world in its scene", gameObject().name());
        return;
    }
    world_ = w;
    b2BodyDef def;
    def.type = bodyType == BodyType::Static
                   ? b2_staticBody
                   : (bodyType == BodyType::Kinematic ? b2_kinematicBody : b2_dynamicBody);
    const Vec3 p = transform().position();
    def.position.Set(p.x, p.y);
    def.angle = transform().rotationZ() * DEG_TO_RAD;
    def.linearDamping = drag_;
    def.angularDamping = angularDrag_;
    // A resting body would fall asleep, and a spring attached later would never wake it. The
    // scenes hold a handful of bodies: they stay awake.
    def.allowSleep = false;
    body_ = w->world_->CreateBody(&def);
    // Without a radius the body gets no fixture here, so bodyAt has nothing to hit.
    if (circleRadius > 0) {
        b2CircleShape circle;
        circle.m_radius = circleRadius;
        b2FixtureDef fixture;
        fixture.shape = &circle;
        fixture.density = density;
        body_->CreateFixture(&fixture);
    }
    // Joins the body to a static one (the default type of b2BodyDef) at its own position, so that
    // it can turn about that point but not travel.
    if (pinned && bodyType == BodyType::Dynamic) {
        b2BodyDef groundDef;
        groundDef.position = def.position;
        ground_ = w->world_->CreateBody(&groundDef);
        b2RevoluteJointDef pivot;
        pivot.Initialize(ground_, body_, def.position);
        w->world_->CreateJoint(&pivot);
    }
    // Registered only once the body exists, because step drops entries that have none.
    w->bodies_.push_back(this);
}

// Destroying a Box2D body also destroys its joints, so the pivot goes with body_ and needs no call
// of its own. If the world went first, its teardown has already freed both bodies. Clearing the
// pointers makes the second call, from the destructor, do nothing.
void Rigidbody2D::onDestroy() {
    PhysicsWorld2D* w = world_.get();
    if (w != nullptr && w->world_ != nullptr) {
        if (body_ != nullptr) w->world_->DestroyBody(body_);
        if (ground_ != nullptr) w->world_->DestroyBody(ground_);
    }
    body_ = ground_ = nullptr;
}

b2Body* Rigidbody2D::body() const { return body_; }

float Rigidbody2D::drag() const { return body_ ? body_->GetLinearDamping() : drag_; }
void Rigidbody2D::setDrag(float value) {
    // Kept here too, so that a value set before awake reaches the body definition.
    drag_ = value;
    if (body_) body_->SetLinearDamping(value);
}
float Rigidbody2D::angularDrag() const { return body_ ? body_->GetAngularDamping() : angularDrag_; }
void Rigidbody2D::setAngularDrag(float value) {
    angularDrag_ = value;
    if (body_) body_->SetAngularDamping(value);
}
float Rigidbody2D::angularVelocity() const {
    return body_ ? body_->GetAngularVelocity() * RAD_TO_DEG : 0;
}
void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    // Without a body the value is dropped, not stored for later.
    if (body_) body_->SetAngularVelocity(degreesPerSecond * DEG_TO_RAD);
}

float Rigidbody2D::rotation() const {
    // Box2D's angle keeps growing over full turns, hence the normalising.
    return normalizedDegrees(body_ ? body_->GetAngle() * RAD_TO_DEG : transform().rotationZ());
}

void Rigidbody2D::setRotation(float degrees) {
    const float d = normalizedDegrees(degrees);
    if (body_) body_->SetTransform(body_->GetPosition(), d * DEG_TO_RAD);
    const GameObject* parent = gameObject().parent();
    // The transform stores an angle relative to the parent: 90 in the world under a parent at 30
    // is stored as 60.
    transform().localEulerAngles.z = d - (parent ? parent->transform().rotationZ() : 0.0f);
}

void Rigidbody2D::setPosition(Vec2 world) {
    // The body has to move along with the transform, or the next step would copy its old position
    // back. The z coordinate exists only in the transform and is kept.
    if (body_) body_->SetTransform(b2Vec2(world.x, world.y), body_->GetAngle());
    const float z = transform().position().z;
    transform().setPosition({world.x, world.y, z});
}

Vec2 Rigidbody2D::worldCenterOfMass() const {
    if (!body_) {
        const Vec3 p = transform().position();
        return {p.x, p.y};
    }
    const b2Vec2 c = body_->GetWorldCenter();
    return {c.x, c.y};
}

Vec2 Rigidbody2D::localPoint(Vec2 world) const {
    if (!body_) return world;
    const b2Vec2 l = body_->GetLocalPoint(b2Vec2(world.x, world.y));
    return {l.x, l.y};
}

// Needs a body; step checks for one before calling.
void Rigidbody2D::syncToObject() {
    const b2Vec2 p = body_->GetPosition();
    const float z = transform().position().z;
    transform().setPosition({p.x, p.y, z});
    const GameObject* parent = gameObject().parent();
    transform().localEulerAngles.z = normalizedDegrees(body_->GetAngle() * RAD_TO_DEG) -
                                     (parent ? parent->transform().rotationZ() : 0.0f);
}

// --- springs ---------------------------------------------------------------------------------

SpringJoint2D::~SpringJoint2D() { disconnect(); }

Rigidbody2D* SpringJoint2D::connectedBody() const { return joint_ ? connected_.get() : nullptr; }

// Replaces any earlier spring. The old one is dropped before the bodies are checked, so a failed
// call leaves no connection.
void SpringJoint2D::connect(Rigidbody2D& body, Vec2 anchor) {
    disconnect();
    auto* own = gameObject().getComponent<Rigidbody2D>();
    if (own == nullptr || own->body() == nullptr || body.body() == nullptr) return;
    b2Body* a = own->body();
    b2Body* b = body.body();
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.localAnchorA.SetZero();
    // The anchor is in the other body's local coordinates, the kind localPoint returns; this end
    // sits at the own body's origin.
    def.localAnchorB.Set(anchor.x, anchor.y);
    def.length = distance;
    // A wide range between the limits lets the spring stretch and shrink about its rest length;
    // equal limits would make it a rigid rod.
    def.minLength = 0;
    def.maxLength = 1e4f;
    // Derives stiffness and damping from the frequency, the damping ratio and the masses of both
    // bodies, so the masses must be set by now.
    b2LinearStiffness(def.stiffness, def.damping, frequency, dampingRatio, a, b);
    def.collideConnected = false;
    joint_ = a->GetWorld()->CreateJoint(&def);
    own_ = own;
    connected_ = &body;
}

void SpringJoint2D::disconnect() {
    if (joint_ == nullptr) return;
    // A body destroyed before us took the joint with it (Box2D destroys a body's joints).
    Rigidbody2D* own = own_.get();
    Rigidbody2D* other = connected_.get();
    // body() is null as well once the world is gone, so a joint freed with it is not destroyed
    // twice.
    if (own && other && own->body() && other->body()) own->body()->GetWorld()->DestroyJoint(joint_);
    joint_ = nullptr;
    connected_.reset();
}

}  // namespace zelvane::platform
