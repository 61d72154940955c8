// The tile palette: the ordered list of tile kinds a level's `tileTypes` names resolve to
// (first kind with exactly that name), and its file form, assets/palette.json:
//   {"edgeShadow": "tiles/shadow_edge.svg",
//    "tiles": [{"name": "floor", "color": "#ffffff", "collider": false,
//               "sprite": "tiles/floor.svg", "variants": ["tiles/floor_b.svg"],
//               "castsShadow": false, "blend": "alpha", "shimmer": 0}, ...]}
// Only "tiles" and each kind's "name" are required; other members keep the TileKind defaults.
#pragma once

#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/render/tilemap.h"

namespace zelvane::level {

using Palette = std::vector<platform::TileKindRef>;

struct TilePalette {
    Palette kinds;                // in file order
    platform::Sprite edgeShadow;  // empty when the file names none
};

// A palette file that cannot be used; the message names the file and the problem.
class PaletteFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a palette file. Colours are "#RRGGBB" or "#RRGGBBAA"; names must be non-empty and
// unique; "blend" is "alpha" or "additive". Throws PaletteFormatError.
TilePalette loadPalette(std::string_view json, std::string_view fileName);

// The first kind named exactly `name`, or null.
platform::TileKindRef findKind(const Palette& palette, std::string_view name);

// What a tile is to the rules, from its colour and collider alone (the one place this is
// decided; the game's walkability and sight and the solver's board both ask it):
// - Ground: white, no collider: walkers step on it, sight passes;
// - Wall: white with a collider: nobody enters, sight stops;
// - Holographic: another colour with a collider: walkers enter it, sight stops (it hides);
// - Decor: another colour, no collider: nobody enters, sight passes.
// An empty cell is none of these: nobody enters it and sight passes.
enum class TileRole : unsigned char { Ground, Wall, Holographic, Decor };

constexpr TileRole tileRole(const platform::Color& color, bool collider) {
    const bool white = color == platform::Color::white();
    if (white) return collider ? TileRole::Wall : TileRole::Ground;
    return collider ? TileRole::Holographic : TileRole::Decor;
}
inline TileRole tileRole(const platform::TileKind& kind) {
    return tileRole(kind.color, kind.collider);
}
// A walker may end a step on a tile of this role (doors and exit gates aside).
constexpr bool walkable(TileRole role) {
    return role == TileRole::Ground || role == TileRole::Holographic;
}
// The tile stops sight (doors and exit gates aside).
constexpr bool blocksSight(TileRole role) {
    return role == TileRole::Wall || role == TileRole::Holographic;
}

}  // namespace zelvane::level
