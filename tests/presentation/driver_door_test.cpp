// The door driver: the collider follows at once, tint and animation after their delay, and
// the closing sequence ends on "default" unless something interrupts it.
#include "presentation/driver_door.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/collider.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/self_animated.h"
#include "tests/presentation/scene_fixture.h"

namespace zelvane::presentation {
namespace {

using platform::BoxCollider2D;
using platform::Color;
using platform::GameObject;
using platform::SpriteRenderer;
using testing::pictures;

// Drives a door made of a plate and a leaf through opening, jamming and closing, and reads back
// what each part shows. SetUp registers the template; makeDoor builds an instance, recolours its
// plate and runs one frame to start the driver. Tests then call TriggerDoor and step frames of
// fixed length, because the delays are checked to the frame. The three colours differ, so a tint
// shows where it came from.
const Color GREY{0.4f, 0.4f, 0.4f, 1};
const Color PLATE{0.2f, 0.3f, 0.9f, 1};  // what the layout gives the plate after building
const Color GLOW{0.1f, 1, 0.6f, 1};

class DriverDoorTest : public testing::SceneTest {
protected:
    DriverDoor* driver = nullptr;
    SelfAnimated* plate = nullptr;
    SelfAnimated* leaf = nullptr;
    BoxCollider2D* collider = nullptr;

    static void addAnimator(GameObject& o) {
        o.addComponent<SpriteRenderer>().color = GREY;
        auto& a = o.addComponent<SelfAnimated>();
        a.setAnimations({pictures("default", 2), pictures("opening", 3), pictures("closing", 3),
                         pictures("stuck", 3)});
        a.animationDurationInSec = 0.8f;
    }

    void SetUp() override {
        SceneTest::SetUp();
        // Built at run time from a template, as the level layout does.
        engine.registerTemplate("Door", [](GameObject& root) {
            auto& d = root.addComponent<DriverDoor>();
            // Creation order fixes the child indices: makeDoor reads the plate as child 0 and the
            // leaf as child 1.
            auto& trigger = root.engine().createObject("Trigger", &root);
            auto& door = root.engine().createObject("Leaf", &root);
            addAnimator(trigger);
            addAnimator(door);
            door.addComponent<BoxCollider2D>();
            d.trigger = &trigger;
            d.door = &door;
            d.triggerActivatedColor = GLOW;
        });
        makeDoor();
    }
    // A fresh door, started.
    void makeDoor() {
        GameObject& root = engine.instantiate("Door");
        // Recoloured after the build but before the first frame. The driver is expected to
        // remember PLATE, so it has to read the colour when it starts; read during the build, it
        // would be GREY.
        root.child(0).getComponent<SpriteRenderer>()->color = PLATE;
        driver = root.getComponent<DriverDoor>();
        plate = root.child(0).getComponent<SelfAnimated>();
        leaf = root.child(1).getComponent<SelfAnimated>();
        collider = root.child(1).getComponent<BoxCollider2D>();
        frames(1);
    }
    Color plateColor() const { return plate->gameObject().getComponent<SpriteRenderer>()->color; }
    Color leafColor() const { return leaf->gameObject().getComponent<SpriteRenderer>()->color; }
    // Rounds up so that at least the given time passes: 0.22 s is 14.08 frames of 1/64 s, so 15
    // run.
    void runFor(float seconds) { frames(static_cast<int>(std::ceil(seconds / STEP))); }
    void openFully() {
        driver->TriggerDoor(true, false);
        // isOpen() changes only together with the delayed animation, so the run must outlast the
        // 0.22 s delay.
        runFor(1);
        ASSERT_TRUE(driver->isOpen());
    }
};

TEST_F(DriverDoorTest, OnLoadPlaysDefaultAndRemembersThePlateColour) {
    EXPECT_EQ(plate->currentAnimation(), "default");
    EXPECT_EQ(leaf->currentAnimation(), "default");
    EXPECT_TRUE(leaf->loop);
    EXPECT_FLOAT_EQ(leaf->animationDurationInSec, 0.8f);  // unchanged
    EXPECT_EQ(driver->triggerDisabledColor, PLATE);
    EXPECT_TRUE(collider->enabled());
    EXPECT_FALSE(driver->isOpen());
    EXPECT_FALSE(driver->isFreezingSomeone());
}

// One TriggerDoor call and its expected outcome. The animation name also decides the expected
// flags: "opening" means open, "stuck" means freezing someone, "closing" means neither.
struct DoorCase {
    const char* name;
    bool startOpen;
    bool activating;
    bool someoneIsStuck;
    bool colliderAfter;  // enabled: closed
    float delaySeconds;
    const char* animation;
    bool activatedTint;
};

TEST_F(DriverDoorTest, ColliderChangesAtOnceTintAndAnimationAfterTheDelay) {
    // Jamming leaves the collider as it was, off for an open door and on for a closed one, and has
    // a shorter delay than opening or closing.
    const DoorCase cases[] = {
        {"open", false, true, false, false, 0.22f, "opening", true},
        {"jam an open door", true, false, true, false, 0.1f, "stuck", false},
        {"jam a closed door", false, false, true, true, 0.1f, "stuck", false},
        {"close", true, false, false, true, 0.22f, "closing", false},
    };
    for (const DoorCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a newly built door, so no colour or flag carries over from the case
        // before.
        engine.loadSceneNow("Test");
        makeDoor();
        if (c.startOpen) openFully();
        const auto animBefore = leaf->currentAnimation();
        const Color plateBefore = plateColor(), leafBefore = leafColor();
        const bool openBefore = driver->isOpen();

        driver->TriggerDoor(c.activating, c.someoneIsStuck);
        EXPECT_EQ(collider->enabled(), c.colliderAfter);
        // Just before the delay nothing else has changed, the flags included.
        frames(static_cast<int>(c.delaySeconds / STEP));
        EXPECT_EQ(leaf->currentAnimation(), animBefore);
        EXPECT_EQ(plateColor(), plateBefore);
        EXPECT_EQ(leafColor(), leafBefore);
        EXPECT_EQ(driver->isOpen(), openBefore);

        // The cast above dropped the fraction: 0.22 s became 14 frames (0.219 s) and 0.1 s became
        // 6 (0.094 s). This one extra frame crosses the delay.
        frames(1);
        EXPECT_EQ(leaf->currentAnimation(), c.animation);
        EXPECT_FALSE(leaf->loop);
        // Both parts share one tint. A closed leaf that is jammed therefore goes from its own GREY
        // to PLATE, the colour remembered from the plate.
        const Color tint = c.activatedTint ? GLOW : PLATE;
        EXPECT_EQ(plateColor(), tint);
        EXPECT_EQ(leafColor(), tint);
        EXPECT_EQ(plate->currentAnimation(), "default");  // the plate only changes colour
        EXPECT_EQ(collider->enabled(), c.colliderAfter);
        // A jammed door does not count as open, even when its collider is off.
        EXPECT_EQ(driver->isOpen(), std::string(c.animation) == "opening");
        EXPECT_EQ(driver->isFreezingSomeone(), std::string(c.animation) == "stuck");
    }
}

TEST_F(DriverDoorTest, AJammedDoorHoldsTheLastPictureOfStuck) {
    openFully();
    driver->TriggerDoor(false, true);
    runFor(1);
    EXPECT_TRUE(driver->isFreezingSomeone());
    // "stuck" has three pictures, so index 2 is the last; without looping the leaf stays on it.
    EXPECT_EQ(leaf->spriteIndex, 2);
    EXPECT_FALSE(collider->enabled());
}

TEST_F(DriverDoorTest, ClosingEndsOnDefaultLoopingOverHalfASecond) {
    openFully();
    driver->TriggerDoor(false, false);
    // 27 frames after the call "closing" must still be playing; the 7 frames run next must bring
    // "default".
    runFor(0.22f + 0.2f);
    EXPECT_EQ(leaf->currentAnimation(), "closing");
    runFor(0.1f);
    EXPECT_EQ(leaf->currentAnimation(), "default");
    EXPECT_TRUE(leaf->loop);
    // The switch to "default" also replaces the 0.8 s that addAnimator set.
    EXPECT_FLOAT_EQ(leaf->animationDurationInSec, 0.5f);
    EXPECT_FALSE(driver->isOpen());
    EXPECT_TRUE(collider->enabled());
    EXPECT_TRUE(logs.lines().empty());
}

TEST_F(DriverDoorTest, AnInterruptedClosingIsLoggedAndDoesNotSwitchToDefault) {
    openFully();
    driver->TriggerDoor(false, false);
    // Only just past the delay, so "closing" has begun and can still be interrupted.
    runFor(0.22f);
    ASSERT_EQ(leaf->currentAnimation(), "closing");

    // Reopened before the closing ends: "opening" takes over 220 ms later.
    driver->TriggerDoor(true, false);
    EXPECT_FALSE(collider->enabled());
    runFor(0.22f);
    EXPECT_EQ(leaf->currentAnimation(), "opening");
    EXPECT_TRUE(logs.contains(platform::LogLevel::Warning, "Door closing interrupted"));
    // Long enough for an undisturbed closing to have reached "default", so a leftover step of the
    // old sequence would show here.
    runFor(1);
    EXPECT_EQ(leaf->currentAnimation(), "opening");
    EXPECT_TRUE(driver->isOpen());
    EXPECT_EQ(logs.count(platform::LogLevel::Error), 0);
}

}  // namespace
}  // namespace zelvane::presentation
