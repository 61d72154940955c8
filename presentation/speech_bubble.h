// A speech bubble's look: its text wrapped within a fixed width, the bubble picture sized to
// the text, shown above the walker it follows and shifted as little as needed to stay inside
// the camera's view. A bubble without a target (or whose target is gone or hidden) shows
// nothing.
#pragma once

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/object.h"

namespace zelvane::platform {
class SpriteRenderer;
class TextMesh;
}  // namespace zelvane::platform

namespace zelvane::presentation {

class FollowHero;

class SpeechBubble final : public platform::Component {
public:
    static constexpr float WRAP_WIDTH = 3.4f;  // world units a line of text may take
    static constexpr float PADDING = 0.18f;    // around the text, inside the bubble
    static constexpr float LIFT = 0.75f;       // from the walker's feet up to the tail's tip
    static constexpr float MARGIN = 0.1f;      // kept between the bubble and the screen's edge

    // Scene settings: the part that moves (parent of both), its picture and its text.
    platform::Ref<platform::GameObject> body;
    platform::Ref<platform::SpriteRenderer> picture;
    platform::Ref<platform::TextMesh> label;
    platform::Ref<FollowHero> follower;

    // The bubble's size in world units for the current text (padding included).
    platform::Vec2 size() const;
    // Where the body's centre goes for a bubble anchored at `anchor` (the follower's
    // position) so that a box of `size` stays within the view [min, max] (world x, y).
    static platform::Vec2 place(platform::Vec2 anchor, platform::Vec2 size, platform::Vec2 viewMin,
                                platform::Vec2 viewMax);
    // Lays the bubble out now (also done every frame after the others moved).
    void layout();

protected:
    void lateUpdate() override { layout(); }
};

}  // namespace zelvane::presentation
