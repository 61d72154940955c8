// The decorative motions over time: blink phases, the highlight's cycle, a steady spin and a
// bounded jitter.
#include "presentation/decorative_motions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/sprite_renderer.h"
#include "tests/presentation/scene_fixture.h"

namespace zelvane::presentation {
namespace {

class DecorativeMotionsTest : public testing::SceneTest {};

TEST_F(DecorativeMotionsTest, BlinkShowsOneSecondAndHidesTheNext) {
    auto& light = object("Light");
    auto& renderer = light.addComponent<platform::SpriteRenderer>();
    renderer.color = {1, 0.5f, 0.25f, 0.8f};
    auto& blink = light.addComponent<Blink>();
    EXPECT_EQ(blink.visible, renderer.color);
    // Frames run, then the engine time of the last frame decides.
    struct Case {
        int frame;  // engine time = frame / 64 s
        bool shown;
    };
    int at = 0;
    for (const Case& c : {Case{1, true}, Case{63, true}, Case{64, false}, Case{100, false},
                          Case{127, false}, Case{128, true}, Case{200, false}, Case{256, true}}) {
        frames(c.frame - at);
        at = c.frame;
        EXPECT_EQ(renderer.color, c.shown ? blink.visible : blink.invisible)
            << "at " << c.frame << "/64 s";
    }
}

TEST_F(DecorativeMotionsTest, AutoRotateTurnsAtItsSpeed) {
    auto& fan = object("Fan");
    fan.addComponent<AutoRotate>().speed = -90;
    frames(64);
    EXPECT_NEAR(fan.transform().localEulerAngles.z, -90, 1e-3f);
    frames(32);
    EXPECT_NEAR(fan.transform().localEulerAngles.z, -135, 1e-3f);
}

TEST_F(DecorativeMotionsTest, RotateHighlightWindsBackTurnsOncePausesAndRepeatsEvery1_6s) {
    auto& star = object("Star");
    auto& highlight = star.addComponent<RotateHighlight>();
    struct Case {
        float time;       // seconds since the scene's first frame
        float low, high;  // the expected progress range
        bool animating;
    };
    // Wind-back to -0.2 over 0.3 s, one elastic turn to 1 by 1.1 s, rest until 1.6 s, again.
    const Case cases[] = {
        {0.15f, -0.16f, -0.14f, true},  // -quadOut(0.5) * 0.2 = -0.15
        {0.30f, -0.21f, -0.19f, true},
        {0.70f, 0.9f, 1.35f, true},  // mid-turn, overshooting on the way
        {1.20f, 1.0f, 1.0f, true},   // resting at one full turn
        {1.55f, 1.0f, 1.0f, true},
        {1.75f, -0.2f, -0.05f, true},  // the next cycle's wind-back
        {2.90f, 1.0f, 1.0f, true},
    };
    float now = 0;
    for (const Case& c : cases) {
        while (now + STEP / 2 < c.time) {
            frames(1);
            now += STEP;
        }
        EXPECT_GE(highlight.progress, c.low) << "at " << c.time << " s";
        EXPECT_LE(highlight.progress, c.high) << "at " << c.time << " s";
        EXPECT_EQ(highlight.animating, c.animating) << "at " << c.time << " s";
        EXPECT_NEAR(star.transform().localEulerAngles.z, highlight.progress * -360, 1e-3f);
    }

    // Switched off, the running cycle ends and no other starts.
    highlight.enableAnimation = false;
    frames(128);
    EXPECT_FALSE(highlight.animating);
    EXPECT_EQ(highlight.progress, 1);
}

TEST_F(DecorativeMotionsTest, RandomMoveJittersByAtMostAHalfTenthPerFrame) {
    auto& part = object("Part");
    part.transform().localPosition = {3, 4, 1};
    part.addComponent<RandomMove>();
    platform::Vec3 before = part.transform().localPosition;
    bool moved = false;
    for (int i = 0; i < 50; ++i) {
        frames(1);
        const platform::Vec3 now = part.transform().localPosition;
        EXPECT_LE(std::fabs(now.x - before.x), 0.05f);
        EXPECT_LE(std::fabs(now.y - before.y), 0.05f);
        EXPECT_EQ(now.z, 1);
        moved = moved || now.x != before.x;
        before = now;
    }
    EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace zelvane::presentation
