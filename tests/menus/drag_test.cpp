// Fingers and the mouse grab dynamic bodies on springs: what is grabbed, what is not, the drag
// values while held and after, and a wheel turned by a drag.
#include <gtest/gtest.h>

#include "menus/multi_drag_rigidbody2d.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/physics2d.h"
#include "platform/render/camera.h"
#include "tests/support/engine_driver.h"

namespace zelvane::menus {
namespace {

using namespace platform;

class DragTest : public ::testing::Test {
protected:
    static constexpr float STEP = 1 / 60.f;
    Engine engine;
    Ref<Rigidbody2D> wheel, kinematic, ball;
    Ref<MultiDragRigidbody2D> drag;
    Ref<Camera> camera;

    void SetUp() override {
        engine.setScreenSize(400, 400);
        engine.registerScene("Drag", [this](Engine& e, Scene&) {
            GameObject& cam = e.createObject("Main Camera");
            cam.setTag("MainCamera");
            cam.transform().localPosition = {0, 0, -10};
            auto& c = cam.addComponent<Camera>();
            c.orthographicSize = 5;  // 40 pixels a world unit
            camera = &c;
            e.createObject("Physics").addComponent<PhysicsWorld2D>();
            wheel = body(e, "Wheel", {0, 0}, BodyType::Dynamic, 2, true);
            wheel->setAngularDrag(0.5f);
            kinematic = body(e, "Kinematic", {3.5f, 3.5f}, BodyType::Kinematic, 1, false);
            ball = body(e, "Ball", {-3.5f, 3.5f}, BodyType::Dynamic, 1, false);
            ball->setAngularDrag(2);
            ball->setDrag(3);
            drag = &e.createObject("Drag").addComponent<MultiDragRigidbody2D>();
        });
        engine.loadSceneNow("Drag");
        frames(1);
    }
    static Rigidbody2D* body(Engine& e, const char* name, Vec2 at, BodyType type, float radius,
                             bool pinned) {
        GameObject& o = e.createObject(name);
        o.transform().localPosition = {at.x, at.y, 0};
        auto& b = o.addComponent<Rigidbody2D>(type);
        b.circleRadius = radius;
        b.pinned = pinned;
        return &b;
    }
    void frames(int n) { zelvane::testing::playFrames(engine, n, STEP); }
    Vec2 screen(Vec2 world) const { return camera->worldToScreenPoint({world.x, world.y, 0}); }
    void touch(long long finger, TouchPhase phase, Vec2 world) {
        engine.input().touch(finger, phase, screen(world));
        frames(1);
    }
};

TEST_F(DragTest, OnlyDynamicBodiesUnderAFingerWithinMaxTouchAreGrabbed) {
    ASSERT_NE(drag->dragger(0), nullptr);
    EXPECT_EQ(drag->dragger(0)->name(), "Dragger1");
    EXPECT_EQ(drag->dragger(1)->name(), "Dragger2");
    EXPECT_EQ(drag->dragger(2), nullptr);
    // The platform's touch ids are arbitrary; a lone finger is finger 0.
    struct Case {
        const char* what;
        Vec2 at;
        bool grabs;
    } cases[] = {
        {"empty space", {3.5f, -3.5f}, false},
        {"a kinematic body", {3.5f, 3.5f}, false},
        {"the wheel", {0.5f, 0}, true},
    };
    for (const Case& c : cases) {
        touch(7001, TouchPhase::Began, c.at);
        EXPECT_EQ(drag->held(0) != nullptr, c.grabs) << c.what;
        if (c.grabs) {
            EXPECT_EQ(drag->held(0), wheel.get());
            EXPECT_FLOAT_EQ(wheel->angularDrag(), drag->angularDrag);
        } else {
            EXPECT_FLOAT_EQ(wheel->angularDrag(), 0.5f) << c.what;
        }
        touch(7001, TouchPhase::Ended, c.at);
        frames(1);
        EXPECT_EQ(drag->held(0), nullptr) << c.what;
    }
    // Two fingers on empty space take fingers 0 and 1: a third, on the wheel, is finger 2.
    touch(31, TouchPhase::Began, {-3.5f, -3.5f});
    touch(62, TouchPhase::Began, {3.5f, -3.5f});
    touch(93, TouchPhase::Began, {0.5f, 0});
    for (int finger = 0; finger < 2; ++finger) EXPECT_EQ(drag->held(finger), nullptr);
    EXPECT_FLOAT_EQ(wheel->angularDrag(), 0.5f);
    // Once the first lifts, a new finger takes its number and grabs.
    touch(31, TouchPhase::Ended, {-3.5f, -3.5f});
    frames(1);
    touch(124, TouchPhase::Began, {-0.5f, 0});
    EXPECT_EQ(drag->held(0), wheel.get());
}

TEST_F(DragTest, ReleaseRestoresTheDragValuesOfTheFirstGrab) {
    EXPECT_EQ(drag->defaultAngularDrag(), -1);
    // The mouse is finger 0.
    engine.input().mouseMove(screen({0.5f, 0.5f}));
    engine.input().mouseButton(0, true);
    frames(2);
    EXPECT_EQ(drag->held(0), wheel.get());
    EXPECT_FLOAT_EQ(wheel->drag(), drag->linearDrag);
    engine.input().mouseButton(0, false);
    frames(2);
    EXPECT_FLOAT_EQ(wheel->angularDrag(), 0.5f);
    EXPECT_FLOAT_EQ(wheel->drag(), 0);
    // Another body later: released, it takes the first body's values, not its own.
    touch(0, TouchPhase::Began, {-3.5f, 3.5f});
    EXPECT_EQ(drag->held(0), ball.get());
    EXPECT_FLOAT_EQ(ball->angularDrag(), drag->angularDrag);
    touch(0, TouchPhase::Ended, {-3.5f, 3.5f});
    frames(1);
    EXPECT_FLOAT_EQ(ball->angularDrag(), 0.5f);
    EXPECT_FLOAT_EQ(ball->drag(), 0);
}

TEST_F(DragTest, ADragAroundThePivotTurnsTheWheel) {
    const float before = wheel->rotation();
    touch(0, TouchPhase::Began, {1.5f, 0});
    // A quarter turn counter-clockwise, slowly, then held there for a second.
    for (int i = 1; i <= 30; ++i) {
        const float a = 1.5708f * static_cast<float>(i) / 30;
        touch(0, TouchPhase::Moved, {1.5f * std::cos(a), 1.5f * std::sin(a)});
    }
    for (int i = 0; i < 60; ++i) touch(0, TouchPhase::Stationary, {0, 1.5f});
    const float turned = wheel->rotation() - before;
    EXPECT_GT(turned, 45);
    EXPECT_LT(turned, 135);
    touch(0, TouchPhase::Ended, {0, 1.5f});
    EXPECT_EQ(drag->held(0), nullptr);
}

}  // namespace
}  // namespace zelvane::menus
