// A loaded empty scene and a fixed frame step for the driver tests. The log is captured for
// the whole test, engine teardown included.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/render/sprite.h"
#include "presentation/self_animated.h"

namespace zelvane::presentation::testing {

class SceneTest : public ::testing::Test {
protected:
    // 1/64 s sums exactly in binary, so frame counts give exact times.
    static constexpr float STEP = 1 / 64.f;

    platform::LogCapture logs;  // first: outlives the engine
    platform::Engine engine;

    void SetUp() override {
        engine.registerScene("Test", [](platform::Engine&, platform::Scene&) {});
        engine.loadSceneNow("Test");
    }
    void frames(int n, float step = STEP) {
        for (int i = 0; i < n; ++i) engine.runFrame(step);
    }
    platform::GameObject& object(std::string name, platform::GameObject* parent = nullptr) {
        return engine.createObject(std::move(name), parent);
    }
};

// An animation of `count` pictures named "<name>_<i>".
inline Animation pictures(const std::string& name, int count) {
    Animation a{name, {}};
    for (int i = 0; i < count; ++i)
        a.sprites.push_back(platform::Sprite{name + "_" + std::to_string(i)});
    return a;
}

}  // namespace zelvane::presentation::testing
