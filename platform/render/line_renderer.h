// A polyline of constant width in world units, coloured from start to end.
#pragma once

#include <vector>

#include "platform/game_object.h"
#include "platform/math.h"
#include "platform/render/sprite.h"

namespace zelvane::platform {

class LineRenderer final : public Component {
public:
    DrawKind drawKind() const override { return DrawKind::Line; }
    std::vector<Vec3> positions;  // world space
    float width = 0.1f;
    Color startColor, endColor;
    int sortingOrder = 5;
    BlendMode blend = BlendMode::Alpha;

    void setPosition(size_t index, Vec3 p) {
        if (index >= positions.size()) positions.resize(index + 1);
        positions[index] = p;
    }
};

}  // namespace zelvane::platform
