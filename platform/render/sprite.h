// A picture as the game names it: a file under assets/sprites (SVG or PNG), the world size it
// is drawn at (before the object's scale) and its pivot. Pictures are rasterised by the
// renderer at the size they appear on screen, so they stay crisp at any zoom.
#pragma once

#include <string>

#include "platform/math.h"

namespace zelvane::platform {

struct Sprite {
    std::string path;        // relative to assets/sprites, e.g. "hero/move_up_0.svg"; empty: none
    Vec2 size{1, 1};         // world units (or canvas units in the interface)
    Vec2 pivot{0.5f, 0.5f};  // in [0, 1] of the size, from the bottom-left corner

    bool empty() const { return path.empty(); }
    friend bool operator==(const Sprite&, const Sprite&) = default;
};

enum class BlendMode { Alpha, Additive };

}  // namespace zelvane::platform
