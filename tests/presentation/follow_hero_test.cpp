// The follower: 30 % of the way per physics step, in x and y only.
#include "presentation/follow_hero.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/presentation/scene_fixture.h"

namespace zelvane::presentation {
namespace {

class FollowHeroTest : public testing::SceneTest {};

TEST_F(FollowHeroTest, MovesThirtyPercentTowardsTheTargetEachPhysicsStepKeepingItsDepth) {
    auto& hero = object("Hero");
    hero.transform().localPosition = {10, 20, -3};
    auto& bubble = object("Bubble");
    bubble.transform().localPosition = {0, 0, 5};
    auto& follow = bubble.addComponent<FollowHero>();
    // Three whole physics steps run without a target and the bubble must not drift.
    frames(3, platform::Clock::FIXED_STEP);
    EXPECT_EQ(bubble.transform().position(), (platform::Vec3{0, 0, 5}));  // no target

    follow.target = &hero;
    const float step = platform::Clock::FIXED_STEP;
    frames(1, step);
    // Each step covers 0.3 of the gap that is left: 0 + 0.3 * 10 = 3 here, then 3 + 0.3 * 7 = 5.1.
    EXPECT_NEAR(bubble.transform().position().x, 3, 1e-5f);
    EXPECT_NEAR(bubble.transform().position().y, 6, 1e-5f);
    frames(1, step);
    EXPECT_NEAR(bubble.transform().position().x, 5.1f, 1e-5f);
    EXPECT_NEAR(bubble.transform().position().y, 10.2f, 1e-5f);
    // Two steps due in one frame move twice.
    frames(1, 2 * step);
    // A gap of 4.9 is left, and two steps keep 0.7 * 0.7 = 0.49 of it, so x ends near 7.599.
    EXPECT_NEAR(bubble.transform().position().x, 10 - 4.9f * 0.49f, 1e-4f);
    EXPECT_EQ(bubble.transform().position().z, 5);

    // The test leaves follow.target as it is, so the follower itself has to notice that the hero
    // is gone and hold its place.
    engine.destroyImmediate(hero);
    const platform::Vec3 before = bubble.transform().position();
    frames(3, step);
    EXPECT_EQ(bubble.transform().position(), before);
}

}  // namespace
}  // namespace zelvane::presentation
