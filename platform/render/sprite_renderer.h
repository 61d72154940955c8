// Draws a picture at its object's world position, scaled and rotated with the object.
#pragma once

#include "platform/game_object.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {

class SpriteRenderer final : public Component {
public:
    DrawKind drawKind() const override { return DrawKind::Sprite; }
    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite s, int order = 0) : sprite(std::move(s)), sortingOrder(order) {}

    Sprite sprite;
    Color color;  // multiplies the picture
    // Higher orders draw on top; equal orders draw in scene order.
    int sortingOrder = 0;
    bool flipX = false;
    BlendMode blend = BlendMode::Alpha;
    // Tiled: the picture repeats along x every sprite.size.y (a row of square pips); the
    // drawn width is sprite.size.x, and a fractional last pip is cut.
    bool tiled = false;
};

}  // namespace zelvane::platform
