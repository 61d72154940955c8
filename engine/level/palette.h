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

}  // namespace zelvane::level
