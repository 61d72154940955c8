// The sprite animator: which picture shows when, looping and play-once, interruptions.
#include "presentation/self_animated.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/sprite_renderer.h"
#include "tests/presentation/scene_fixture.h"

namespace zelvane::presentation {
namespace {

using platform::SpriteRenderer;
using testing::pictures;

// 1/16 s frames: a 0.5 s pass of 4 pictures shows each for two frames.
constexpr float SIXTEENTH = 1 / 16.f;

class SelfAnimatedTest : public testing::SceneTest {
protected:
    SpriteRenderer* renderer = nullptr;
    SelfAnimated* anim = nullptr;

    // The base class loads the scene, so it has to run before the first object is made.
    void SetUp() override {
        SceneTest::SetUp();
        auto& o = object("walker");
        renderer = &o.addComponent<SpriteRenderer>(platform::Sprite{"start"});
        anim = &o.addComponent<SelfAnimated>();
        // The order gives the indices: walk 0, open 1, empty 2. The last has a name but no
        // pictures.
        anim->setAnimations({pictures("walk", 4), pictures("open", 4), Animation{"empty", {}}});
    }
    // The picture index and the picture drawn after each of n frames.
    std::vector<int> indicesOver(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            frames(1, SIXTEENTH);
            out.push_back(anim->spriteIndex);
            // Compares what is drawn with the index reported. This needs a current animation with
            // pictures, since an animationIndex of -1 is no valid position in the list.
            EXPECT_EQ(renderer->sprite.path,
                      anim->animations()[static_cast<size_t>(anim->animationIndex)]
                          .sprites[static_cast<size_t>(anim->spriteIndex)]
                          .path);
        }
        return out;
    }
};

TEST_F(SelfAnimatedTest, LoopingPicturesFollowTheTimeAndWrapAtTheDuration) {
    anim->Play("walk");  // duration kept: 0.5 s
    EXPECT_EQ(renderer->sprite.path, "walk_0");
    EXPECT_EQ(anim->currentAnimation(), "walk");
    // Each picture lasts 0.5 / 4 = 0.125 s, two frames. Frame 2 moves on to picture 1, and frame 8
    // reaches 0.5 s and wraps to picture 0.
    EXPECT_EQ(indicesOver(10), (std::vector<int>{0, 1, 1, 2, 2, 3, 3, 0, 0, 1}));
    // Ten frames are 0.625 s; less one pass of 0.5 s, two frames remain.
    EXPECT_FLOAT_EQ(anim->acc, 2 * SIXTEENTH);

    anim->Pause();
    EXPECT_EQ(indicesOver(3), (std::vector<int>{1, 1, 1}));
    anim->Resume();
    // Paused time is not counted: the clock goes on from 2/16 s to 3/16 and 4/16, which gives
    // pictures 1 and 2.
    EXPECT_EQ(indicesOver(2), (std::vector<int>{1, 2}));
}

TEST_F(SelfAnimatedTest, PlayOnceHoldsItsLastPictureAndResolvesOnce) {
    int resolved = 0;
    anim->PlayOnce("open", 0.25f).then([&] { ++resolved; });
    EXPECT_FLOAT_EQ(anim->animationDurationInSec, 0.25f);
    EXPECT_EQ(indicesOver(3), (std::vector<int>{1, 2, 3}));
    // Three frames are 0.1875 s, so the last picture already shows while the pass of 0.25 s is
    // still running.
    EXPECT_EQ(resolved, 0);
    // The first of these frames reaches 0.25 s and resolves the promise; the others hold picture 3
    // and must not resolve it again.
    EXPECT_EQ(indicesOver(6), (std::vector<int>(6, 3)));
    EXPECT_EQ(resolved, 1);
    EXPECT_FLOAT_EQ(anim->acc, 0.25f);

    // A finished play-once is not rejected by the next animation.
    bool rejected = false;
    // The settled promise is still held in animEnded, so a handler can be attached to see whether
    // Play wrongly rejects it.
    anim->animEnded->catchError([&](const platform::Error&) { rejected = true; });
    anim->Play("walk");  // keeps the 0.25 s duration
    EXPECT_FALSE(rejected);
    EXPECT_TRUE(anim->loop);
    EXPECT_EQ(indicesOver(5), (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST_F(SelfAnimatedTest, ChangingAnimationRejectsThePendingPlayOnce) {
    int resolved = 0;
    std::string error;
    anim->PlayOnce("open", 0.25f)
        .then([&] { ++resolved; })
        .catchError([&](const platform::Error& e) { error = platform::errorMessage(e); });
    frames(2, SIXTEENTH);

    anim->Play("walk");
    // No frame runs after Play, so the rejection has to happen within the call.
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(anim->animEnded.has_value());
    EXPECT_EQ(renderer->sprite.path, "walk_0");
    EXPECT_TRUE(anim->loop);
    // Eight frames are 0.5 s, well past the end the interrupted pass would have had.
    frames(8, SIXTEENTH);
    EXPECT_EQ(resolved, 0);
    EXPECT_EQ(logs.count(platform::LogLevel::Error), 0);
}

TEST_F(SelfAnimatedTest, DestroyingTheAnimatorRejectsItsPendingPlayOnce) {
    bool rejected = false;
    anim->PlayOnce("open", 0.25f).catchError([&](const platform::Error&) { rejected = true; });
    frames(1, SIXTEENTH);
    // The rejection comes during the destruction, so whoever waits for the animation is not left
    // waiting.
    engine.destroyImmediate(anim->gameObject());
    EXPECT_TRUE(rejected);
}

TEST_F(SelfAnimatedTest, NothingIsShownWithoutAnAnimationOrPictures) {
    anim->Play("walk");
    frames(2, SIXTEENTH);
    // After 0.125 s of the default 0.5 s pass, picture 1 shows; the checks below need this
    // starting point.
    ASSERT_EQ(renderer->sprite.path, "walk_1");

    // An unknown name and an animation without pictures act alike: the last picture and its index
    // stay.
    for (const char* name : {"missing", "empty"}) {
        SCOPED_TRACE(name);
        anim->Play(name);
        frames(3, SIXTEENTH);
        EXPECT_EQ(renderer->sprite.path, "walk_1");
        EXPECT_EQ(anim->spriteIndex, 1);
    }
    anim->ChangeAnimation("missing");
    EXPECT_EQ(anim->animationIndex, -1);
    EXPECT_EQ(anim->currentAnimation(), std::nullopt);
}

TEST_F(SelfAnimatedTest, ANewListLeavesNoAnimationCurrent) {
    anim->Play("open");
    frames(2, SIXTEENTH);
    // A list without "open": an index kept from the old list would show one of its pictures.
    anim->setAnimations(shareAnimations({pictures("walk", 4), pictures("stuck", 2)}));
    EXPECT_EQ(anim->currentAnimation(), std::nullopt);
    frames(2, SIXTEENTH);
    // Changing the list does not clear the renderer, so the old picture stays until another
    // animation plays.
    EXPECT_EQ(renderer->sprite.path, "open_1");

    // A shared list that holds nothing reads as an empty one, and Play then finds no animation to
    // make current.
    anim->setAnimations(SharedAnimationList{});
    EXPECT_TRUE(anim->animations().empty());
    anim->Play("walk");
    frames(2, SIXTEENTH);
    EXPECT_EQ(anim->currentAnimation(), std::nullopt);
    EXPECT_EQ(renderer->sprite.path, "open_1");
}

TEST_F(SelfAnimatedTest, AnObjectWithoutSpriteRendererIsLeftAlone) {
    auto& bare = object("bare").addComponent<SelfAnimated>();
    bare.setAnimations({pictures("walk", 4)});
    bare.Play("walk");
    frames(5, SIXTEENTH);
    EXPECT_EQ(bare.currentAnimation(), "walk");
    // With a renderer, five frames would have reached picture 2 (0.3125 s at 0.125 s each).
    // Without one the animation is still chosen, but its pictures do not advance.
    EXPECT_EQ(bare.spriteIndex, 0);
}

}  // namespace
}  // namespace zelvane::presentation
