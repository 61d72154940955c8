// Sprite animator.
#include "presentation/self_animated.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/render/sprite_renderer.h"

namespace zelvane::presentation {

// Moves a time through the current animation frame by frame and turns it into a picture on the
// object's SpriteRenderer. Play and PlayOnce both go through ChangeAnimation, which rejects an
// unfinished play-once, looks the name up and restarts the time; update then advances the time and
// showPictureAt picks the picture for it. The list is shared and const, so each animator keeps
// just its own index, time, settings and promise.
SharedAnimationList shareAnimations(AnimationList list) {
    return std::make_shared<const AnimationList>(std::move(list));
}

void SelfAnimated::setAnimations(AnimationList list) {
    setAnimations(shareAnimations(std::move(list)));
}

void SelfAnimated::setAnimations(SharedAnimationList list) {
    animations_ = std::move(list);
    // An index into the old list means nothing in the new one.
    animationIndex = -1;
}

std::span<const Animation> SelfAnimated::animations() const {
    if (!animations_) return {};
    return {animations_->data(), animations_->size()};
}

bool SelfAnimated::hasAnimation(const std::string& name) const {
    for (const Animation& a : animations())
        if (a.name == name) return true;
    return false;
}

std::span<const platform::Sprite> SelfAnimated::currentPictures() const {
    const std::span<const Animation> list = animations();
    if (animationIndex < 0 || animationIndex >= static_cast<int>(list.size())) return {};
    const auto& sprites = list[static_cast<size_t>(animationIndex)].sprites;
    return {sprites.data(), sprites.size()};
}

void SelfAnimated::rejectPending(const char* reason) {
    if (!animEnded || !animEnded->isPending()) return;
    // Forgotten first: whatever the rejection runs sees no pending play-once.
    platform::Promise<void> interrupted = std::move(*animEnded);
    animEnded.reset();
    interrupted.reject(platform::makeError(reason));
}

void SelfAnimated::onDestroy() { rejectPending("Animator destroyed"); }

void SelfAnimated::ChangeAnimation(const std::string& name) {
    rejectPending("Animation interrupted");
    animationIndex = -1;
    const std::span<const Animation> list = animations();
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name == name) {
            animationIndex = static_cast<int>(i);
            break;
        }
    }
    acc = 0;
    // An unknown name has left the index at -1, so this draws nothing and the renderer keeps the
    // picture it had.
    showPictureAt(0);
}

void SelfAnimated::Play(const std::string& name, float duration) {
    if (duration > 0) animationDurationInSec = duration;
    ChangeAnimation(name);
    animate = true;
    loop = true;
}

platform::Promise<void> SelfAnimated::PlayOnce(const std::string& name, float duration) {
    Play(name, duration);
    // Play has just set loop to true, and its ChangeAnimation rejects a pending promise, so the
    // flag and the new promise must both be set after it.
    loop = false;
    animEnded = platform::Promise<void>();
    return *animEnded;
}

std::optional<std::string> SelfAnimated::currentAnimation() const {
    const std::span<const Animation> list = animations();
    if (animationIndex < 0 || animationIndex >= static_cast<int>(list.size())) return std::nullopt;
    return list[static_cast<size_t>(animationIndex)].name;
}

void SelfAnimated::update() {
    if (!animate) return;
    const float duration = animationDurationInSec;
    const float dt = engine().clock().deltaTime();
    if (loop) {
        // The remainder carries over: with a duration of 0.5, 0.45 + 0.1 gives 0.05 rather than 0,
        // so the loop keeps its pace.
        acc = duration > 0 ? std::fmod(acc + dt, duration) : 0;
    } else if (acc < duration) {
        acc += dt;
        if (acc >= duration) {
            // Held at exactly the duration, the time fails the test above on later frames, so the
            // pass ends once and its last picture stays.
            acc = duration;
            resolveEnded();
        }
    } else if (duration <= 0) {
        resolveEnded();  // a pass without length is over at once
    }
    // acc is read only now, so if resolving has started another animation, the picture comes from
    // that one's time.
    showPictureAt(acc);
}

void SelfAnimated::resolveEnded() {
    if (!animEnded || !animEnded->isPending()) return;
    // A copy: a continuation may start another play-once, replacing animEnded.
    platform::Promise<void> ended = *animEnded;
    ended.resolve();
}

void SelfAnimated::showPictureAt(float time) {
    const std::span<const platform::Sprite> sprites = currentPictures();
    if (sprites.empty()) return;
    if (!renderer_) renderer_ = gameObject().getComponent<platform::SpriteRenderer>();
    platform::SpriteRenderer* renderer = renderer_.get();
    if (renderer == nullptr) return;
    const float n = static_cast<float>(sprites.size());
    const float duration = animationDurationInSec;
    // A pass without length is over at once: its last picture.
    const float position = duration > 0 ? n * time / duration : n;
    // Four pictures over 0.5 seconds: time 0.3 gives position 2.4 and so picture 2, while time 0.5
    // gives 4, which is cut to 3, the last index.
    spriteIndex = static_cast<int>(std::floor(std::max(0.0f, std::min(n - 1, position))));
    // Every frame shows a picture; assign only a change (no string copy per frame).
    const platform::Sprite& next = sprites[static_cast<size_t>(spriteIndex)];
    if (!(renderer->sprite == next)) renderer->sprite = next;
}

}  // namespace zelvane::presentation
