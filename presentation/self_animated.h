// The frame-by-frame sprite animator of walkers and doors: named picture lists played in a
// loop or once, shown on the object's SpriteRenderer. The name of the current animation is
// also where walkers keep their facing, so other code reads it. The list of animations is
// immutable and may be shared: the pools' hundreds of bodies of one look hold one list.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/game_object.h"
#include "platform/object.h"
#include "platform/promise.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {
class SpriteRenderer;
}

namespace zelvane::presentation {

// One named animation: its pictures in playing order.
struct Animation {
    std::string name;
    std::vector<platform::Sprite> sprites;
};

// Animations in lookup order (the first of a name wins).
using AnimationList = std::vector<Animation>;
// An immutable animation list that several animators may hold at once.
using SharedAnimationList = std::shared_ptr<const AnimationList>;

// Freezes `list` into one object to hand to any number of animators.
SharedAnimationList shareAnimations(AnimationList list);

class SelfAnimated final : public platform::Component {
public:
    // Scene settings.
    // Gives this animator a list of its own; no animation is current afterwards.
    void setAnimations(AnimationList list);
    // Shares `list` (null: none) with whoever else holds it; no animation is current
    // afterwards.
    void setAnimations(SharedAnimationList list);
    // The animations, in lookup order; valid until the next setAnimations.
    std::span<const Animation> animations() const;
    // The list itself, for handing on to another animator; null when there is none.
    const SharedAnimationList& animationList() const { return animations_; }
    // Whether an animation of that name is in the list.
    bool hasAnimation(const std::string& name) const;
    // Seconds for one pass through the current animation; a value <= 0 shows the last picture.
    float animationDurationInSec = 0.5f;
    // Advancing is on.
    bool animate = true;
    // Loop, or play once and hold the last picture.
    bool loop = true;

    // State (public so that scenes and tests can read it).
    // Seconds into the current pass, in [0, animationDurationInSec].
    float acc = 0;
    // Index of the picture shown in the current animation.
    int spriteIndex = 0;
    // Index of the current animation in animations(), -1 when none.
    int animationIndex = -1;
    // The completion of the current play-once: resolved when its pass ends, rejected when
    // another animation starts first or the animator is destroyed before. Empty when nothing
    // was played once.
    std::optional<platform::Promise<void>> animEnded;

    // Loops the named animation from its start; a duration > 0 becomes animationDurationInSec
    // (otherwise it is kept).
    void Play(const std::string& name, float duration = 0);
    // Plays the named animation once and holds its last picture; the promise resolves when the
    // pass ends and rejects if another animation starts, or the animator goes, before.
    platform::Promise<void> PlayOnce(const std::string& name, float duration = 0);
    // Stops / restarts advancing; the picture stays.
    void Pause() { animate = false; }
    void Resume() { animate = true; }
    // Switches to the first animation of that name (none if there is none) at time 0 and
    // shows its first picture; rejects a pending play-once promise.
    void ChangeAnimation(const std::string& name);
    // Name of the current animation; empty when none.
    std::optional<std::string> currentAnimation() const;

protected:
    void update() override;
    // Rejects a pending play-once: it will never end, and a pending promise that holds
    // continuations is not freed until it settles.
    void onDestroy() override;

private:
    // Rejects and forgets a pending play-once promise.
    void rejectPending(const char* reason);
    // Resolves a pending play-once promise (once).
    void resolveEnded();
    // Shows the picture for `time` seconds into the current animation, when there is one with
    // pictures and the object has a SpriteRenderer.
    void showPictureAt(float time);

    // The current animation's pictures; empty when there is none.
    std::span<const platform::Sprite> currentPictures() const;

    SharedAnimationList animations_;
    platform::Ref<platform::SpriteRenderer> renderer_;  // found on first use
};

}  // namespace zelvane::presentation
