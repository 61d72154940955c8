// The capsule lock: a changed count blinks between the old and new width, then settles; the
// lock disappears at zero.
#include "presentation/driver_lock.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/render/sprite_renderer.h"
#include "tests/presentation/scene_fixture.h"

namespace zelvane::presentation {
namespace {

using platform::SpriteRenderer;

// Watches a lock's count image and padlock while the displayed width catches up with the remaining
// count. make() builds the lock with an old width and a new count but runs no frame, so the blink
// starts under the test's own stepping. changesOver() then records the visible states in order, or
// a test steps frames itself to disturb the blink.
class DriverLockTest : public testing::SceneTest {
protected:
    DriverLock* lock = nullptr;
    SpriteRenderer* count = nullptr;
    SpriteRenderer* padlock = nullptr;

    void make(float width, int remaining) {
        auto& o = object("Lock");
        lock = &o.addComponent<DriverLock>();
        count = &object("Count", &o).addComponent<SpriteRenderer>();
        count->sprite = {"ui/pip.svg", {width, 0.3f}};
        padlock = &object("Padlock", &o).addComponent<SpriteRenderer>();
        lock->countImage = count;
        lock->lockImage = padlock;
        lock->remaining = remaining;
    }
    struct Shown {
        float width;
        bool visible;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    // What the lock shows over `seconds`, one entry per change.
    std::vector<Shown> changesOver(float seconds) {
        std::vector<Shown> out;
        for (int i = 0; i < static_cast<int>(seconds / STEP); ++i) {
            frames(1);
            EXPECT_EQ(count->enabled(), padlock->enabled());
            const Shown now{count->sprite.size.x, count->enabled()};
            // Repeated states are dropped, so the expected lists fix the order of the blink and
            // not how many frames each state lasts.
            if (out.empty() || !(out.back() == now)) out.push_back(now);
        }
        return out;
    }
};

TEST_F(DriverLockTest, ThreeToTwoBlinksBetweenTheWidthsAndEndsAtTwo) {
    make(3, 2);
    const auto shown = changesOver(1);
    EXPECT_EQ(shown, (std::vector<Shown>{
                         {3, true}, {2, true}, {3, true}, {2, true}, {3, true}, {2, true}}));
    // make() leaves this flag alone; the lock sets it.
    EXPECT_TRUE(count->tiled);
    EXPECT_FALSE(lock->animating);
}

TEST_F(DriverLockTest, TakingTheLastCapsuleHidesTheLock) {
    make(1, 0);
    const auto shown = changesOver(1);
    // Width 0 comes with both renderers off, so the blink alternates between shown and hidden and
    // ends hidden.
    EXPECT_EQ(shown, (std::vector<Shown>{
                         {1, true}, {0, false}, {1, true}, {0, false}, {1, true}, {0, false}}));
}

TEST_F(DriverLockTest, ACountChangedDuringTheBlinkSettlesOnTheNewest) {
    make(3, 2);
    // 20 frames are about 0.31 s, before the blink from 3 to 2 has settled.
    frames(20);
    lock->remaining = 1;
    frames(64);
    EXPECT_EQ(count->sprite.size.x, 1);
    EXPECT_FALSE(lock->animating);
}

TEST_F(DriverLockTest, ABlinkCutShortByDeactivationStartsAgainOnReactivation) {
    make(3, 2);
    frames(5);
    lock->gameObject().setActive(false);
    frames(5);
    lock->gameObject().setActive(true);
    // The count is still 2, so a full second lets the restarted blink finish there; a blink left
    // hanging would keep animating set.
    frames(64);
    EXPECT_EQ(count->sprite.size.x, 2);
    EXPECT_FALSE(lock->animating);
}

}  // namespace
}  // namespace zelvane::presentation
