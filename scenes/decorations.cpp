// Decoration tiles' motions.
#include "scenes/decorations.h"

#include <algorithm>

#include "platform/engine.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/tilemap.h"
#include "presentation/decorative_motions.h"
#include "scenes/style.h"

namespace zelvane::scenes {

using platform::Vec3;
using platform::Vec3Int;

// Compares the tilemap's revision with the last one handled and, when they differ, replaces all
// the fans and lights under this component's own object. The remembered revision starts at the
// largest 64-bit value, so a map still at revision 0 gets its pieces too.
void DecorationMotions::lateUpdate() {
    if (!tilemap || tilemap->revision() == seenRevision_) return;
    seenRevision_ = tilemap->revision();
    rebuild();
}

// Uses tilemap unchecked, relying on the test in lateUpdate.
void DecorationMotions::rebuild() {
    // All children are removed, so nothing else may be parented here. The loop needs
    // destroyImmediate to lower childCount at once.
    platform::GameObject& root = gameObject();
    while (root.childCount() > 0) engine().destroyImmediate(root.child(root.childCount() - 1));
    std::vector<Vec3Int> cells;
    for (const Vec3Int& c : tilemap->occupiedCells()) {
        const platform::TileKind* kind = tilemap->getTile(c);
        if (kind && kind->name == "decoration") cells.push_back(c);
    }
    // Reading order, so that a level's pieces do not depend on how its tiles were stored.
    std::sort(cells.begin(), cells.end(), [](const Vec3Int& a, const Vec3Int& b) {
        // Cells (0,4), (2,5), (1,5) become (1,5), (2,5), (0,4): fan, light, fan.
        return a.y != b.y ? a.y > b.y : a.x < b.x;
    });
    for (size_t i = 0; i < cells.size(); ++i) {
        const Vec3 corner = tilemap->cellToWorld(cells[i]);
        // Parity follows the sorted index, not the coordinates, so inserting one tile swaps the
        // kind of every later piece.
        const bool fan = i % 2 == 0;
        platform::GameObject& piece = engine().createObject(fan ? "Fan" : "Light", &root);
        // Over the console's screen for a fan, over its top button for a light.
        piece.transform().setPosition(corner +
                                      (fan ? Vec3{0.34f, 0.6f, 0} : Vec3{0.69f, 0.67f, 0}));
        const float size = fan ? 0.34f : 0.2f;
        piece.addComponent<platform::SpriteRenderer>(
            platform::Sprite{fan ? "decor/fan.svg" : "decor/light.svg", {size, size}},
            style::ORDER_FLOOR_GLOW);
        if (fan)
            piece.addComponent<presentation::AutoRotate>().speed = fanSpeed;
        else
            piece.addComponent<presentation::Blink>();
    }
}

}  // namespace zelvane::scenes
