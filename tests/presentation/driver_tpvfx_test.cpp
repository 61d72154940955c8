// The teleport beam: head and tail positions over the animation, and one finish.
#include "presentation/driver_tpvfx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/render/line_renderer.h"
#include "tests/presentation/scene_fixture.h"

namespace zelvane::presentation {
namespace {

struct Tick {
    float i, tailX, headX;
};

class DriverTPVFXTest : public testing::SceneTest {};

TEST_F(DriverTPVFXTest, HeadShootsOutTailCatchesUpAtSeventyPercent) {
    auto& o = object("Beam");
    auto& line = o.addComponent<platform::LineRenderer>();
    auto& beam = o.addComponent<DriverTPVFX>();
    beam.from = {1, 2, 0};
    beam.to = {11, 2, 0};
    std::vector<Tick> ticks;
    int finished = 0;
    beam.Animate(
        1,
        [&](float i) {
            ASSERT_EQ(line.positions.size(), 2u);
            EXPECT_EQ(line.positions[0].y, 2);
            ticks.push_back({i, line.positions[0].x, line.positions[1].x});
        },
        [&] { ++finished; });
    frames(20, 1 / 16.f);

    const auto at = [&](float i) {
        auto it = std::find_if(ticks.begin(), ticks.end(), [i](const Tick& t) { return t.i == i; });
        EXPECT_NE(it, ticks.end()) << i;
        return it == ticks.end() ? Tick{} : *it;
    };
    const struct {
        float i, tailX, headX;
    } expected[] = {
        {0, 1.0243f, 1},            // 0.3^5; the head starts at `from`
        {0.5f, 4.2768f, 10.6875f},  // 0.8^5; 1 - 0.5^5
        {0.75f, 11, 10.9902f},      // the tail is clamped at the target from 0.7 on
        {1, 11, 11},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.i);
        const Tick t = at(e.i);
        EXPECT_NEAR(t.tailX, e.tailX, 1e-3f);
        EXPECT_NEAR(t.headX, e.headX, 1e-3f);
    }
    // 1/16 s frames land exactly on the duration, so progress 1 arrives twice; one finish.
    EXPECT_EQ(std::count_if(ticks.begin(), ticks.end(), [](const Tick& t) { return t.i == 1; }), 2);
    EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace zelvane::presentation
