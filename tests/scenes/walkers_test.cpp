// Walker bodies from the templates: the bodies of one look hold one animation list, yet each
// plays and shows its own pictures.
#include "scenes/walkers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/object_pool.h"
#include "platform/engine.h"
#include "platform/render/sprite_renderer.h"
#include "presentation/self_animated.h"
#include "scenes/level_objects.h"

namespace zelvane::scenes {
namespace {

using platform::GameObject;
using presentation::SelfAnimated;

class WalkersTest : public ::testing::Test {
protected:
    platform::Engine engine;

    void SetUp() override {
        engine.registerScene("Test", [](platform::Engine&, platform::Scene&) {});
        engine.loadSceneNow("Test");
        registerActorTemplates(engine);
    }
    static SelfAnimated& animator(GameObject& body) { return *body.getComponent<SelfAnimated>(); }
    static const std::string& picture(GameObject& body) {
        return body.getComponent<platform::SpriteRenderer>()->sprite.path;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.runFrame(1 / 16.f);
    }
};

TEST_F(WalkersTest, BodiesOfOneLookShareOneListAndOtherLooksHaveTheirOwn) {
    engine::GameObjectArrayPool echoes(engine, "Echo", 3);
    engine::GameObjectArrayPool echoes2(engine, "Echo2", 2);
    const GameObject& pool = *echoes.parent();
    const auto& shared = animator(pool.child(0)).animationList();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->size(), 8u);
    for (size_t i = 1; i < pool.childCount(); ++i)
        EXPECT_EQ(animator(pool.child(i)).animationList(), shared);

    const auto& other = animator(echoes2.parent()->child(0)).animationList();
    EXPECT_EQ(animator(echoes2.parent()->child(1)).animationList(), other);
    EXPECT_NE(other, shared);
    EXPECT_EQ(other->front().sprites.front().path, "characters/echo2/move_up_0.svg");
    GameObject& doc = engine.instantiate("DocMEntity");
    EXPECT_NE(animator(doc).animationList(), shared);
    EXPECT_NE(animator(doc).animationList(), other);

    // A body built on its own (a hero's) holds a list of its own.
    GameObject& hero = engine.createObject("Character");
    buildWalkerBody(hero, "echo", true);
    EXPECT_NE(animator(hero).animationList(), shared);
}

TEST_F(WalkersTest, BodiesSharingAListPlayAndShowTheirOwnPictures) {
    engine::GameObjectArrayPool echoes(engine, "Echo", 2);
    GameObject& walking = echoes.Spawn();
    GameObject& standing = echoes.Spawn();
    EXPECT_EQ(picture(walking), "characters/echo/stop_down.svg");

    animator(walking).Play("MoveRIGHT", 0.5f);
    frames(3);  // 3/16 s into a 0.5 s pass of 4 pictures
    EXPECT_EQ(picture(walking), "characters/echo/move_right_1.svg");
    EXPECT_EQ(picture(standing), "characters/echo/stop_down.svg");
    EXPECT_EQ(animator(standing).currentAnimation(), "StopDOWN");

    animator(walking).Pause();
    animator(standing).Play("MoveUP", 0.5f);
    frames(5);
    EXPECT_EQ(picture(walking), "characters/echo/move_right_1.svg");
    EXPECT_EQ(picture(standing), "characters/echo/move_up_2.svg");
    EXPECT_EQ(animator(walking).currentAnimation(), "MoveRIGHT");

    // The list outlives any body that holds it: a body gone leaves the others playing, and
    // the template goes on building bodies after the whole pool is gone.
    engine.destroyImmediate(walking);
    frames(2);
    EXPECT_EQ(picture(standing), "characters/echo/move_up_3.svg");
    engine.destroyImmediate(*echoes.parent());
    GameObject& later = engine.instantiate("Echo");
    animator(later).Play("StopLEFT");
    EXPECT_EQ(picture(later), "characters/echo/stop_left.svg");
}

}  // namespace
}  // namespace zelvane::scenes
