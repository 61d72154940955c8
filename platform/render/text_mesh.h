// Text placed in the world (speech bubbles, labels), drawn with the world.
#pragma once

#include <string>

#include "platform/game_object.h"
#include "platform/render/render_backend.h"

namespace zelvane::platform {

class TextMesh final : public Component {
public:
    DrawKind drawKind() const override { return DrawKind::Text; }
    std::string text;
    // Height of a line in world units (before the object's scale).
    float characterSize = 0.35f;
    Color color;
    TextAlign align = TextAlign::Center;
    bool bold = false;
    // > 0: wrap at this width in world units.
    float wrapWidth = 0;
    int sortingOrder = 20;
    // The font size of the engine's text component (a multiplier of characterSize / 24).
    int fontSize = 24;
};

}  // namespace zelvane::platform
